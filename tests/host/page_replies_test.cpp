// The web view's replies to the page's messages are answered and released on the UI thread alone,
// whichever thread a command's answer comes from and wherever its callback ends.
#include "bridge/page_replies.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "bridge/envelope.h"
#include "fake_platform.h"
#include "services/fake_transport.h"
#include "services/native_services.h"
#include "ui_thread.h"

namespace tafu {
namespace {

using testing::FakePlatform;
using testing::FakeSecretStore;
using testing::FakeTransport;
using testing::ReplyTrace;

class NoRunner : public ProcessRunner {
 public:
  Result<std::string> run_captured(const std::vector<std::string>&, const std::optional<Json>&) override {
    return Error{"no"};
  }
  Result<int> run_for_status(const std::vector<std::string>&, const std::optional<Json>&) override {
    return Error{"no"};
  }
  VoidResult start_detached(const std::vector<std::string>&) override { return Error{"no"}; }
};

// Drains the UI thread until `done` holds; false after about ten seconds.
template <typename Check>
bool drain_until(FakePlatform& platform, Check done) {
  for (int i = 0; i < 2000; ++i) {
    if (done()) return true;
    if (platform.drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

TEST(PageReplies, EveryReplyIsAnsweredAndReleasedOnTheUiThread) {
  // The real services and their worker threads, with a transport that answers at once. A worker
  // that posts an answer is held until the UI thread has run it, so it lets go of its job (and of
  // the callback inside) only after the page was answered: the order in which the old handling
  // released the web view's reply on the worker.
  FakePlatform platform;
  platform.hold_posting_threads = true;
  auto transport =
      std::make_shared<FakeTransport>([](const HttpExchange& e) { return FakeTransport::answer(200, e.url); });
  FakeSecretStore secrets;
  NativeServices services(platform, transport, std::make_shared<NoRunner>(), nullptr,
                          {"https://cal.example.com", {"", ::testing::TempDir()}});
  Host host{platform, secrets, services};

  const std::string messages[] = {
      R"({"command":"http_request","args":{"url":"https://a.example/","method":"GET","headers":{}}})",
      R"({"command":"http_request","args":{"url":"http://127.0.0.1:9/","method":"POST","headers":{},"body":"x"}})",
      R"({"command":"read_secret","args":{"name":"aiApiKey"}})",
      R"({"command":"write_secret","args":{"name":"aiApiKey","value":"k"}})",
      R"({"command":"sync_feishu_caldav","args":{"user":"u","pass":"p"}})",
      R"({"command":"set_window_perch","args":{"enabled":false}})",
      R"({"command":"no_such_command"})",
      R"(not a message)",
  };
  std::vector<std::shared_ptr<ReplyTrace>> traces;
  for (int round = 0; round < 25; ++round) {
    for (const std::string& message : messages) {
      auto trace = std::make_shared<ReplyTrace>();
      traces.push_back(trace);
      answer_page(host, message, platform.page_reply(trace));
    }
  }
  bool all_released = drain_until(
      platform, [&] { return std::all_of(traces.begin(), traces.end(), [](auto& t) { return t->released(); }); });
  ASSERT_TRUE(all_released) << "every reply is released once its command answered";
  for (size_t i = 0; i < traces.size(); ++i) {
    SCOPED_TRACE(messages[i % std::size(messages)]);
    std::lock_guard lock(traces[i]->mutex);
    ASSERT_EQ(traces[i]->answers.size(), 1u) << "answered exactly once";
    EXPECT_EQ(traces[i]->answered_on[0], platform.ui_thread) << "answered on the UI thread";
    EXPECT_EQ(*traces[i]->released_on, platform.ui_thread) << "released on the UI thread";
  }
  EXPECT_EQ(platform.replies.waiting(), 0u);
}

TEST(PageReplies, ACallbackDroppedUnansweredHasItsReplyRefusedOnTheUiThread) {
  FakePlatform platform;
  auto dropped = std::make_shared<ReplyTrace>();
  auto answered = std::make_shared<ReplyTrace>();
  std::thread([reply = platform.page_reply(dropped)] {}).join();  // dropped on another thread
  auto callback = platform.page_reply(answered);
  std::thread([callback] {
    callback(R"({"ok":true,"value":null})");
    callback(R"({"ok":true,"value":"again"})");
  }).join();
  callback = nullptr;
  EXPECT_EQ(platform.drain(), 1) << "a second answer is not posted";
  EXPECT_EQ(platform.replies.waiting(), 0u);
  EXPECT_EQ(dropped->answers, std::vector<std::string>{unanswered_envelope()});
  EXPECT_EQ(*dropped->released_on, platform.ui_thread);
  EXPECT_EQ(answered->answers, std::vector<std::string>{R"({"ok":true,"value":null})"});
  EXPECT_EQ(*answered->released_on, platform.ui_thread);
}

TEST(PageReplies, ACallbackOutlivingTheRepliesTouchesNothing) {
  std::function<void(std::string)> late;
  auto trace = std::make_shared<ReplyTrace>();
  {
    FakePlatform platform;
    late = platform.page_reply(trace);
  }
  EXPECT_TRUE(trace->released()) << "released with the platform";
  late = nullptr;  // a worker letting go after the host has gone
}

TEST(PageRepliesDeathTest, AWebViewCallOffTheUiThreadStopsTheProgram) {
  EXPECT_DEATH(
      {
        mark_ui_thread();
        check_ui_thread_always();
        std::thread([] { require_ui_thread("answering a page reply"); }).join();
      },
      "answering a page reply off the UI thread");
}

}  // namespace
}  // namespace tafu
