/*
 * Runs the page's named commands against the host and settles each reply. dispatch_command looks
 * the name up in a table and passes the handler an Args reader and the reply. A handler reads its
 * arguments first and rejects with the first error Args recorded. It then either acts and answers
 * within the call, or moves the reply into shared ownership and answers from a callback, in most
 * cases through on_main. After that move the original reply is empty, so later failures must use
 * the moved one too.
 */
#include "bridge/commands.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "bridge/notices.h"
#include "bridge/secrets.h"

namespace tafu {

namespace {

// Reads named arguments and collects the first type error as the rejection text.
class Args {
 public:
  // Keeps references only, so a reader must not outlive the dispatch_command call that made it.
  // Handlers that finish later carry copies of the values.
  Args(const std::string& command, const ArgsJson& record) : command_(command), record_(record) {}

  std::optional<bool> boolean(const char* name) { return get<bool>(name, "a boolean", &ArgsJson::is_boolean); }
  std::optional<std::string> string(const char* name) {
    return get<std::string>(name, "a string", &ArgsJson::is_string);
  }

  // A string, or nothing when absent or null.
  std::optional<std::string> optional_string(const char* name, bool& bad) {
    // An empty result can mean either "not given" or "wrong type". Only `bad` tells them apart, so
    // the caller must start it at false and test it.
    const ArgsJson* v = find(name);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) {
      fail(name, "a string or null");
      bad = true;
      return std::nullopt;
    }
    return v->get<std::string>();
  }

  // An object whose values are all strings, in the page's order.
  std::optional<std::vector<std::pair<std::string, std::string>>> string_map(const char* name) {
    const ArgsJson* v = find(name);
    // The comma runs fail first and then yields nullopt, so recording the error and returning stay
    // one statement. The same form is used throughout this class.
    if (!v || !v->is_object()) return fail(name, "an object whose values are strings"), std::nullopt;
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [key, value] : v->items()) {
      // One value that is not a string refuses the whole map and discards the pairs gathered so
      // far. An empty object is fine and gives an empty list.
      if (!value.is_string()) return fail(name, "an object whose values are strings"), std::nullopt;
      out.emplace_back(key, value.get<std::string>());
    }
    return out;
  }

  // A whole number of milliseconds in [low, high], or nothing when absent or null.
  std::optional<std::chrono::milliseconds> optional_milliseconds(const char* name, std::chrono::milliseconds low,
                                                                 std::chrono::milliseconds high, bool& bad) {
    const ArgsJson* v = find(name);
    if (!v || v->is_null()) return std::nullopt;
    std::string kind = "a whole number of milliseconds from " + std::to_string(low.count()) + " to " +
                       std::to_string(high.count()) + ", or null";
    // The integer test must come before the range test, which reads the value as an integer. A
    // fraction such as 1500.5 is refused, not rounded, and both bounds are themselves allowed.
    if (!v->is_number_integer() || v->get<std::int64_t>() < low.count() || v->get<std::int64_t>() > high.count()) {
      fail(name, kind.c_str());
      bad = true;
      return std::nullopt;
    }
    return std::chrono::milliseconds(v->get<std::int64_t>());
  }

  // A list of at most `limit` rectangles, each [x, y, width, height] in integers. Coordinates are
  // held to a range no window reaches, so the backend's sums cannot overflow; empty ones are dropped.
  std::optional<std::vector<Rect>> rectangles(const char* name, std::size_t limit) {
    const ArgsJson* v = find(name);
    std::string kind = "an array of at most " + std::to_string(limit) + " [x, y, width, height] integer arrays";
    // The limit counts the rectangles as sent, before empty ones are dropped: with a limit of 64,
    // a list of 65 is refused even if half of them have no width.
    if (!v || !v->is_array() || v->size() > limit) return fail(name, kind.c_str()), std::nullopt;
    std::vector<Rect> out;
    out.reserve(v->size());
    for (const auto& item : *v) {
      if (!item.is_array() || item.size() != 4) return fail(name, kind.c_str()), std::nullopt;
      for (const auto& n : item)
        if (!n.is_number_integer()) return fail(name, kind.c_str()), std::nullopt;
      // Clamping keeps the sign of a size, so the test below still drops a zero or negative width
      // or height. Such a rectangle is skipped without an error, while a malformed one refuses the
      // list.
      Rect r{held(item, 0), held(item, 1), held(item, 2), held(item, 3)};
      if (r.width > 0 && r.height > 0) out.push_back(r);
    }
    return out;
  }

