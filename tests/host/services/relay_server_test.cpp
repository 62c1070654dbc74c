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
    server->set_routes({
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
    });
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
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
  CurlTransport transport;
};
ScriptedServer* RelayServerTest::server = nullptr;

Json success(const std::string& text) { return {{"ok", true}, {"status", 200}, {"text", text}, {"error", ""}}; }

TEST_F(RelayServerTest, OutcomesOfTheEdgeCases) {
  int closed_port = testing::free_port();
  struct Case {
    const char* name;
    const char* method;
    std::string url;
    Json record;
  } cases[] = {
      {"201 with JSON", "POST", server->url("/created"), success("{\"id\":1,\"名\":\"塔芙\"}\n")},
      {"401", "GET", server->url("/unauthorized"), http_failure_record()},
      {"500", "GET", server->url("/error"), http_failure_record()},
      {"204", "GET", server->url("/empty"), http_failure_record()},
      {"body with the old marker", "GET", server->url("/marker"), success("x __HTTP_ERR__ y\n")},
      {"pause before the body", "GET", server->url("/slow-body"), success("late but fine\n")},
      {"redirect within http", "GET", server->url("/to-ok"), success("fine\n")},
      {"redirect to a file", "GET", server->url("/to-file"), http_failure_record()},
      {"refused", "GET", "http://127.0.0.1:" + std::to_string(closed_port) + "/", http_failure_record()},
      {"host that does not resolve", "GET", "http://no-such-host.invalid/", http_failure_record()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(relay_http(transport, {c.url, c.method, {}, std::nullopt}), c.record);
  }
}

TEST_F(RelayServerTest, BodiesAndHeadersReachTheServerAsSent) {
  relay("GET", "/echo", "ignored");
  Json get = last_request();
  EXPECT_EQ(get["method"], "GET");
  EXPECT_EQ(ScriptedServer::body_of(get), "") << "GET sends no body";
  EXPECT_FALSE(get["headers"].contains("content-length") && get["headers"]["content-length"] != "0");

  EXPECT_EQ(
      relay("post", "/echo", "中文", {{"content-TYPE", "text/plain; charset=utf-8"}, {"Authorization", "Bearer k"}}),
      success("echo\n"));
  Json post = last_request();
  EXPECT_EQ(post["method"], "POST") << "servers refuse a lower-case standard method";
  EXPECT_EQ(ScriptedServer::body_of(post), "中文");
  EXPECT_EQ(post["headers"]["content-length"], "6") << "UTF-8 bytes";
  EXPECT_EQ(post["headers"]["content-type"], "text/plain; charset=utf-8");
  EXPECT_EQ(post["headers"]["authorization"], "Bearer k");

  relay("POST", "/echo", std::string(100000, 'x'), {{"Content-Type", "application/json"}});
  Json big = last_request();
  EXPECT_EQ(big["headers"]["content-length"], "100000");
  EXPECT_FALSE(big["headers"].contains("expect")) << "no 100-continue round trip";
}

TEST_F(RelayServerTest, TransportEndsSilenceAfterTheHeadersAndRefusedBodies) {
  HttpExchange stalled{server->url("/stalled-body"),   "GET", {},     std::nullopt,
                       std::chrono::milliseconds(500), true,  nullptr};
  HttpResponse r = transport.exchange(stalled);
  EXPECT_FALSE(r.completed) << "a body that stays silent past the limit ends the exchange";

  HttpExchange refused{
      server->url("/ok"), "GET", {}, std::nullopt, std::chrono::milliseconds(5000), true, [](std::string_view) {
        return false;
      }};
  EXPECT_FALSE(transport.exchange(refused).completed) << "a sink that cannot take the body ends the exchange";

  HttpExchange fine{server->url("/ok"), "GET", {}, std::nullopt, std::chrono::milliseconds(5000), true, nullptr};
  HttpResponse ok = transport.exchange(fine);
  EXPECT_TRUE(ok.completed);
  EXPECT_EQ(ok.body, "fine") << "the transport is still usable afterwards";
}

TEST_F(RelayServerTest, ServerThatNeverAnswersFailsAfterTheLimit) {
  EXPECT_EQ(relay("GET", "/silent"), http_failure_record());
}

}  // namespace
}  // namespace tafu
