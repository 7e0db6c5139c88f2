/*
 * Computes MD5 checksums: initUpdate opens a computation, the update overloads pass numbers and
 * texts on to the raw byte update, and endUpdate closes it and leaves the hex text in fText. The
 * checksum and shortChecksum calls that take data run that whole sequence themselves. The pointers
 * they return refer to fText, so the next computation on the same object overwrites the text
 * behind them.
 */
#include "core/krnLib/KrnDigest.h"

#include <cstring>

#include "core/krnLib/KrnTerminate.h"
#include "core/krnLib/Settings.h"

KrnDigest::KrnDigest() : fSalt(krn::checksumSalt()) {
  // The context is ready from the start, so that an update before
  // initUpdate feeds a defined state.
  md5Init(fContext);
}

// explicit_bzero is not dropped by the optimiser, so input and state left in the context are
// wiped.
KrnDigest::~KrnDigest() { explicit_bzero(&fContext, sizeof fContext); }

void KrnDigest::initUpdate() {
  md5Init(fContext);
  fUpdating = 1;
  fText[0] = 0;
  if (fSecure == 1) md5Update(fContext, reinterpret_cast<const uint8_t*>(fSalt.c_str()), size_t(fSalt.byteCount()));
}

void KrnDigest::update(const uint8_t* bytes, size_t n) {
  if (!fUpdating) KRN_REPORT("Can't update digest before initialize.");
  if (bytes) md5Update(fContext, bytes, n);
}

void KrnDigest::update(const char* text) {
  update(reinterpret_cast<const uint8_t*>(text), text ? std::strlen(text) : 0);
}

void KrnDigest::update(const MString& text) {
  update(reinterpret_cast<const uint8_t*>(text.c_str()), size_t(text.byteCount()));
}

void KrnDigest::updateInt(int32_t v) {
  uint8_t b[4];
  // The unsigned shift gives negative numbers a defined byte pattern: 258 feeds 02 01 00 00 and -1
  // feeds FF four times.
  for (int i = 0; i < 4; ++i) b[i] = uint8_t(uint32_t(v) >> (8 * i));
  update(b, 4);
}

void KrnDigest::updateLong(int64_t v) {
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = uint8_t(uint64_t(v) >> (8 * i));
  update(b, 8);
}

void KrnDigest::updateDouble(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  updateLong(int64_t(bits));
}

void KrnDigest::endUpdate() {
  md5Finish(fContext, fDigest);
  md5Init(fContext);
  fUpdating = 0;
  static const char digits[] = "0123456789abcdef";
  for (int i = 0; i < 16; ++i) {
    fText[2 * i] = digits[fDigest[i] >> 4];
    fText[2 * i + 1] = digits[fDigest[i] & 15];
  }
  fText[32] = 0;
}

const char* KrnDigest::checksum(const uint8_t* bytes, size_t n) {
  initUpdate();
  update(bytes, n);
  endUpdate();
  return fText;
}

const char* KrnDigest::checksum(const char* text) {
  return checksum(reinterpret_cast<const uint8_t*>(text), text ? std::strlen(text) : 0);
}

void shortForm(const char* text32, char out[11]) {
  for (int k = 0; k < 10; ++k) out[k] = text32[30 - 3 * k];
  out[10] = 0;
}

const char* KrnDigest::shortChecksum() {
  // A second call finds 10 characters instead of 32 and leaves the short form as it is.
  if (std::strlen(fText) == 32) {
    char s[11];
    shortForm(fText, s);
    std::memcpy(fText, s, 11);
  }
  return fText;
}

const char* KrnDigest::shortChecksum(const char* text) {
  checksum(text);
  return shortChecksum();
}

const char* KrnDigest::shortChecksum(const uint8_t* bytes, size_t n) {
  checksum(bytes, n);
  return shortChecksum();
}

void KrnDigest::secureChecksum(const char* salt) {
  // Null or empty keeps the salt already set; a new one takes effect at the next initUpdate.
  if (salt && *salt) fSalt = salt;
}