  // One [x, y, width, height] of integers with a positive size, held like those above, or null.
  std::optional<std::optional<Rect>> rectangle_or_null(const char* name) {
    const ArgsJson* v = find(name);
    // Two levels of optional: the outer one is empty on an error, the inner one when the page sent
    // null. Leaving the argument out is an error, unlike in the optional_ readers.
    if (v && v->is_null()) return std::optional<Rect>{};
    const char* kind = "[x, y, width, height] integers with a positive width and height, or null";
    if (!v || !v->is_array() || v->size() != 4) return fail(name, kind), std::nullopt;
    for (const auto& n : *v)
      if (!n.is_number_integer()) return fail(name, kind), std::nullopt;
    Rect r{held(*v, 0), held(*v, 1), held(*v, 2), held(*v, 3)};
    // With a single rectangle an empty size is an error, where a list would just drop it.
    if (r.width <= 0 || r.height <= 0) return fail(name, kind), std::nullopt;
    return std::optional<Rect>{r};
  }

  // Empty until a read fails, so it is meaningful only after a reader reported failure.
  const std::string& error() const { return error_; }

 private:
  static int held(const ArgsJson& item, int i) {
    // 1 << 20 is 1048576. An x of -5000000 becomes -1048576, and x + width is at most 2097152,
    // well inside an int. Clamping happens in 64 bits, before the cast could cut off high bits.
    constexpr std::int64_t kFar = 1 << 20;
    return static_cast<int>(std::clamp(item[i].get<std::int64_t>(), -kFar, kFar));
  }

  const ArgsJson* find(const char* name) const {
    // A record that is not an object holds no members, so each required argument then reads as
    // missing and each optional one as absent.
    if (!record_.is_object()) return nullptr;
    auto it = record_.find(name);
    return it == record_.end() ? nullptr : &*it;
  }

  template <typename T>
  std::optional<T> get(const char* name, const char* kind, bool (ArgsJson::*is)() const noexcept) {
    const ArgsJson* v = find(name);
    // The type test comes before the conversion, so get<T> only meets a value of the matching
    // kind. Null counts as a wrong type here, not as absent.
    if (!v || !((*v).*is)()) return fail(name, kind), std::nullopt;
    return v->get<T>();
  }

  void fail(const char* name, const char* kind) {
    // The first failure wins. Handlers may read several arguments before checking, so the page
    // hears about the earliest one in reading order.
    if (!error_.empty()) return;
    // A second lookup picks the wording: {} gives "missing argument `ignore`", while {"ignore": 1}
    // gives "invalid argument `ignore`" with the expected kind.
    error_ = find(name) ? "invalid argument `" + std::string(name) + "` for command " + command_ + ": expected " + kind
                        : "missing argument `" + std::string(name) + "` for command " + command_;
  }

  const std::string& command_;
  const ArgsJson& record_;
  std::string error_;
};

// Settles a reply from a worker thread by posting it to the UI thread.
CommandReply on_main(Platform& platform, CommandReply reply) {
  // Both functions returned below, and all their copies, share this one reply, which lives until
  // the last copy or posted task is gone.
  auto shared = std::make_shared<CommandReply>(std::move(reply));
  // Pointers, not references: these run on other threads after this frame is gone.
  Platform* target = &platform;
  // The value or error travels inside the posted task, so the worker's own copy may vanish before
  // the UI thread gets to it.
  return {[target, shared](Json v) { target->post_to_main([shared, v = std::move(v)] { shared->resolve(v); }); },
          [target, shared](std::string e) { target->post_to_main([shared, e = std::move(e)] { shared->reject(e); }); }};
}

