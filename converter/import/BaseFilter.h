// The base filter of the text sequence readers: it reads from the position
// to the end of the contents, or to a stop, and keeps the base letters as
// one-byte codes.
//
// Codes: the fifteen letters "ACMGRSVTWYHKDBN" are the codes 1 to 15 in
// that order, lower case taken as upper case. Every other character
// (digits, blanks, line ends, 'U', '-', '.') is no base and is skipped,
// except:
//   '['            the next base is the first of a target (start mark =
//                  bases so far + 1)
//   ']'            the last base so far is the target's last (stop mark =
//                  bases so far)
//   '*', '/', '>'  stop; the character is left to be read again
//   '1', '2'       with the IG flag: stop; the digit is consumed ('1' ends
//                  a linear IG entry, '2' a circular one)
// When both marks are set and start < stop, a target placeholder (kind 8)
// from start to stop goes to the entry's feature list; a later mark
// replaces an earlier one.
//
// The bases go into a block that grows as they come (never a buffer of the
// whole remaining contents), and ends with room for length + 100 codes.
#pragma once

#include <cstdint>

class CImportContents;
class MTempDataSource;

constexpr char kBaseLetters[] = "ACMGRSVTWYHKDBN";

// The code of a character, 0 when it is no base.
uint8_t BaseCodeOf(uint8_t ch);

// Runs the filter into `entry` (its bases, length and target placeholder).
void RunBaseFilter(CImportContents& contents, bool igFlag, MTempDataSource& entry);
