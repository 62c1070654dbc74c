/*
 * Lets tests run code that needs an HttpTransport without a network. Each exchange is recorded
 * first, then answered by the handler, and a completed body is passed on to the request's sink if
 * it has one. The record is behind a mutex, so exchanges may come from several threads.
 */
#pragma once
// An HTTP transport in memory: records every exchange and answers with a scripted handler.
#include <functional>
#include <mutex>
#include <vector>

#include "services/http_transport.h"

namespace tafu::testing {

class FakeTransport : public HttpTransport {
 public:
  using Handler = std::function<HttpResponse(const HttpExchange&)>;
  explicit FakeTransport(Handler handler = nullptr) : handler_(std::move(handler)) {}

  HttpResponse exchange(const HttpExchange& request) override {
    {
      // Held only while recording, so a handler may call seen() without a deadlock.
      std::lock_guard lock(mutex_);
      seen_.push_back(request);
    }
    HttpResponse response = handler_ ? handler_(request) : answer(200, "");
    // The sink gets the body in one piece. If it refuses, the exchange counts as not completed but
    // keeps its status; if it accepts, the body is cleared because it was already delivered.
    if (request.body_sink && response.completed) {
      if (!request.body_sink(response.body)) return {false, response.status, "", "sink refused"};
      response.body.clear();
    }
    return response;
  }

  std::vector<HttpExchange> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

  static HttpResponse answer(long status, std::string body) { return {true, status, std::move(body), ""}; }
  static HttpResponse unreachable() { return {false, 0, "", "connection refused"}; }

 private:
  Handler handler_;
  std::mutex mutex_;
  std::vector<HttpExchange> seen_;
};

// The value of a header in an exchange, or nullptr.
inline const std::string* header(const HttpExchange& e, const std::string& name) {
  for (const auto& [n, v] : e.headers)
    if (n == name) return &v;
  return nullptr;
}

}  // namespace tafu::testing
