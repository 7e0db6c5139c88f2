// KrnDigest: MD5 checksums of texts and numbers, as 32 lower-case hex digits
// or a 10-character short form. In secure mode the salt (the ChecksumSalt
// setting, Settings.h) is fed before the data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/krnLib/Md5.h"
#include "core/krnLib/MString.h"

class KrnDigest {
 public:
  KrnDigest();
  virtual ~KrnDigest();
  virtual const char* className() const { return "KrnDigest"; }

  // Starts a new computation (feeding the salt in secure mode) and empties
  // the kept text.
  void initUpdate();
  // Feed data; outside initUpdate..endUpdate they report and still feed.
  void update(const char* text);
  void update(const MString& text);
  void update(const uint8_t* bytes, size_t n);
  // Java's numbers, least significant byte first.
  void updateInt(int32_t v);
  void updateLong(int64_t v);
  void updateDouble(double v);
  void endUpdate();

  // initUpdate, update and endUpdate of the text; the kept checksum text.
  const char* checksum(const char* text);
  const char* checksum(const uint8_t* bytes, size_t n);
  const char* text() const { return fText; }
  // The kept text becomes its short form when it has 32 characters.
  const char* shortChecksum();
  const char* shortChecksum(const char* text);
  const char* shortChecksum(const uint8_t* bytes, size_t n);
  // A non-empty text becomes the salt (secure mode is not switched on).
  void secureChecksum(const char* salt);
  // Secure mode is on only when the flag is exactly 1.
  void secureChecksum(int32_t flag) { fSecure = flag; }
  bool secureChecksum() const { return fSecure == 1; }

 private:
  int32_t fStatus = 0;
  char fText[33] = {};
  MString fSalt;
  int32_t fSecure = 0;
  Md5Context fContext;
  uint8_t fDigest[16] = {};
  int32_t fUpdating = 0;
};

// The short form of a 32-character checksum text: the characters at 30, 27,
// ..., 3, in that order.
void shortForm(const char* text32, char out[11]);
