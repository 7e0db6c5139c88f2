// Cypher: the credential cipher. A text is escaped so that every byte is a
// character of the two pages (CipherTables.h), then substituted in thirteen
// position-dependent passes through the tables, keyed by one random filler
// character that travels inside the cipher text (so two encryptions of one
// text differ). It is an obfuscation of stored credentials, not encryption
// in the cryptographic sense.
//
// Escapes (plain byte -> printable bytes):
//   below 32        '^', byte + 32         127..159   '~', byte + 33
//   '^' or '~'      '\', byte              '\'        '\', '\'
//   255             '~', '"'               others     unchanged
//
// Cipher text of n plain bytes escaping to n' bytes: n' + 1 bytes, the key
// character inserted at position min(n', 7). Password block: 40 bytes, the
// password's cipher text (at most 30 plain bytes) padded with filler, its
// length as two digits at 11-12, the whole enciphered again and cut to 40.
// User/password pair: the cipher of two length digits, the user name's
// cipher text and the password block.
//
// Every buffer that holds a password or a decrypted user name is wiped when
// it is freed; none of them is written to a report or trace.
#pragma once

#include <string.h>  // explicit_bzero
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/krnLib/CipherTables.h"

// An allocator that wipes memory before giving it back.
template <class T>
struct WipingAllocator {
  using value_type = T;
  WipingAllocator() = default;
  template <class U>
  WipingAllocator(const WipingAllocator<U>&) {}
  T* allocate(size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T* p, size_t n) {
    explicit_bzero(p, n * sizeof(T));
    std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const WipingAllocator<U>&) const {
    return true;
  }
};

// Bytes of a secret (or of anything that held one).
using SecretBytes = std::vector<uint8_t, WipingAllocator<uint8_t>>;

SecretBytes secretOf(const void* data, size_t n);
inline SecretBytes secretOf(const std::string& s) { return secretOf(s.data(), s.size()); }

class Cypher {
 public:
  Cypher();
  virtual ~Cypher() = default;
  virtual bool isSame(const Cypher& other) const { return this == &other; }
  virtual bool equals(const Cypher& other) const { return fStatus == other.fStatus; }
  virtual bool notEquals(const Cypher& other) const { return !equals(other); }

  // The cipher text of the bytes (empty for an empty text).
  SecretBytes encrypt(const SecretBytes& text);
  // The plain text's length, or -1 (and an empty text) for input that is not
  // a cipher text of this scheme.
  int32_t decrypt(const SecretBytes& cipher, SecretBytes& out);
  // The 40-byte block of the first 30 bytes of the password; empty when the
  // password cannot be carried by a block (refused).
  SecretBytes encryptPw(const SecretBytes& password);
  // The password's length, or -1 (and an empty password) for a block shorter
  // than 40 bytes or one that does not decode.
  int32_t decryptPw(const SecretBytes& block, SecretBytes& out);
  // The pair's cipher text; empty when refused (a user name whose cipher text
  // has 100 bytes or more, or a refused password block).
  SecretBytes encryptUnPw(const SecretBytes& user, const SecretBytes& password);
  // Recovers the pair and keeps it; both empty when the text does not decode.
  void decryptUnPw(const SecretBytes& cipher);
  const SecretBytes& userName() const { return fUser; }
  const SecretBytes& password() const { return fPassword; }

  // One 'x' per byte of the text.
  static std::string erasePw(size_t bytes) { return std::string(bytes, 'x'); }
  // The bytes before the first 0 byte, plus 1 (all n bytes plus 1 when there
  // is none).
  static int32_t length(const uint8_t* array, size_t n);

  static SecretBytes escape(const SecretBytes& plain);
  // False for a text that ends inside an escape.
  static bool unescape(const SecretBytes& text, SecretBytes& out);
  SecretBytes encode(const SecretBytes& plain);
  bool decode(const SecretBytes& cipher, SecretBytes& out);

 private:
  void buildInverse();
  void forget();

  int32_t fStatus = 0;
  SecretBytes fUser;
  SecretBytes fPassword;
  std::shared_ptr<const CipherTables> fTables;
  bool fReady = false;
  uint8_t fInverse[2][95][95] = {};
};

namespace krn {
// The filler character of a generator value r (0..254): r below 32 gives
// r + 32, 127..159 give r + 33, others are themselves.
uint8_t fillerFromR(uint32_t r);
// The next filler character: from a locked generator seeded from getrandom.
uint8_t drawFiller();

namespace test {
// The filler characters the next draws give, in order; then the generator.
void setFillers(std::vector<uint8_t> fillers);
}  // namespace test
}  // namespace krn
