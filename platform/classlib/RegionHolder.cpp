#include "platform/classlib/RegionHolder.h"

#include "platform/classlib/base/Failure.h"

CRegionHolder::CRegionHolder() : fRegion(NewRgn()), fOwns(true) { FailNIL(fRegion); }

CRegionHolder::~CRegionHolder() {
  if (fOwns) DisposeRgn(fRegion);
}

void CRegionHolder::SetRect(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  SetRectRgn(fRegion, left, top, right, bottom);
}

void CRegionHolder::CopyFrom(const CRegionHolder& other) {
  CopyRgn(other.fRegion, fRegion);
  FailOSErr(QDError());
}

void CRegionHolder::Offset(int16_t dh, int16_t dv) {
  OffsetRgn(fRegion, dh, dv);
  FailOSErr(QDError());
}
