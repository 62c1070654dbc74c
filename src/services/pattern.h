#pragma once
// A compiled regular expression (PCRE2, so that inline options and lazy repeats behave as in the
// patterns given to the CalDAV fetch, and long answers cannot exhaust the stack).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tafu {

class Pattern {
 public:
  // `expression` may start with inline options such as "(?is)". Matching is byte-wise.
  explicit Pattern(const char* expression);
  ~Pattern();
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  bool matches(std::string_view text) const;
  // The first capture group of the first match.
  std::optional<std::string> first_group(std::string_view text) const;
  // The first capture group of every match, left to right.
  std::vector<std::string> all_groups(std::string_view text) const;

 private:
  struct Code;
  std::unique_ptr<Code> code_;
};

}  // namespace tafu
