#include "converter/model/sequence/Translation.h"

#include "converter/model/base/DNACodes.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <string>

namespace {

constexpr size_t kMaxPStringLength = 255;
constexpr char kNoName[] = "...";

// Name of every combination of three IUPAC codes. A code is a bit set of the
// bases it allows (A 1, C 2, G 4, T 8); the codons are formed with the bits
// taken in the order A, C, G, T for the first base, then the second, then the
// third, and the first name that differs from the first codon's ends the
// expansion with "...".
struct CCodonNameTable {
  char names[16 * 16 * 16][3];

  consteval CCodonNameTable() : names() {
    for (int x = 0; x < 16; ++x)
      for (int y = 0; y < 16; ++y)
        for (int z = 0; z < 16; ++z) Fill(names[x << 8 | y << 4 | z], x, y, z);
  }

 private:
  static consteval void Fill(char* out, int x, int y, int z) {
    int shared = -1;  // codon index of the first codon formed
    bool differs = false;
    for (int b1 = 0; b1 < 4 && !differs; ++b1) {
      if (!(x >> b1 & 1)) continue;
      for (int b2 = 0; b2 < 4 && !differs; ++b2) {
        if (!(y >> b2 & 1)) continue;
        for (int b3 = 0; b3 < 4 && !differs; ++b3) {
          if (!(z >> b3 & 1)) continue;
          const int codon = 16 * b1 + 4 * b2 + b3;
          if (shared < 0)
            shared = codon;
          else if (!SameName(kCodonNames + 3 * shared, kCodonNames + 3 * codon))
            differs = true;
        }
      }
    }
    for (int i = 0; i < 3; ++i) out[i] = (shared >= 0 && !differs) ? kCodonNames[3 * shared + i] : kNoName[i];
  }

