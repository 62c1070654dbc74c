// Figures for the native services (not a test: it prints and never fails on a number).
//   tafu_services_bench direct URL N   N sequential GETs of URL straight through libcurl on one
//                                      handle; prints the total milliseconds
//   tafu_services_bench relay URL N    the same through the relay and its transport, on one thread
//   tafu_services_bench caldav C E     radicale on loopback with C calendars of E events each; one
//                                      sync through the CalDAV fetch; prints time, requests, bytes
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "local_servers.h"
#include "services/caldav_fetch.h"
#include "services/http_relay.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

int direct(const std::string& url, int n) {
  CURL* curl = curl_easy_init();
  auto start = Clock::now();
  int failures = 0;
  for (int i = 0; i < n; ++i) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    long status = 0;
    if (curl_easy_perform(curl) != CURLE_OK) ++failures;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) ++failures;
  }
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  curl_easy_cleanup(curl);
  std::printf("%.1f\n", ms);
  return failures ? 1 : 0;
}

// The same requests through the relay and its libcurl transport, on this thread.
int relay(const std::string& url, int n) {
  tafu::CurlTransport transport;
  auto start = Clock::now();
  int failures = 0;
  for (int i = 0; i < n; ++i)
    if (!tafu::relay_http(transport, {url, "GET", {}, std::nullopt})["ok"].get<bool>()) ++failures;
  std::printf("%.1f\n", std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  return failures ? 1 : 0;
}

// Counts the requests and answer bytes of a fetch.
class CountingTransport : public tafu::HttpTransport {
 public:
  tafu::HttpResponse exchange(const tafu::HttpExchange& e) override {
    ++requests;
    auto r = real.exchange(e);
    bytes += r.body.size();
    return r;
  }
  tafu::CurlTransport real;
  int requests = 0;
  size_t bytes = 0;
};

int caldav(int calendars, int events) {
  fs::path dir = fs::temp_directory_path() / ("tafu-caldav-bench-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::path user = dir / "collections" / "collection-root" / "bench";
  auto now = std::chrono::system_clock::now();
  for (int c = 0; c < calendars; ++c) {
    fs::path cal = user / ("cal" + std::to_string(c));
    fs::create_directories(cal);
    std::ofstream(cal / ".Radicale.props") << R"({"tag": "VCALENDAR"})";
    for (int e = 0; e < events; ++e) {
      // Spread over four of the five days the ranged query asks for.
      auto start = now - std::chrono::hours(23) + std::chrono::minutes(e * 4 * 24 * 60 / events);
      std::ofstream(cal / ("e" + std::to_string(e) + ".ics"))
          << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VEVENT\r\nUID:c" << c << "e" << e
          << "\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:" << tafu::caldav_time(start)
          << "\r\nDURATION:PT30M\r\nSUMMARY:event " << e << "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    }
  }
  int status = 0;
  {
    tafu::testing::Radicale server(dir, "bench:pw\n");
    CountingTransport transport;
    // The first sync fills radicale's item cache; the second is the figure.
    tafu::fetch_caldav(transport, {server.base(), "bench", "pw"}, now);
    transport.requests = 0;
    transport.bytes = 0;
    auto t0 = Clock::now();
    tafu::Json record = tafu::fetch_caldav(transport, {server.base(), "bench", "pw"}, now);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    std::string ics = record["ics"];
    size_t found = 0;
    for (size_t at = 0; (at = ics.find("BEGIN:VEVENT", at)) != std::string::npos; ++at) ++found;
    std::printf("caldav sync, %d calendars x %d events: %.0f ms, %d requests, %zu bytes, %zu events\n", calendars,
                events, ms, transport.requests, transport.bytes, found);
    status = found == static_cast<size_t>(calendars * events) ? 0 : 1;
  }
  fs::remove_all(dir);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "direct" && argc == 4) return direct(argv[2], std::stoi(argv[3]));
  if (mode == "relay" && argc == 4) return relay(argv[2], std::stoi(argv[3]));
  if (mode == "caldav" && argc == 4) return caldav(std::stoi(argv[2]), std::stoi(argv[3]));
  std::fprintf(stderr, "usage: %s direct URL N | caldav CALENDARS EVENTS\n", argv[0]);
  return 2;
}
