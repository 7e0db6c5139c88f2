// CImportContents: the data fork of an open sequence file, read through a
// window of kImportWindowSize bytes so that a reader of a file of any size
// holds only the window and what it keeps (the bases), never the whole
// file. The position can be set anywhere in the contents (a reader pushes
// back one character, or returns to a remembered line); a position outside
// the window reads the window again from there.
//
// Lines. A line ends at a carriage return (13), a line feed (10), or the
// pair CR LF, which is one line end; the end is consumed and is not part
// of the line. A last line without a line end ends at the end of the
// contents. A line is kept as a length-prefixed string of its first 255
// characters; the rest up to the line end is skipped. Reading a line at the
// end of the contents gives an empty line.
//
// Files of 2^31 bytes or more are refused with memFullErr before anything
// is read, since lengths are 32-bit.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class TFile;

constexpr int32_t kImportWindowSize = 256 * 1024;

class CImportContents {
 public:
  // The file must be open. Raises the file's errors.
  explicit CImportContents(TFile& file);

  int32_t GetSize() const { return fSize; }
  int32_t GetPosition() const { return fPosition; }
  bool AtEnd() const { return fPosition >= fSize; }
  // 0 .. size.
  void SetPosition(int32_t position);

  // The next byte (-1 at the end), without and with moving past it.
  int Peek() {
    if (fPosition >= fSize) return -1;
    if (fPosition < fWindowStart || fPosition >= fWindowEnd) Fill();
    return fWindow[size_t(fPosition - fWindowStart)];
  }
  int Next() {
    const int c = Peek();
    if (c >= 0) ++fPosition;
    return c;
  }
  // The bytes from the position to the window's end (empty at the end of
  // the contents), for loops that take many bytes at once; Advance then
  // moves past those used.
  std::span<const uint8_t> Available();
  void Advance(int32_t count) { fPosition += count; }

  void ReadLine(StringPtr line);
  // The line's first `capacity` bytes into `out` (the rest up to the line
  // end skipped, `cut` then set); answers how many it holds.
  size_t ReadLine(uint8_t* out, size_t capacity, bool& cut);
  // Moves past the rest of the current line and its line end.
  void SkipLine();
  // Whether a byte other than blank, tab, CR and LF follows the position
  // (the position does not move).
  bool RestHasContent();

 private:
  void Fill();

  TFile& fFile;
  int32_t fSize = 0;
  int32_t fPosition = 0;
  int32_t fWindowStart = 0;
  int32_t fWindowEnd = 0;
  std::vector<uint8_t> fWindow;
};

// Raises memFullErr for a file of 2^31 bytes or more (the FSSpec's path).
void FailIfTooLarge(const FSSpec& spec);
