#pragma once
// Checks a detached signature in minisign's format against a pinned public key (libsodium,
// Ed25519; both the plain and the pre-hashed BLAKE2b-512 forms).
#include <string>
#include <string_view>

#include "result.h"

namespace tafu {

// `public_key` is the base64 key line of a minisign public key file (the whole file also works).
// `read_chunk(buffer, size)` gives the signed file's next bytes (0 at its end, negative on error).
template <typename Reader>
VoidResult verify_minisign(std::string_view public_key, std::string_view signature_file, Reader read_chunk);

// The same for bytes in memory.
VoidResult verify_minisign_bytes(std::string_view public_key, std::string_view signature_file, std::string_view data);

// The version a trusted comment names ("version: 1.4.0", other fields may follow after a tab);
// "" when it names none.
std::string signed_version(std::string_view trusted_comment);
// True when version `a` is newer than `b` ("1.10.0" > "1.9.2"); false when either is not X.Y.Z
// in digits.
bool is_newer_version(std::string_view a, std::string_view b);

namespace minisign_detail {
struct Checker;
// Checks the key id and the signed trusted comment at once, the file as it is fed in.
class Session {
 public:
  Session(std::string_view public_key, std::string_view signature_file);
  ~Session();
  const std::string& error() const { return error_; }
  bool ok() const { return error_.empty(); }
  // Once ok: the comment, already checked against the key; and whether the file is hashed as it
  // comes (the legacy form keeps the whole file in memory).
  const std::string& trusted_comment() const;
  bool prehashed() const;
  void update(const unsigned char* data, size_t size);
  VoidResult finish();

 private:
  Checker* checker_;
  std::string error_;
};
}  // namespace minisign_detail

template <typename Reader>
VoidResult verify_minisign(std::string_view public_key, std::string_view signature_file, Reader read_chunk) {
  minisign_detail::Session session(public_key, signature_file);
  if (!session.ok()) return Error{session.error()};
  unsigned char buffer[65536];
  for (;;) {
    long n = read_chunk(buffer, sizeof buffer);
    if (n < 0) return Error{"cannot read the signed file"};
    if (n == 0) break;
    session.update(buffer, static_cast<size_t>(n));
  }
  return session.finish();
}

}  // namespace tafu
