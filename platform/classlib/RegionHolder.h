// CRegionHolder: owner of a temporary QuickDraw region for drawing code.
// It lives in the class-library layer because a region that cannot be made
// raises a Failure (memFullErr).
#pragma once

#include "platform/quickdraw/Regions.h"

class CRegionHolder {
 public:
  // A new empty region that the holder owns; raises memFullErr when there is
  // no memory for it.
  CRegionHolder();
  // Holds an existing region without owning it.
  explicit CRegionHolder(RgnHandle region) : fRegion(region), fOwns(false) {}
  ~CRegionHolder();
  CRegionHolder(const CRegionHolder&) = delete;
  CRegionHolder& operator=(const CRegionHolder&) = delete;

  void SetRect(int16_t left, int16_t top, int16_t right, int16_t bottom);
  // Copying and moving need memory for the result; without it they raise
  // memFullErr and the region stays as it was.
  void CopyFrom(const CRegionHolder& other);
  void Offset(int16_t dh, int16_t dv);
  Rect GetBounds() const { return fRegion->bounds; }
  RgnHandle GetRegion() const { return fRegion; }

 private:
  RgnHandle fRegion;
  bool fOwns;
};
