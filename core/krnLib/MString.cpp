/*
 * Implements a growable, zero-terminated byte string whose positions are counted in characters of
 * the current code page. The length is not stored: strlen finds it on each call, so a zero byte
 * written into the buffer ends the text. Positions become byte offsets through offsetOf or
 * forEachChar, which step with charBytes, while single-byte mode takes short cuts. Changes either
 * edit the buffer in place or build the result apart and hand it to setBytes. The buffer may be
 * null after compact, so code that reads it directly has to allow for that.
 */
#include "core/krnLib/MString.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <ostream>
#include <string>

#include "core/krnLib/KrnHooks.h"

namespace krn {

int charBytes(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  switch (codePage()) {
    case CodePage::kSingleByte:
      return 1;
    case CodePage::kDoubleByte: {
      bool lead = (u[0] >= 0x81 && u[0] <= 0x9F) || (u[0] >= 0xE0 && u[0] <= 0xFC);
      // A lead byte right before the terminator counts as one byte, so that stepping does not jump
      // over the end.
      return lead && u[1] != 0 ? 2 : 1;
    }
    case CodePage::kUtf8: {
      int n = u[0] >= 0xC2 && u[0] <= 0xDF ? 2 : u[0] >= 0xE0 && u[0] <= 0xEF ? 3 : u[0] >= 0xF0 && u[0] <= 0xF4 ? 4 : 1;
      for (int k = 1; k < n; ++k) {
        // A broken or cut-off sequence counts as a single byte. The terminator fails this test
        // too, so the walk stays inside the text.
        if ((u[k] & 0xC0) != 0x80) return 1;
      }
      return n;
    }
  }
  return 1;
}

}  // namespace krn

namespace {

bool singleByte() { return krn::codePage() == krn::CodePage::kSingleByte; }

int32_t textLength(const char* text) { return text ? int32_t(std::strlen(text)) : 0; }

// The extra byte and the zero fill give a terminator even to a text that uses the full capacity.
char* newBuffer(int32_t capacity) { return new char[size_t(capacity) + 1](); }

bool isBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Byte offsets at which the characters of `text` start, in order.
template <class Visit>
void forEachChar(const char* text, int32_t n, Visit visit) {
  // The visitor gets the offset and width of each character and returns false to stop. It must not
  // replace the buffer while it is being walked.
  for (int32_t at = 0; at < n;) {
    int step = singleByte() ? 1 : krn::charBytes(text + at);
    if (!visit(at, step)) return;
    at += step;
  }
}

int32_t charCount(const char* text, int32_t n) {
  if (singleByte()) return n;
  int32_t count = 0;
  forEachChar(text, n, [&](int32_t, int) { ++count; return true; });
  return count;
}

// The bytes of a character code: a code above 0xFF is a lead and a trail byte.
std::string charText(unsigned int ch) {
  std::string s;
  // 0x8141 becomes the bytes 0x81 0x41, while 0x41 gives the single byte A.
  if (ch > 0xFF) s += char((ch >> 8) & 0xFF);
  s += char(ch & 0xFF);
  return s;
}

}  // namespace

MString::MString() : fBuffer(newBuffer(0)), fCapacity(0) {}

MString::MString(const char* text) : fCapacity(textLength(text)) {
  fBuffer = newBuffer(fCapacity);
  if (fCapacity > 0) std::memcpy(fBuffer, text, size_t(fCapacity));
}

// Copies the text only: spare capacity is not carried over, and a null buffer becomes an empty
// one.
MString::MString(const MString& other) : MString(other.c_str()) {}

MString::MString(unsigned int ch, int32_t count) : fBuffer(nullptr), fCapacity(0) {
  std::string one = charText(ch);
  // A character takes at most two bytes, so this limit keeps the total at 2147483646 or less,
  // which fits int32_t.
  if (count < 1 || ch == 0 || count > INT32_MAX / 2) {
    fBuffer = newBuffer(0);
    return;
  }
  std::string all;
  all.reserve(size_t(count) * one.size());
  for (int32_t i = 0; i < count; ++i) all += one;
  fCapacity = int32_t(all.size());
  fBuffer = newBuffer(fCapacity);
  std::memcpy(fBuffer, all.data(), all.size());
}

MString::~MString() { delete[] fBuffer; }

