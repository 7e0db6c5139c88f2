/*
 * Makes, parses, prints and hashes 16-byte identifiers. New bytes come from a generator function
 * held in an atomic slot, so it can be swapped while other threads generate. Text input is first
 * brought to the dashed form and then parsed by one strict routine. Reading the text or bytes of a
 * nil object fills it first, so those calls can change the object.
 */
#include "core/krnLib/UniqueId.h"

#include <uuid/uuid.h>

#include <atomic>
#include <cstring>

#include "core/krnLib/OSEnv.h"

namespace {

int timeGenerator(uint8_t out[16]) {
  uuid_generate_time(out);
  return 0;
}

int randomGenerator(uint8_t out[16]) {
  uuid_generate_random(out);
  return 0;
}

krn::test::IdGenerator systemGenerator() {
  return krn::osMajorVersion() < 5 ? &randomGenerator : &timeGenerator;
}

std::atomic<krn::test::IdGenerator>& generatorSlot() {
  static std::atomic<krn::test::IdGenerator> slot{systemGenerator()};
  return slot;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses exactly 36 characters with dashes at 8, 13, 18 and 23.
bool parseDashed(const char* text, uint8_t out[16]) {
  if (!text || std::strlen(text) != 36) return false;
  int k = 0;
  // The digit groups have 8, 4, 4, 4 and 12 characters, all even, so a pair never straddles a dash
  // and text[i + 1] stays inside the 36 characters. The pair "1f" gives 1 * 16 + 15 = 31.
  for (int i = 0; i < 36;) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return false;
      ++i;
      continue;
    }
    int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[k++] = uint8_t(hi * 16 + lo);
    i += 2;
  }
  return k == 16;
}

}  // namespace

namespace krn::test {
void setIdGenerator(IdGenerator generator) { generatorSlot().store(generator); }
void restoreIdGenerator() { generatorSlot().store(systemGenerator()); }
}  // namespace krn::test

UniqueId::UniqueId(bool generate) {
  // The parameter hides the method of the same name, hence this->.
  if (generate) this->generate();
}

UniqueId::UniqueId(const uint8_t gid[16]) { fromGid(gid); }

UniqueId::UniqueId(const char* text) { fromText(text); }

bool UniqueId::equals(const UniqueId& other) const { return std::memcmp(fBytes, other.fBytes, 16) == 0; }

bool UniqueId::isNil() const {
  static const uint8_t nil[16] = {};
  return std::memcmp(fBytes, nil, 16) == 0;
}

void UniqueId::generate() {
  krn::test::IdGenerator g = generatorSlot().load();
  // The generator writes to a separate buffer, so bytes left by a failed call do not reach the
  // object.
  uint8_t fresh[16] = {};
  if (g && g(fresh) == 0) {
    std::memcpy(fBytes, fresh, 16);
    fStatus = 0;
  } else {
    std::memset(fBytes, 0, 16);
    fStatus = -1;
  }
}

void UniqueId::regenerate(bool generate) {
  if (generate) {
    this->generate();
  } else {
    // Clears the bytes but leaves the status as it was; the next toText or copyGid generates.
    std::memset(fBytes, 0, 16);
  }
}

MString UniqueId::toText() {
  // If the generator fails, the object stays nil, the text is 32 zeros and the next call tries
  // again.
  if (isNil()) generate();
  return gidToText(fBytes);
}

void UniqueId::copyGid(uint8_t out[16]) {
  if (isNil()) generate();
  std::memcpy(out, fBytes, 16);
}

void UniqueId::fromGid(const uint8_t gid[16]) {
  // The bytes are the UUID in network order; its text always parses back.
  std::memcpy(fBytes, gid, 16);
  fStatus = 0;
}

void UniqueId::fromText(const char* text) {
  // Failure is set up first, so each early return leaves status -1 and the nil identifier.
  fStatus = -1;
  std::memset(fBytes, 0, 16);
  if (!isUuidText(text)) return;
  uint8_t parsed[16];
  if (!parseDashed(addUuidDashes(text).c_str(), parsed)) return;
  std::memcpy(fBytes, parsed, 16);
  fStatus = 0;
}

bool isUuidText(const char* text) {
  if (!text) return false;
  size_t n = std::strlen(text);
  // Checks the length only; the places of the dashes and the digits themselves are checked by
  // parseDashed.
  return std::strchr(text, '-') ? n == 36 : n == 32;
}

MString addUuidDashes(const char* text) {
  MString t(text);
  if (t.find('-') >= 0) return t;
  return t.subString(0, 8) + "-" + t.subString(8, 4) + "-" + t.subString(12, 4) + "-" + t.subString(16, 4) + "-" +
         t.subString(20, 0);
}

MString gidToText(const uint8_t gid[16]) {
  static const char digits[] = "0123456789abcdef";
  char text[33];
  for (int i = 0; i < 16; ++i) {
    text[2 * i] = digits[gid[i] >> 4];
    text[2 * i + 1] = digits[gid[i] & 15];
  }
  text[32] = 0;
  return MString(text);
}

int32_t gidHashCode(const uint8_t gid[16]) {
  uint32_t h = 0;
  // The remainder is at most 8388592, so the sum is at most 8388592 * 256 + 255 = 2147479807 and
  // fits in 31 bits. Bytes 1 and 2 at the start give 1, then 2 + 1 * 256 = 258.
  for (int i = 0; i < 16; ++i) h = uint32_t(gid[i]) + (h % 8388593u) * 256u;
  return int32_t(h & 0x7FFFFFFFu);
}

bool validateGid(const uint8_t gid[16]) { return UniqueId(gid).status() == 0; }

bool validateUuidText(const char* text) { return isUuidText(text) && UniqueId(text).status() == 0; }

std::unique_ptr<UniqueId[]> newUniqueIds(int32_t n) {
  // A count of zero or less gives an empty array. The elements start nil, and each keeps its own
  // status from generate().
  auto ids = std::make_unique<UniqueId[]>(size_t(n > 0 ? n : 0));
  for (int32_t i = 0; i < n; ++i) ids[size_t(i)].generate();
  return ids;
}
