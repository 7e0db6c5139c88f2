// Globally unique identifiers. A GID is the 16 bytes of a UUID in network
// byte order; its text is the 32 lower-case hexadecimal digits of those bytes
// (the dashed 36-character form is accepted on input, in either case). The
// nil identifier (16 zero bytes) means "not generated yet": asking for the
// text or bytes of a nil UniqueId generates one first.
//
// The generator is libuuid: the time-based generator on systems of major
// version 5 and above (as the kernel version reads), the random one below.
#pragma once

#include <cstdint>
#include <memory>

#include "core/krnLib/MString.h"

class UniqueId {
 public:
  // Nil; generates when `generate` is true.
  explicit UniqueId(bool generate = false);
  explicit UniqueId(const uint8_t gid[16]);
  explicit UniqueId(const char* text);
  virtual ~UniqueId() = default;
  virtual bool equals(const UniqueId& other) const;
  virtual bool notEquals(const UniqueId& other) const { return !equals(other); }

  // Status 0 with a new identifier, or -1 and nil when the generator fails
  // or is missing.
  void generate();
  void regenerate(bool generate);
  MString toText();
  // Writes the 16 GID bytes.
  void copyGid(uint8_t out[16]);
  void fromGid(const uint8_t gid[16]);
  // Status 0 when the text is an identifier text, else -1 and nil.
  void fromText(const char* text);
  bool isNil() const;
  int32_t status() const { return fStatus; }

 private:
  int32_t fStatus = 0;
  uint8_t fBytes[16] = {};
};

// A text with '-' must have 36 characters, any other 32.
bool isUuidText(const char* text);
// A text without '-' cut into 8-4-4-4-12 groups joined by '-'.
MString addUuidDashes(const char* text);
MString gidToText(const uint8_t gid[16]);
// h = b + (h mod 8388593) * 256 mod 2^32 over the 16 unsigned bytes, top bit
// cleared.
int32_t gidHashCode(const uint8_t gid[16]);
bool validateGid(const uint8_t gid[16]);
bool validateUuidText(const char* text);
std::unique_ptr<UniqueId[]> newUniqueIds(int32_t n);

namespace krn::test {
// A generator that writes 16 bytes and answers 0 on success; null leaves no
// generator. `restoreIdGenerator` brings back the system's.
using IdGenerator = int (*)(uint8_t out[16]);
void setIdGenerator(IdGenerator generator);
void restoreIdGenerator();
}  // namespace krn::test
