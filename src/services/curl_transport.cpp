#include "services/curl_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "services/address_rule.h"
#include "services/text.h"

namespace tafu {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMaxIdleHandles = 4;

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

constexpr int kMaxRedirects = 20;

bool is_https_url(std::string_view url) { return url.size() > 8 && iequals(url.substr(0, 8), "https://"); }

struct Transfer {
  CURL* curl;
  const HttpExchange* request;
  HttpResponse* response;
  Clock::time_point last_activity = Clock::now();
  size_t delivered = 0;
  bool sink_refused = false;
  bool peer_refused = false;
};

bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The address a redirect answer points to, once its headers are in; "" for any other answer.
std::string redirect_target(CURL* curl) {
  long status = 0;
  char* target = nullptr;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &target);
  return is_redirect(status) && target ? target : "";
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  // A blank line ends one answer's header block: the answer has started, the silence clock restarts.
  if (size * count <= 2 && (size * count == 0 || data[0] == '\r' || data[0] == '\n')) t->last_activity = Clock::now();
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  t->last_activity = Clock::now();
  // The body of an answer that is followed elsewhere is nobody's.
  if (t->request->follow_redirects && !redirect_target(t->curl).empty()) return n;
  // Counted as libcurl decodes, piece by piece: a compressed bomb stops here, not at its end.
  t->delivered += n;
  if (t->request->max_body && t->delivered > t->request->max_body) {
    t->response->too_large = true;
    return 0;
  }
  if (t->request->body_sink) {
    if (!t->request->body_sink(std::string_view(data, n))) {
      t->sink_refused = true;
      return 0;
    }
  } else {
    t->response->body.append(data, n);
  }
  return n;
}

// Called about once a second while idle: ends an exchange that has been silent past its limit.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return Clock::now() - t->last_activity > t->request->timeout ? 1 : 0;
}

// Plain http under the address rule: the connected peer must be this machine, whatever the name
// resolved to. Called once connected, before anything is sent.
int on_connected(void* user, char* peer_ip, char*, int, int) {
  auto* t = static_cast<Transfer*>(user);
  if (peer_ip && is_loopback_ip(peer_ip)) return CURL_PREREQFUNC_OK;
  t->peer_refused = true;
  return CURL_PREREQFUNC_ABORT;
}

// One request of an exchange: the first, or one after a redirect.
struct Hop {
  std::string url;
  std::string method;
  const std::string* body;  // null: none
  bool with_headers;        // the caller's own headers go only to the first origin
};

// Sets up `curl` for one hop; the header list it returns is freed after the transfer.
curl_slist* configure(CURL* curl, const Hop& hop, Transfer& transfer) {
  const HttpExchange& request = *transfer.request;
  curl_easy_setopt(curl, CURLOPT_URL, hop.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, request.https_only ? "https" : "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);  // followed above, one hop at a time
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeout.count()));
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");  // whatever libcurl can decode
  if (request.address_rule && !is_https_url(hop.url)) {
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");  // this machine is reached directly, never through a proxy
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, on_connected);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &transfer);
  }

  bool has_content_type = false;
  curl_slist* headers = nullptr;
  if (hop.with_headers) {
    for (const auto& [name, value] : request.headers) {
      has_content_type = has_content_type || iequals(name, "content-type");
      // "Name;" is libcurl's way of sending a header with an empty value.
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      headers = curl_slist_append(headers, line.c_str());
    }
  }
  // libcurl would add a form content type and wait for "100 Continue"; send neither.
  if (!has_content_type) headers = curl_slist_append(headers, "Content-Type:");
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

  const std::string& method = hop.method;
  if (hop.body) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.body->size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, hop.body->data());
    if (method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method == "GET") {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else if (iequals(method, "HEAD")) {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (iequals(method, "POST")) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
    if (method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  return headers;
}

}  // namespace

CurlTransport::CurlTransport() { curl_global_init(CURL_GLOBAL_DEFAULT); }

CurlTransport::~CurlTransport() {
  for (void* h : idle_) curl_easy_cleanup(static_cast<CURL*>(h));
}

void* CurlTransport::take_handle() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      void* h = idle_.back();
      idle_.pop_back();
      curl_easy_reset(static_cast<CURL*>(h));  // keeps its open connections
      return h;
    }
  }
  return curl_easy_init();
}

void CurlTransport::give_back(void* handle) {
  std::lock_guard lock(mutex_);
  if (idle_.size() < kMaxIdleHandles) return idle_.push_back(handle);
  curl_easy_cleanup(static_cast<CURL*>(handle));
}

HttpResponse CurlTransport::exchange(const HttpExchange& request) {
  HttpResponse response;
  if (request.address_rule) {
    if (auto refused = address_refusal(request.url)) {
      response.refused_address = true;
      response.failure = *refused;
      return response;
    }
  }
  CURL* curl = static_cast<CURL*>(take_handle());
  if (!curl) {
    response.failure = "cannot create a transfer";
    return response;
  }
  const Clock::time_point deadline = Clock::now() + request.total_timeout;
  const std::optional<std::string> first_origin = origin_of(request.url);
  Hop hop{request.url, request.method, request.body ? &*request.body : nullptr, true};
  CURLcode code = CURLE_OK;
  Transfer transfer{curl, &request, &response};
  for (int redirects = 0;; ++redirects) {
    if (redirects > 0) curl_easy_reset(curl);
    transfer.last_activity = Clock::now();
    bool timed_out = false;
    if (request.total_timeout.count() > 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      timed_out = left <= 0;
      curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(left, 1)));
    }
    curl_slist* headers = configure(curl, hop, transfer);
    code = timed_out ? CURLE_OPERATION_TIMEDOUT : curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    if (code != CURLE_OK || !request.follow_redirects) break;
    std::string target = redirect_target(curl);
    if (target.empty()) break;
    if (redirects == kMaxRedirects) {
      response.failure = "too many redirects";
      break;
    }
    if (!is_http_url(target) || (request.https_only && !is_https_url(target))) {
      response.failure = "a redirect to an address of another scheme";
      break;
    }
    if (auto refused = request.address_rule ? address_refusal(target) : std::nullopt) {
      response.refused_address = true;
      response.failure = "a redirect to an address the rule refuses: " + *refused;
      break;
    }
    // What browsers do: 303 turns into GET, and so do 301 and 302 after a POST; 307 and 308 keep
    // the method and the body.
    if ((response.status == 303 && hop.method != "HEAD") ||
        ((response.status == 301 || response.status == 302) && hop.method == "POST")) {
      hop.method = "GET";
      hop.body = nullptr;
    }
    if (origin_of(target) != first_origin) {
      if (hop.body) {
        response.failure = "a redirect to another origin would resend the body";
        break;
      }
      hop.with_headers = false;
    }
    hop.url = std::move(target);
  }
  response.completed = code == CURLE_OK && response.failure.empty();
  if (transfer.peer_refused) {
    response.refused_address = true;
    response.failure = "plain http to a peer that is not this machine";
  }
  if (!response.completed && response.failure.empty()) {
    response.failure =
        transfer.response->too_large ? "the answer is larger than " + std::to_string(request.max_body) + " bytes"
        : code == CURLE_ABORTED_BY_CALLBACK || code == CURLE_OPERATION_TIMEDOUT ? "no answer within the time limit"
        : transfer.sink_refused                                                 ? "the body could not be stored"
                                                                                : curl_easy_strerror(code);
  }
  // A handle whose transfer failed may hold a broken connection: do not reuse it.
  if (code == CURLE_OK)
    give_back(curl);
  else
    curl_easy_cleanup(curl);
  return response;
}

}  // namespace tafu
