/*
 * Runs perform_update and its helper checks against a fake transport and a runner that records
 * instead of executing. An update asks first for the installer's address with ".minisig" added,
 * then for the installer, writes the file into a folder of its own under the configured directory
 * and hands it to the runner. The SelfUpdateTest cases follow that path and compare the outcome's
 * refusal, the requests seen, the programs started and what is left on disk. The later tests need
 * no transport: they place small files in a temporary tree and ask who owns the running program,
 * what blocks an update and how a refusal is worded.
 */
#include "services/self_update.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fake_transport.h"
#include "minisign_signer.h"

namespace tafu {
namespace {

namespace fs = std::filesystem;
using testing::FakeTransport;
using testing::MinisignSigner;

// Stands in for the process layer and copies the file's bytes and modes while start_detached runs,
// so the assertions do not depend on the file still existing once perform_update has returned. The
// two other overrides return errors, so an update that relied on them could not succeed.
class RecordingRunner : public ProcessRunner {
 public:
  Result<std::string> run_captured(const std::vector<std::string>&, const std::optional<Json>&) override {
    return Error{"unused"};
  }
  Result<int> run_for_status(const std::vector<std::string>&, const std::optional<Json>&) override {
    return Error{"unused"};
  }
  VoidResult start_detached(const std::vector<std::string>& argv) override {
    started.push_back(argv);
    if (!argv.empty()) {
      std::ifstream in(argv[0], std::ios::binary);
      std::stringstream content;
      // A file that cannot be opened adds nothing here, so started_content stays empty and the
      // comparison with the installer fails.
      content << in.rdbuf();
      started_content = content.str();
      // Zeroed first, so a stat that fails on the file gives mode 0 and not leftover stack bytes.
      struct stat st {};
      ::stat(argv[0].c_str(), &st);
      // The mask drops the file type bits: a regular file with st_mode 0100700 is recorded as
      // 0700.
      file_mode = st.st_mode & 0777;
      ::stat(fs::path(argv[0]).parent_path().c_str(), &st);
      dir_mode = st.st_mode & 0777;
    }
    // The refusal comes after the recording, so a refused start still leaves an entry in started.
    if (refuse) return Error{"cannot start"};
    return Ok{};
  }
  std::vector<std::vector<std::string>> started;
  std::string started_content;
  unsigned file_mode = 0, dir_mode = 0;
  // Set before perform_update to play a system on which the installer cannot be launched.
  bool refuse = false;
};

class SelfUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep test processes running at the same time out of each
    // other's folders.
    root = fs::path(::testing::TempDir()) / ("self-update-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left, so entries() starts from
    // zero.
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  // Counts direct children only. The download sits one folder below root, so a leftover folder
  // counts as one entry whether or not it still holds the file.
  size_t entries() { return std::distance(fs::directory_iterator(root), fs::directory_iterator()); }

  fs::path root;
  MinisignSigner key{3};
  // Serves both as the signed message and as the served body, so a case becomes invalid only where
  // it changes one of the two.
  const std::string installer = "#!/bin/sh\necho updated\n";
};

TEST_F(SelfUpdateTest, StartsExactlyTheVerifiedFileWithSilentSwitch) {
  // Addresses other than these two get a 404, so a signature looked for under another name would
  // make the update fail.
  FakeTransport transport([&](const HttpExchange& e) {
    if (e.url == "https://dl.example.com/setup.exe.minisig") return FakeTransport::answer(200, key.sign(installer));
    if (e.url == "https://dl.example.com/setup.exe") return FakeTransport::answer(200, installer);
    return FakeTransport::answer(404, "");
  });
  RecordingRunner runner;
  UpdateOutcome outcome =
      perform_update(transport, runner, {key.public_key_line(), root.string()}, "https://dl.example.com/setup.exe");
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  // Must be an ASSERT: the lines below index started[0].
  ASSERT_EQ(runner.started.size(), 1u);
  EXPECT_EQ(runner.started[0][1], "/S");
  EXPECT_EQ(runner.started[0].size(), 2u);
  EXPECT_EQ(fs::path(runner.started[0][0]).filename(), "tafu-update-setup.run");
  // Two steps up from the file must be root, so exactly one folder lies between them; its name is
  // left open.
  EXPECT_EQ(fs::path(runner.started[0][0]).parent_path().parent_path(), root);
  EXPECT_EQ(runner.started_content, installer);
  EXPECT_EQ(runner.dir_mode, 0700u) << "the download folder is private";
  EXPECT_EQ(runner.file_mode, 0700u);
  std::vector<HttpExchange> seen = transport.seen();
  ASSERT_EQ(seen.size(), 2u);
  // The silence limit is the same 30 s for both requests, while the limit on the whole transfer
  // differs: 1 minute for the small signature, 30 minutes for the installer.
  for (const auto& e : seen) EXPECT_EQ(e.timeout, std::chrono::milliseconds(30000)) << "silence limit: " << e.url;
  // Relies on the order of requests: index 0 is the signature and index 1 the installer.
  EXPECT_EQ(seen[0].total_timeout, std::chrono::minutes(1)) << "the signature as a whole";
  EXPECT_EQ(seen[1].total_timeout, std::chrono::minutes(30)) << "the installer as a whole";
}

// Each case breaks one condition and leaves the others good, so the refusal can only come from
// that condition. The refusal must match exactly, and root must be empty again afterwards.
TEST_F(SelfUpdateTest, FailuresStartNothingAndLeaveNothing) {
  // Built from another number than the fixture's key, so its signatures do not match
  // key.public_key_line().
  MinisignSigner other(90);
  struct Case {
    const char* name;
    std::string url;
    std::string public_key;
    UpdateRefusal refusal;  // the reason the page is given
    FakeTransport::Handler server;
    // Defaults to false, so only the last case, which gets past verification, sets it.
    bool runner_refuses = false;
  } cases[] = {
      {"wrong key", "https://dl/setup.exe", key.public_key_line(), UpdateRefusal::kUnsigned,
       [&](const HttpExchange& e) {
         // The signature fits the bytes but comes from the other key, so a check of the content
         // alone would let it through.
         return FakeTransport::answer(200, e.url.ends_with(".minisig") ? other.sign(installer) : installer);
       }},
      {"tampered file", "https://dl/setup.exe", key.public_key_line(), UpdateRefusal::kUnsigned,
       [&](const HttpExchange& e) {
         // The signature covers the original text while the body has one more line, so the
         // downloaded bytes themselves have to be verified.
         return FakeTransport::answer(200,
                                      e.url.ends_with(".minisig") ? key.sign(installer) : installer + "rm -rf ~\n");
       }},
      {"missing signature", "https://dl/setup.exe", key.public_key_line(), UpdateRefusal::kUnsigned,
       [&](const HttpExchange& e) {
         // A 404 for the signature counts as unsigned. When the server cannot be reached, as in
         // the "no network" case, the same first request ends in kDownload instead.
         return e.url.ends_with(".minisig") ? FakeTransport::answer(404, "not found")
                                            : FakeTransport::answer(200, installer);
       }},
      {"HTTP error on the installer", "https://dl/setup.exe", key.public_key_line(), UpdateRefusal::kDownload,
       [&](const HttpExchange& e) {
         // The body is the correct installer, so the status 500 alone has to cause the refusal.
         return e.url.ends_with(".minisig") ? FakeTransport::answer(200, key.sign(installer))
                                            : FakeTransport::answer(500, installer);
       }},
      {"no network", "https://dl/setup.exe", key.public_key_line(), UpdateRefusal::kDownload,
       [&](const HttpExchange&) { return FakeTransport::unreachable(); }},
      {"no key built in", "https://dl/setup.exe", "", UpdateRefusal::kNoKey,
       [&](const HttpExchange& e) {
         // File and signature are both good; the empty public key is the only reason to refuse.
         return FakeTransport::answer(200, e.url.ends_with(".minisig") ? key.sign(installer) : installer);
       }},
      {"not http", "file:///bin/sh", key.public_key_line(), UpdateRefusal::kNotHttps,
       [&](const HttpExchange& e) {
         // The server would answer this address with valid data, so the refusal must come from the
         // scheme.
         return FakeTransport::answer(200, e.url.ends_with(".minisig") ? key.sign(installer) : installer);
       }},
      {"installer cannot start", "https://dl/setup.exe", key.public_key_line(), UpdateRefusal::kStart,
       [&](const HttpExchange& e) {
         return FakeTransport::answer(200, e.url.ends_with(".minisig") ? key.sign(installer) : installer);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTransport transport(c.server);
    RecordingRunner runner;
    runner.refuse = c.runner_refuses;
    UpdateOutcome outcome = perform_update(transport, runner, {c.public_key, root.string()}, c.url);
    EXPECT_EQ(outcome.refusal, c.refusal) << outcome.error();
    // In the refused start the runner was called and recorded it, so the emptiness check covers
    // only the cases that fail earlier.
    if (!c.runner_refuses) {
      EXPECT_TRUE(runner.started.empty()) << "an unverified file is never started";
    }
    // Holds for the refused start as well, where a complete and verified file was already on disk.
    EXPECT_EQ(entries(), 0u) << "the download is removed";
  }
}

// Separates what can be decided from the signature alone from what needs the installer. Where the
// signature or the address is unacceptable, the large file must not be requested at all.
TEST_F(SelfUpdateTest, TheSignatureIsJudgedBeforeTheInstallerIsFetched) {
  MinisignSigner other(90);
  UpdateSettings settings{key.public_key_line(), root.string()};
  // Gives the signed version text something to be compared with: 1.3.1 is accepted, while 1.3.0,
  // 1.2.0 and a text without a version are refused as not newer.
  settings.running_version = "1.3.0";
  struct Case {
    const char* name;
    std::string url;
    // The version is read from the signed text up to the tab, so "version: 1.3.1\tfile:setup.exe"
    // yields 1.3.1. The legacy form is made with the right key and still counts as unsigned.
    std::string signature;
    bool installer_fetched;
    // An empty value equals the outcome's refusal on success, so one comparison covers both
    // results.
    std::optional<UpdateRefusal> refusal;  // none: started
  } cases[] = {
      {"newer", "https://dl/setup.exe", key.sign(installer, true, "version: 1.3.1\tfile:setup.exe"), true,
       std::nullopt},
      {"another key", "https://dl/setup.exe", other.sign(installer), false, UpdateRefusal::kUnsigned},
      {"same version", "https://dl/setup.exe", key.sign(installer, true, "version: 1.3.0"), false,
       UpdateRefusal::kNotNewer},
      {"older version", "https://dl/setup.exe", key.sign(installer, true, "version: 1.2.0"), false,
       UpdateRefusal::kNotNewer},
      {"no version", "https://dl/setup.exe", key.sign(installer, true, "timestamp:1 file:setup"), false,
       UpdateRefusal::kNotNewer},
      {"legacy form, held in memory", "https://dl/setup.exe", key.sign(installer, false), false,
       UpdateRefusal::kUnsigned},
      {"plain http", "http://dl/setup.exe", key.sign(installer), false, UpdateRefusal::kNotHttps},
      {"loopback http without the allowance", "http://127.0.0.1:9/setup.exe", key.sign(installer), false,
       UpdateRefusal::kNotHttps},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTransport transport([&](const HttpExchange& e) {
      return FakeTransport::answer(200, e.url.ends_with(".minisig") ? c.signature : installer);
    });
    RecordingRunner runner;
    UpdateOutcome outcome = perform_update(transport, runner, settings, c.url);
    EXPECT_EQ(outcome.refusal, c.refusal) << outcome.error();
    bool fetched = false;
    for (const auto& e : transport.seen()) {
      // A request that is not for a .minisig address counts as fetching the installer. If a case
      // is refused before the first request, the loop does not run and fetched stays false.
      fetched = fetched || !e.url.ends_with(".minisig");
      EXPECT_TRUE(e.https_only) << e.url;
      // The signature may take up to 64 KiB (65536 bytes) and the installer up to 512 MiB
      // (536870912 bytes), which still fits a 32-bit unsigned value.
      EXPECT_EQ(e.max_body, e.url.ends_with(".minisig") ? 64u * 1024 : 512u * 1024 * 1024) << e.url;
    }
    EXPECT_EQ(fetched, c.installer_fetched);
    EXPECT_EQ(runner.started.size(), c.refusal ? 0u : 1u);
  }
}

// A program counts as package managed unless it is the same file as the per-user one. The
// comparison follows links and ignores content, and an empty or nonexistent per-user path leaves
// the answer at managed.
TEST(PackageManaged, OnlyThePerUserProgramUpdatesItself) {
  fs::path home = fs::path(::testing::TempDir()) / ("package-managed-" + std::to_string(::getpid()));
  fs::remove_all(home);
  std::string user = user_program_path(home.c_str());
  ASSERT_EQ(user, home.string() + "/.local/bin/tafu-pet");
  fs::create_directories(fs::path(user).parent_path());
  std::ofstream(user) << "program";
  fs::create_directories(home / "usr/bin");
  std::ofstream(home / "usr/bin/tafu-pet") << "program";  // the same bytes, another file
  // The link has another path but leads to the same file, so comparing path strings would give the
  // wrong answer for it.
  fs::create_symlink(user, home / "link");
  struct Case {
    const char* name;
    std::string running, user_program;
    bool managed;
  } cases[] = {
      {"the per-user program", user, user, false},
      {"reached through a link", (home / "link").string(), user, false},
      {"a packaged copy", (home / "usr/bin/tafu-pet").string(), user, true},
      {"no per-user install", (home / "usr/bin/tafu-pet").string(), (home / "none").string(), true},
      {"no home", user, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_package_managed(c.running, c.user_program), c.managed);
  }
  // A null or relative home gives an empty path, which is the input of the "no home" case above
  // and therefore ends as managed.
  EXPECT_EQ(user_program_path(nullptr), "");
  EXPECT_EQ(user_program_path("relative"), "");
  fs::remove_all(home);
}

// Checks the decision made from paths and key alone. Location is judged before the key: the
// packaged program without a key reports kPackageManaged, and kNoKey appears only for the per-user
// install.
TEST(UpdateBlocker, WhatKeepsAProgramFromUpdatingItselfIsKnownBeforeAnyDownload) {
  fs::path home = fs::path(::testing::TempDir()) / ("update-blocker-" + std::to_string(::getpid()));
  fs::remove_all(home);
  std::string user = user_program_path(home.c_str());
  fs::create_directories(fs::path(user).parent_path());
  std::ofstream(user) << "program";
  fs::create_directories(home / "usr/bin");
  std::string packaged = (home / "usr/bin/tafu-pet").string();
  std::ofstream(packaged) << "program";
  std::string build_tree = (home / "build/src/tafu-pet").string();
  fs::create_directories(fs::path(build_tree).parent_path());
  std::ofstream(build_tree) << "program";
  // Lies below the system prefix too, yet must be reported as kNotUserInstall, so the prefix alone
  // does not make a program package managed.
  std::string local = (home / "usr/local/bin/tafu-pet").string();
  fs::create_directories(fs::path(local).parent_path());
  std::ofstream(local) << "program";
  struct Case {
    const char* name;
    // The text "key" is no real public key; at this stage it only matters whether one is present.
    std::string running, key;
    std::optional<UpdateRefusal> blocker;
  } cases[] = {
      {"the per-user install with a key", user, "key", std::nullopt},
      {"the per-user install built without a key", user, "", UpdateRefusal::kNoKey},
      {"the Debian package's program", packaged, "key", UpdateRefusal::kPackageManaged},
      {"the Debian package's, built without a key: still the system's", packaged, "", UpdateRefusal::kPackageManaged},
      {"a build tree", build_tree, "key", UpdateRefusal::kNotUserInstall},
      {"installed by hand into /usr/local", local, "key", UpdateRefusal::kNotUserInstall},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateSettings settings{c.key, home.string()};
    settings.running_program = c.running;
    settings.user_program = user;
    // Moves the system prefix into the temporary tree, so the packaged case needs no file in the
    // real /usr.
    settings.system_prefix = (home / "usr").string() + "/";
    EXPECT_EQ(update_blocker(settings), c.blocker);
  }
  fs::remove_all(home);
}

// Ties each refusal to a distinctive piece of its text, to whether the site is named and to
// whether a retry is offered. Only a failed download and a failed start are worth retrying, and
// only the package-managed text leaves the site out.
TEST(UpdateRefusalText, EachReasonSaysWhatHappenedAndWhereToGo) {
  struct Case {
    UpdateRefusal refusal;
    const char* says;
    bool names_site, retry;
  } cases[] = {
      {UpdateRefusal::kPackageManaged, "系统软件包管理", false, false},
      {UpdateRefusal::kNotUserInstall, "不是按用户安装", true, false},
      {UpdateRefusal::kNoKey, "没有内置更新公钥", true, false},
      {UpdateRefusal::kNotHttps, "不是 https", true, false},
      {UpdateRefusal::kUnsigned, "没有有效的发布者签名", true, false},
      {UpdateRefusal::kNotNewer, "不比现在的 v1.3.0 新", true, false},
      {UpdateRefusal::kDownload, "下载更新包失败", true, true},
      {UpdateRefusal::kStart, "启动不了", true, true},
  };
  for (const auto& c : cases) {
    // The version argument appears with a "v" in front in the kNotNewer text, so "1.3.0" is
    // expected there as "v1.3.0".
    std::string text = update_refusal_text(c.refusal, "1.3.0", "site.example");
    SCOPED_TRACE(text);
    EXPECT_NE(text.find(c.says), std::string::npos);
    // Compares in both directions, so a site named where it should be absent fails too.
    EXPECT_EQ(text.find("site.example") != std::string::npos, c.names_site);
    EXPECT_EQ(retry_may_help(c.refusal), c.retry);
  }
}

}  // namespace
}  // namespace tafu
