// Names read from files: an entry's name in a sequence or alignment file,
// and a file's own name, which titles what was read from it.
//
// The program holds text as Mac Roman, one byte a character; the files of
// Linux tools, and the names of files, hold UTF-8. Bytes that are
// well-formed UTF-8 and hold a byte of 0x80 or more are taken as UTF-8:
// each character becomes its Mac Roman one, and a character Mac Roman
// lacks becomes '?' (the name then says it lost it, for the import to tell).
// Any other bytes (plain ASCII, or the text of a Macintosh program) are
// taken as Mac Roman as they are. A name keeps its first 255 characters,
// so that a cut always falls between two characters.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstddef>
#include <string_view>

// The most bytes 255 characters of UTF-8 take: a reader that keeps this
// much of a line holds its first 255 characters whatever they are.
constexpr size_t kMostNameLineBytes = 4 * 255;

class CImportedName {
 public:
  CImportedName() = default;
  explicit CImportedName(std::string_view bytes);

  // The name as the program holds it.
  ConstStr255Param Get() const { return fText; }
  // Whether a character of it stands for one Mac Roman lacks.
  bool Lost() const { return fLost; }

 private:
  Str255 fText = {0};
  bool fLost = false;
};

// The bytes of the well-formed UTF-8 character that `bytes` begin with (its
// shortest form, no surrogate, at most U+10FFFF): 1 to 4; 0 when they begin
// with none (or are empty).
size_t UTF8CharacterLength(std::string_view bytes);

// The name of the file the FSSpec names (the last part of its path), as the
// program holds it.
CImportedName ImportedFileName(const FSSpec& spec);

// The bytes the first `count` characters of `bytes` take: UTF-8 characters
// when the bytes are UTF-8 text as above, single bytes otherwise (all of
// them when there are fewer).
size_t BytesOfFirstCharacters(std::string_view bytes, size_t count);
// How many characters the bytes hold, read as CImportedName reads them.
size_t CountNameCharacters(std::string_view bytes);
// The start of a longer text, cut at a byte count, without a character the
// cut cut short (the lead and continuation bytes of a UTF-8 character whose
// rest was cut off), which would spoil the text's UTF-8.
std::string_view WithoutCutCharacter(std::string_view bytes);
