// "perform_self_update" through the bridge dispatcher, with a real download from the scripted
// server, a signature made by the minisign tool with a throwaway key, and a real child process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "bridge/commands.h"
#include "fake_platform.h"
#include "local_servers.h"
#include "services/curl_transport.h"
#include "services/native_services.h"

namespace tafu {
namespace {

namespace fs = std::filesystem;
using testing::FakePlatform;
using testing::FakeSecretStore;
using testing::ScriptedServer;

// Reads raw bytes without changing line ends. A file that cannot be opened gives an empty string
// rather than an error.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Returns zero only when the shell ran the command and it succeeded, which is what SetUp asserts.
int run(const std::string& command) { return std::system(command.c_str()); }

const std::string kUnsignedText = "更新包没有有效的发布者签名，塔芙没有安装它，请到 tafu.harbornine.com 下载新版～";
const std::string kDownloadText = "下载更新包失败，请检查网络后重试，或到 tafu.harbornine.com 手动下载～";

// Each test gets its own folder, keys, signatures and server. All signatures are made over the
// same setup.exe and differ only in key or trusted comment, so a refusal can be traced to that one
// difference.
class SelfUpdateServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart. The folder is removed first in case an earlier
    // process with the same id left one behind.
    dir = fs::path(::testing::TempDir()) / ("update-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "downloads");
    marker = dir / "installer-ran";
    // The installer records how it was started.
    std::ofstream(dir / "setup.exe") << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" << marker.string() << "'\n";
    // Writes to the same marker as the real installer, so a start of either file is noticed.
    std::ofstream(dir / "tampered.exe") << "#!/bin/sh\nprintf 'tampered\\n' > '" << marker.string() << "'\n";
    for (const char* key : {"good", "other"}) {
      // -W makes keys without a password, and the empty standard input keeps the tool from waiting
      // for someone to type.
      ASSERT_EQ(run("minisign -G -W -q -p '" + (dir / key).string() + ".pub' -s '" + (dir / key).string() +
                    ".key' </dev/null >/dev/null 2>&1"),
                0);
    }
    // The trusted comment names the version being installed.
    ASSERT_EQ(run("minisign -S -q -s '" + (dir / "good.key").string() + "' -m '" + (dir / "setup.exe").string() +
                  "' -x '" + (dir / "good.minisig").string() + "' -t 'version: 99.0.0\tfile:setup.exe'"),
              0);
    // A valid signature by the right key over the right file; only the version in its comment is
    // too low. It can therefore be refused by nothing but the version check.
    ASSERT_EQ(run("minisign -S -q -s '" + (dir / "good.key").string() + "' -m '" + (dir / "setup.exe").string() +
                  "' -x '" + (dir / "old.minisig").string() + "' -t 'version: 1.0.0\tfile:setup.exe'"),
              0);
    // Needs no version comment, because the key alone already rules it out.
    ASSERT_EQ(run("minisign -S -q -s '" + (dir / "other.key").string() + "' -m '" + (dir / "setup.exe").string() +
                  "' -x '" + (dir / "other.minisig").string() + "'"),
              0);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Starts as not resolved with no error text, so a command that never settles fails the checks
  // for success and for the fixed error alike.
  struct Outcome {
    bool resolved = false;
    Json value;
    std::string error;
  };

  // Builds the complete chain of services and host for one command, runs it until it settles and
  // tears it down again. The platform belongs to the fixture and outlives the call, so its quit
  // status can be read afterwards.
  Outcome update(const std::string& url, size_t max_installer = 512 * 1024 * 1024) {
    // Pins the whole text of good.pub, comment line included, and sends downloads to a folder that
    // starts out empty.
    ServiceSettings settings{"http://127.0.0.1:1", {read_file(dir / "good.pub"), (dir / "downloads").string()}, {}};
    // The scripted server speaks plain http on loopback, which has to be allowed explicitly for
    // the update.
    settings.update.allow_loopback_http = true;
    settings.update.max_installer = max_installer;
    NativeServices services(platform, std::make_shared<CurlTransport>(), std::make_shared<PosixProcessRunner>(),
                            nullptr, settings);
    FakeSecretStore secrets;
    Host host(platform, secrets, services);
    // Shared with both callbacks by value, so one that runs late still writes to living memory.
    auto outcome = std::make_shared<std::optional<Outcome>>();
    // The first callback resolves the command, the second rejects it.
    dispatch_command(host, "perform_self_update", {{"url", url}},
                     {[outcome](Json v) {
                        *outcome = Outcome{true, std::move(v), ""};
                      },
                      [outcome](std::string e) {
                        *outcome = Outcome{false, nullptr, std::move(e)};
                      }});
    // Work posted to the platform runs here. The loop sleeps only when drain() found nothing, and
    // gives up after about 30 seconds of idle waiting.
    for (int i = 0; i < 3000 && !outcome->has_value(); ++i) {
      if (platform.drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Runs whatever was posted together with the answer, so that the quit status is final when the
    // caller looks at it.
    platform.drain();
    EXPECT_TRUE(outcome->has_value()) << "never settled";
    return outcome->value_or(Outcome{});
  }

  std::string marker_after_a_while() {
    // The installer runs on its own after the update has reported success, so the marker may come
    // later. If it never does, the empty text fails the caller's comparisons.
    for (int i = 0; i < 2000 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return read_file(marker);
  }

  fs::path dir, marker;
  FakePlatform platform;
  ScriptedServer server;
};

TEST_F(SelfUpdateServerTest, SignedInstallerStartsSilentlyAndTheHostQuits) {
  server.set_routes({{"GET /setup.exe", {{"file", (dir / "setup.exe").string()}}},
                     {"GET /setup.exe.minisig", {{"file", (dir / "good.minisig").string()}}}});
  Outcome outcome = update(server.url("/setup.exe"));
  ASSERT_TRUE(outcome.resolved) << outcome.error;
  EXPECT_EQ(outcome.value, "ok");
  EXPECT_EQ(platform.quit_status, 0) << "the program ends once the installer runs";
  std::string ran = marker_after_a_while();
  fs::path started = ran.substr(0, ran.find('\n'));
  EXPECT_EQ(ran.substr(ran.find('\n') + 1), "/S\n");
  EXPECT_EQ(started.filename(), "tafu-update-setup.run");
  EXPECT_EQ(started.parent_path().parent_path(), dir / "downloads") << "a private folder of its own";
  EXPECT_EQ(fs::status(started.parent_path()).permissions(), fs::perms::owner_all);
}

TEST_F(SelfUpdateServerTest, AnythingUnverifiedIsNeverStarted) {
  struct Case {
    const char* name;
    Json routes;
    std::string error;  // the host's own reason, as the page shows it
    size_t max_installer = 512 * 1024 * 1024;
  } cases[] = {
      {"wrong key",
       {{"GET /setup.exe", {{"file", (dir / "setup.exe").string()}}},
        {"GET /setup.exe.minisig", {{"file", (dir / "other.minisig").string()}}}},
       kUnsignedText},
      {"tampered file",
       {{"GET /setup.exe", {{"file", (dir / "tampered.exe").string()}}},
        {"GET /setup.exe.minisig", {{"file", (dir / "good.minisig").string()}}}},
       kUnsignedText},
      {"missing signature", {{"GET /setup.exe", {{"file", (dir / "setup.exe").string()}}}}, kUnsignedText},
      {"HTTP error",
       {{"GET /setup.exe", {{"status", 500}, {"body", "broken"}}},
        {"GET /setup.exe.minisig", {{"file", (dir / "good.minisig").string()}}}},
       kDownloadText},
      {"an older signed release",
       {{"GET /setup.exe", {{"file", (dir / "setup.exe").string()}}},
        {"GET /setup.exe.minisig", {{"file", (dir / "old.minisig").string()}}}},
       "更新包签名写的版本不比现在的 v1.3.0 新，塔芙没有装回旧版，请到 tafu.harbornine.com 看看～"},
      {"larger than the limit",
       {{"GET /setup.exe", {{"filler", 4096}}},
        {"GET /setup.exe.minisig", {{"file", (dir / "good.minisig").string()}}}},
       kDownloadText,
       1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.set_routes(c.routes);
    server.clear_log();
    Outcome outcome = update(server.url("/setup.exe"), c.max_installer);
    EXPECT_FALSE(outcome.resolved);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_FALSE(platform.quit_status.has_value()) << "the program keeps running";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(marker)) << "nothing was started";
    EXPECT_TRUE(fs::is_empty(dir / "downloads")) << "the unverified download is gone";
    if (std::string(c.name) == "wrong key" || std::string(c.name) == "an older signed release") {
      for (const Json& e : server.log())
        EXPECT_NE(e["path"], "/setup.exe") << "fetched before the signature was judged";
    }
  }
}

}  // namespace
}  // namespace tafu
