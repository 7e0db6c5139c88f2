/*
 * Copies a caller's template codes into a buffer it owns, stopping on a negative length or failed
 * allocation.
 */
#include "converter/model/sequence/DNA.h"

#include "platform/classlib/base/Failure.h"

#include <cstring>
#include <new>

CDNA::CDNA(const uint8_t* codes, int32_t length) : fLength(length) {
  CL_ASSERT(length >= 0);
  fCodes.reset(new (std::nothrow) uint8_t[size_t(length) + 1]);
  FailNIL(fCodes.get());
  std::memcpy(fCodes.get(), codes, size_t(length) + 1);
}