using Handler = void (*)(Host&, Args&, CommandReply&);

void set_ignore_mouse(Host& host, Args& args, CommandReply& reply) {
  auto ignore = args.boolean("ignore");
  if (!ignore) return reply.reject(args.error());
  host.platform.set_click_through(*ignore);
  reply.resolve(nullptr);
}

void set_input_region(Host& host, Args& args, CommandReply& reply) {
  auto rects = args.rectangles("rects", kMaxInputRects);
  // Only a failed read is empty here. An empty list is a valid argument and reaches the platform
  // as it is.
  if (!rects) return reply.reject(args.error());
  host.platform.set_input_region(*rects);
  reply.resolve(nullptr);
}

void set_paint_area(Host& host, Args& args, CommandReply& reply) {
  auto area = args.rectangle_or_null("area");
  // Tests the outer optional alone. A null from the page passes this check and goes to the
  // platform as an empty inner optional.
  if (!area) return reply.reject(args.error());
  host.platform.set_paint_area(*area);
  reply.resolve(nullptr);
}

void set_keyboard_wanted(Host& host, Args& args, CommandReply& reply) {
  auto wanted = args.boolean("wanted");
  if (!wanted) return reply.reject(args.error());
  host.platform.set_keyboard_wanted(*wanted);
  reply.resolve(nullptr);
}

void set_window_perch(Host& host, Args& args, CommandReply& reply) {
  auto enabled = args.boolean("enabled");
  if (!enabled) return reply.reject(args.error());
  // Counted before it reads as on, so a watcher that sees it on also sees the new count.
  if (*enabled && !host.state.perch_enabled->load()) host.state.perch_switched_on->fetch_add(1);
  // Sending true while already on leaves the count alone. From a count of 0, the calls on, on,
  // off, on end at 2.
  host.state.perch_enabled->store(*enabled);
  reply.resolve(nullptr);
}

void platform_info(Host& host, Args&, CommandReply& reply) {
  Json info{{"session", host.platform.desktop_session()},
            {"path", host.platform.window_path()},
            {"windowFollows", host.platform.window_follows_paint_area()}};
  // `workArea` is left out entirely when the platform has none to give, so the page must cope with
  // its absence.
  if (auto area = host.platform.page_work_area())
    info["workArea"] = {{"x", area->x}, {"y", area->y}, {"width", area->width}, {"height", area->height}};
  reply.resolve(info);
}

void pick_files_to_eat(Host& host, Args&, CommandReply& reply) {
  VoidResult started = host.services.pick_files_to_eat();
  // Answers as soon as the call returns, with null on success, so no chosen file comes back
  // through this reply.
  started.ok() ? reply.resolve(nullptr) : reply.reject(started.error());
}

void http_request(Host& host, Args& args, CommandReply& reply) {
  auto url = args.string("url");
  auto method = args.string("method");
  auto headers = args.string_map("headers");
  bool bad_body = false, bad_timeout = false;
  auto body = args.optional_string("body", bad_body);
  auto timeout = args.optional_milliseconds("timeout_ms", kMinRelayTimeout, kMaxRelayTimeout, bad_timeout);
  // The two flags are needed because an absent body or timeout is valid and also reads as empty.
  if (!url || !method || !headers || bad_body || bad_timeout) return reply.reject(args.error());
  // Must follow the last use of `reply`. From here even a refused start is reported through
  // `settle`, which posts the rejection instead of making it at once.
  auto settle = on_main(host.platform, std::move(reply));
  VoidResult started = host.services.http_request({*url, *method, std::move(*headers), std::move(body), timeout},
                                                  [settle](Json record) { settle.resolve(std::move(record)); });
  // The reply is settled exactly once only if a call that returns an error does not also run its
  // callback.
  if (!started.ok()) settle.reject(started.error());
}