void MString::setBytes(const char* bytes, int32_t n) {
  if (!fBuffer || fCapacity < n) {
    char* fresh = newBuffer(n);
    // Copied before the old buffer is deleted, since the bytes may lie in it.
    if (n) std::memcpy(fresh, bytes, size_t(n));
    delete[] fBuffer;
    fBuffer = fresh;
    fCapacity = n;
    return;
  }
  // The source may overlap the buffer, for instance when a text is assigned its own tail, so
  // memcpy would not do.
  if (n) std::memmove(fBuffer, bytes, size_t(n));
  fBuffer[n] = 0;
}

void MString::grow(int32_t needed) {
  if (fBuffer && needed <= fCapacity) return;
  // Growing by half keeps repeated appends cheap: capacity 10 with 11 needed becomes 15.
  reserve(std::max(needed, fCapacity + fCapacity / 2));
}

MString& MString::operator=(const char* text) {
  // The next line empties the buffer, which would also empty a source that is the buffer itself.
  if (text == fBuffer) return *this;
  if (fBuffer) fBuffer[0] = 0;
  if (!text) return *this;
  setBytes(text, textLength(text));
  return *this;
}

MString& MString::operator=(const MString& other) {
  if (this == &other) return *this;
  return *this = other.c_str();
}

int32_t MString::length() const { return textLength(fBuffer); }

int32_t MString::byteCount() const { return length(); }

int32_t MString::byteCount(const char* text) { return textLength(text); }

int32_t MString::offsetOf(int32_t index) const {
  int32_t n = length();
  // A text has no more characters than bytes, so an index at or past the byte count needs no walk.
  if (index < 0 || index >= n) return -1;
  if (singleByte()) return index;
  int32_t found = -1, i = 0;
  forEachChar(fBuffer, n, [&](int32_t at, int) {
    if (i++ == index) {
      found = at;
      return false;
    }
    return true;
  });
  return found;
}

char MString::charAt(int32_t i) const {
  if (fCapacity == 0) return 0;
  int32_t at = offsetOf(i);
  // In the multi-byte modes this is just the first byte of the character.
  return at < 0 ? 0 : fBuffer[at];
}

int32_t MString::find(const char* t, int32_t start) const {
  int32_t n = length();
  if (!t || start < 0 || start >= n) return -1;
  size_t tn = std::strlen(t);
  int32_t found = -1, index = 0;
  forEachChar(fBuffer, n, [&](int32_t at, int) {
    // Compared only at character starts, so a match cannot begin on a trail byte. The result
    // counts characters, not bytes.
    if (index >= start && size_t(n - at) >= tn && std::memcmp(fBuffer + at, t, tn) == 0) {
      found = index;
      return false;
    }
    ++index;
    return true;
  });
  return found;
}

int32_t MString::find(char ch, int32_t start) const {
  int32_t n = length();
  if (start < 0 || start >= n) return -1;
  if (singleByte()) {
    const void* hit = std::memchr(fBuffer + start, ch, size_t(n - start));
    return hit ? int32_t(static_cast<const char*>(hit) - fBuffer) : -1;
  }
  int32_t found = -1, index = 0;
  forEachChar(fBuffer, n, [&](int32_t at, int) {
    if (index >= start && fBuffer[at] == ch) {
      found = index;
      return false;
    }
    ++index;
    return true;
  });
  return found;
}

