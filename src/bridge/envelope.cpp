#include "bridge/envelope.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "bridge/commands.h"

namespace tafu {

namespace {

// Also a marker: parse_envelope compares an error with this text to decide on the second reading,
// so the limit refusals must keep a different wording.
const char* const kMalformed = "malformed bridge message";
// Stands in for text that is not Unicode (a lone surrogate, invalid UTF-8) on a second reading, so
// the rejection can name the argument. A noncharacter: no well-formed page text needs it.
const char* const kNotUnicode = "\xEF\xBF\xBF";

enum class Refusal { none, malformed, too_deep, too_many };

// Builds the value while counting: stops at the first value past the limits, so a hostile message
// costs no more than its length. Nothing here recurses.
class BoundedBuilder : public nlohmann::detail::json_sax_dom_parser<ArgsJson> {
  using Base = nlohmann::detail::json_sax_dom_parser<ArgsJson>;

 public:
  explicit BoundedBuilder(ArgsJson& root) : Base(root, false) {}

  // Here and below, a value is counted before it is stored, and returning false stops the parser.
  // Object keys are not counted, only the values under them.
  bool null() { return counted() && Base::null(); }
  bool boolean(bool v) { return counted() && Base::boolean(v); }
  bool number_integer(std::int64_t v) { return counted() && Base::number_integer(v); }
  bool number_unsigned(std::uint64_t v) { return counted() && Base::number_unsigned(v); }
  bool number_float(double v, const std::string& s) { return counted() && Base::number_float(v, s); }
  bool string(std::string& v) { return counted() && Base::string(v); }
  bool binary(ArgsJson::binary_t& v) { return counted() && Base::binary(v); }
  bool start_object(std::size_t n) { return entered() && Base::start_object(n); }
  bool start_array(std::size_t n) { return entered() && Base::start_array(n); }
  // Closing gives the level back, so the depth is nesting and not the number of containers:
  // [[],[]] is three values but two levels deep.
  bool end_object() { return --depth_, Base::end_object(); }
  bool end_array() { return --depth_, Base::end_array(); }
  template <class Exception>
  bool parse_error(std::size_t at, const std::string& token, const Exception& e) {
    refusal_ = Refusal::malformed;
    return Base::parse_error(at, token, e);
  }

  Refusal refusal() const { return refusal_; }

 private:
  bool counted() {
    if (++values_ <= kMaxBridgeValues) return true;
    refusal_ = Refusal::too_many;
    return false;
  }
  bool entered() {
    // A container is a value too and is counted first, so one that breaks both limits is reported
    // as too many. The 64th level passes and the 65th stops the parse.
    if (!counted()) return false;
    if (++depth_ <= kMaxBridgeDepth) return true;
    refusal_ = Refusal::too_deep;
    return false;
  }

  std::size_t values_ = 0;
  int depth_ = 0;
  Refusal refusal_ = Refusal::none;
};

Result<ArgsJson> parse_bounded(const std::string& text) {
  ArgsJson root;
  BoundedBuilder builder(root);
  // The last argument refuses text after the value. A limit refusal also ends in false, so the
  // reason is looked up before `done` is tested.
  bool done = ArgsJson::sax_parse(text, &builder, ArgsJson::input_format_t::json, true);
  switch (builder.refusal()) {
    case Refusal::too_deep:
      return Error{"bridge message nested too deeply: more than " + std::to_string(kMaxBridgeDepth) + " levels"};
    case Refusal::too_many:
      return Error{"bridge message too large: more than " + std::to_string(kMaxBridgeValues) + " values"};
    case Refusal::malformed:
      return Error{kMalformed};
    case Refusal::none:
      break;
  }
  if (!done) return Error{kMalformed};
  return root;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a \uXXXX escape starting at `at`, or -1.
int escaped_unit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  int unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    int h = hex_value(text[i]);
    if (h < 0) return -1;
    unit = unit * 16 + h;
  }
  return unit;
}

// The length of the valid UTF-8 sequence at `at`, or 0.
std::size_t utf8_length(const std::string& text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  std::size_t n = lead < 0x80                    ? 1
                  : lead >= 0xC2 && lead <= 0xDF ? 2
                  : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                 : 0;
  if (n == 0 || at + n > text.size()) return 0;
  for (std::size_t i = 1; i < n; ++i)
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  unsigned char second = n > 1 ? byte(at + 1) : 0;
  // These leads narrow the second byte: after E0 and F0 a lower one would spell a character that
  // has a shorter form, after ED a higher one would be a surrogate, and after F4 it would pass
  // U+10FFFF.
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second > 0x8F))
    return 0;
  return n;
}

// The message with every piece of text that is not Unicode replaced by the stand-in.
std::string with_stand_ins(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      int unit = escaped_unit(text, i);
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        int low = escaped_unit(text, i + 6);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          out.append(text, i, 12);
          i += 12;
        } else {
          out += kNotUnicode;
          i += 6;
        }
      } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        out += kNotUnicode;
        i += 6;
      } else {
        out.append(text, i, 2);  // any other escape is left for the parser to judge
        i += 2;
      }
      continue;
    }
    std::size_t n = utf8_length(text, i);
    if (n == 0) {
      out += kNotUnicode;
      ++i;
    } else {
      out.append(text, i, n);
      i += n;
    }
  }
  return out;
}

