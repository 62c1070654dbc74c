/*
 * Sends notices through the same command dispatch the page uses and checks what reaches the
 * desktop's notifier and what the caller is told. The fixture's send turns the two callbacks into
 * a Settled value, which works because the recording notifier answers before it returns. Bad
 * arguments reject the command, while a missing service or a spent budget resolves it with shown
 * set to false. The budget and the click handler are also tested directly, without a Host.
 */
#include "bridge/notices.h"

#include <gtest/gtest.h>

#include <memory>

#include "bridge/commands.h"
#include "fake_platform.h"

namespace tafu {
namespace {

using testing::FakePlatform;
using testing::FakeSecretStore;

class NoServices : public UnavailableServices {};

// Repeats whole characters, not bytes: 81 copies of "提" are 81 characters but 243 bytes in UTF-8,
// so a limit counted in bytes would fail the bounds tests.
std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A desktop whose notification service answers as told, recording what it was handed.
class RecordingNotifier : public Notifier {
 public:
  void send(const Notice& notice, std::function<void(bool)> done) override {
    sent.push_back(notice);
    // Answers inside the call. A notifier that answered later would write into NoticesTest::send's
    // local result after it had gone.
    done(service);
  }
  std::vector<Notice> sent;
  // The answer given to done; the notice is recorded either way.
  bool service = true;
};

// How a command ended. If neither callback runs, it stays unresolved with an empty error, so
// comparing the error text also catches an answer that never came.
struct Settled {
  bool resolved = false;
  Json value;
  std::string error;
};

class NoticesTest : public ::testing::Test {
 protected:
  // Runs the real command by name, so argument checks, budget and notifier are all exercised. The
  // callbacks fill a local by reference and must run before this returns.
  Settled send(const Json& args) {
    Settled out;
    dispatch_command(host, "send_notification", args,
                     {[&](Json v) {
                        out = {true, std::move(v), ""};
                      },
                      [&](std::string e) {
                        out = {false, nullptr, e};
                      }});
    return out;
  }
  static Json notice(const std::string& title, const std::string& body, const std::string& about = "reminder") {
    return Json{{"title", title}, {"body", body}, {"about", about}};
  }

