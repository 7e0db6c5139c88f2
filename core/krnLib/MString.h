// MString: the text type of Kestrix. A zero-terminated byte string whose
// positions and counts step by characters of the current code page (see
// KrnHooks.h; single-byte by default, where characters are bytes), while
// lengths and capacities count bytes.
//
// Invariants:
// - the buffer is allocated as capacity + 1 bytes and zero-filled when
//   allocated, and the object owns it;
// - the buffer is never null, except after `compact` of an empty text; every
//   read treats a null buffer as the empty text, and every change accepts it;
// - the buffer never shrinks except by `compact`.
// Null arguments act as empty texts; positions out of range give the neutral
// results (0, -1, an empty string, no change). No operation reports an error.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "core/krnLib/KrnExport.h"

class KRN_EXPORT MString {
 public:
  MString();
  MString(const char* text);  // NOLINT: texts convert implicitly, as everywhere in the library
  MString(const MString& other);
  // `count` copies of the character `ch` (a code above 0xFF is a two-byte
  // character, lead byte first); a count below 1 gives the empty text.
  MString(unsigned int ch, int32_t count);
  virtual ~MString();

  // Empties the text, then copies the source into the buffer when it fits,
  // else into a new buffer of exactly the source's size.
  MString& operator=(const char* text);
  MString& operator=(const MString& other);

  // --- Queries
  // The buffer (null only after `compact` of an empty text).
  const char* c_str() const { return fBuffer; }
  int32_t length() const;
  int32_t byteCount() const;
  static int32_t byteCount(const char* text);
  bool isEmpty() const { return length() == 0; }
  // The byte that starts character `i`; 0 when there is no such character.
  char charAt(int32_t i) const;
  char operator[](int32_t i) const { return charAt(i); }
  // The first character position at or after `start` where the text goes on
  // with `t` (or whose first byte is `ch`); -1 when none, when `t` is null or
  // when `start` is at or past the length.
  int32_t find(const char* t, int32_t start = 0) const;
  int32_t find(char ch, int32_t start = 0) const;
  // -2 when either text is missing (a null buffer or a null `t`), else -1, 0
  // or 1 in byte order.
  int32_t compare(const char* t) const;
  int32_t compareNoCase(const char* t) const;
  // The bucket hash of the hash table: bytes taken as signed,
  // h = b + (h mod 8388593) * 256 modulo 2^32, top bit cleared.
  int32_t hashCode() const;
  static int32_t hashCode(const char* bytes, int32_t n);
  // `count` characters from character `start`; the rest of the text when
  // `count` is 0 or start + count > length - 1; empty when start or count is
  // negative or start addresses no character.
  MString subString(int32_t start, int32_t count) const;
  MString left(int32_t n) const;
  // The last n characters.
  MString right(int32_t n) const;

  // --- Changes
  MString& reserve(int32_t n);
  MString& compact();
  MString& clear();
  MString& append(const char* text);
  MString& append(char ch);
  MString& operator+=(const char* text) { return append(text); }
  MString& operator+=(const MString& text) { return append(text.c_str()); }
  MString& operator+=(char ch) { return append(ch); }
  MString& prepend(const char* text);
  MString& prepend(char ch);
  MString& insert(int32_t pos, const char* text);
  MString& insert(int32_t pos, char ch);
  MString& remove(int32_t start, int32_t count);
  MString& setCharAt(char ch, int32_t i);
  // Removes every character whose first byte is `ch`; answers how many.
  int32_t removeChar(char ch);
  // Replaces every character whose first byte is `oldCh` by `newCh`; answers
  // how many (0 when the two are equal).
  int32_t replaceChar(char oldCh, char newCh);
  // Replaces, in one left-to-right pass over the text, every non-overlapping
  // occurrence of `t` that starts at a character by `r`; answers how many.
  // An empty `t`, or `t` equal to `r`, replaces nothing.
  int32_t replace(const char* t, const char* r);
  MString& reverse();
  MString& toLower();
  MString& trimLeft();
  MString& trimRight();

 private:
  // Replaces the text by n bytes, reusing the buffer when it is large enough.
  void setBytes(const char* bytes, int32_t n);
  // Makes room for `needed` bytes, growing by at least half so that repeated
  // appends stay linear.
  void grow(int32_t needed);
  // Byte offset of character `index`, or -1 when the text has no such
  // character.
  int32_t offsetOf(int32_t index) const;

  char* fBuffer;
  int32_t fCapacity;
};

KRN_EXPORT bool operator==(const MString& a, const char* b);
KRN_EXPORT bool operator==(const MString& a, const MString& b);
KRN_EXPORT bool operator!=(const MString& a, const char* b);
KRN_EXPORT MString operator+(const MString& a, const char* b);
KRN_EXPORT MString operator+(const MString& a, const MString& b);
KRN_EXPORT MString operator+(const char* a, const MString& b);
KRN_EXPORT MString operator+(const MString& a, char b);
KRN_EXPORT MString operator+(char a, const MString& b);
KRN_EXPORT std::ostream& operator<<(std::ostream& out, const MString& text);

namespace krn {
// Bytes of the character that starts at `p` under the current code page
// (1 at the terminating zero and for any byte that starts no complete
// multi-byte character).
int charBytes(const char* p);
}  // namespace krn
