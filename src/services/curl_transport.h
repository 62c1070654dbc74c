#pragma once
// The real HTTP transport on libcurl: http and https only (also after redirects), certificate
// checks on, TLS 1.2 or newer. Idle handles are kept so that repeated calls reuse connections.
#include <mutex>
#include <vector>

#include "services/http_transport.h"

namespace tafu {

class CurlTransport : public HttpTransport {
 public:
  CurlTransport();
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  HttpResponse exchange(const HttpExchange& request) override;

 private:
  void* take_handle();
  void give_back(void* handle);

  std::mutex mutex_;
  std::vector<void*> idle_;
};

}  // namespace tafu
