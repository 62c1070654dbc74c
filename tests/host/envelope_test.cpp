#include "bridge/envelope.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace tafu {
namespace {

using testing::FakePlatform;
using testing::FakeSecretStore;

class EnvelopeTest : public ::testing::Test {
 protected:
  // Every answer the page got for one message, after the UI thread ran whatever was posted.
  std::vector<std::string> answers(const std::string& message) {
    std::vector<std::string> got;
    answer_page(host, message, [&got](std::string answer) { got.push_back(std::move(answer)); });
    platform.drain();
    return got;
  }

  FakePlatform platform;
  FakeSecretStore secrets;
  UnavailableServices services;
  Host host{platform, secrets, services};
};

TEST_F(EnvelopeTest, MalformedMessagesRejectWithoutRunningAnything) {
  struct Case {
    const char* name;
    std::string message;
  } cases[] = {
      {"empty string", ""},
      {"not JSON", "set_ignore_mouse"},
      {"cut short", R"({"command":"quit_app")"},
      {"trailing text after the envelope", R"({"command":"quit_app"} {})"},
      {"invalid UTF-8 in the command", "{\"command\":\"quit_app\xff\"}"},
      {"JSON null", "null"},
      {"array", R"(["quit_app", {}])"},
      {"bare string", R"("quit_app")"},
      {"empty object", "{}"},
      {"command missing, args present", R"({"args":{"ignore":true}})"},
      {"command as number", R"({"command":7})"},
      {"command as null", R"({"command":null})"},
      {"command as array", R"({"command":["quit_app"]})"},
      {"command as object", R"({"command":{"name":"quit_app"}})"},
      {"misspelt member", R"({"Command":"quit_app"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> got = answers(c.message);
    ASSERT_EQ(got.size(), 1u) << "a malformed message is answered exactly once";
    EXPECT_EQ(got[0], R"({"ok":false,"error":"malformed bridge message"})");
  }
  EXPECT_FALSE(platform.quit_status) << "no malformed message may reach a command";
  EXPECT_EQ(platform.click_through_calls, 0);
}

TEST_F(EnvelopeTest, WellFormedEnvelopesReachTheCommandTable) {
  struct Case {
    const char* name;
    std::string message;
    std::string answer;
  } cases[] = {
      {"unknown command", R"({"command":"nope"})", R"({"ok":false,"error":"unknown command: nope"})"},
      {"empty command", R"({"command":"","args":{}})", R"({"ok":false,"error":"unknown command: "})"},
      {"names are exact", R"({"command":"Quit_App"})", R"({"ok":false,"error":"unknown command: Quit_App"})"},
      {"quotes in the name are escaped in the answer", R"({"command":"a\"b\\"})",
       R"({"ok":false,"error":"unknown command: a\"b\\"})"},
      {"args missing read as an empty record", R"({"command":"pick_files_to_eat"})", R"({"ok":true,"value":null})"},
      {"args null for a command without arguments", R"({"command":"pick_files_to_eat","args":null})",
       R"({"ok":true,"value":null})"},
      {"members beside command and args are ignored", R"({"command":"set_ignore_mouse","args":{"ignore":true},"id":3})",
       R"({"ok":true,"value":null})"},
      {"the command's value is the answer's value",
       R"({"command":"http_request","args":{"url":"http://a","method":"GET","headers":{}}})",
       R"({"ok":true,"value":{"ok":false,"status":0,"text":"","error":"http_err"}})"},
      {"the command's rejection text is the answer's error",
       R"({"command":"perform_self_update","args":{"url":"https://x/a"}})",
       to_json_text(Json{{"ok", false}, {"error", self_update_failure_text()}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> got = answers(c.message);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], c.answer);
  }
}

TEST_F(EnvelopeTest, ArgsOfTheWrongTypeRejectNamingTheArgument) {
  for (const char* args : {"[true]", "\"true\"", "true", "null", "{}", "{\"ignore\":\"false\"}"}) {
    SCOPED_TRACE(args);
    std::vector<std::string> got = answers(std::string(R"({"command":"set_ignore_mouse","args":)") + args + "}");
    ASSERT_EQ(got.size(), 1u);
    Json answer = Json::parse(got[0]);
    EXPECT_EQ(answer["ok"], false);
    std::string error = answer["error"];
    EXPECT_NE(error.find("`ignore`"), std::string::npos) << error;
    EXPECT_NE(error.find("set_ignore_mouse"), std::string::npos) << error;
  }
  EXPECT_EQ(platform.click_through_calls, 0) << "a rejected command must change nothing";
}

TEST_F(EnvelopeTest, ParseKeepsTheCommandAndArgsAsSent) {
  Result<BridgeCall> call = parse_envelope(R"({"args":{"b":1,"a":[2]},"command":"http_request"})");
  ASSERT_TRUE(call.ok()) << call.error();
  EXPECT_EQ(call.value().command, "http_request");
  EXPECT_EQ(call.value().args.dump(), R"({"b":1,"a":[2]})") << "members keep the page's order";

  Result<BridgeCall> bare = parse_envelope(R"({"command":"quit_app"})");
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(bare.value().args, Json::object());
}

}  // namespace
}  // namespace tafu
