/*
 * Passes raw page messages to answer_page and compares the JSON text it hands back, then checks on
 * the fakes that refused messages changed nothing. A message is parsed into a command and its
 * args, dispatched, and answered with either "ok" true and a value or "ok" false and an error.
 * parse_envelope and message_from_json_literal are also tested alone; the second unpacks a quoted
 * string literal into the message text that the envelope parser takes. The services are
 * unavailable ones, so http_request and perform_self_update fail with fixed results.
 */
#include "bridge/envelope.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "fake_platform.h"

namespace tafu {
namespace {

using testing::FakePlatform;
using testing::FakeSecretStore;

class EnvelopeTest : public ::testing::Test {
 protected:
  // Every answer the page got for one message, after the UI thread ran whatever was posted.
  std::vector<std::string> answers(const std::string& message) {
    // The callback holds this by reference and there is one drain without a wait, so the helper is
    // for messages whose answer is ready by then. A later answer would write to a vector that is
    // gone.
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

// All cases get one and the same error text. Many of them name quit_app, so a parser that let one
// through would show up as a quit.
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
    // Catches a missing answer as well as a second one, and stops before got[0] is read from an
    // empty vector.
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

// Null is refused here though pick_files_to_eat accepts it: it counts as a record without members,
// so the required `ignore` is missing.
TEST_F(EnvelopeTest, ArgsOfTheWrongTypeRejectNamingTheArgument) {
  for (const char* args : {"[true]", "\"true\"", "true", "null", "{}", "{\"ignore\":\"false\"}"}) {
    SCOPED_TRACE(args);
    // Each text is pasted in as raw JSON, so "\"true\"" arrives as a string and "true" as a
    // boolean.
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

// `levels` arrays nested inside the args record of a known command.
std::string nested_message(int levels) {
  // With `levels` at 2 the member reads "x":[[]], and the two braces after it close args and the
  // envelope.
  return R"({"command":"set_ignore_mouse","args":{"ignore":true,"x":)" + std::string(levels, '[') +
         std::string(levels, ']') + "}}";
}

// Each case breaks at most one limit, and the first sits exactly on the depth limit and must run.
TEST_F(EnvelopeTest, OversizedMessagesRejectWithATextInBoundedTime) {
  std::string wide = R"({"command":"set_ignore_mouse","args":{"ignore":true)";
  // At most 15 bytes a member, so about 1.5 MB in all: under the size limit and only two levels
  // deep, which leaves the number of values as the reason for the refusal.
  for (int i = 0; i < 100000; ++i) wide += ",\"m" + std::to_string(i) + "\":" + std::to_string(i);
  wide += "}}";
  struct Case {
    const char* name;
    // In the last case the x's alone make 16 MiB, so the envelope around them takes the message
    // over.
    std::string message;
    std::string error;  // "" when the command runs
  } cases[] = {
      // The envelope is level 1 and args level 2: 62 arrays inside make 64 levels.
      {"64 levels", nested_message(62), ""},
      {"65 levels", nested_message(63), "bridge message nested too deeply: more than 64 levels"},
      {"50,000 levels", nested_message(50000), "bridge message nested too deeply: more than 64 levels"},
      {"100,000 members", wide, "bridge message too large: more than 50000 values"},
      {"over 16 MiB", R"({"command":"quit_app","args":{"x":")" + std::string(16 * 1024 * 1024, 'x') + "\"}}",
       "bridge message too large: more than 16 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The steady clock is not moved by changes to the system time, which could otherwise distort
    // the measurement.
    auto start = std::chrono::steady_clock::now();
    std::vector<std::string> got = answers(c.message);
    auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(got.size(), 1u);
    Json answer = Json::parse(got[0]);
    // True is expected exactly when the case has no error text. The output is cut to 200
    // characters in case the answer is long.
    EXPECT_EQ(answer["ok"], c.error.empty()) << got[0].substr(0, 200);
    if (!c.error.empty()) {
      EXPECT_EQ(answer["error"], c.error);
    }
    EXPECT_LT(took, std::chrono::seconds(1)) << "the UI thread may not stall on a message";
  }
  EXPECT_FALSE(platform.quit_status) << "no refused message may reach a command";
  EXPECT_EQ(platform.click_through_calls, 1) << "only the message within the limits ran";
}

TEST_F(EnvelopeTest, TextThatIsNotUnicodeNamesTheArgumentAndCommand) {
  // One text serves all cases, whether the bad character came as an escape or as raw bytes.
  const std::string expected =
      "invalid argument `value` for command write_secret: the text holds a lone surrogate or invalid UTF-8";
  struct Case {
    const char* name;
    std::string value;  // as written in the message
  } cases[] = {
      {"a lone high surrogate", R"(a\ud800b)"},
      {"a lone low surrogate", R"(\udc00)"},
      {"a high surrogate at the end", R"(ab\uD83D)"},
      {"two high surrogates", R"(\ud83d\ud83d\ude00)"},
      {"a surrogate as UTF-8 bytes",
       "a\xED\xA0\x80"
       "b"},
      {"a stray continuation byte", "a\x80"},
      {"a cut sequence", "\xE5\xA1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> got =
        answers(R"({"command":"write_secret","args":{"name":"aiApiKey","value":")" + c.value + "\"}}");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], to_json_text(Json{{"ok", false}, {"error", expected}}));
  }
  EXPECT_TRUE(secrets.values.empty()) << "nothing was stored";
  std::vector<std::string> pair = answers(
      R"({"command":"http_request","args":{"url":"http://a","method":"GET","headers":{"x":"\ud83d\ude00 \uffff"}}})");
  EXPECT_EQ(pair.at(0), R"({"ok":true,"value":{"ok":false,"status":0,"text":"","error":"http_err"}})")
      << "a surrogate pair and a noncharacter are text";
}

// A literal that is not well formed gives nullopt, which differs from the empty text that ""
// decodes to. A lone surrogate is no failure: U+D800 is written as the three bytes ED A0 80, which
// leaves the refusal to the envelope, where the argument can be named.
TEST(MessageFromJsonLiteral, DecodesTheWebViewsLiteralKeepingWhatUtf8Cannot) {
  struct Case {
    const char* name;
    std::string literal;
    std::optional<std::string> text;
  } cases[] = {
      {"plain text", R"("{\"command\":\"quit_app\"}")", R"({"command":"quit_app"})"},
      {"one-letter escapes", R"("\\ \/ \b\f\n\r\t")", "\\ / \b\f\n\r\t"},
      {"UTF-8 passes as it is", "\"塔芙 \xF0\x9F\x98\x80\"", "塔芙 \xF0\x9F\x98\x80"},
      {"escaped characters", R"("\u00e9\u5854\ud83d\ude00")", "é塔\xF0\x9F\x98\x80"},
      {"a NUL", R"("a\u0000b")", std::string("a\0b", 3)},
      {"a lone high surrogate as its three bytes", R"("a\ud800b")",
       "a\xED\xA0\x80"
       "b"},
      {"a lone low surrogate", R"("\uDC00")", "\xED\xB0\x80"},
      {"a high surrogate before a letter escape", R"("\ud83d\n")", "\xED\xA0\xBD\n"},
      {"empty", R"("")", ""},
      {"no quotes", "abc", std::nullopt},
      {"a lone quote", "\"", std::nullopt},
      {"an unescaped quote inside", R"("a"b")", std::nullopt},
      {"an unknown escape", R"("\x41")", std::nullopt},
      {"a cut \\u escape", R"("\u12")", std::nullopt},
      {"a backslash at the end", R"("a\")", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(message_from_json_literal(c.literal), c.text);
  }
  // With a limit of 10, 100 characters come back as 11, so a caller can tell from the length that
  // the message was too long without decoding all of it.
  EXPECT_EQ(message_from_json_literal("\"" + std::string(100, 'x') + "\"", 10), std::string(11, 'x'))
      << "decoding stops one byte past the limit";
}

// Runs both stages in a row: the decoder keeps the surrogate as three bytes, and the envelope then
// refuses them with the same text as for an escape in the message itself.
TEST_F(EnvelopeTest, ALoneSurrogateInTheWebViewsLiteralNamesTheArgumentAndCommand) {
  // The page posted {"command":"write_secret","args":{"name":"aiApiKey","value":"a<U+D800>b"}} as raw text.
  auto text = message_from_json_literal(
      R"("{\"command\":\"write_secret\",\"args\":{\"name\":\"aiApiKey\",\"value\":\"a\ud800b\"}}")");
  // The literal must decode before *text may be read.
  ASSERT_TRUE(text);
  std::vector<std::string> got = answers(*text);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], to_json_text(Json{{"ok", false},
                                      {"error",
                                       "invalid argument `value` for command write_secret: the text holds a lone "
                                       "surrogate or invalid UTF-8"}}));
  EXPECT_TRUE(secrets.values.empty());
}

TEST_F(EnvelopeTest, ParseKeepsTheCommandAndArgsAsSent) {
  // Args stands before the command here, so the parser may not depend on their order.
  Result<BridgeCall> call = parse_envelope(R"({"args":{"b":1,"a":[2]},"command":"http_request"})");
  ASSERT_TRUE(call.ok()) << call.error();
  EXPECT_EQ(call.value().command, "http_request");
  EXPECT_EQ(call.value().args, ArgsJson::parse(R"({"a":[2],"b":1})")) << "every member, in no particular order";

  Result<BridgeCall> bare = parse_envelope(R"({"command":"quit_app"})");
  ASSERT_TRUE(bare.ok());
  // Missing args become an empty object, not null.
  EXPECT_EQ(bare.value().args, ArgsJson::object());
}

}  // namespace
}  // namespace tafu