int32_t MString::compare(const char* t) const {
  // -2 marks a null side and stays apart from the orderings -1, 0 and 1.
  if (!fBuffer || !t) return -2;
  int c = std::strcmp(fBuffer, t);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int32_t MString::compareNoCase(const char* t) const {
  if (!fBuffer || !t) return -2;
  // Works on copies, because toLower changes the object it is called on.
  MString a(*this), b(t);
  return a.toLower().compare(b.toLower().c_str());
}

int32_t MString::hashCode(const char* bytes, int32_t n) {
  // h = b + (h mod P) * 256 modulo 2^32 for each byte b taken as signed. Only
  // the residue r = h mod P carries from byte to byte, and h itself is needed
  // after the last byte only. Four bytes below 0x80 in a row cannot make the
  // sum negative (no wrap modulo 2^32), so they join the residue in one step:
  // r = (r * 2^32 + the four bytes read most significant first) mod P.
  if (n <= 0) return 0;
  constexpr uint64_t kP = 8388593;
  const auto* u = reinterpret_cast<const uint8_t*>(bytes);
  const int32_t last = n - 1;
  uint64_t r = 0;
  int32_t i = 0;
  while (i < last) {
    if (i + 4 <= last) {
      uint32_t w = uint32_t(u[i]) << 24 | uint32_t(u[i + 1]) << 16 | uint32_t(u[i + 2]) << 8 | u[i + 3];
      if ((w & 0x80808080u) == 0) {
        // r is below 2^23, so the shifted value stays below 2^55 and the sum fits in 64 bits.
        r = ((r << 32) + w) % kP;
        i += 4;
        continue;
      }
    }
    // The sum is negative only when r is 0 and the byte is 0x80 or above.
    int64_t t = int64_t(r) * 256 + int8_t(u[i]);
    if (t < 0) t += int64_t(1) << 32;  // the sum wraps modulo 2^32
    r = uint64_t(t) % kP;
    ++i;
  }
  // For the text ab the loop leaves r = 97, and this gives 97 * 256 + 98 = 24930. A lone 0xFF
  // gives -1, which wraps to 4294967295 and is masked to 2147483647, so the hash is not negative.
  int64_t t = int64_t(r) * 256 + int8_t(u[last]);
  if (t < 0) t += int64_t(1) << 32;
  return int32_t(uint32_t(t) & 0x7FFFFFFFu);
}

int32_t MString::hashCode() const { return hashCode(fBuffer, length()); }

MString MString::subString(int32_t start, int32_t count) const {
  int32_t n = length();
  if (start < 0 || count < 0) return MString();
  int32_t from = offsetOf(start);
  if (from < 0) return MString();
  int32_t to = n;
  // A count of 0 means up to the end. For abcdef, start 2 and count 3 add up to 5, which is not
  // above 5, so the loop stops at offset 5 and yields cde; a count of 4 takes the whole rest.
  if (count != 0 && !(start + count > n - 1)) {
    to = from;
    for (int32_t k = 0; k < count && to < n; ++k) to += singleByte() ? 1 : krn::charBytes(fBuffer + to);
  }
  MString result;
  result.setBytes(fBuffer + from, to - from);
  return result;
}

// 0 is caught here because subString would read it as up to the end.
MString MString::left(int32_t n) const { return n == 0 ? MString() : subString(0, n); }

MString MString::right(int32_t n) const {
  if (n <= 0) return MString();
  int32_t chars = charCount(fBuffer, length());
  // For abcdef and n = 2 this is subString(4, 0), which yields ef. An n above the character count
  // gives the whole text.
  return subString(std::max(chars - n, 0), 0);
}

MString& MString::reserve(int32_t n) {
  // A smaller request changes nothing; compact is the call that shrinks.
  if (fBuffer && n <= fCapacity) return *this;
  if (!fBuffer && n < 0) n = 0;
  char* fresh = newBuffer(std::max(n, 0));
  int32_t len = length();
  if (len) std::memcpy(fresh, fBuffer, size_t(len));
  delete[] fBuffer;
  fBuffer = fresh;
  fCapacity = std::max(n, 0);
  return *this;
}

MString& MString::compact() {
  int32_t n = length();
  // An empty text gives up its buffer altogether, leaving null and capacity 0.
  char* fresh = n ? newBuffer(n) : nullptr;
  if (n) std::memcpy(fresh, fBuffer, size_t(n));
  delete[] fBuffer;
  fBuffer = fresh;
  fCapacity = n;
  return *this;
}

MString& MString::clear() {
  if (fBuffer) fBuffer[0] = 0;
  return *this;
}

MString& MString::append(const char* text) {
  if (!text) {
    // Even a null argument leaves a buffer behind, in case compact has removed it.
    if (!fBuffer) reserve(0);
    return *this;
  }
  int32_t n = length(), add = textLength(text);
  // Growing may free the bytes text points to, and the first byte written replaces their
  // terminator, so a source inside the buffer is copied aside first.
  if (text >= fBuffer && fBuffer && text < fBuffer + fCapacity + 1) {
    std::string copy(text, size_t(add));  // appending to itself
    grow(n + add);
    std::memcpy(fBuffer + n, copy.data(), size_t(add));
  } else {
    grow(n + add);
    std::memcpy(fBuffer + n, text, size_t(add));
  }
  fBuffer[n + add] = 0;
  return *this;
}

MString& MString::append(char ch) {
  int32_t n = length();
  grow(n + 1);
  fBuffer[n] = ch;
  fBuffer[n + 1] = 0;
  return *this;
}

MString& MString::prepend(const char* text) {
  // Joined outside the buffer, so text may point into this string.
  std::string s = text ? text : "";
  s += fBuffer ? fBuffer : "";
  setBytes(s.data(), int32_t(s.size()));
  return *this;
}

MString& MString::prepend(char ch) {
  char one[2] = {ch, 0};
  return prepend(one);
}

MString& MString::insert(int32_t pos, const char* text) {
  if (pos < 0 || !text) return *this;
  int32_t n = length(), add = textLength(text);
  // Room for the argument when the text is split and joined again.
  if (add + 2 * n > fCapacity) reserve(fCapacity + add);
  if (pos == 0) return prepend(text);
  if (pos > n - 1) return append(text);
  int32_t at = offsetOf(pos);
  // In the multi-byte modes pos can be below the byte count yet past the last character: six bytes
  // that form three characters have no position 4.
  if (at < 0) return append(text);
  std::string s(fBuffer, size_t(at));
  s += text;
  s.append(fBuffer + at, size_t(n - at));
  setBytes(s.data(), int32_t(s.size()));
  return *this;
}

MString& MString::insert(int32_t pos, char ch) {
  char one[2] = {ch, 0};
  return insert(pos, one);
}

MString& MString::remove(int32_t start, int32_t count) {
  int32_t n = length();
  if (start < 0 || count < 0 || n == 0) return *this;
  int32_t from = offsetOf(start);
  if (from < 0) return *this;
  int32_t to = from;
  // A count of 0 removes nothing here, unlike in subString, where it means the rest.
  for (int32_t k = 0; k < count && to < n; ++k) to += singleByte() ? 1 : krn::charBytes(fBuffer + to);
  if (start + count > n - 1) to = n;  // nothing follows the removed characters
  // The added 1 moves the terminator along with the tail.
  std::memmove(fBuffer + from, fBuffer + to, size_t(n - to) + 1);
  return *this;
}

MString& MString::setCharAt(char ch, int32_t i) {
  if (i < 0 || i > length() - 1) return *this;
  if (offsetOf(i) < 0) return *this;
  // Removing and then inserting lets a multi-byte character give way to a single byte. At the last
  // position the insert becomes an append.
  remove(i, 1);
  return insert(i, ch);
}

int32_t MString::removeChar(char ch) {
  int32_t n = length(), count = 0;
  std::string kept;
  kept.reserve(size_t(n));
  forEachChar(fBuffer, n, [&](int32_t at, int step) {
    // Only the first byte of a character is compared, so an equal trail byte stays; a match drops
    // the whole character.
    if (fBuffer[at] == ch) {
      ++count;
    } else {
      kept.append(fBuffer + at, size_t(step));
    }
    return true;
  });
  if (count) setBytes(kept.data(), int32_t(kept.size()));
  return count;
}

int32_t MString::replaceChar(char oldCh, char newCh) {
  if (oldCh == newCh) return 0;
  int32_t n = length(), count = 0;
  std::string out;
  out.reserve(size_t(n));
  forEachChar(fBuffer, n, [&](int32_t at, int step) {
    // A multi-byte character whose first byte matches is replaced as a whole by the one byte
    // newCh.
    if (fBuffer[at] == oldCh) {
      ++count;
      out += newCh;
    } else {
      out.append(fBuffer + at, size_t(step));
    }
    return true;
  });
  if (count) setBytes(out.data(), int32_t(out.size()));
  return count;
}

int32_t MString::replace(const char* t, const char* r) {
  if (!t || !*t) return 0;
  if (r && std::strcmp(t, r) == 0) return 0;
  const char* with = r ? r : "";
  int32_t n = length(), count = 0;
  size_t tn = std::strlen(t);
  std::string out;
  int32_t skipTo = 0;  // bytes before this offset were taken by a replaced occurrence
  forEachChar(fBuffer, n, [&](int32_t at, int step) {
    if (at < skipTo) {
      // A character partly inside the replaced bytes keeps its remaining bytes.
      if (at + step > skipTo) out.append(fBuffer + skipTo, size_t(at + step - skipTo));
      return true;
    }
    // Occurrences do not overlap, and inserted text is not searched again: replacing aa by b in
    // aaaa gives bb and a count of 2.
    if (size_t(n - at) >= tn && std::memcmp(fBuffer + at, t, tn) == 0) {
      out += with;
      ++count;
      skipTo = at + int32_t(tn);
      if (at + step > skipTo) out.append(fBuffer + skipTo, size_t(at + step - skipTo));
    } else {
      out.append(fBuffer + at, size_t(step));
    }
    return true;
  });
  if (count) setBytes(out.data(), int32_t(out.size()));
  return count;
}

MString& MString::reverse() {
  int32_t n = length();
  if (n < 2) return *this;
  std::string out(size_t(n), '\0');
  forEachChar(fBuffer, n, [&](int32_t at, int step) {
    // Mirrors the position but keeps the bytes within a character in order: with n = 5, a two-byte
    // character at offset 0 goes to offset 3.
    std::memcpy(out.data() + (n - at - step), fBuffer + at, size_t(step));
    return true;
  });
  std::memcpy(fBuffer, out.data(), size_t(n));
  return *this;
}

MString& MString::toLower() {
  int32_t n = length();
  if (n == 0) return *this;
  // Lower-casing in the C locale touches A-Z only; multi-byte characters keep
  // their bytes.
  char* fresh = newBuffer(std::max(2 * n, fCapacity));
  forEachChar(fBuffer, n, [&](int32_t at, int step) {
    for (int k = 0; k < step; ++k) fresh[at + k] = fBuffer[at + k];
    if (step == 1 && fBuffer[at] >= 'A' && fBuffer[at] <= 'Z') fresh[at] = char(fBuffer[at] - 'A' + 'a');
    return true;
  });
  delete[] fBuffer;
  fBuffer = fresh;
  // Has to equal the size allocated above; ABC with capacity 3 ends up with capacity 6.
  fCapacity = std::max(2 * n, fCapacity);
  return *this;
}

MString& MString::trimLeft() {
  int32_t n = length(), at = 0;
  while (at < n && isBlank(static_cast<unsigned char>(fBuffer[at]))) ++at;
  // Blanks are single bytes in every mode, so the skipping above can go byte by byte. The added 1
  // moves the terminator too.
  if (at) std::memmove(fBuffer, fBuffer + at, size_t(n - at) + 1);
  return *this;
}

MString& MString::trimRight() {
  int32_t n = length();
  // Only whole characters are trimmed: a blank byte that ends a multi-byte
  // character stays.
  int32_t keep = 0;
  forEachChar(fBuffer, n, [&](int32_t at, int step) {
    // The walk goes forward, because character starts cannot be told reliably from the end. keep
    // ends up behind the last character that stays: 2 for ab followed by blanks, 0 for a text of
    // blanks only.
    if (step > 1 || !isBlank(static_cast<unsigned char>(fBuffer[at]))) keep = at + step;
    return true;
  });
  if (fBuffer && keep < n) fBuffer[keep] = 0;
  return *this;
}

bool operator==(const MString& a, const char* b) {
  // Null equals nothing here, not even another null.
  return a.c_str() && b && std::strcmp(a.c_str(), b) == 0;
}
bool operator==(const MString& a, const MString& b) { return a == b.c_str(); }
bool operator!=(const MString& a, const char* b) { return !(a == b); }

MString operator+(const MString& a, const char* b) {
  // Appending to a copy leaves both operands unchanged; a null b adds nothing.
  MString s(a);
  return s.append(b);
}
MString operator+(const MString& a, const MString& b) { return a + b.c_str(); }
MString operator+(const char* a, const MString& b) {
  MString s(a);
  return s.append(b.c_str());
}
MString operator+(const MString& a, char b) {
  MString s(a);
  return s.append(b);
}
MString operator+(char a, const MString& b) {
  MString s(b);
  return s.prepend(a);
}

std::ostream& operator<<(std::ostream& out, const MString& text) {
  // Streaming a null character pointer is undefined, so a null buffer is written as an empty text.
  return out << (text.c_str() ? text.c_str() : "");
}