void sync_feishu_caldav(Host& host, Args& args, CommandReply& reply) {
  auto user = args.string("user");
  auto pass = args.string("pass");
  bool bad_server = false;
  // Absent, null or "": the built-in server.
  auto server = args.optional_string("server", bad_server);
  if (!user || !pass || bad_server) return reply.reject(args.error());
  auto settle = on_main(host.platform, std::move(reply));
  VoidResult started = host.services.sync_feishu_caldav(*user, *pass, server.value_or(""),
                                                        [settle](Json record) { settle.resolve(std::move(record)); });
  if (!started.ok()) settle.reject(started.error());
}

void perform_self_update(Host& host, Args& args, CommandReply& reply) {
  auto url = args.string("url");
  if (!url) return reply.reject(args.error());
  auto settle = on_main(host.platform, std::move(reply));
  Platform* platform = &host.platform;
  VoidResult started = host.services.perform_self_update(*url, [settle, platform](VoidResult status) {
    // A failed update only rejects, and the program keeps running.
    if (!status.ok()) return settle.reject(status.error());
    // This posts the answer before the quit below is posted, so the page hears "ok" first as long
    // as posted tasks run in order.
    settle.resolve("ok");
    // The installer is running: end the program once the answer has gone out.
    platform->post_to_main([platform] { platform->quit(0); });
  });
  if (!started.ok()) settle.reject(started.error());
}

void self_update_support(Host& host, Args&, CommandReply& reply) { reply.resolve(host.services.self_update_support()); }

void quit_app(Host& host, Args&, CommandReply& reply) {
  // Already on the UI thread, so the answer is given directly, and before quit, after which the
  // page might no longer receive it.
  reply.resolve(nullptr);
  host.platform.quit(0);
}

std::string secret_calls_waiting_text(const char* command) {
  return std::string(command) + " refused: too many calls are waiting";
}

void read_secret(Host& host, Args& args, CommandReply& reply) {
  auto name = args.string("name");
  if (!name) return reply.reject(args.error());
  // Unknown names are turned away here, before they take a place in the worker's queue.
  if (!is_known_secret(*name)) return reply.reject(unknown_secret_text("read_secret", *name));
  auto settle = on_main(host.platform, std::move(reply));
  // The job runs after this handler has returned, so it owns a copy of the name. It borrows
  // `host`, which must outlive the worker's queue.
  bool queued = host.secret_worker.post([&host, settle, name = *name] {
    auto value = host.secrets.read(name);
    value.ok() ? settle.resolve(std::move(value.value())) : settle.reject(value.error());
  });
  // A job that was not queued will not run, so this is then the only answer the page gets.
  if (!queued) settle.reject(secret_calls_waiting_text("read_secret"));
}

void write_secret(Host& host, Args& args, CommandReply& reply) {
  auto name = args.string("name");
  auto value = args.string("value");
  if (!name || !value) return reply.reject(args.error());
  if (!is_known_secret(*name)) return reply.reject(unknown_secret_text("write_secret", *name));
  if (auto refused = secret_value_refusal(*value))
    return reply.reject("invalid argument `value` for command write_secret: " + *refused);
  auto settle = on_main(host.platform, std::move(reply));
  bool queued = host.secret_worker.post([&host, settle, name = *name, value = std::move(*value)] {
    // Writing "" deletes the secret, so an empty value is not stored through this command.
    VoidResult done = value.empty() ? host.secrets.remove(name) : host.secrets.write(name, value);
    done.ok() ? settle.resolve(nullptr) : settle.reject(done.error());
  });
  if (!queued) settle.reject(secret_calls_waiting_text("write_secret"));
}

