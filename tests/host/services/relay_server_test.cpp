// The HTTP relay through libcurl against the scripted server on loopback.
#include <gtest/gtest.h>

#include "local_servers.h"
#include "services/http_relay.h"

namespace tafu {
namespace {

using testing::ScriptedServer;

class RelayServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = new ScriptedServer();
    other = new ScriptedServer();
    other->set_routes({{"* /landing", {{"status", 200}, {"body", "landed"}}}});
    server->set_routes({
        {"* /away-307", {{"status", 307}, {"headers", {{"Location", other->url("/landing")}}}}},
        {"* /away-302", {{"status", 302}, {"headers", {{"Location", other->url("/landing")}}}}},
        {"* /here-307", {{"status", 307}, {"headers", {{"Location", "/landing-here"}}}}},
        {"* /landing-here", {{"status", 200}, {"body", "landed here"}}},
        {"* /bomb", {{"gzip_zeros", 64 << 20}}},
        {"* /small-gzip", {{"gzip_zeros", 1000}}},
        {"* /filler-1000", {{"filler", 1000}}},
        {"* /filler-1001", {{"filler", 1001}}},
        {"* /filler-17m", {{"filler", 17 << 20}}},
        {"* /trickle", {{"trickle", {40, 0.1}}}},
        {"* /echo", {{"status", 200}, {"body", "echo"}}},
        {"POST /created",
         {{"status", 201}, {"body", R"({"id":1,"名":"塔芙"})"}, {"headers", {{"Content-Type", "application/json"}}}}},
        {"* /unauthorized", {{"status", 401}, {"body", R"({"error":"bad key"})"}}},
        {"* /error", {{"status", 500}, {"body", "oops"}}},
        {"* /empty", {{"status", 204}}},
        {"* /marker", {{"status", 200}, {"body", "x __HTTP_ERR__ y"}}},
        {"* /silent", {{"hang", 20}}},
        {"* /slow-body", {{"status", 200}, {"body", "late but fine"}, {"pause_after_headers", 2}}},
        {"* /stalled-body", {{"status", 200}, {"body", "too late"}, {"pause_after_headers", 6}}},
        {"* /to-file", {{"status", 302}, {"headers", {{"Location", "file:///etc/hostname"}}}}},
        {"* /to-ok", {{"status", 302}, {"headers", {{"Location", "/ok"}}}}},
        {"* /ok", {{"status", 200}, {"body", "fine"}}},
        {"* /to-user-info", {{"status", 302}, {"headers", {{"Location", other->url("/landing").insert(7, "u@")}}}}},
    });
  }
  static void TearDownTestSuite() {
    delete server;
    delete other;
    server = other = nullptr;
  }
  Json relay(const std::string& method, const std::string& path, std::optional<std::string> body = std::nullopt,
             std::vector<std::pair<std::string, std::string>> headers = {}) {
    return relay_http(transport, {server->url(path), method, std::move(headers), std::move(body)});
  }
  Json last_request() {
    Json log = server->log();
    return log.empty() ? Json() : log.back();
  }

  static ScriptedServer* server;
  static ScriptedServer* other;  // another port: another origin
  CurlTransport transport;
};
ScriptedServer* RelayServerTest::server = nullptr;
ScriptedServer* RelayServerTest::other = nullptr;

// A successful record holds status 200 even when the server sent another success code: the 201
// case below expects exactly this.
Json success(const std::string& text) { return {{"ok", true}, {"status", 200}, {"text", text}, {"error", ""}}; }
// A refusal keeps the server's status but drops its body, so "oops" from the 500 route does not
// appear in the record.
Json refusal(int status) { return {{"ok", false}, {"status", status}, {"text", ""}, {"error", "http_err"}}; }

