/*
 * Collects the search limits of one template and converts them to and from a fixed block. One
 * visitor lists the offsets of the 32-bit fields, and both directions use it, so reading and
 * writing cannot disagree on the layout. The stored counts may be out of range after a block is
 * read; the getters clamp them, and the append methods start from the clamped value.
 */
#include "converter/model/params/SearchRegions.h"

#include "platform/toolbox/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace {

// A stored count of 250 gives 100, and -3 gives 0.
int32_t ClampCount(int32_t count) { return std::clamp<int32_t>(count, 0, CSearchRegions::kMaxRanges); }

// Visits every 32-bit field of the block with its offset.
template <typename Regions, typename Visitor>
void VisitLongs(Regions& r, Visitor&& visit) {
  // Regions is deduced as const when writing and non-const when reading, so the same list can hand
  // out values or references to assign.
  visit(r.fRangeStart, 4);
  visit(r.fRangeStop, 8);
  visit(r.fTargetStart, 12);
  visit(r.fTargetStop, 16);
  visit(r.fRequiredForwardStart, 20);
  visit(r.fRequiredForwardStop, 24);
  visit(r.fRequiredReverseStart, 28);
  visit(r.fRequiredReverseStop, 32);
  visit(r.fIgnoreCount, 36);
  for (size_t i = 0; i < CSearchRegions::kMaxRanges; ++i) {
    // For the last index, 99, the offsets are 436, 836 and 1240, and the junction ends at 1244,
    // the block size.
    visit(r.fIgnoreStarts[i], 40 + 4 * i);
    visit(r.fIgnoreStops[i], 440 + 4 * i);
    visit(r.fJunctions[i], 844 + 4 * i);
  }
  visit(r.fJunctionCount, 840);
}

}  // namespace

CSearchRegions::CSearchRegions() = default;

void CSearchRegions::SetTarget(int32_t start, int32_t stop) {
  fTargetStart = start;
  fTargetStop = stop;
}

void CSearchRegions::SetRequiredForward(int32_t start, int32_t stop) {
  fRequiredForwardStart = start;
  fRequiredForwardStop = stop;
}

void CSearchRegions::SetRequiredReverse(int32_t start, int32_t stop) {
  fRequiredReverseStart = start;
  fRequiredReverseStop = stop;
}

void CSearchRegions::AddIgnoreRange(int32_t start, int32_t stop) {
  // Starting from the clamped count also repairs a bad one: with -3 stored, the range goes to
  // index 0 and the count becomes 1.
  const int32_t count = GetIgnoreRangeCount();
  if (count >= kMaxRanges) return;
  fIgnoreStarts[count] = start;
  fIgnoreStops[count] = stop;
  fIgnoreCount = count + 1;
}

void CSearchRegions::AddJunction(int32_t position) {
  const int32_t count = GetJunctionCount();
  if (count >= kMaxRanges) return;
  fJunctions[count] = position;
  fJunctionCount = count + 1;
}

int32_t CSearchRegions::GetIgnoreRangeCount() const { return ClampCount(fIgnoreCount); }
int32_t CSearchRegions::GetJunctionCount() const { return ClampCount(fJunctionCount); }

void CSearchRegions::ToBlock(uint8_t* out) const {
  // The two 16-bit indexes share the first four bytes and are not part of VisitLongs.
  bytes::PutHost16(out, uint16_t(fSequenceIndex));
  bytes::PutHost16(out + 2, uint16_t(fAmpliconIndex));
  VisitLongs(*this, [out](int32_t v, size_t offset) { bytes::PutHost32(out + offset, uint32_t(v)); });
}

void CSearchRegions::SetFromBlock(const uint8_t* data, size_t size) {
  uint8_t block[kSize];
  // Starting from the current fields is what lets a short block keep the rest: with size 20,
  // everything up to the target stop is replaced and the required primers stay.
  ToBlock(block);
  std::memcpy(block, data, std::min(size, kSize));
  fSequenceIndex = int16_t(bytes::GetHost16(block));
  fAmpliconIndex = int16_t(bytes::GetHost16(block + 2));
  VisitLongs(*this, [&block](int32_t& v, size_t offset) { v = int32_t(bytes::GetHost32(block + offset)); });
}
