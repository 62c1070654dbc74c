#pragma once
// Desktop notifications the page asks for ("send_notification"): what a notice may hold, how many
// may go out in a minute, and what clicking one does.
#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "app_state.h"
#include "platform/platform.h"

namespace tafu {

inline constexpr std::size_t kMaxNoticeTitleChars = 80;
inline constexpr std::size_t kMaxNoticeBodyChars = 400;
inline constexpr std::size_t kMaxNoticesPerMinute = 10;

// What a notice may be about: each opens its own part of the page when clicked.
bool is_notice_about(const std::string& about);

// Why `text` cannot be a notice's title or body (its length in characters), or nothing.
std::optional<std::string> notice_text_refusal(const std::string& text, std::size_t max_chars);

// The text as a notification service shows it: control and direction-changing characters dropped
// (the body keeps its line breaks), and the body's markup characters < > & given as their full-width
// forms, since a service may read the body as markup and the text comes partly from outside (a
// meeting's title).
std::string notice_title(const std::string& text);
std::string notice_body(const std::string& text);

// At most kMaxNoticesPerMinute notices in any 60 seconds.
class NoticeBudget {
 public:
  // True, counting it, when one more may go out at `now`.
  bool take(std::chrono::steady_clock::time_point now);

 private:
  std::deque<std::chrono::steady_clock::time_point> sent_;
};

// UI thread: a notice was clicked. The pet shows, and the page hears what to open.
void open_notice(Platform& platform, AppState& state, const std::string& about);

}  // namespace tafu
