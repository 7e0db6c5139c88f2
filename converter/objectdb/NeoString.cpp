#include "converter/objectdb/NeoString.h"

#include "converter/objectdb/NeoDatabase.h"
#include "platform/toolbox/TextUtils.h"

#include <cstring>

CNeoString& CNeoString::assign(ConstStr255Param string) {
  uint8_t n = string[0];
  std::memmove(fBytes, string, size_t(n) + 1);
  if (n < 255) fBytes[n + 1] = 0;
  return *this;
}

void CNeoString::setCString(const char* text) {
  size_t n = std::strlen(text);
  if (n > 255) n = 255;
  fBytes[0] = uint8_t(n);
  std::memmove(fBytes + 1, text, n);
  if (n < 255) fBytes[n + 1] = 0;
}

void CNeoString::clear() {
  fBytes[0] = 0;
  fBytes[1] = 0;
}

bool CNeoString::operator==(ConstStr255Param other) const { return IUCompString(fBytes, other) == 0; }
bool CNeoString::operator<(ConstStr255Param other) const { return IUCompString(fBytes, other) == -1; }
bool CNeoString::operator>(ConstStr255Param other) const { return IUCompString(fBytes, other) == 1; }
bool CNeoString::operator<=(ConstStr255Param other) const { return IUCompString(fBytes, other) != 1; }

namespace {
NeoPurgeProcPtr gPreviousPurgeProc = nullptr;
}

void NeoSetPreviousPurgeProc(NeoPurgeProcPtr previous) { gPreviousPurgeProc = previous; }
NeoPurgeProcPtr NeoGetPreviousPurgeProc() { return gPreviousPurgeProc; }

int32_t NeoPurgeProc(int32_t size) {
  // The database raises small requests to 64 KB and answers whether that
  // much went; the allocation is tried again whenever the bytes it asked
  // for were freed, even when the raised amount was not reached.
  const int64_t before = CNeoPersist::FCacheUsed;
  if (NeoPurge(size)) return 1;
  if (size > 0 && before - int64_t(CNeoPersist::FCacheUsed) >= int64_t(size)) return 1;
  if (gPreviousPurgeProc) return gPreviousPurgeProc(size) != 0 ? 1 : 0;
  return 0;
}