  FakePlatform platform;
  FakeSecretStore secrets;
  NoServices services;
  RecordingNotifier notifier;
  // Declared after the objects it is built from, since members are initialised in declaration
  // order and destroyed in reverse.
  Host host{platform, secrets, services};
  // Kept as a plain pointer into the fixture, so a test can set it to null to act as a start
  // without a notifier.
  void SetUp() override { host.notifier = &notifier; }
};

TEST_F(NoticesTest, ArgumentsAreBoundedAndNamed) {
  struct Case {
    const char* name;
    Json args;
    const char* expected;
  } cases[] = {
      {"title missing",
       {{"body", "b"}, {"about", "reminder"}},
       "missing argument `title` for command send_notification"},
      {"body as number",
       {{"title", "t"}, {"body", 1}, {"about", "reminder"}},
       "invalid argument `body` for command send_notification: expected a string"},
      {"title of 81 characters", notice(repeated("提", 81), "b"),
       "invalid argument `title` for command send_notification: longer than 80 characters"},
      {"body of 401 characters", notice("t", std::string(401, 'b')),
       "invalid argument `body` for command send_notification: longer than 400 characters"},
      {"about unknown", notice("t", "b", "file:///etc"),
       "invalid argument `about` for command send_notification: \"file:///etc\" is not something a notice opens"},
  };
  for (const auto& c : cases) {
    Settled out = send(c.args);
    EXPECT_FALSE(out.resolved) << c.name;
    EXPECT_EQ(out.error, c.expected) << c.name;
  }
  EXPECT_TRUE(notifier.sent.empty()) << "nothing refused reaches the desktop";

  // Exactly 80 and 400 characters pass, although they take 240 and 1200 bytes.
  EXPECT_TRUE(send(notice(repeated("提", 80), repeated("长", 400))).resolved) << "the bounds themselves are taken";
}

TEST_F(NoticesTest, TextReachesTheServiceWithoutControlsOrMarkup) {
  // Only the escape byte of "\x1b[31m" is a control character, so the visible "[31m" stays. The
  // direction override U+202E and the bell vanish, and &, < and > become their full-width forms,
  // which no markup parser acts on.
  Settled out = send(notice("会议\x1b[31m提醒\n", "「R&D <b>站会</b>」\u202e反向\n第二行\x07"));
  ASSERT_TRUE(out.resolved);
  EXPECT_EQ(out.value, (Json{{"shown", true}, {"error", ""}}));
  ASSERT_EQ(notifier.sent.size(), 1u);
  EXPECT_EQ(notifier.sent[0].title, "会议[31m提醒") << "the title is one plain line";
  EXPECT_EQ(notifier.sent[0].body, "「R＆D ＜b＞站会＜/b＞」反向\n第二行") << "the body keeps its line breaks";
  EXPECT_EQ(notifier.sent[0].about, "reminder");
}

TEST_F(NoticesTest, NoServiceAndTooManyAreAnswersNotFailures) {
  notifier.service = false;
  // A rejected command would leave value null, so this comparison also proves that the command
  // resolved.
  EXPECT_EQ(send(notice("t", "b")).value, (Json{{"shown", false}, {"error", "no_service"}}));
  host.notifier = nullptr;
  EXPECT_EQ(send(notice("t", "b")).value, (Json{{"shown", false}, {"error", "no_service"}}))
      << "a start without a registered application";

  host.notifier = &notifier;
  notifier.service = true;
  int shown = 0;
  // Refused notices add 0. With a limit of ten and one place already used, nine of the twelve are
  // shown and the last three are refused.
  for (int i = 0; i < 12; ++i) shown += send(notice("t", "b")).value["shown"].get<bool>();
  // One minute's budget: the two sent above without a service counted, one of them in the budget.
  EXPECT_EQ(shown, static_cast<int>(kMaxNoticesPerMinute) - 1);
  EXPECT_EQ(send(notice("t", "b")).value, (Json{{"shown", false}, {"error", "too_many"}}));
}

// The budget is a sliding window, not a counter reset each minute. Times are passed in, so no test
// has to sleep.
TEST(NoticeBudget, AllowsTenInAnySixtySeconds) {
  using namespace std::chrono_literals;
  NoticeBudget budget;
  auto t0 = std::chrono::steady_clock::time_point{} + 1h;
  for (std::size_t i = 0; i < kMaxNoticesPerMinute; ++i) EXPECT_TRUE(budget.take(t0 + i * 1s)) << i;
  EXPECT_FALSE(budget.take(t0 + 30s));
  EXPECT_FALSE(budget.take(t0 + 59s + 999ms)) << "the first is still inside the minute";
  // Also shows that refused takes use no place: had those at 30 s and 59.999 s counted, the window
  // would still be full here.
  EXPECT_TRUE(budget.take(t0 + 60s)) << "the first has left the minute";
  // The window now holds the takes at 1 to 9 s and the one at 60 s, ten again. At 61 s the take at
  // 1 s drops out.
  EXPECT_FALSE(budget.take(t0 + 60s + 500ms));
  EXPECT_TRUE(budget.take(t0 + 61s));
}

TEST(NoticeClick, ShowsThePetAndTellsThePageWhatToOpen) {
  FakePlatform platform;
  AppState state;
  state.hidden->store(true);
  platform.visible = false;
  open_notice(platform, state, "meeting");
  // The scripts are posted, so they appear only after the drain. The visibility event must come
  // first, then the click.
  platform.drain();
  EXPECT_TRUE(platform.visible);
  EXPECT_FALSE(state.hidden->load());
  ASSERT_EQ(platform.scripts.size(), 2u);
  EXPECT_NE(platform.scripts[0].find("\"tafu:visibility\""), std::string::npos) << platform.scripts[0];
  EXPECT_NE(platform.scripts[0].find("{\"visible\":true}"), std::string::npos) << platform.scripts[0];
  EXPECT_NE(platform.scripts[1].find("\"tafu:notification-click\""), std::string::npos) << platform.scripts[1];
  EXPECT_NE(platform.scripts[1].find("\"meeting\""), std::string::npos) << platform.scripts[1];

  open_notice(platform, state, "javascript:alert(1)");
  platform.drain();
  // The list keeps growing across drains, so a size still at 2 means that nothing new was
  // evaluated.
  EXPECT_EQ(platform.scripts.size(), 2u) << "a click on the bus with an unknown target does nothing";
}

}  // namespace
}  // namespace tafu
