/*
 * Checks a file against a minisign signature with libsodium, and reads and compares the version
 * carried in a signed comment. A Session parses the key and signature up front and verifies the
 * trusted comment before it takes file data; the file then goes through update in pieces, and
 * finish gives the verdict. The constructor stops at the first failure and leaves the reason in
 * error_. Pre-hashed signatures need just a running hash, while plain ones need the whole file in
 * memory.
 */
#include "services/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace tafu {

namespace {

// Splits at newlines and drops one carriage return before each; a final newline adds no extra
// empty line, so "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

bool from_base64(std::string_view text, std::vector<unsigned char>& out, size_t expected) {
  // The spare byte lets a text that decodes to one byte too many reach the length check; anything
  // longer does not fit and fails in the decoder.
  out.assign(expected + 1, 0);
  size_t length = 0;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length != expected)
    return false;
  out.resize(length);
  return true;
}

constexpr std::string_view kTrustedPrefix = "trusted comment: ";

}  // namespace

namespace minisign_detail {

struct Checker {
  unsigned char key_id[8];
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  unsigned char signature[crypto_sign_BYTES];
  unsigned char global_signature[crypto_sign_BYTES];
  std::string trusted_comment;
  bool prehashed = false;
  crypto_generichash_state hash;
  std::string message;  // the whole file, for the plain (not pre-hashed) form
};

Session::Session(std::string_view public_key, std::string_view signature_file) : checker_(new Checker) {
  if (sodium_init() < 0) {
    error_ = "no cryptography";
    return;
  }
  // The key: the last line that is not a comment.
  std::string_view key_line;
  for (std::string_view line : lines_of(public_key))
    if (!line.empty() && line.rfind("untrusted comment:", 0) != 0) key_line = line;
  std::vector<unsigned char> key;
  // Layout: two algorithm letters, eight bytes of key id, then the 32-byte key, 42 bytes in all. A
  // key text with nothing but comments leaves key_line empty, which decodes to no bytes and is
  // refused.
  if (!from_base64(key_line, key, 2 + 8 + crypto_sign_PUBLICKEYBYTES) || key[0] != 'E' || key[1] != 'd') {
    error_ = "no valid update key";
    return;
  }
  std::memcpy(checker_->key_id, key.data() + 2, 8);
  std::memcpy(checker_->public_key, key.data() + 10, crypto_sign_PUBLICKEYBYTES);

  auto lines = lines_of(signature_file);
  std::vector<unsigned char> sig, global;
  if (lines.size() < 4 || lines[0].rfind("untrusted comment:", 0) != 0 ||
      !from_base64(lines[1], sig, 2 + 8 + crypto_sign_BYTES) || lines[2].rfind(kTrustedPrefix, 0) != 0 ||
      !from_base64(lines[3], global, crypto_sign_BYTES)) {
    error_ = "malformed signature";
    return;
  }
  if (sig[0] != 'E' || (sig[1] != 'd' && sig[1] != 'D')) {
    error_ = "unsupported signature algorithm";
    return;
  }
  // The id only tells which key signed, for a clearer error; the proof lies in the signature
  // checks.
  if (std::memcmp(sig.data() + 2, checker_->key_id, 8) != 0) {
    error_ = "signed with another key";
    return;
  }
  // With 'D' the signature covers a hash of the file, with 'd' the file itself.
  checker_->prehashed = sig[1] == 'D';
  std::memcpy(checker_->signature, sig.data() + 10, crypto_sign_BYTES);
  std::memcpy(checker_->global_signature, global.data(), crypto_sign_BYTES);
  checker_->trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  // The trusted comment is signed together with the signature, not with the file: checked now.
  std::string signed_comment(reinterpret_cast<const char*>(checker_->signature), crypto_sign_BYTES);
  signed_comment += checker_->trusted_comment;
  if (crypto_sign_verify_detached(checker_->global_signature,
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()), signed_comment.size(),
                                  checker_->public_key) != 0) {
    error_ = "the trusted comment was altered";
    return;
  }
  // The digest length set here must match the one finish asks for, or the hash differs.
  if (checker_->prehashed) crypto_generichash_init(&checker_->hash, nullptr, 0, crypto_generichash_BYTES_MAX);
}

const std::string& Session::trusted_comment() const { return checker_->trusted_comment; }
bool Session::prehashed() const { return checker_->prehashed; }

Session::~Session() { delete checker_; }

void Session::update(const unsigned char* data, size_t size) {
  if (checker_->prehashed)
    crypto_generichash_update(&checker_->hash, data, size);
  else
    checker_->message.append(reinterpret_cast<const char*>(data), size);
}

VoidResult Session::finish() {
  Checker& c = *checker_;
  int verdict;
  if (c.prehashed) {
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash_final(&c.hash, digest, sizeof digest);
    verdict = crypto_sign_verify_detached(c.signature, digest, sizeof digest, c.public_key);
  } else {
    verdict = crypto_sign_verify_detached(c.signature, reinterpret_cast<const unsigned char*>(c.message.data()),
                                          c.message.size(), c.public_key);
  }
  if (verdict != 0) return Error{"the signature does not match the file"};
  return Ok{};
}

}  // namespace minisign_detail

// Takes the text between "version: " and the first tab, or up to the end when there is no tab:
// "version: 1.2.3\tx" gives "1.2.3". A comment without that prefix gives "".
std::string signed_version(std::string_view comment) {
  constexpr std::string_view kPrefix = "version: ";
  if (comment.substr(0, kPrefix.size()) != kPrefix) return "";
  comment.remove_prefix(kPrefix.size());
  return std::string(comment.substr(0, comment.find('\t')));
}

bool is_newer_version(std::string_view a, std::string_view b) {
  // X.Y.Z, each part one to nine digits.
  auto parts = [](std::string_view v) {
    std::vector<long> out;
    while (true) {
      size_t end = std::min(v.find('.'), v.size());
      std::string_view part = v.substr(0, end);
      // Nine digits keep std::stol within a 32-bit long; an empty part, as in "1..2", spoils the
      // whole version.
      if (part.empty() || part.size() > 9 ||
          !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::vector<long>{};
      out.push_back(std::stol(std::string(part)));
      if (end == v.size()) return out.size() == 3 ? out : std::vector<long>{};
      v.remove_prefix(end + 1);
    }
  };
  std::vector<long> x = parts(a), y = parts(b);
  // Compared as numbers from the left, so 1.10.0 is newer than 1.9.0. Equal versions, or a
  // malformed one on either side, give false.
  return !x.empty() && !y.empty() && x > y;
}

VoidResult verify_minisign_bytes(std::string_view public_key, std::string_view signature_file, std::string_view data) {
  size_t at = 0;
  // Hands out the data in order, at most size bytes per call, and returns 0 once it is used up.
  return verify_minisign(public_key, signature_file, [&](unsigned char* buffer, size_t size) -> long {
    size_t n = std::min(size, data.size() - at);
    std::memcpy(buffer, data.data() + at, n);
    at += n;
    return static_cast<long>(n);
  });
}

}  // namespace tafu
