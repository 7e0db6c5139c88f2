/*
 * Sets and appends differ only in how much of the old contents they keep: none or all. Each hands
 * that prefix length, a source and a byte count to one routine, which checks the limit, grows the
 * array if needed and sets the length last. Capacity never shrinks.
 */
#include "converter/model/base/TextBuffer.h"

#include "platform/classlib/base/Failure.h"

#include <algorithm>
#include <cstring>

CTextBuffer::CTextBuffer(int16_t capacity) : fCapacity(capacity) {
  CL_ASSERT(capacity >= 0);
  // A capacity of 0 still gets a one-byte array.
  fBytes = std::make_unique<char[]>(size_t(std::max<int16_t>(capacity, 1)));
}

CTextBuffer::CTextBuffer(ConstStr255Param s) : CTextBuffer(kDefaultCapacity) { SetPString(s); }

void CTextBuffer::SetPString(ConstStr255Param s) { Replace(0, s + 1, s[0]); }

void CTextBuffer::Assign(const CTextBuffer& other) {
  if (&other != this) Replace(0, other.GetBytes(), other.fLength);
}

void CTextBuffer::AppendPString(ConstStr255Param s) { Replace(fLength, s + 1, s[0]); }

void CTextBuffer::AppendCString(const char* s) {
  const size_t n = std::strlen(s);
  // Checked before the cast, since a huge size_t could turn negative as int32_t and slip past the
  // limit in Replace.
  if (n > size_t(kMaxLength)) RaiseFailure(memFullErr);
  Replace(fLength, s, int32_t(n));
}

void CTextBuffer::AppendChar(char c) { Replace(fLength, &c, 1); }

void CTextBuffer::Append(const CTextBuffer& other) { Replace(fLength, other.GetBytes(), other.fLength); }

void CTextBuffer::Replace(int32_t keep, const void* from, int32_t count) {
  const int32_t newLength = keep + count;
  if (newLength > kMaxLength) RaiseFailure(memFullErr);
  // Equality grows too: 990 bytes plus 10 at capacity 1000 gives 1100. At kMaxLength the contents
  // may fill the array exactly.
  if (newLength >= fCapacity && fCapacity < kMaxLength) {
    // Copy the new bytes before the old array goes: they may live in it.
    auto bytes = std::make_unique<char[]>(size_t(std::min(newLength + kGrowthSlack, kMaxLength)));
    std::memcpy(bytes.get(), fBytes.get(), size_t(keep));
    std::memcpy(bytes.get() + keep, from, size_t(count));
    fBytes = std::move(bytes);
    fCapacity = int16_t(std::min(newLength + kGrowthSlack, kMaxLength));
  } else {
    // memmove, because the source may overlap the destination.
    std::memmove(fBytes.get() + keep, from, size_t(count));
  }
  fLength = int16_t(newLength);
}
