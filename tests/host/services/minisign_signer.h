/*
 * Generates a random Ed25519 key pair when a signer is built and turns it into the text of a
 * minisign public key or signature file. One 8-byte key id is written into both, so a verifier can
 * match a signature to its key before checking it. Signing makes two signatures with the same
 * secret key: one over the data or its digest, one over that signature joined with the trusted
 * comment.
 */
#pragma once
// Test-only: makes throwaway minisign keys and signatures with libsodium, in minisign's formats.
#include <sodium.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace tafu::testing {

inline std::string base64(const unsigned char* data, size_t size) {
  // The length from libsodium counts the closing NUL, so the string is made one byte too long and
  // cut at that NUL afterwards.
  std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.find('\0'));
  return out;
}

class MinisignSigner {
 public:
  explicit MinisignSigner(unsigned char id_byte = 7) {
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(public_key_, secret_key_);
    // Ids count up from id_byte: 7 gives 7 to 14. Two signers with the same id_byte share an id
    // but hold different random keys.
    for (int i = 0; i < 8; ++i) key_id_[i] = static_cast<unsigned char>(id_byte + i);
  }

  // The base64 line of a minisign public key file.
  std::string public_key_line() const {
    // 42 bytes are 2 of algorithm, 8 of key id and 32 of public key.
    unsigned char raw[42] = {'E', 'd'};
    std::memcpy(raw + 2, key_id_, 8);
    std::memcpy(raw + 10, public_key_, 32);
    return base64(raw, sizeof raw);
  }
  std::string public_key_file() const { return "untrusted comment: minisign public key\n" + public_key_line() + "\n"; }

  // A .minisig file; `prehashed` signs the BLAKE2b-512 digest ("ED"), otherwise the bytes ("Ed").
  std::string sign(std::string_view data, bool prehashed = true,
                   std::string trusted = "version: 99.0.0\tfile:setup") const {
    // 74 bytes are 2 of algorithm, 8 of key id and 64 of signature, which therefore starts at
    // offset 10.
    unsigned char sig[74] = {'E', static_cast<unsigned char>(prehashed ? 'D' : 'd')};
    std::memcpy(sig + 2, key_id_, 8);
    if (prehashed) {
      unsigned char digest[64];
      crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                         nullptr, 0);
      crypto_sign_detached(sig + 10, nullptr, digest, sizeof digest, secret_key_);
    } else {
      crypto_sign_detached(sig + 10, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                           secret_key_);
    }
    // The second signature covers the 64 raw signature bytes followed by the comment, so changing
    // the comment breaks it even when the file still matches.
    std::string global_message(reinterpret_cast<const char*>(sig + 10), 64);
    global_message += trusted;
    unsigned char global[64];
    crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(global_message.data()),
                         global_message.size(), secret_key_);
    return "untrusted comment: signature from a test key\n" + base64(sig, sizeof sig) +
           "\ntrusted comment: " + trusted + "\n" + base64(global, sizeof global) + "\n";
  }

 private:
  unsigned char public_key_[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret_key_[crypto_sign_SECRETKEYBYTES];
  unsigned char key_id_[8];
};

}  // namespace tafu::testing
