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
// The bases go into a block made for the entry's real size (never a buffer
// of the whole remaining contents): each window of the contents is first
// measured up to the stop, so an entry that ends in the window gets a block
// of exactly its length at once, and a longer one grows by doubling and is
// cut to its length at the end. A file of many short entries thus costs a
// small block an entry. (The block holds no room past the bases: nothing
// reaches the block but through the data source, which answers the bases
// and their number.)
#pragma once

#include <cstdint>

class CImportContents;
class MTempDataSource;

constexpr char kBaseLetters[] = "ACMGRSVTWYHKDBN";

// The code of a character, 0 when it is no base.
uint8_t BaseCodeOf(uint8_t ch);

// Runs the filter into `entry` (its bases, length and target placeholder).
void RunBaseFilter(CImportContents& contents, bool igFlag, MTempDataSource& entry);