  static consteval char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
  static consteval bool SameName(const char* a, const char* b) {
    for (int i = 0; i < 3; ++i)
      if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
  }
};

constexpr CCodonNameTable kCodonNameTable;

// The code at position p, or the gap for a position outside the sequence and
// for a byte that is no IUPAC code.
uint8_t CodeAt(std::span<const uint8_t> codes, int64_t p) {
  if (p < 1 || p > int64_t(codes.size())) return 0;
  const uint8_t code = codes[size_t(p - 1)];
  return code < kIUPACCodeCount ? code : 0;
}

// Literal text of the forward frame, as long as TranslateFrame makes it but
// with at most `limit` characters: the text of a stretch is built codon by
// codon from the codon that holds `first`, the characters before `first` are
// dropped, and blanks follow the last whole codon.
std::string ForwardFrameText(std::span<const uint8_t> codes, int32_t origin, int32_t count, int32_t first,
                             size_t limit) {
  const int64_t a = origin, c = first, length = int64_t(codes.size());
  int64_t last = c + count - 1;
  int64_t overhang = 0;
  if (last > length - 2) {  // a codon needs three bases
    overhang = last - (length - 2);
    last = length - 2;
  }
  std::string text;
  int64_t walk;
  size_t pad = 0;
  if (c < a) {
    text.append(size_t(std::min<int64_t>(a - c, int64_t(limit))), ' ');
    walk = a;
  } else {
    pad = size_t((c - a) % 3);
    walk = c - int64_t(pad);
  }
  const size_t room = limit + pad;
  for (int64_t p = walk; p <= last && text.size() < room; p += 3) {
    if (p < 1) {
      text.append(3, ' ');  // a codon that would start before base 1 is not whole
      continue;
    }
    text.append(CodonNameOfCodes(CodeAt(codes, p), CodeAt(codes, p + 1), CodeAt(codes, p + 2)), 3);
  }
  text.erase(0, std::min(pad, text.size()));
  if (text.size() < limit) text.append(size_t(std::min<int64_t>(overhang, int64_t(limit - text.size()))), ' ');
  if (text.size() > limit) text.resize(limit);
  return text;
}

// Character of the complementary strand's frame at position p (p <= origin).
char ReverseFrameChar(std::span<const uint8_t> codes, int64_t a, int64_t p) {
  const int64_t k = (a - p) % 3;
  const int64_t q = p + k;  // the codon's highest position, its first base
  if (q - 2 < 1 || q > int64_t(codes.size())) return ' ';
  const int16_t b1 = kComplementBaseCodes[CodeAt(codes, q)];
  const int16_t b2 = kComplementBaseCodes[CodeAt(codes, q - 1)];
  const int16_t b3 = kComplementBaseCodes[CodeAt(codes, q - 2)];
  if (b1 == 0 || b2 == 0 || b3 == 0) return '.';
  return kCodonNames[3 * (16 * (b1 - 1) + 4 * (b2 - 1) + (b3 - 1)) + k];
}

// Literal text of the reverse frame with at most `limit` characters: one
// character for each position first .. min(first + count - 1, size), the
// positions above the origin blank.
std::string ReverseFrameText(std::span<const uint8_t> codes, int32_t origin, int32_t count, int32_t first,
                             size_t limit) {
  const int64_t a = origin, c = first;
  int64_t last = std::min(c + count - 1, int64_t(codes.size()));
  int64_t blanks = 0;
  if (a < last) {
    blanks = last - a;
    last = a;
  }
  std::string text;
  for (int64_t p = c; p <= last && text.size() < limit; ++p) text.push_back(ReverseFrameChar(codes, a, p));
  if (text.size() < limit) text.append(size_t(std::min<int64_t>(blanks, int64_t(limit - text.size()))), ' ');
  return text;
}

// Number of positions first .. min(first + count - 1, size); 0 when none.
size_t PositionCount(std::span<const uint8_t> codes, int32_t count, int32_t first) {
  const int64_t end = std::min(int64_t(first) + count - 1, int64_t(codes.size()));
  return end >= first ? size_t(end - first + 1) : 0;
}

// Copies the characters of positions first, first + 1, ... with a blank after
// every position that is a multiple of groupSize, and a NUL.
void CopyGrouped(const std::string& text, size_t n, int32_t first, int32_t groupSize, char* buffer) {
  for (size_t i = 0; i < n; ++i) {
    *buffer++ = i < text.size() ? text[i] : ' ';
    const int64_t position = int64_t(first) + int64_t(i);
    if (groupSize > 0 && position % groupSize == 0) *buffer++ = ' ';
  }
  *buffer = '\0';
}

}  // namespace

const char* CodonNameOfCodes(uint8_t first, uint8_t second, uint8_t third) {
  if (first >= kIUPACCodeCount || second >= kIUPACCodeCount || third >= kIUPACCodeCount) return kNoName;
  return kCodonNameTable.names[first << 8 | second << 4 | third];
}

void TranslateFrame(std::span<const uint8_t> codes, int32_t origin, int32_t count, int32_t first, StringPtr out) {
  PStrFromBytes(out, ForwardFrameText(codes, origin, count, first, kMaxPStringLength));
}

void TranslateReverseFrame(std::span<const uint8_t> codes, int32_t origin, int32_t count, int32_t first,
                           StringPtr out) {
  PStrFromBytes(out, ReverseFrameText(codes, origin, count, first, kMaxPStringLength));
}

void GetFrameTranslationText(std::span<const uint8_t> codes, int32_t origin, int32_t count, int32_t first,
                             int32_t groupSize, char* buffer) {
  const size_t n = PositionCount(codes, count, first);
  CopyGrouped(n ? ForwardFrameText(codes, origin, count, first, n) : std::string(), n, first, groupSize, buffer);
}

void GetReverseFrameTranslationText(std::span<const uint8_t> codes, int32_t origin, int32_t count, int32_t first,
                                    int32_t groupSize, char* buffer) {
  const size_t n = PositionCount(codes, count, first);
  CopyGrouped(n ? ReverseFrameText(codes, origin, count, first, n) : std::string(), n, first, groupSize, buffer);
}