TEST_F(RelayServerTest, OutcomesOfTheEdgeCases) {
  int closed_port = testing::free_port();
  struct Case {
    const char* name;
    const char* method;
    std::string url;
    Json record;
  } cases[] = {
      {"201 with JSON", "POST", server->url("/created"), success("{\"id\":1,\"名\":\"塔芙\"}\n")},
      {"401", "GET", server->url("/unauthorized"), refusal(401)},
      {"500", "GET", server->url("/error"), refusal(500)},
      {"204", "GET", server->url("/empty"), http_failure_record()},
      {"body with the old marker", "GET", server->url("/marker"), success("x __HTTP_ERR__ y\n")},
      {"pause before the body", "GET", server->url("/slow-body"), success("late but fine\n")},
      {"redirect within http", "GET", server->url("/to-ok"), success("fine\n")},
      {"redirect to a file", "GET", server->url("/to-file"), http_failure_record()},
      {"refused", "GET", "http://127.0.0.1:" + std::to_string(closed_port) + "/", http_failure_record()},
      {"host that does not resolve", "GET", "https://no-such-host.invalid/", http_failure_record()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(relay_http(transport, {c.url, c.method, {}, std::nullopt}), c.record);
  }
}

// A server the address, as a page's URL parser reads it, does not name; each case must reach no one.
TEST_F(RelayServerTest, AnAddressTheRuleRefusesReachesNoServer) {
  std::string a = std::to_string(server->port()), b = std::to_string(other->port());
  struct Case {
    const char* name;
    std::string url;
  } cases[] = {
      // libcurl takes "127.0.0.1:<a>\" for user info and connects to <b>, with the key in the clear.
      {"a backslash before user info", "http://127.0.0.1:" + a + "\\@127.0.0.1:" + b + "/v1/chat/completions"},
      {"user info", "http://u@127.0.0.1:" + b + "/landing"},
      {"a space", "http://127.0.0.1:" + b + "/land ing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->clear_log();
    other->clear_log();
    Json record = relay_http(transport, {c.url, "POST", {{"Authorization", "Bearer secret-key"}}, "{}"});
    EXPECT_EQ(record, refused_address_record());
    EXPECT_EQ(other->log().size(), 0u) << "nothing arrived where libcurl would have connected";
    EXPECT_EQ(server->log().size(), 0u);
  }

  other->clear_log();
  EXPECT_EQ(relay("GET", "/to-user-info"), refused_address_record()) << "a redirect is held to the rule too";
  EXPECT_EQ(other->log().size(), 0u);

  Json local = relay_http(transport, {"http://localhost:" + b + "/landing", "GET", {}, std::nullopt});
  EXPECT_EQ(local, success("landed\n")) << "a name for this machine that resolves here may use plain http";
}

TEST_F(RelayServerTest, BodiesAndHeadersReachTheServerAsSent) {
  relay("GET", "/echo", "ignored");
  Json get = last_request();
  EXPECT_EQ(get["method"], "GET");
  EXPECT_EQ(ScriptedServer::body_of(get), "") << "GET sends no body";
  // A GET may leave the length out or send 0; any other value would announce a body.
  EXPECT_FALSE(get["headers"].contains("content-length") && get["headers"]["content-length"] != "0");

  // The method is given in lower case and the header name in mixed case, to show that the first is
  // raised and the second still counts as the content type.
  EXPECT_EQ(
      relay("post", "/echo", "中文", {{"content-TYPE", "text/plain; charset=utf-8"}, {"Authorization", "Bearer k"}}),
      success("echo\n"));
  Json post = last_request();
  EXPECT_EQ(post["method"], "POST") << "servers refuse a lower-case standard method";
  EXPECT_EQ(ScriptedServer::body_of(post), "中文");
  // Two characters of three bytes each; counting characters would give 2 and cut the body short.
  EXPECT_EQ(post["headers"]["content-length"], "6") << "UTF-8 bytes";
  EXPECT_EQ(post["headers"]["content-type"], "text/plain; charset=utf-8");
  EXPECT_EQ(post["headers"]["authorization"], "Bearer k");

  // Large enough that libcurl may ask for permission with an Expect header before sending, which
  // costs an extra wait when a server ignores it.
  relay("POST", "/echo", std::string(100000, 'x'), {{"Content-Type", "application/json"}});
  Json big = last_request();
  EXPECT_EQ(big["headers"]["content-length"], "100000");
  EXPECT_FALSE(big["headers"].contains("expect")) << "no 100-continue round trip";
}

TEST_F(RelayServerTest, TransportEndsSilenceAfterTheHeadersAndRefusedBodies) {
  // The headers come at once, but the body only after 6 s, far beyond the 500 ms of silence
  // allowed here. The limit thus has to apply after the headers too.
  HttpExchange stalled{server->url("/stalled-body"),   "GET", {},     std::nullopt,
                       std::chrono::milliseconds(500), true,  nullptr};
  HttpResponse r = transport.exchange(stalled);
  EXPECT_FALSE(r.completed) << "a body that stays silent past the limit ends the exchange";

  // The sink receives the body in pieces, and false from it means stop.
  HttpExchange refused{
      server->url("/ok"), "GET", {}, std::nullopt, std::chrono::milliseconds(5000), true, [](std::string_view) {
        return false;
      }};
  EXPECT_FALSE(transport.exchange(refused).completed) << "a sink that cannot take the body ends the exchange";

  // Reuses the same transport after two broken exchanges, so leftovers of either, such as the
  // short limit or the refusing sink, would show here.
  HttpExchange fine{server->url("/ok"), "GET", {}, std::nullopt, std::chrono::milliseconds(5000), true, nullptr};
  HttpResponse ok = transport.exchange(fine);
  EXPECT_TRUE(ok.completed);
  EXPECT_EQ(ok.body, "fine") << "the transport is still usable afterwards";
}

TEST_F(RelayServerTest, ServerThatNeverAnswersFailsAfterTheLimit) {
  // The route stays silent for 20 s, longer than the 15 s that the default limits allow.
  EXPECT_EQ(relay("GET", "/silent"), http_failure_record());
}

TEST_F(RelayServerTest, BodiesAreCappedAsTheyAreDecoded) {
  RelayLimits small;
  // The limit is inclusive: 1000 bytes pass and 1001 fail. Cases with {} use the default limits.
  small.max_body = 1000;
  struct Case {
    const char* name;
    const char* path;
    RelayLimits limits;
    bool ok;
  } cases[] = {
      {"a compressed answer under the limit", "/small-gzip", {}, true},
      {"a body of exactly the limit", "/filler-1000", small, true},
      {"a byte over the limit", "/filler-1001", small, false},
      {"over 16 MiB", "/filler-17m", {}, false},
      {"64 MiB inflated from a small gzip answer", "/bomb", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cap counts decoded bytes. The 64 MiB of zeros are tiny while compressed, so checking
    // only what comes over the wire would let them through.
    Json record = relay_http(transport, {server->url(c.path), "GET", {}, std::nullopt}, c.limits);
    EXPECT_EQ(record["ok"], c.ok);
    EXPECT_TRUE(record["error"].is_string());
  }

  // The bomb stops where the limit is passed, not after inflating the rest.
  HttpResponse bomb = transport.exchange(*relay_exchange({server->url("/bomb"), "GET", {}, std::nullopt}));
  // Asks the transport directly, because the relay's record tells only that the request failed and
  // not how much was kept.
  EXPECT_FALSE(bomb.completed);
  // A flag of its own tells an oversized body from a broken connection.
  EXPECT_TRUE(bomb.too_large);
  // What was collected before the stop must itself stay within the cap, so the piece that would
  // cross it is not kept.
  EXPECT_LE(bomb.body.size(), RelayLimits{}.max_body);
  EXPECT_NE(bomb.failure.find("larger than"), std::string::npos) << bomb.failure;
}

TEST_F(RelayServerTest, AnAnswerThatNeverEndsFailsAfterTheOverallLimit) {
  RelayLimits limits;
  // Bounds the whole exchange, unlike the silence limit, which starts again with each byte
  // received.
  limits.total = std::chrono::milliseconds(1000);
  auto start = std::chrono::steady_clock::now();
  // A byte every 100 ms for 4 s: never silent for the 15 s limit.
  EXPECT_EQ(relay_http(transport, {server->url("/trickle"), "GET", {}, std::nullopt}, limits), http_failure_record());
  // Lies between the 1 s limit and the 4 s of the full trickle, so passing proves that the
  // exchange was cut off, with room for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3000));
}

TEST_F(RelayServerTest, ThePagesOwnTimeLimitHoldsTheWholeExchange) {
  using std::chrono::milliseconds;
  struct Case {
    const char* name;
    const char* path;
    milliseconds limit;
    bool ok;
  } cases[] = {
      {"a server that never answers", "/silent", milliseconds(1000), false},
      {"a body that trickles past it", "/trickle", milliseconds(1000), false},
      {"a pause longer than it", "/slow-body", milliseconds(1000), false},
      {"a pause shorter than it", "/slow-body", milliseconds(5000), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest request{server->url(c.path), "GET", {}, std::nullopt, c.limit};
    auto start = std::chrono::steady_clock::now();
    Json record = relay_http(transport, request);
    EXPECT_EQ(record["ok"], c.ok);
    EXPECT_LT(std::chrono::steady_clock::now() - start, c.limit + milliseconds(1500)) << "ended near its limit";
  }
}

TEST_F(RelayServerTest, RedirectsToAnotherOriginCarryNeitherHeadersNorBody) {
  const std::vector<std::pair<std::string, std::string>> secret_headers = {
      {"X-Api-Key", "k-123"}, {"Authorization", "Bearer t"}, {"Content-Type", "text/plain"}};
  // A 307 repeats method and body, so a POST would hand its body to the other origin and is
  // refused outright. A 302 turns the POST into a GET without a body, which can be followed once
  // the headers are removed.
  struct Case {
    const char* name;
    const char* method;
    const char* path;
    std::optional<std::string> body;
    Json record;
    const char* arrives_as;  // method at the other origin, or nullptr: nothing may arrive
  } cases[] = {
      {"307 GET", "GET", "/away-307", std::nullopt, success("landed\n"), "GET"},
      {"307 POST would resend the body", "POST", "/away-307", "secret body", http_failure_record(), nullptr},
      {"302 POST turns into GET", "POST", "/away-302", "secret body", success("landed\n"), "GET"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the log for each case, so the count of one below covers this case alone.
    other->clear_log();
    EXPECT_EQ(relay(c.method, c.path, c.body, secret_headers), c.record);
    Json log = other->log();
    if (!c.arrives_as) {
      EXPECT_TRUE(log.empty()) << to_json_text(log);
      continue;
    }
    // Stops the test before log[0] is read from an empty log.
    ASSERT_EQ(log.size(), 1u);
    const Json& landed = log[0];
    EXPECT_EQ(landed["method"], c.arrives_as);
    EXPECT_EQ(ScriptedServer::body_of(landed), "");
    // The server logs header names in lower case. All three given headers must be gone, the
    // harmless content type included, since the relay cannot know which ones hold secrets.
    for (const char* name : {"x-api-key", "authorization", "content-type"})
      EXPECT_FALSE(landed["headers"].contains(name)) << name << " went to another origin";
  }

  // Within the same origin a 307 keeps everything.
  EXPECT_EQ(relay("POST", "/here-307", "body", secret_headers), success("landed here\n"));
  Json here = last_request();
  // The redirect used a relative address, so the newest entry in the first server's log is the
  // request that followed it.
  EXPECT_EQ(here["path"], "/landing-here");
  EXPECT_EQ(ScriptedServer::body_of(here), "body");
  EXPECT_EQ(here["headers"]["x-api-key"], "k-123");
}

}  // namespace
}  // namespace tafu
