#include "services/native_services.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "fake_platform.h"
#include "fake_transport.h"

namespace tafu {
namespace {

using testing::FakePlatform;
using testing::FakeTransport;

// Fails whatever it is asked to run, so no test in this file can start a real process through it.
class NullRunner : public ProcessRunner {
 public:
  Result<std::string> run_captured(const std::vector<std::string>&, const std::optional<Json>&) override {
    return Error{"no"};
  }
  Result<int> run_for_status(const std::vector<std::string>&, const std::optional<Json>&) override {
    return Error{"no"};
  }
  VoidResult start_detached(const std::vector<std::string>&) override { return Error{"no"}; }
};

// The address is the calendar base that the CalDAV test expects to see requested; the update part
// is given the test's temporary folder.
ServiceSettings settings() { return {"https://cal.example.com", {"", ::testing::TempDir()}}; }

TEST(NativeServices, CallsRunOffTheCallingThreadAndOverlap) {
  // Two requests that each wait for the other: they can only both finish when they run at once.
  std::promise<void> first_in, second_in;
  auto first = first_in.get_future().share(), second = second_in.get_future().share();
  std::atomic<int> arrivals{0};
  auto transport = std::make_shared<FakeTransport>([&](const HttpExchange& e) {
    if (arrivals++ == 0) {
      first_in.set_value();
      second.wait();
    } else {
      second_in.set_value();
      first.wait();
    }
    return FakeTransport::answer(200, e.url);
  });
  FakePlatform platform;
  NativeServices services(platform, transport, std::make_shared<NullRunner>(), nullptr, settings());
  std::promise<Json> a, b;
  auto caller = std::this_thread::get_id();
  std::thread::id worker;
  services.http_request({"https://a/", "GET", {}, std::nullopt}, [&](Json r) {
    worker = std::this_thread::get_id();
    a.set_value(r);
  });
  services.http_request({"https://b/", "GET", {}, std::nullopt}, [&](Json r) { b.set_value(r); });
  EXPECT_EQ(b.get_future().get()["text"], "https://b/\n");
  EXPECT_EQ(a.get_future().get()["text"], "https://a/\n");
  EXPECT_NE(worker, caller);
}

TEST(NativeServices, AnUpdateRefusalIsTheHostsOwnReasonAndSaysWhetherARetryHelps) {
  struct Case {
    const char* name;
    std::string key, running;
    std::string error;  // what perform_self_update is rejected with
    Json support_before, support_after;
  } cases[] = {
      {"the download fails: a retry may help",
       "key",
       "",
       "下载更新包失败，请检查网络后重试，或到 tafu.harbornine.com 手动下载～",
       {{"able", true}, {"how", ""}, {"reason", ""}, {"retryHelps", true}},
       {{"able", true}, {"how", ""}, {"reason", ""}, {"retryHelps", true}}},
      {"no key built in",
       "",
       "",
       "这个版本没有内置更新公钥，核验不了更新包，请到 tafu.harbornine.com 下载新版～",
       {{"able", false},
        {"how", "download"},
        {"reason", "这个版本没有内置更新公钥，核验不了更新包，请到 tafu.harbornine.com 下载新版～"},
        {"retryHelps", true}},
       {{"able", false},
        {"how", "download"},
        {"reason", "这个版本没有内置更新公钥，核验不了更新包，请到 tafu.harbornine.com 下载新版～"},
        {"retryHelps", false}}},
      {"the system's package",
       "key",
       "/proc/self/exe",
       "这个版本由系统软件包管理，请通过系统更新升级塔芙～",
       {{"able", false},
        {"how", "system"},
        {"reason", "这个版本由系统软件包管理，请通过系统更新升级塔芙～"},
        {"retryHelps", true}},
       {{"able", false},
        {"how", "system"},
        {"reason", "这个版本由系统软件包管理，请通过系统更新升级塔芙～"},
        {"retryHelps", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No network: what a retry may mend.
    auto transport = std::make_shared<FakeTransport>([](const HttpExchange&) { return FakeTransport::unreachable(); });
    FakePlatform platform;
    ServiceSettings configured = settings();
    configured.update.public_key = c.key;
    configured.update.system_prefix = "/proc/";
    if (!c.running.empty()) {
      configured.update.running_program = c.running;
      configured.update.user_program = ::testing::TempDir() + "/no-such-home/.local/bin/tafu-pet";
    }
    NativeServices services(platform, transport, std::make_shared<NullRunner>(), nullptr, configured);
    EXPECT_EQ(services.self_update_support(), c.support_before);
    std::promise<VoidResult> done;
    services.perform_self_update("https://dl/setup.run", [&](VoidResult r) { done.set_value(r); });
    VoidResult r = done.get_future().get();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(services.self_update_support(), c.support_after);
    if (!c.support_before["able"]) {
      EXPECT_TRUE(transport->seen().empty()) << "nothing is downloaded";
    }
  }
}

TEST(NativeServices, CaldavUsesTheConfiguredBase) {
  auto transport = std::make_shared<FakeTransport>([](const HttpExchange&) { return FakeTransport::answer(401, ""); });
  FakePlatform platform;
  NativeServices services(platform, transport, std::make_shared<NullRunner>(), nullptr, settings());
  std::promise<Json> done;
  services.sync_feishu_caldav("u", "p", "", [&](Json r) { done.set_value(r); });
  EXPECT_EQ(done.get_future().get()["error"], "用户名或专属密码不正确");
  EXPECT_EQ(transport->seen().at(0).url, "https://cal.example.com/");
}

// Agrees to each question and reports files as trashed without touching the disk, so feeding runs
// through to its event with paths that need not exist.
class YesDesktop : public FeedingDesktop {
 public:
  std::vector<std::string> choose_files(const std::string&) override { return {"/picked/one.txt"}; }
  bool confirm(const std::string&, const std::string&) override { return true; }
  TrashOutcome move_to_trash(const std::string&) override { return TrashOutcome::moved; }
  void inform(const std::string&, const std::string&) override {}
};

TEST(NativeServices, FeedingEventArrivesOnTheUiThreadAfterTheWorkerHasEnded) {
  FakePlatform platform;
  NativeServices services(platform, std::make_shared<FakeTransport>(), std::make_shared<NullRunner>(),
                          std::make_shared<YesDesktop>(), settings());
  // Two separate feedings: one of two dropped files, one of the single file that the dialog
  // returns.
  services.feed_dropped({"/x/a.txt", "/x/b.txt"});
  services.pick_files_to_eat();
  // Waits at most about 5 seconds. Draining on this thread is what makes the scripts appear, so
  // the loop must drain and not merely sleep.
  for (int i = 0; i < 500 && platform.scripts.size() < 2; ++i) {
    // The work posted by the feeding workers runs here, long after they have returned.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    platform.drain();
  }
  ASSERT_EQ(platform.scripts.size(), 2u);
  // The two feedings may finish in either order, so both scripts are joined before searching. The
  // names expected are the last path parts, "/x/a.txt" giving "a.txt".
  std::string both = platform.scripts[0] + platform.scripts[1];
  EXPECT_NE(both.find(R"({"count":2,"firstName":"a.txt"})"), std::string::npos) << both;
  EXPECT_NE(both.find(R"({"count":1,"firstName":"one.txt"})"), std::string::npos) << both;
}

TEST(NativeServices, AFloodOfCallsRefusesTheExtraOnesWithATextAndAnswersTheRest) {
  std::promise<void> release;
  auto released = release.get_future().share();
  auto transport = std::make_shared<FakeTransport>([&](const HttpExchange& e) {
    released.wait();
    return FakeTransport::answer(200, e.url);
  });
  FakePlatform platform;
  NativeServices services(platform, transport, std::make_shared<NullRunner>(), nullptr, settings());
  std::atomic<int> answered{0};
  std::vector<std::string> refusals;
  constexpr int kCalls = 1000;
  for (int i = 0; i < kCalls; ++i) {
    VoidResult started = services.http_request({"https://a/", "GET", {}, std::nullopt}, [&](Json) { ++answered; });
    if (!started.ok()) refusals.push_back(started.error());
  }
  VoidResult sync = services.sync_feishu_caldav("u", "p", "", [](Json) {});
  const int accepted = kCalls - static_cast<int>(refusals.size());
  EXPECT_GE(accepted, int(NativeServices::kHttpQueue));
  EXPECT_LE(accepted, int(NativeServices::kHttpQueue + NativeServices::kHttpWorkers));
  ASSERT_FALSE(refusals.empty());
  EXPECT_EQ(refusals.back(), "http_request refused: too many calls are waiting");
  release.set_value();
  for (int i = 0; i < 400 && answered < accepted; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(answered, accepted) << "every accepted call is answered";
  EXPECT_TRUE(sync.ok()) << "each kind of call has its own workers";
}

TEST(NativeServices, WithoutThreadsEveryCallIsRefusedWithATextAndNothingEnds) {
  FakePlatform platform;
  NativeServices services(platform, std::make_shared<FakeTransport>(), std::make_shared<NullRunner>(),
                          std::make_shared<YesDesktop>(), settings(), [](std::function<void()>) { return false; });
  bool completed = false;
  struct Case {
    const char* name;
    VoidResult started;
  } cases[] = {
      {"http_request", services.http_request({"https://a/", "GET", {}, std::nullopt}, [&](Json) { completed = true; })},
      {"sync_feishu_caldav", services.sync_feishu_caldav("u", "p", "", [&](Json) { completed = true; })},
      {"perform_self_update", services.perform_self_update("https://dl/x", [&](VoidResult) { completed = true; })},
      {"pick_files_to_eat", services.pick_files_to_eat()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.started.ok());
    EXPECT_EQ(c.started.error(), std::string(c.name) + " refused: the system has no thread for it");
  }
  EXPECT_FALSE(completed) << "a refused call never completes";
}

// A file dialog that stays open until the test answers it.
class SlowPickDesktop : public YesDesktop {
 public:
  std::vector<std::string> choose_files(const std::string&) override {
    ++opened;
    // Blocks the worker that opened the dialog. Returning no files afterwards means nothing was
    // picked.
    answered.wait();
    return {};
  }
  void bring_forward() override { ++brought; }
  // Atomic because the dialog is opened on a worker while the test reads the counts from its own
  // thread.
  std::atomic<int> opened{0}, brought{0};
  // Must be set before the first pick, since waiting on an empty future is undefined.
  std::shared_future<void> answered;
};

TEST(NativeServices, PickingWhileTheDialogIsOpenBringsItForward) {
  FakePlatform platform;
  auto desktop = std::make_shared<SlowPickDesktop>();
  std::promise<void> answer;
  desktop->answered = answer.get_future().share();
  NativeServices services(platform, std::make_shared<FakeTransport>(), std::make_shared<NullRunner>(), desktop,
                          settings());
  // Of 30 picks, one opens the dialog and the other 29 only bring it forward, yet all 30 report
  // success.
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(services.pick_files_to_eat().ok());
  // The dialog opens on another thread, so its count needs up to about 5 seconds of patience.
  for (int i = 0; i < 1000 && desktop->opened == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(desktop->opened, 1) << "one dialog at a time";
  EXPECT_EQ(desktop->brought, 29);
  answer.set_value();
  // After the answer the worker still needs a moment to finish, and a pick in that time may only
  // bring the old dialog forward. Hence the repeated picks. The second dialog returns at once
  // because the shared future is already ready.
  for (int i = 0; i < 1000; ++i) {
    if (services.pick_files_to_eat().ok() && desktop->opened == 2) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(desktop->opened, 2) << "once answered, the next pick opens a dialog again";
}

TEST(NativeServices, NoCompletionAfterTheServicesAreGone) {
  std::promise<void> release;
  auto released = release.get_future().share();
  std::promise<void> entered;
  auto transport = std::make_shared<FakeTransport>([&](const HttpExchange&) {
    entered.set_value();
    released.wait();
    return FakeTransport::answer(200, "late");
  });
  FakePlatform platform;
  std::atomic<bool> completed{false};
  {
    NativeServices services(platform, transport, std::make_shared<NullRunner>(), nullptr, settings());
    services.http_request({"https://a/", "GET", {}, std::nullopt}, [&](Json) { completed = true; });
    entered.get_future().wait();
  }
  release.set_value();
  // The worker finishes against the transport it shares; its answer is dropped.
  for (int i = 0; i < 50 && transport.use_count() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(transport.use_count(), 1);
  EXPECT_FALSE(completed);
}

}  // namespace
}  // namespace tafu
