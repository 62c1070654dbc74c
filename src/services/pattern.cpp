// Compiles one PCRE2 expression per Pattern and answers queries by walking its matches in
// each_match. The public methods differ in the callback they pass: it receives group 1 of a match
// and returns false to end the walk. The width macro must stand before pcre2.h, which chooses its
// function names by it.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "services/pattern.h"

#include <pcre2.h>

#include <cstring>
#include <stdexcept>

namespace tafu {

struct Pattern::Code {
  pcre2_code* code = nullptr;
};

Pattern::Pattern(const char* expression) : code_(std::make_unique<Code>()) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  code_->code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression), std::strlen(expression), 0, &error, &offset, nullptr);
  // The patterns are constants of this program: a bad one is a programming error.
  if (!code_->code) throw std::logic_error(std::string("bad pattern: ") + expression);
}

Pattern::~Pattern() { pcre2_code_free(code_->code); }

namespace {

struct MatchData {
  explicit MatchData(const pcre2_code* code) : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
  ~MatchData() { pcre2_match_data_free(data); }
  pcre2_match_data* data;
};

// Calls `found(start, end, group)` for every match from the left; stops when it returns false.
template <typename F>
void each_match(const pcre2_code* code, std::string_view text, F found) {
  MatchData md(code);
  PCRE2_SIZE at = 0;
  while (at <= text.size()) {
    int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), at, 0, md.data, nullptr);
    if (rc < 0) return;
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.data);
    std::optional<std::string> group;
    // rc is one more than the highest group that matched. With "(a)|(b)" on "b" it is 3 while
    // group 1 is unset, so both tests are needed.
    if (rc > 1 && ov[2] != PCRE2_UNSET) group = std::string(text.substr(ov[2], ov[3] - ov[2]));
    if (!found(group)) return;
    // An empty match must still advance, or the loop would find it for ever. "a*" on "baa" matches
    // empty at 0, then 1 to 3, then empty at 3, and `at` ends at 4.
    at = ov[1] > ov[0] ? ov[1] : ov[1] + 1;
  }
}

}  // namespace

bool Pattern::matches(std::string_view text) const {
  bool any = false;
  each_match(code_->code, text, [&](const std::optional<std::string>&) { return !(any = true); });
  return any;
}

// Gives nullopt both when nothing matches and when the first match leaves group 1 unset; later
// matches are not tried.
std::optional<std::string> Pattern::first_group(std::string_view text) const {
  std::optional<std::string> out;
  each_match(code_->code, text, [&](const std::optional<std::string>& g) {
    out = g;
    return false;
  });
  return out;
}

std::vector<std::string> Pattern::all_groups(std::string_view text) const {
  std::vector<std::string> out;
  each_match(code_->code, text, [&](const std::optional<std::string>& g) {
    if (g) out.push_back(*g);
    return true;
  });
  return out;
}

}  // namespace tafu
