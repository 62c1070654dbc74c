#include "bridge/notices.h"

#include <cstdint>

#include "bridge/events.h"
#include "tray/tray_menu.h"

namespace tafu {

namespace {

// One code point from `text` at `at` (valid UTF-8, as the bridge's messages are), moving `at` on.
char32_t next_code_point(const std::string& text, std::size_t& at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(i < text.size() ? text[i] : 0); };
  unsigned char lead = byte(at);
  int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  char32_t cp = length == 1 ? lead : lead & (0x3F >> (length - 1));
  for (int i = 1; i < length; ++i) cp = (cp << 6) | (byte(at + i) & 0x3F);
  at += length;
  return cp;
}

bool dropped(char32_t cp, bool keep_breaks) {
  if (cp == U'\n') return !keep_breaks;
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;
  // Bidirectional embeddings, overrides and isolates, and the marks: they could reorder the text shown.
  return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E || cp == 0x200F ||
         cp == 0x061C;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string shown(const std::string& text, bool body) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t cp = next_code_point(text, at);
    if (dropped(cp, body)) continue;
    // The full-width forms lie 0xFEE0 above the ASCII ones.
    if (body && (cp == U'<' || cp == U'>' || cp == U'&')) cp += 0xFEE0;
    append_utf8(out, cp);
  }
  return out;
}

}  // namespace

bool is_notice_about(const std::string& about) {
  return about == "reminder" || about == "meeting" || about == "focus" || about == "offwork" || about == "settings";
}

std::optional<std::string> notice_text_refusal(const std::string& text, std::size_t max_chars) {
  std::size_t chars = 0;
  for (std::size_t at = 0; at < text.size(); ++chars) next_code_point(text, at);
  if (chars > max_chars) return "longer than " + std::to_string(max_chars) + " characters";
  return std::nullopt;
}

std::string notice_title(const std::string& text) { return shown(text, false); }
std::string notice_body(const std::string& text) { return shown(text, true); }

bool NoticeBudget::take(std::chrono::steady_clock::time_point now) {
  while (!sent_.empty() && now - sent_.front() >= std::chrono::minutes(1)) sent_.pop_front();
  if (sent_.size() >= kMaxNoticesPerMinute) return false;
  sent_.push_back(now);
  return true;
}

void open_notice(Platform& platform, AppState& state, const std::string& about) {
  if (!is_notice_about(about)) return;
  show_pet(platform, state);
  emit_notice_opened(platform, about);
}

}  // namespace tafu
