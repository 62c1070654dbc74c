#include "platform/posix/process_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/posix/program_environment.h"

namespace tafu {
namespace {

TEST(ProcessRunner, CapturesUtf8OutputAndReplacesInvalidBytes) {
  PosixProcessRunner runner;
  // Octal 377 is the byte 0xFF, which never occurs in UTF-8, so it must come back as U+FFFD, the
  // bytes EF BF BD.
  auto out = runner.run_captured({"sh", "-c", "printf '中文\\377ok'; echo noise >&2"}, std::nullopt);
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_EQ(out.value(), "中文\xEF\xBF\xBDok") << "standard error is dropped";
}

TEST(ProcessRunner, InputArrivesAsJsonAndValuesCannotChangeTheCommand) {
  PosixProcessRunner runner;
  // Quotes, backticks, a variable and a newline would all act in a shell. They travel through
  // standard input, so cat returns them unchanged.
  std::string tricky = "it's \"q\" `ls` $HOME\n; rm -rf /";
  auto out = runner.run_captured({"cat"}, Json{{"value", tricky}});
  ASSERT_TRUE(out.ok()) << out.error();
  Json echoed = Json::parse(out.value());
  EXPECT_EQ(echoed["value"], tricky);
}

TEST(ProcessRunner, BothPipesAreReadTogether) {
  // Far more than a pipe holds on each stream: a runner reading one after the other would hang.
  PosixProcessRunner runner;
  auto out = runner.run_captured(
      {"sh", "-c",
       "i=0; while [ $i -lt 2000 ]; do echo xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx; "
       "echo eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee >&2; i=$((i+1)); done"},
      std::nullopt);
  ASSERT_TRUE(out.ok());
  // Each line is 63 letters and a newline, so 2000 lines make 128,000 bytes, about twice the usual
  // 64 KiB of a Linux pipe.
  EXPECT_EQ(out.value().size(), 2000u * 64);
}

TEST(ProcessRunner, LargeInputToAChildThatStopsReadingDoesNotHurtTheHost) {
  PosixProcessRunner runner;
  auto status =
      runner.run_for_status({"sh", "-c", "head -c 10 >/dev/null; exit 3"}, Json{{"big", std::string(1 << 20, 'x')}});
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(status.value(), 3);
}

TEST(ProcessRunner, StartFailuresAreReported) {
  PosixProcessRunner runner;
  EXPECT_FALSE(runner.run_captured({"no-such-program-for-tafu"}, std::nullopt).ok());
  EXPECT_FALSE(runner.run_for_status({"no-such-program-for-tafu"}, std::nullopt).ok());
  // Even a detached start has to learn that the program could not be executed, not just that a
  // child was created.
  EXPECT_FALSE(runner.start_detached({"no-such-program-for-tafu"}).ok());
  EXPECT_FALSE(runner.start_detached({}).ok());
}

TEST(ProcessRunner, DetachedChildRunsInASessionOfItsOwn) {
  PosixProcessRunner runner;
  std::string marker = ::testing::TempDir() + "/detached-" + std::to_string(::getpid());
  std::remove(marker.c_str());
  // Field 6 of the stat file is the session id. It is written to a temporary name and then moved,
  // so the polling loop never reads half a line; $0 is the marker path.
  ASSERT_TRUE(
      runner.start_detached({"sh", "-c", "cut -d\" \" -f6 /proc/$$/stat > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"", marker})
          .ok());
  std::string sid;
  for (int i = 0; i < 500 && sid.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (FILE* f = std::fopen(marker.c_str(), "r")) {
      char line[64] = {};
      if (std::fgets(line, sizeof line, f)) sid = line;
      std::fclose(f);
    }
  }
  ASSERT_FALSE(sid.empty()) << "the child never ran";
  // A child left in the same session would show the test's own session id here.
  EXPECT_NE(std::stoi(sid), ::getsid(0));
  std::remove(marker.c_str());
}

TEST(ProcessRunner, ChildrenGetTheUsersEnvironmentWithoutThePageProcessesSettings) {
  setenv("TAFU_TEST_USERS_CHOICE", "user", 1);
  set_for_page_processes("TAFU_TEST_USERS_CHOICE", "ours");
  set_for_page_processes("TAFU_TEST_PAGE_ONLY", "ours");
  EXPECT_STREQ(std::getenv("TAFU_TEST_PAGE_ONLY"), "ours") << "the web view's processes inherit the setting";
  EXPECT_STREQ(std::getenv("TAFU_TEST_USERS_CHOICE"), "user") << "a choice made in the environment stands";

  PosixProcessRunner runner;
  auto out = runner.run_captured({"sh", "-c", "echo \"${TAFU_TEST_PAGE_ONLY-unset} ${TAFU_TEST_USERS_CHOICE-unset}\""},
                                 std::nullopt);
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_EQ(out.value(), "unset user\n") << "a program started for the user keeps its choice and gets none of ours";
}

}  // namespace
}  // namespace tafu
