// Entry points of the free-space list: file space for records is handed out
// in extents whose lengths are multiples of 8. This holds the parts that do
// not need the list's tree: rounding, appending at the end of the database
// and cutting the database when an extent at its end is released. The
// first-fit search and the merging of released extents are done by the
// free-list tree (class 5) once it is part of the engine; until then an
// extent released inside the file is not reused.
#pragma once

#include "converter/objectdb/NeoTypes.h"

class CNeoFreeList {
 public:
  // File space for length bytes in gNeoDatabase; 0 for length 0.
  static NeoMark allocate(int32_t length);
  // A free extent taken from the list (below aBefore when it is not 0), or 0.
  static NeoMark allocateFrom(int32_t length, NeoMark aBefore);
  // Gives an extent back.
  static void release(NeoMark mark, int32_t length);

  static int32_t roundLength(int32_t length) { return (length + 7) & ~7; }
};