// A reminder on the desktop: {shown, error}, error "" once the desktop took it, "no_service" without a
// notification service, "too_many" past the minute's count. Over-long texts are argument errors.
void send_notification(Host& host, Args& args, CommandReply& reply) {
  auto title = args.string("title");
  auto body = args.string("body");
  auto about = args.string("about");
  if (!title || !body || !about) return reply.reject(args.error());
  // Uses the same wording as Args::fail, for checks that go beyond an argument's type.
  auto refuse = [&](const char* name, const std::string& why) {
    reply.reject("invalid argument `" + std::string(name) + "` for command send_notification: " + why);
  };
  if (auto why = notice_text_refusal(*title, kMaxNoticeTitleChars)) return refuse("title", *why);
  if (auto why = notice_text_refusal(*body, kMaxNoticeBodyChars)) return refuse("body", *why);
  if (!is_notice_about(*about)) return refuse("about", "\"" + echoed(*about) + "\" is not something a notice opens");
  auto answer = [](bool shown, const char* error) { return Json{{"shown", shown}, {"error", error}}; };
  if (!host.notifier) return reply.resolve(answer(false, "no_service"));
  // Taken last, after the text checks and the service check, so a malformed call or a missing
  // service does not use up the minute's count.
  if (!host.notice_budget.take(std::chrono::steady_clock::now())) return reply.resolve(answer(false, "too_many"));
  auto shared = std::make_shared<CommandReply>(std::move(reply));
  // There is no on_main here: the reply is settled on whatever thread runs this callback, and
  // CommandReply requires that to be the UI thread.
  host.notifier->send({notice_title(*title), notice_body(*body), *about},
                      [shared, answer](bool shown) { shared->resolve(answer(shown, shown ? "" : "no_service")); });
}

// A small file in the user's autostart folder: answered at once with the folder's real state.
void get_autostart(Host& host, Args&, CommandReply& reply) { reply.resolve(host.services.autostart_state()); }

void set_autostart(Host& host, Args& args, CommandReply& reply) {
  auto enabled = args.boolean("enabled");
  if (!enabled) return reply.reject(args.error());
  reply.resolve(host.services.set_autostart(*enabled));
}

const std::unordered_map<std::string, Handler>& handlers() {
  // Built on the first call and kept for the life of the program. A command missing from this
  // table is rejected as unknown, and names match exactly, case included.
  static const std::unordered_map<std::string, Handler> table = {
      {"set_ignore_mouse", set_ignore_mouse},
      {"set_input_region", set_input_region},
      {"set_paint_area", set_paint_area},
      {"set_keyboard_wanted", set_keyboard_wanted},
      {"set_window_perch", set_window_perch},
      {"platform_info", platform_info},
      {"pick_files_to_eat", pick_files_to_eat},
      {"http_request", http_request},
      {"sync_feishu_caldav", sync_feishu_caldav},
      {"perform_self_update", perform_self_update},
      {"self_update_support", self_update_support},
      {"quit_app", quit_app},
      {"read_secret", read_secret},
      {"write_secret", write_secret},
      {"get_autostart", get_autostart},
      {"set_autostart", set_autostart},
      {"send_notification", send_notification},
  };
  return table;
}

}  // namespace

std::string echoed(const std::string& text) {
  constexpr std::size_t kLimit = 64;
  std::size_t at = 0;
  for (std::size_t chars = 0; at < text.size(); ++chars) {
    // Checked only while text remains, so exactly 64 characters come back whole and a 65th brings
    // the cut. `at` sits on a character boundary, so the cut does not split a UTF-8 sequence.
    if (chars == kLimit) return text.substr(0, at) + "…";
    // Steps over the first byte whatever it is, so malformed text still moves forward. A two-byte
    // "é" counts as one character.
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;  // continuation bytes
  }
  return text;
}

void dispatch_command(Host& host, const std::string& command, const ArgsJson& args, CommandReply reply) {
  auto it = handlers().find(command);
  // The name comes from the page and may be very long, so the rejection repeats a shortened form.
  if (it == handlers().end()) return reply.reject("unknown command: " + echoed(command));
  Args reader(command, args);
  // The reply is passed by reference, so a handler can answer with it directly or move it out to
  // answer later.
  it->second(host, reader, reply);
}

}  // namespace tafu