bool holds_stand_in(const ArgsJson& value) {
  if (value.is_string()) return value.get_ref<const std::string&>().find(kNotUnicode) != std::string::npos;
  if (value.is_array()) {
    for (const ArgsJson& item : value)
      if (holds_stand_in(item)) return true;  // depth is bounded by the parse
  }
  if (value.is_object()) {
    for (const auto& [key, item] : value.items())
      if (key.find(kNotUnicode) != std::string::npos || holds_stand_in(item)) return true;
  }
  return false;
}

// A message the strict reading refused for text that is not Unicode: names the argument holding it.
Error not_unicode_text(const std::string& message, const Error& strict) {
  std::string repaired = with_stand_ins(message);
  // Nothing was replaced, so the text is Unicode and the fault lies in the JSON itself.
  if (repaired == message) return strict;
  Result<ArgsJson> parsed = parse_bounded(repaired);
  if (!parsed.ok() || !parsed.value().is_object()) return strict;
  auto command = parsed.value().find("command");
  auto args = parsed.value().find("args");
  if (command == parsed.value().end() || !command->is_string() || holds_stand_in(*command) ||
      args == parsed.value().end() || !args->is_object())
    return strict;
  for (const auto& [name, value] : args->items()) {
    if (name.find(kNotUnicode) == std::string::npos && holds_stand_in(value))
      return Error{"invalid argument `" + name + "` for command " + echoed(command->get<std::string>()) +
                   ": the text holds a lone surrogate or invalid UTF-8"};
  }
  return strict;
}

// The character a one-letter escape stands for, or 0.
char unescaped(char letter) {
  switch (letter) {
    case '"':
    case '\\':
    case '/':
      return letter;
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return 0;
  }
}

void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {  // lone surrogates too: their three-byte form is not UTF-8
    // U+20AC, for example, becomes E2, 82, AC.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::optional<std::string> message_from_json_literal(std::string_view literal, std::size_t limit) {
  if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return std::nullopt;
  std::string_view text = literal.substr(1, literal.size() - 2);
  std::string out;
  out.reserve(std::min(text.size(), limit + 1));
  // Stops once the output is past the limit, leaving the rest undecoded and unchecked; with the
  // default limit, the excess is what makes the length test in parse_envelope refuse the text.
  for (std::size_t i = 0; i < text.size() && out.size() <= limit;) {
    char c = text[i];
    // A bare quote would end the literal before its last character, so the whole is not one
    // literal.
    if (c == '"') return std::nullopt;
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    // The closing quote was itself escaped, as in "abc\", so the literal never ended.
    if (i + 1 >= text.size()) return std::nullopt;
    if (char plain = unescaped(text[i + 1])) {
      out += plain;
      i += 2;
      continue;
    }
    int unit = escaped_unit(text, i);
    if (unit < 0) return std::nullopt;
    i += 6;
    int low = unit >= 0xD800 && unit <= 0xDBFF ? escaped_unit(text, i) : -1;
    if (low >= 0xDC00 && low <= 0xDFFF) {
      // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
      append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      i += 6;
    } else {
      append_utf8(out, static_cast<std::uint32_t>(unit));
    }
  }
  return out;
}

Result<BridgeCall> parse_envelope(const std::string& message) {
  if (message.size() > kMaxBridgeMessageBytes)
    return Error{"bridge message too large: more than " + std::to_string(kMaxBridgeMessageBytes / (1024 * 1024)) +
                 " MiB"};
  Result<ArgsJson> parsed = parse_bounded(message);
  if (!parsed.ok()) {
    Error refused{parsed.error()};
    return parsed.error() == kMalformed ? not_unicode_text(message, refused) : refused;
  }
  ArgsJson& envelope = parsed.value();
  if (!envelope.is_object()) return Error{kMalformed};
  auto command = envelope.find("command");
  if (command == envelope.end() || !command->is_string()) return Error{kMalformed};
  BridgeCall call{std::move(command->get_ref<std::string&>()), ArgsJson::object()};
  // The type of the arguments is not checked here: null or a list is passed on as it is, and the
  // command then reports its first required argument as missing.
  auto args = envelope.find("args");
  if (args != envelope.end()) call.args = std::move(*args);  // moved, never copied: copies recurse
  return call;
}

void answer_page(Host& host, const std::string& message, std::function<void(std::string)> reply) {
  // Both callbacks hold their own copy of `reply`, as a command may settle long after this
  // function has returned.
  auto resolve = [reply](Json value) { reply(to_json_text(Json{{"ok", true}, {"value", std::move(value)}})); };
  auto reject = [reply](std::string error) { reply(to_json_text(Json{{"ok", false}, {"error", std::move(error)}})); };
  Result<BridgeCall> call = parse_envelope(message);
  if (!call.ok()) return reject(call.error());
  dispatch_command(host, call.value().command, call.value().args, {resolve, reject});
}

}  // namespace tafu
