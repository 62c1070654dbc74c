// Each stdin line is {"id": n, "body": "<async function body>"}; each answer is one stdout line
// {"id": n, "ok": true, "value": <JSON>} or {"id": n, "ok": false, "error": "..."}.
// {"id": n, "stall": "start"} starts timing the UI thread, {"id": n, "stall": "read"} answers the
// longest gap since then, {"wall": ms, "cpu": ms}, and starts again. A line
// {"id": n, "startScript": "<source>"} adds a script that runs at the start of every later load of
// the page, before the page's own (a test reloads the page after it, to reach the page's insides).
#include "platform/linux/test_control.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "json.h"
#include "platform/linux/linux_platform.h"

namespace tafu {

namespace {

struct Call {
  LinuxPlatform* platform;
  Json id;
};

void answer(const Json& line) {
  std::string text = to_json_text(line) + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void finished(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Call> call(static_cast<Call*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    answer({{"id", call->id}, {"ok", false}, {"error", error ? error->message : "failed"}});
    if (error) g_error_free(error);
    return;
  }
  Json out = nullptr;
  if (!jsc_value_is_undefined(value)) {
    char* json = jsc_value_to_json(value, 0);
    if (json) out = Json::parse(json, nullptr, false);
    g_free(json);
  }
  g_object_unref(value);
  answer({{"id", call->id}, {"ok", true}, {"value", out}});
}

// A beat on the UI thread every 2 ms at idle priority, behind window events, redraws and the web
// view's messages: the longest time between two beats is the longest stretch in which the thread
// was busy. Measured both on the wall clock and in the thread's own processor time, which other
// programs taking the processor away do not lengthen.
struct StallProbe {
  guint source = 0;
  gint64 last_wall = 0, last_cpu = 0;
  gint64 longest_wall = 0, longest_cpu = 0;
};

StallProbe& stall_probe() {
  static StallProbe probe;
  return probe;
}

gint64 thread_cpu_us() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return gint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

gboolean beat(gpointer) {
  StallProbe& p = stall_probe();
  gint64 wall = g_get_monotonic_time(), cpu = thread_cpu_us();
  p.longest_wall = std::max(p.longest_wall, wall - p.last_wall);
  p.longest_cpu = std::max(p.longest_cpu, cpu - p.last_cpu);
  p.last_wall = wall;
  p.last_cpu = cpu;
  return G_SOURCE_CONTINUE;
}

Json stall(const std::string& what) {
  StallProbe& p = stall_probe();
  Json out = nullptr;
  if (what == "read" && p.source) out = {{"wall", p.longest_wall / 1000.0}, {"cpu", p.longest_cpu / 1000.0}};
  p.last_wall = g_get_monotonic_time();
  p.last_cpu = thread_cpu_us();
  p.longest_wall = p.longest_cpu = 0;
  if (!p.source) p.source = g_timeout_add_full(G_PRIORITY_DEFAULT_IDLE, 2, beat, nullptr, nullptr);
  return out;
}

gboolean read_line(GIOChannel* channel, GIOCondition condition, gpointer data) {
  auto* platform = static_cast<LinuxPlatform*>(data);
  gchar* line = nullptr;
  gsize length = 0;
  GIOStatus status = g_io_channel_read_line(channel, &line, &length, nullptr, nullptr);
  if (status == G_IO_STATUS_EOF || (condition & (G_IO_HUP | G_IO_ERR))) {
    g_free(line);
    platform->quit(0);  // the test is gone
    return G_SOURCE_REMOVE;
  }
  if (status == G_IO_STATUS_NORMAL && line) {
    Json request = Json::parse(line, nullptr, false);
    if (request.is_object() && request.contains("stall") && request["stall"].is_string()) {
      answer({{"id", request.value("id", Json(nullptr))}, {"ok", true}, {"value", stall(request["stall"])}});
    } else if (request.is_object() && request.contains("replies") && request["replies"] == "waiting") {
      answer({{"id", request.value("id", Json(nullptr))}, {"ok", true}, {"value", platform->waiting_replies()}});
    } else if (request.is_object() && request.contains("startScript") && request["startScript"].is_string()) {
      std::string source = request["startScript"];
      WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
      webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(platform->web_view()), script);
      webkit_user_script_unref(script);
      answer({{"id", request.value("id", Json(nullptr))}, {"ok", true}, {"value", nullptr}});
    } else if (request.is_object() && request.contains("body") && request["body"].is_string()) {
      std::string body = request["body"];
      webkit_web_view_call_async_javascript_function(platform->web_view(), body.c_str(), -1, nullptr, nullptr, nullptr,
                                                     nullptr, finished,
                                                     new Call{platform, request.value("id", Json(nullptr))});
    }
  }
  g_free(line);
  return G_SOURCE_CONTINUE;
}

}  // namespace

void start_test_control(LinuxPlatform& platform) {
  GIOChannel* channel = g_io_channel_unix_new(0);
  g_io_add_watch(channel, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), read_line, &platform);
  g_io_channel_unref(channel);
}

std::string test_caldav_base() {
  const char* base = std::getenv("TAFU_TEST_CALDAV_BASE");
  return base ? base : "";
}

std::string test_update_key() {
  const char* key = std::getenv("TAFU_TEST_UPDATE_KEY");
  return key ? key : "";
}

std::optional<bool> test_window_follows() {
  const char* wanted = std::getenv("TAFU_TEST_WINDOW_FOLLOWS");
  if (!wanted || !*wanted) return std::nullopt;
  return std::string_view(wanted) == "1";
}

std::optional<FramePath> test_frame_path() {
  const char* wanted = std::getenv("TAFU_TEST_FRAME_PATH");
  if (!wanted || !*wanted) return std::nullopt;
  return std::string_view(wanted) == "gpu" ? FramePath::kGpu : FramePath::kProcessor;
}

std::optional<std::chrono::milliseconds> test_secret_deadline() {
  const char* wanted = std::getenv("TAFU_TEST_SECRET_DEADLINE_MS");
  if (!wanted || !*wanted) return std::nullopt;
  long ms = std::strtol(wanted, nullptr, 10);
  if (ms <= 0) return std::nullopt;
  return std::chrono::milliseconds(ms);
}

}  // namespace tafu
