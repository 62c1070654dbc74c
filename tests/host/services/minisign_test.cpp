/*
 * Checks signature verification and the version rule that follows it. The first test signs a small
 * script with throwaway keys and feeds good and damaged combinations of key, signature and data to
 * the verifier; the second passes trusted comments through version extraction into the comparison.
 * Both run a table of cases and name the failing one through a trace.
 */
#include "services/minisign.h"

#include <gtest/gtest.h>

#include "minisign_signer.h"

namespace tafu {
namespace {

using testing::MinisignSigner;

TEST(Minisign, AcceptsOnlyTheRightFileSignedWithThePinnedKey) {
  // The ids run from 1 to 8 and from 50 to 57, so these two keys differ in id as well as in key
  // bytes.
  MinisignSigner key(1), other(50);
  const std::string file = "#!/bin/sh\necho installer\n";
  std::string good = key.sign(file);
  std::string tampered_comment = good;
  // The replacement has the same length, so only the content of the trusted comment differs, not
  // the layout.
  tampered_comment.replace(tampered_comment.find("file:setup"), 10, "file:other");
  std::string flipped = good;
  // This is the 20th character of the base64 line. The algorithm and key id end within the 14th,
  // so the change hits the signature itself. The result may also leave the base64 alphabet, as 'A'
  // becomes '@', and must be refused too.
  flipped[flipped.find('\n') + 20] ^= 1;  // one bit of the signature line
  struct Case {
    const char* name;
    std::string key;
    std::string signature;
    std::string data;
    bool ok;
  } cases[] = {
      {"pre-hashed", key.public_key_line(), good, file, true},
      {"plain", key.public_key_line(), key.sign(file, false), file, true},
      {"whole key file", key.public_key_file(), good, file, true},
      {"windows line ends", key.public_key_line(),
       [&] {
         std::string s;
         // Doubles the line ends only; the signed data stays as it was.
         for (char c : good) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return s;
       }(),
       file, true},
      {"empty file signed", key.public_key_line(), key.sign(""), "", true},
      {"tampered file", key.public_key_line(), good, file + " ", false},
      {"truncated file", key.public_key_line(), good, file.substr(1), false},
      {"another key", key.public_key_line(), other.sign(file), file, false},
      {"same id, other key", MinisignSigner(1).public_key_line(), good, file, false},
      {"altered trusted comment", key.public_key_line(), tampered_comment, file, false},
      {"flipped signature bit", key.public_key_line(), flipped, file, false},
      {"empty signature", key.public_key_line(), "", file, false},
      {"garbage signature", key.public_key_line(), "untrusted comment: x\nnot base64\n", file, false},
      {"no key", "", good, file, false},
      {"garbage key", "RWQ=", good, file, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VoidResult verdict = verify_minisign_bytes(c.key, c.signature, c.data);
    EXPECT_EQ(verdict.ok(), c.ok) << (verdict.ok() ? "" : verdict.error());
  }
}

TEST(Minisign, SignedVersionsCompareAsNumbers) {
  struct Case {
    std::string comment;
    std::string running;
    bool newer;
  } cases[] = {
      {"version: 1.4.0", "1.3.0", true},    {"version: 1.10.0\ttimestamp:1 file:setup.exe", "1.9.9", true},
      {"version: 2.0.0", "1.99.99", true},  {"version: 1.3.0", "1.3.0", false},
      {"version: 1.2.9", "1.3.0", false},   {"version: 1.4", "1.3.0", false},
      {"version: 1.4.0.1", "1.3.0", false}, {"version: 1.4.x", "1.3.0", false},
      {"version:1.4.0", "1.3.0", false},    {"timestamp:1 file:setup", "1.3.0", false},
      {"version: 1.4.0 ", "1.3.0", false},  {"version: 9999999999.0.0", "1.3.0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    EXPECT_EQ(is_newer_version(signed_version(c.comment), c.running), c.newer);
  }
}

}  // namespace
}  // namespace tafu
