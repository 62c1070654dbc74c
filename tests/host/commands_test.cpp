/*
 * Sends page commands through dispatch_command to a host built from in-memory fakes and checks
 * both the reply and what the fakes recorded. A reply reaches a resolve or a reject callback,
 * which fills an Outcome. The test thread stands in for the UI thread, so work posted by other
 * threads runs when a test calls platform.drain(). Most tests go through run(), which drains until
 * the reply is in; those that care about timing or use another host dispatch for themselves.
 */
#include "bridge/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "fake_platform.h"

namespace tafu {
namespace {

using testing::FakePlatform;
using testing::FakeSecretStore;

// Records how a command settled; services answer from their own threads like the real ones.
struct Outcome {
  bool settled = false;
  // Means something only once settled is true: a command still pending and a rejected one both
  // have false here. A resolve fills value, a reject fills error.
  bool resolved = false;
  Json value;
  std::string error;
};

// Keeps the arguments of the latest call, so a test must look before it sends the next one. Only
// http_request answers from another thread; the other callbacks run before the method returns.
class RecordingServices : public Services {
 public:
  VoidResult http_request(HttpRequest r, JsonDone done) override {
    last_http = r;
    // The detached thread may outlive this call, so it takes its own copy of the callback.
    std::thread([done] { done(Json{{"ok", true}, {"status", 200}, {"text", "x\n"}, {"error", ""}}); }).detach();
    return Ok{};
  }
  VoidResult sync_feishu_caldav(std::string user, std::string, std::string server, JsonDone done) override {
    last_user = user;
    last_server = server;
    done(caldav_connect_failure_record());
    return Ok{};
  }
  VoidResult pick_files_to_eat() override {
    ++picks;
    return Ok{};
  }
  VoidResult perform_self_update(std::string url, std::function<void(VoidResult)> done) override {
    // Two results are in play: the callback carries how the update went, while the Ok returned
    // below only says the request was taken. Any URL other than the good one fails through the
    // callback.
    url == "https://good" ? done(Ok{}) : done(Error{self_update_failure_text()});
    return Ok{};
  }
  Json self_update_support() override { return Json{{"able", false}, {"how", "system"}}; }
  Json autostart_state() override { return Json{{"enabled", autostart}, {"error", ""}}; }
  Json set_autostart(bool enabled) override {
    autostart = enabled;
    // Answers through the getter, so setting and asking give the same record.
    return autostart_state();
  }
  HttpRequest last_http;
  std::string last_user;
  std::string last_server;
  int picks = 0;
  bool autostart = false;
};

class CommandsTest : public ::testing::Test {
 protected:
  Outcome run(const std::string& command, const Json& args) {
    // Shared with both callbacks, so a reply that comes after the loop has given up still writes
    // to live memory.
    auto outcome = std::make_shared<Outcome>();
    dispatch_command(host, command, args,
                     {[outcome](Json v) {
                        *outcome = {true, true, std::move(v), ""};
                      },
                      [outcome](std::string e) {
                        *outcome = {true, false, nullptr, std::move(e)};
                      }});
    // Sleeps 5 ms only in rounds where nothing was posted, so a command that stays silent fails
    // after about 400 * 5 ms = 2 s instead of hanging the test.
    for (int i = 0; i < 400 && !outcome->settled; ++i) {
      if (platform.drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(outcome->settled) << command << " never settled";
    return *outcome;
  }

  FakePlatform platform;
  FakeSecretStore secrets;
  RecordingServices services;
  // Declared last because it is built from the three members above: they are constructed before it
  // and destroyed after it.
  Host host{platform, secrets, services};
};

TEST_F(CommandsTest, SecretCallsBeyondTheWaitingLimitAreRefusedAndTheRestAnswerLater) {
  // The keyring hangs: the first call blocks the secret thread, the next ones wait in its queue.
  std::promise<void> release;
  // Until the promise is fulfilled, each read and write in the fake store blocks on this future,
  // which is how the keyring is made to hang.
  secrets.hold = release.get_future().share();
  std::vector<std::shared_ptr<Outcome>> outcomes;
  // Sends 20 calls more than may wait. Even indexes read and odd ones write, so the limit is
  // tested across both commands together.
  for (std::size_t i = 0; i < kMaxWaitingSecretCalls + 20; ++i) {
    auto outcome = std::make_shared<Outcome>();
    const bool reading = i % 2 == 0;
    dispatch_command(
        host, reading ? "read_secret" : "write_secret",
        reading ? Json{{"name", "aiApiKey"}} : Json{{"name", "aiApiKey"}, {"value", "k" + std::to_string(i)}},
        {[outcome](Json v) {
           *outcome = {true, true, std::move(v), ""};
         },
         [outcome](std::string e) {
           *outcome = {true, false, nullptr, std::move(e)};
         }});
    outcomes.push_back(outcome);
  }
  // The store is still held, so no call can have been answered from it yet; whatever settles here
  // was refused.
  for (int i = 0; i < 20; ++i) platform.drain();
  std::size_t refused = 0;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    if (!outcomes[i]->settled) continue;
    ++refused;
    EXPECT_FALSE(outcomes[i]->resolved);
    EXPECT_EQ(outcomes[i]->error,
              std::string(i % 2 == 0 ? "read_secret" : "write_secret") + " refused: too many calls are waiting");
  }
  // One call may already be running off the queue when the others arrive.
  EXPECT_GE(refused, 19u);
  // If the first call is still counted as waiting, all 20 extra calls are refused. If the secret
  // thread has already taken it, one place is free and 19 are refused.
  EXPECT_LE(refused, 20u);

  // Opens the future for good: the blocked call goes on and the queued ones pass without waiting.
  release.set_value();
  for (int i = 0; i < 400 && std::any_of(outcomes.begin(), outcomes.end(), [](auto& o) { return !o->settled; }); ++i) {
    if (platform.drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::size_t answered = 0;
  // Refused calls are settled but not resolved, so they are not counted twice and the two counts
  // must add up to the number sent.
  for (auto& o : outcomes) answered += o->settled && o->resolved;
  EXPECT_EQ(answered + refused, outcomes.size()) << "every call waiting was answered once the keyring came back";
}

TEST_F(CommandsTest, RejectsBadArgumentsNamingArgumentAndCommand) {
  // Each row spoils one argument. Limits are probed just outside the range: 65 rectangles where 64
  // are allowed, and 999 and 60001 ms around a range of 1000 to 60000.
  struct Case {
    const char* name;
    const char* command;
    Json args;
    const char* argument;
  } cases[] = {
      {"ignore as number", "set_ignore_mouse", {{"ignore", 1}}, "ignore"},
      {"ignore missing", "set_ignore_mouse", Json::object(), "ignore"},
      {"args not an object", "set_ignore_mouse", Json::array({true}), "ignore"},
      {"rects missing", "set_input_region", Json::object(), "rects"},
      {"rects as object", "set_input_region", {{"rects", Json::object()}}, "rects"},
      {"rect of three numbers", "set_input_region", {{"rects", {{1, 2, 3}}}}, "rects"},
      {"rect with a fraction", "set_input_region", {{"rects", {{1, 2, 3.5, 4}}}}, "rects"},
      {"rect with a string", "set_input_region", {{"rects", {{1, 2, "3", 4}}}}, "rects"},
      {"more than 64 rects", "set_input_region", {{"rects", Json(std::vector<Json>(65, {0, 0, 1, 1}))}}, "rects"},
      {"area missing", "set_paint_area", Json::object(), "area"},
      {"area of three numbers", "set_paint_area", {{"area", {1, 2, 3}}}, "area"},
      {"area with a fraction", "set_paint_area", {{"area", {1, 2, 3.5, 4}}}, "area"},
      {"area with no width", "set_paint_area", {{"area", {1, 2, 0, 4}}}, "area"},
      {"area with a negative height", "set_paint_area", {{"area", {1, 2, 3, -4}}}, "area"},
      {"area as a list of areas", "set_paint_area", {{"area", {{1, 2, 3, 4}}}}, "area"},
      {"wanted missing", "set_keyboard_wanted", Json::object(), "wanted"},
      {"wanted as number", "set_keyboard_wanted", {{"wanted", 1}}, "wanted"},
      {"wanted as string", "set_keyboard_wanted", {{"wanted", "true"}}, "wanted"},
      {"wanted as null", "set_keyboard_wanted", {{"wanted", nullptr}}, "wanted"},
      {"enabled as string", "set_window_perch", {{"enabled", "true"}}, "enabled"},
      {"url missing", "http_request", {{"method", "GET"}, {"headers", Json::object()}}, "url"},
      {"header value not a string",
       "http_request",
       {{"url", "http://a"}, {"method", "GET"}, {"headers", {{"X", 1}}}},
       "headers"},
      {"headers as array",
       "http_request",
       {{"url", "http://a"}, {"method", "GET"}, {"headers", Json::array()}},
       "headers"},
      {"body as number",
       "http_request",
       {{"url", "http://a"}, {"method", "POST"}, {"headers", Json::object()}, {"body", 5}},
       "body"},
      {"timeout_ms as text",
       "http_request",
       {{"url", "http://a"}, {"method", "GET"}, {"headers", Json::object()}, {"timeout_ms", "2000"}},
       "timeout_ms"},
      {"timeout_ms under a second",
       "http_request",
       {{"url", "http://a"}, {"method", "GET"}, {"headers", Json::object()}, {"timeout_ms", 999}},
       "timeout_ms"},
      {"timeout_ms over a minute",
       "http_request",
       {{"url", "http://a"}, {"method", "GET"}, {"headers", Json::object()}, {"timeout_ms", 60001}},
       "timeout_ms"},
      {"timeout_ms with a fraction",
       "http_request",
       {{"url", "http://a"}, {"method", "GET"}, {"headers", Json::object()}, {"timeout_ms", 1500.5}},
       "timeout_ms"},
      {"pass missing", "sync_feishu_caldav", {{"user", "u"}}, "pass"},
      {"server as number", "sync_feishu_caldav", {{"user", "u"}, {"pass", "p"}, {"server", 1}}, "server"},
      {"url as null", "perform_self_update", {{"url", nullptr}}, "url"},
      {"name as number", "read_secret", {{"name", 3}}, "name"},
      {"value missing", "write_secret", {{"name", "aiApiKey"}}, "value"},
      {"autostart enabled as number", "set_autostart", {{"enabled", 1}}, "enabled"},
      {"autostart enabled missing", "set_autostart", Json::object(), "enabled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome out = run(c.command, c.args);
    EXPECT_FALSE(out.resolved);
    // Looks for the name inside its backticks, such as `url`, so the same letters elsewhere in the
    // message do not count.
    EXPECT_NE(out.error.find(std::string("`") + c.argument + "`"), std::string::npos) << out.error;
    EXPECT_NE(out.error.find(c.command), std::string::npos) << out.error;
  }
  // All rows ran against the same host, so these checks after the loop cover every rejection at
  // once.
  EXPECT_EQ(platform.click_through_calls, 0) << "a rejected command must change nothing";
  EXPECT_FALSE(platform.input_region) << "a rejected region must change nothing";
  EXPECT_EQ(platform.paint_area_calls, 0) << "a rejected paint area must change nothing";
  EXPECT_TRUE(platform.keyboard_wanted.empty()) << "a rejected keyboard request must change nothing";
  EXPECT_FALSE(host.state.perch_enabled->load());
  EXPECT_TRUE(secrets.values.empty());
  EXPECT_FALSE(services.autostart);
}

TEST_F(CommandsTest, UnknownAndMiscasedCommandsReject) {
  // Names must match exactly. The last one is a real command with a space behind it, which would
  // end the program if names were trimmed.
  for (const char* name : {"nope", "Set_Ignore_Mouse", "", "quit_app "}) {
    SCOPED_TRACE(name);
    Outcome out = run(name, Json::object());
    EXPECT_FALSE(out.resolved);
    EXPECT_FALSE(out.error.empty());
  }
  EXPECT_FALSE(platform.quit_status);
}

TEST_F(CommandsTest, WindowCommandsTakeEffectAndResolveNull) {
  // The extra member shows that an argument the command does not know is ignored, not refused.
  Outcome out = run("set_ignore_mouse", {{"ignore", false}, {"extra", 1}});
  EXPECT_TRUE(out.resolved);
  EXPECT_TRUE(out.value.is_null());
  EXPECT_FALSE(platform.click_through);

  EXPECT_TRUE(run("set_window_perch", {{"enabled", true}}).resolved);
  EXPECT_TRUE(host.state.perch_enabled->load());

  EXPECT_TRUE(run("set_keyboard_wanted", {{"wanted", true}}).value.is_null());
  EXPECT_TRUE(run("set_keyboard_wanted", {{"wanted", false}}).resolved);
  EXPECT_EQ(platform.keyboard_wanted, (std::vector<bool>{true, false})) << "each request reaches the window";

  // A command without arguments takes null as well as an empty object.
  EXPECT_TRUE(run("pick_files_to_eat", nullptr).value.is_null());
  EXPECT_EQ(services.picks, 1);

  EXPECT_TRUE(run("quit_app", Json::object()).resolved);
  // Comparing the optional with 0 also demands that it is set, so this fails if quit was not
  // called.
  EXPECT_EQ(platform.quit_status, 0);
}

TEST_F(CommandsTest, PlatformInfoNamesTheSessionThePathAndTheWorkArea) {
  struct Case {
    const char* name;
    const char* session;
    const char* path;
    bool follows;
    // While this is empty the reply leaves out the workArea member altogether instead of sending
    // it as null, as the first case expects.
    std::optional<Rect> work_area;
    Json expected;
  };
  const Case cases[] = {
      {"X11, not placed yet",
       "x11",
       "x11",
       false,
       std::nullopt,
       {{"session", "x11"}, {"path", "x11"}, {"windowFollows", false}}},
      {"XWayland, placed below a top bar",
       "wayland",
       "xwayland",
       true,
       Rect{0, 32, 1280, 768},
       {{"session", "wayland"},
        {"path", "xwayland"},
        {"windowFollows", true},
        {"workArea", {{"x", 0}, {"y", 32}, {"width", 1280}, {"height", 768}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.session = c.session;
    platform.path = c.path;
    platform.follows = c.follows;
    platform.work_area = c.work_area;
    Outcome out = run("platform_info", Json::object());
    ASSERT_TRUE(out.resolved);
    EXPECT_EQ(out.value, c.expected);
  }
}

// Of the four rectangles, the second has no width and the third a negative height, so both go. The
// fourth is held at 1 << 20 = 1048576; cut to 32 bits, 5000000000 would have become 705032704.
TEST_F(CommandsTest, InputRegionTakesRectanglesDropsEmptyOnesAndHoldsHugeValues) {
  Outcome out =
      run("set_input_region", {{"rects", {{10, 20, 30, 40}, {5, 5, 0, 9}, {-3, 7, 8, -1}, {0, 0, 5000000000LL, 2}}}});
  ASSERT_TRUE(out.resolved) << out.error;
  EXPECT_TRUE(out.value.is_null());
  ASSERT_TRUE(platform.input_region);
  EXPECT_EQ(*platform.input_region, (std::vector<Rect>{{10, 20, 30, 40}, {0, 0, 1 << 20, 2}}))
      << "empty rectangles are dropped and out-of-range sizes held, not wrapped";

  EXPECT_TRUE(run("set_input_region", {{"rects", Json(std::vector<Json>(64, {0, 0, 1, 1}))}}).resolved)
      << "64 rectangles are the limit, not over it";
  EXPECT_TRUE(run("set_input_region", {{"rects", Json::array()}}).resolved);
  // An empty region is still a region in force, which differs from no region at all, the state
  // checked below.
  EXPECT_EQ(platform.input_region, std::vector<Rect>{}) << "an empty list passes every click through";

  EXPECT_TRUE(run("set_ignore_mouse", {{"ignore", false}}).resolved);
  // The fake drops its region when set_click_through is called, so an empty optional proves the
  // command got that far.
  EXPECT_FALSE(platform.input_region) << "set_ignore_mouse still works, and replaces the region";
}

TEST_F(CommandsTest, PaintAreaTakesOneRectangleOrNullForTheWholeWindow) {
  // Only the size is held to the limit; the negative x comes through as given. Unlike an input
  // region, which drops a rectangle without width, a paint area without one is an error.
  Outcome out = run("set_paint_area", {{"area", {-40, 300, 5000000000LL, 200}}});
  ASSERT_TRUE(out.resolved) << out.error;
  EXPECT_TRUE(out.value.is_null());
  EXPECT_EQ(platform.paint_area, (Rect{-40, 300, 1 << 20, 200})) << "out-of-range sizes are held, not wrapped";

  EXPECT_TRUE(run("set_paint_area", {{"area", nullptr}}).resolved);
  EXPECT_FALSE(platform.paint_area) << "null gives the web view the whole window again";
  // Counts the null request too: it must reach the window, not be skipped as if nothing had been
  // asked.
  EXPECT_EQ(platform.paint_area_calls, 2);
}

TEST_F(CommandsTest, AutostartCommandsAnswerWithTheEntrysState) {
  EXPECT_EQ(run("get_autostart", Json::object()).value.dump(), R"({"enabled":false,"error":""})");
  EXPECT_EQ(run("set_autostart", {{"enabled", true}}).value.dump(), R"({"enabled":true,"error":""})");
  // Asks again after the change, to see that the new state was kept and not merely echoed by
  // set_autostart.
  EXPECT_EQ(run("get_autostart", nullptr).value.dump(), R"({"enabled":true,"error":""})");
}

TEST_F(CommandsTest, SelfUpdateSupportIsTheServicesAnswer) {
  EXPECT_EQ(run("self_update_support", Json::object()).value.dump(), R"({"able":false,"how":"system"})");
}

TEST_F(CommandsTest, HttpRequestPassesArgumentsAndIgnoresExtraMembers) {
  Outcome out = run("http_request", {{"url", "http://127.0.0.1:1/x"},
                                     {"method", "post"},
                                     {"headers", {{"b-header", "2"}, {"a-header", "1"}}},
                                     {"body", nullptr},
                                     {"reqId", 7}});
  ASSERT_TRUE(out.resolved);
  // Comparing the dumped text also fixes the order of the members, which is the order the service
  // built them in, not the alphabetical one.
  EXPECT_EQ(out.value.dump(), R"({"ok":true,"status":200,"text":"x\n","error":""})");
  // The lower-case method arrives unchanged, so putting it in upper case is not the dispatcher's
  // work.
  EXPECT_EQ(services.last_http.method, "post");
  EXPECT_FALSE(services.last_http.body.has_value()) << "a null body sends no body";
  using Headers = std::vector<std::pair<std::string, std::string>>;
  // The headers were given with b-header first and are expected sorted by name.
  EXPECT_EQ(services.last_http.headers, (Headers{{"a-header", "1"}, {"b-header", "2"}})) << "every header, by name";

  EXPECT_FALSE(services.last_http.timeout) << "without timeout_ms the relay keeps its own limits";

  run("http_request", {{"url", "u"}, {"method", "GET"}, {"headers", Json::object()}});
  EXPECT_FALSE(services.last_http.body.has_value()) << "an absent body sends no body";
  for (int ms : {1000, 2500, 60000}) {
    run("http_request", {{"url", "u"}, {"method", "GET"}, {"headers", Json::object()}, {"timeout_ms", ms}});
    EXPECT_EQ(services.last_http.timeout, std::chrono::milliseconds(ms)) << "the bounds themselves are taken";
  }
}

TEST_F(CommandsTest, UnavailableServicesAnswerWithTheirFailureResults) {
  UnavailableServices none;
  // A second host on the same platform and secrets; only its services differ from the fixture's.
  Host bare{platform, secrets, none};
  auto settle = [&](const std::string& command, const Json& args) {
    auto outcome = std::make_shared<Outcome>();
    dispatch_command(bare, command, args,
                     {[outcome](Json v) {
                        *outcome = {true, true, std::move(v), ""};
                      },
                      [outcome](std::string e) {
                        *outcome = {true, false, nullptr, std::move(e)};
                      }});
    // Drains once and does not wait, unlike run(), so these services must have answered by the
    // time dispatch_command returns.
    platform.drain();
    return *outcome;
  };
  EXPECT_EQ(settle("http_request", {{"url", "http://a"}, {"method", "GET"}, {"headers", Json::object()}}).value.dump(),
            R"({"ok":false,"status":0,"text":"","error":"http_err"})");
  // This failure arrives as a resolved value with its text in the error member, while the failed
  // update below is a rejection. A caller has to handle both forms.
  Outcome caldav = settle("sync_feishu_caldav", {{"user", "u"}, {"pass", "p"}});
  EXPECT_EQ(caldav.value["ics"], "");
  EXPECT_EQ(caldav.value["error"], "无法连接 caldav.feishu.cn");
  Outcome update = settle("perform_self_update", {{"url", "https://x/setup.exe"}});
  EXPECT_FALSE(update.resolved);
  EXPECT_EQ(update.error, self_update_failure_text());
  // rfind with position 0 can match only at the start, so this is a test for the prefix.
  EXPECT_EQ(update.error.rfind("下载或启动更新包失败，请访问 ", 0), 0u);
  EXPECT_FALSE(platform.quit_status) << "a failed update keeps the program running";
}

TEST_F(CommandsTest, SuccessfulSelfUpdateResolvesOkThenQuits) {
  Outcome out = run("perform_self_update", {{"url", "https://good"}});
  EXPECT_EQ(out.value, "ok");
  // run() stops once the reply is in. One more drain runs whatever was posted behind it, so the
  // quit is seen even if it comes after the reply.
  platform.drain();
  EXPECT_EQ(platform.quit_status, 0);
}

TEST_F(CommandsTest, SecretsRoundTripDeleteAndRefuseUnknownNames) {
  EXPECT_EQ(run("read_secret", {{"name", "aiApiKey"}}).value, "") << "nothing stored reads as empty";
  // Writing an empty value is how a secret is deleted; there is no separate command for it here.
  EXPECT_TRUE(run("write_secret", {{"name", "feishuCaldavPass"}, {"value", ""}}).resolved)
      << "deleting a missing secret succeeds";
  EXPECT_TRUE(run("write_secret", {{"name", "aiApiKey"}, {"value", "sk-1"}}).value.is_null());
  EXPECT_EQ(run("read_secret", {{"name", "aiApiKey"}}).value, "sk-1");

  secrets.refuse_writes = true;
  Outcome refused = run("write_secret", {{"name", "aiApiKey"}, {"value", "sk-2"}});
  EXPECT_FALSE(refused.resolved);
  EXPECT_EQ(refused.error, "the keyring is locked");
  secrets.refuse_writes = false;
  EXPECT_EQ(run("read_secret", {{"name", "aiApiKey"}}).value, "sk-1") << "a refused write keeps the old value";

  EXPECT_TRUE(run("write_secret", {{"name", "aiApiKey"}, {"value", ""}}).resolved);
  EXPECT_EQ(run("read_secret", {{"name", "aiApiKey"}}).value, "");

  for (const char* name : {"other", "AIAPIKEY", ""}) {
    SCOPED_TRACE(name);
    Outcome out = run("write_secret", {{"name", name}, {"value", "v"}});
    EXPECT_FALSE(out.resolved);
    EXPECT_NE(out.error.find("not a known secret"), std::string::npos);
  }
  // count() looks without inserting, whereas operator[] would create the very entry this line must
  // not find.
  EXPECT_EQ(secrets.values.count("other"), 0u);
}

TEST_F(CommandsTest, SecretValuesAreBoundedAndNeverCutShort) {
  struct Case {
    const char* name;
    // The rows with a NUL pass a length, because building a string from the bare literal would
    // stop at the NUL and test an ordinary value.
    std::string value;
    const char* refusal;  // nullptr: stored as given
  } cases[] = {
      {"the largest value", std::string(64 * 1024, 'k'), nullptr},
      {"one byte more", std::string(64 * 1024 + 1, 'k'), "longer than 65536 bytes"},
      {"a NUL inside", std::string("sk-\0rest", 8), "holds a NUL character"},
      {"a NUL at the end", std::string("sk-1\0", 5), "holds a NUL character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the value stored by an accepted row would still be there when a refused row
    // checks that nothing was stored.
    secrets.values.clear();
    Outcome out = run("write_secret", {{"name", "aiApiKey"}, {"value", c.value}});
    if (!c.refusal) {
      EXPECT_TRUE(out.resolved) << out.error;
      EXPECT_EQ(secrets.values["aiApiKey"], c.value);
      continue;
    }
    EXPECT_FALSE(out.resolved);
    EXPECT_EQ(out.error, std::string("invalid argument `value` for command write_secret: ") + c.refusal);
    EXPECT_EQ(secrets.values.count("aiApiKey"), 0u) << "nothing of a refused value is stored";
  }
}

TEST_F(CommandsTest, RejectionsEchoAtMost64CharactersOfAValue) {
  // Ten megabytes, to show that the length of the message does not grow with the value: 64
  // characters are kept and an ellipsis marks the cut.
  std::string long_name(10 * 1024 * 1024, 'n');
  Outcome secret = run("read_secret", {{"name", long_name}});
  EXPECT_EQ(secret.error,
            "invalid argument `name` for command read_secret: \"" + std::string(64, 'n') + "…\" is not a known secret");
  Outcome command = run(std::string(100, 'c'), Json::object());
  EXPECT_EQ(command.error, "unknown command: " + std::string(64, 'c') + "…");
  // Characters, not bytes: a character is never cut in two.
  std::string wide;
  // Each of these characters takes three bytes in UTF-8. A limit of 64 bytes would keep 21 of them
  // and one byte of the next; counting characters keeps 64 whole ones, 192 bytes.
  for (int i = 0; i < 70; ++i) wide += "塔";
  Outcome chinese = run("write_secret", {{"name", wide}, {"value", "v"}});
  std::string kept;
  for (int i = 0; i < 64; ++i) kept += "塔";
  EXPECT_NE(chinese.error.find("\"" + kept + "…\""), std::string::npos) << chinese.error;
  // A value within the limit is echoed whole, without the ellipsis.
  EXPECT_EQ(run("read_secret", {{"name", "short"}}).error,
            "invalid argument `name` for command read_secret: \"short\" is not a known secret");
}

TEST_F(CommandsTest, RepliesFromWorkerThreadsArriveOnTheMainLoop) {
  auto outcome = std::make_shared<Outcome>();
  dispatch_command(host, "read_secret", {{"name", "aiApiKey"}},
                   {[outcome](Json v) {
                      *outcome = {true, true, std::move(v), ""};
                    },
                    [outcome](std::string e) {
                      *outcome = {true, false, nullptr, std::move(e)};
                    }});
  // Gives the secret thread time to finish while nothing is drained. A reply that called back
  // directly from that thread would have settled the outcome by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(outcome->settled) << "the reply must wait for the UI thread";
  // Now the posted reply may run. The loop allows 200 rounds of 5 ms, about a second, in case the
  // worker was slower than the pause above.
  for (int i = 0; i < 200 && !outcome->settled; ++i) {
    platform.drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(outcome->resolved);
}

}  // namespace
}  // namespace tafu
