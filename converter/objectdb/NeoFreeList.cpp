#include "converter/objectdb/NeoFreeList.h"

#include "converter/objectdb/NeoDatabase.h"

NeoMark CNeoFreeList::allocate(int32_t length) {
  if (length == 0) return 0;
  NEO_ASSERT(length > 0);
  NEO_ASSERT(gNeoDatabase);
  if (NeoMark mark = allocateFrom(length, 0)) return mark;
  NeoMark mark = gNeoDatabase->getLength();
  uint64_t end = uint64_t(mark) + uint64_t(roundLength(length));
  // The file's positions are 32-bit signed on the platform.
  if (end > uint64_t(INT32_MAX)) RaiseFailure(dskFulErr);
  gNeoDatabase->setLength(uint32_t(end));
  return mark;
}

NeoMark CNeoFreeList::allocateFrom(int32_t length, NeoMark) {
  if (!length) return 0;
  NEO_ASSERT(gNeoDatabase);
  // The first-fit walk over the list's leaves belongs to the free-list tree.
  return 0;
}

void CNeoFreeList::release(NeoMark mark, int32_t length) {
  if (!mark || !length) return;
  NEO_ASSERT(gNeoDatabase);
  uint64_t end = uint64_t(mark) + uint64_t(roundLength(length));
  if (end >= gNeoDatabase->getLength()) gNeoDatabase->setLength(mark);
}
