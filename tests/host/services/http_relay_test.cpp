#include "services/http_relay.h"

#include <gtest/gtest.h>

#include "fake_transport.h"
#include "services/address_rule.h"

namespace tafu {
namespace {

using testing::FakeTransport;
using testing::header;

// A request to a fixed valid address, so that only the method, body or headers under test can
// affect the result.
HttpRequest request(std::string method, std::optional<std::string> body = std::nullopt,
                    std::vector<std::pair<std::string, std::string>> headers = {}) {
  return {"https://api.example.com/v1", std::move(method), std::move(headers), std::move(body)};
}

TEST(HttpRelay, BodyIsSentOnlyWhenNonEmptyAndNotGet) {
  struct Case {
    const char* name;
    const char* method;
    // nullopt and "" are separate inputs, yet both lead to an exchange without a body.
    std::optional<std::string> body;
    bool sent;
  } cases[] = {
      {"GET with a body", "GET", "x", false},         {"get in lower case with a body", "get", "x", false},
      {"post in lower case", "post", "中文", true},   {"PUT", "PUT", "{}", true},
      {"POST with an empty body", "POST", "", false}, {"POST without a body", "POST", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto exchange = relay_exchange(request(c.method, c.body));
    // Must stop the case on failure, because the exchange is dereferenced below.
    ASSERT_TRUE(exchange);
    EXPECT_EQ(exchange->body.has_value(), c.sent);
    // Guards the dereference of c.body, which is nullopt in the last case.
    if (c.sent) {
      EXPECT_EQ(*exchange->body, *c.body);
    }
    // The 15 seconds hold for every method, with or without a body.
    EXPECT_EQ(exchange->timeout, std::chrono::milliseconds(15000));
  }
}

// Known methods are matched without regard to case, but only as whole words: "posts" stays as it
// is. Others keep their spelling because method names are case-sensitive in HTTP.
TEST(HttpRelay, StandardMethodsGoInUpperCaseOthersUnchanged) {
  struct Case {
    const char* method;
    const char* sent;
  } cases[] = {
      {"get", "GET"},           {"post", "POST"},
      {"Put", "PUT"},           {"delete", "DELETE"},
      {"pAtCh", "PATCH"},       {"head", "HEAD"},
      {"options", "OPTIONS"},   {"POST", "POST"},
      {"propfind", "propfind"}, {"MKCALENDAR", "MKCALENDAR"},
      {"posts", "posts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    auto exchange = relay_exchange(request(c.method));
    ASSERT_TRUE(exchange);
    EXPECT_EQ(exchange->method, c.sent);
  }
}

TEST(HttpRelay, HeadersKeepTheirValuesAndSkipWhatCannotBeSent) {
  // A line break in a value could start a further header, so X-Bad is dropped whole, not trimmed.
  // The space in a name and the NUL in a value lead to the same result, and the page's User-Agent
  // is not passed on. An empty value is valid and stays.
  auto exchange = relay_exchange(request("POST", "{}",
                                         {{"Authorization", "Bearer k"},
                                          {"CONTENT-TYPE", "application/json"},
                                          {"User-Agent", "page"},
                                          {"X-Bad", "a\r\nInjected: 1"},
                                          {"Bad Name", "v"},
                                          {"X-Nul", std::string("a\0b", 3)},
                                          {"X-Empty", ""}}));
  ASSERT_TRUE(exchange);
  // The surviving headers keep their order, and CONTENT-TYPE arrives in its usual spelling.
  std::vector<std::pair<std::string, std::string>> expected = {
      {"Authorization", "Bearer k"}, {"Content-Type", "application/json"}, {"X-Empty", ""}};
  EXPECT_EQ(exchange->headers, expected);
}

TEST(HttpRelay, RequestsThatCannotBeSentGiveTheFailureRecord) {
  struct Case {
    const char* name;
    const char* method;
  } cases[] = {
      {"method with a space", "GE T"},
      {"method with a line break", "GET\r\nX: y"},
      {"empty method", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTransport transport;
    HttpRequest r{"https://a/", c.method, {}, std::nullopt};
    EXPECT_EQ(relay_http(transport, r), http_failure_record());
    EXPECT_TRUE(transport.seen().empty()) << "nothing may be sent";
  }
}

TEST(HttpRelay, TheAddressRuleIsJudgedBeforeAnythingIsSent) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      // libcurl reads "127.0.0.1\" as user info and connects to evil.example; a page's parser reads
      // the backslash as a path separator and sees this machine.
      {"http://127.0.0.1\\@evil.example/v1/chat/completions", false},
      {"http://127.0.0.1:8080\\@evil.example/", false},
      {"https://api.example.com\\v1", false},
      {"http://user@127.0.0.1/", false},
      {"http://@127.0.0.1/", false},
      {"https://user:secret@api.example.com/v1", false},
      {"http://127.0.0.1:80@evil.example/", false},
      {"https://api.example.com/v1 /chat", false},
      {"https://api.example.com/v1\t", false},
      {"https://api.example.com/v1\r\nX: y", false},
      {"https://api.example.com/\x7f", false},
      {"https://例子.测试/v1", false},
      {"http://api.example.com/v1/chat/completions", false},
      {"http://127.0.0.1.evil.example/", false},
      {"http://localhost.example.com/", false},
      {"http://[::2]:8080/", false},
      {"http://10.0.0.1/", false},
      {"file:///etc/passwd", false},
      {"example.com", false},
      {"ftp://example.com/", false},
      {"", false},
      {"https://api.example.com/v1/chat/completions", true},
      {"https://api.example.com/v1/%5C@x", true},
      {"HTTPS://API.example.com/v1", true},
      {"http://127.0.0.1:8080/v1/chat/completions", true},
      {"http://127.1.2.3/", true},
      {"http://[::1]:8080/v1", true},
      {"http://localhost:11434/v1/chat/completions", true},
      {"HTTP://LOCALHOST/v1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    FakeTransport transport([](const HttpExchange&) { return FakeTransport::answer(200, "fine"); });
    Json record = relay_http(transport, {c.url, "POST", {{"Authorization", "Bearer k"}}, "{}"});
    if (c.allowed) {
      EXPECT_EQ(record["ok"], true);
      ASSERT_EQ(transport.seen().size(), 1u);
      EXPECT_TRUE(transport.seen()[0].address_rule) << "the transport holds redirects and the peer to the rule";
    } else {
      EXPECT_EQ(record, refused_address_record());
      EXPECT_EQ(record["error"], "bad_url") << "the page names the rule, not the network";
      EXPECT_TRUE(transport.seen().empty()) << "nothing may be sent";
    }
  }
}

TEST(HttpRelay, PlainHttpGoesOnlyToAPeerOnThisMachine) {
  struct Case {
    const char* peer;
    bool loopback;
  } cases[] = {
      {"127.0.0.1", true}, {"127.255.0.9", true}, {"::1", true},        {"::ffff:127.0.0.1", true},
      {"10.0.0.1", false}, {"128.0.0.1", false},  {"::2", false},       {"::ffff:10.0.0.1", false},
      {"fe80::1", false},  {"", false},           {"localhost", false}, {"127.0.0.1x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_loopback_ip(c.peer), c.loopback) << c.peer;
}

TEST(HttpRelay, RecordFollowsTheTransfer) {
  // Also the expected result for a 2xx answer without content: the empty 204, and the 200 holding
  // only white space, where the bytes E3 80 80 are the ideographic space.
  Json failure = http_failure_record();
  // An answer outside 2xx: no body, but its status (a failed transfer has none: 0).
  auto refusal = [](int status) {
    return Json{{"ok", false}, {"status", status}, {"text", ""}, {"error", "http_err"}};
  };
  struct Case {
    const char* name;
    HttpResponse response;
    // Success is always reported as status 200, so a 201 becomes 200, and the text gains a line
    // break at its end: "hi" becomes "hi\n". A leading byte-order mark is removed and the invalid
    // byte FF becomes U+FFFD, but other white space stays.
    Json record;
  } cases[] = {
      {"200", FakeTransport::answer(200, "hi"), {{"ok", true}, {"status", 200}, {"text", "hi\n"}, {"error", ""}}},
      {"201 with JSON",
       FakeTransport::answer(201, R"({"id":1})"),
       {{"ok", true}, {"status", 200}, {"text", "{\"id\":1}\n"}, {"error", ""}}},
      {"body with the old marker is delivered",
       FakeTransport::answer(200, "a __HTTP_ERR__ b"),
       {{"ok", true}, {"status", 200}, {"text", "a __HTTP_ERR__ b\n"}, {"error", ""}}},
      {"leading white space kept",
       FakeTransport::answer(200, "  x "),
       {{"ok", true}, {"status", 200}, {"text", "  x \n"}, {"error", ""}}},
      {"byte-order mark dropped",
       FakeTransport::answer(200, "\xEF\xBB\xBFok"),
       {{"ok", true}, {"status", 200}, {"text", "ok\n"}, {"error", ""}}},
      {"invalid bytes replaced",
       FakeTransport::answer(200, "a\xFFz"),
       {{"ok", true}, {"status", 200}, {"text", "a\xEF\xBF\xBDz\n"}, {"error", ""}}},
      {"401 with a JSON body", FakeTransport::answer(401, R"({"error":"bad key"})"), refusal(401)},
      {"429 busy", FakeTransport::answer(429, R"({"error":"rate limit"})"), refusal(429)},
      {"500", FakeTransport::answer(500, "oops"), refusal(500)},
      {"204 empty", FakeTransport::answer(204, ""), failure},
      {"200 white space only", FakeTransport::answer(200, " \r\n\xE3\x80\x80"), failure},
      {"302 not followed", FakeTransport::answer(302, "moved"), refusal(302)},
      {"refused", FakeTransport::unreachable(), failure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Capturing `c` by reference works because the transport lives only within this pass of the
    // loop.
    FakeTransport transport([&](const HttpExchange&) { return c.response; });
    Json record = relay_http(transport, request("GET"));
    EXPECT_EQ(record, c.record);
    EXPECT_EQ(to_json_text(record).substr(0, 6), R"({"ok":)") << "members in order ok, status, text, error";
  }
}

}  // namespace
}  // namespace tafu
