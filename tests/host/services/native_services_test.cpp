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
  services.http_request({"http://a/", "GET", {}, std::nullopt}, [&](Json r) {
    worker = std::this_thread::get_id();
    a.set_value(r);
  });
  services.http_request({"http://b/", "GET", {}, std::nullopt}, [&](Json r) { b.set_value(r); });
  EXPECT_EQ(b.get_future().get()["text"], "http://b/\n");
  EXPECT_EQ(a.get_future().get()["text"], "http://a/\n");
  EXPECT_NE(worker, caller);
}

TEST(NativeServices, SelfUpdateFailureIsTheFixedText) {
  FakePlatform platform;
  NativeServices services(platform, std::make_shared<FakeTransport>(), std::make_shared<NullRunner>(), nullptr,
                          settings());
  std::promise<VoidResult> done;
  services.perform_self_update("https://dl/setup.exe", [&](VoidResult r) { done.set_value(r); });
  VoidResult r = done.get_future().get();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), self_update_failure_text());
  EXPECT_NE(r.error().find("下载或启动更新包失败，请访问 "), std::string::npos);
}

TEST(NativeServices, CaldavUsesTheConfiguredBase) {
  auto transport = std::make_shared<FakeTransport>([](const HttpExchange&) { return FakeTransport::answer(401, ""); });
  FakePlatform platform;
  NativeServices services(platform, transport, std::make_shared<NullRunner>(), nullptr, settings());
  std::promise<Json> done;
  services.sync_feishu_caldav("u", "p", [&](Json r) { done.set_value(r); });
  EXPECT_EQ(done.get_future().get()["error"], "用户名或专属密码不正确");
  EXPECT_EQ(transport->seen().at(0).url, "https://cal.example.com/");
}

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
  services.feed_dropped({"/x/a.txt", "/x/b.txt"});
  services.pick_files_to_eat();
  for (int i = 0; i < 500 && platform.scripts.size() < 2; ++i) {
    // The work posted by the feeding workers runs here, long after they have returned.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    platform.drain();
  }
  ASSERT_EQ(platform.scripts.size(), 2u);
  std::string both = platform.scripts[0] + platform.scripts[1];
  EXPECT_NE(both.find(R"({"count":2,"firstName":"a.txt"})"), std::string::npos) << both;
  EXPECT_NE(both.find(R"({"count":1,"firstName":"one.txt"})"), std::string::npos) << both;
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
    services.http_request({"http://a/", "GET", {}, std::nullopt}, [&](Json) { completed = true; });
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
