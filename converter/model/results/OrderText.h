// Oligo order texts: the primer blocks that a results object writes for one
// entry, which the order document puts between its own opening and closing
// lines. Mac Roman bytes; lines end with a carriage return, except in the
// probe part of a TaqMan MGB order, whose lines end with a line feed.
//
// A block is, byte for byte:
//   "Name:      " file name "-" position suffix   (at most 255 characters:
//                                                  a long file name is cut,
//                                                  the rest kept whole)
//   eol "Sequence:  " bases eol eol
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <functional>

class CDNAObj;
class CMultiplexPrimerSet;
class CPCRResults;
class CTextBuffer;

inline constexpr char kOrderLineEnd = '\r';
inline constexpr char kOrderProbeLineEnd = '\n';
// "and the TaqMan(R) probe:" with the registered sign of the Mac character set.
inline constexpr char kOrderProbeLine[] = "and the TaqMan\xA8 probe:";

void AppendOrderBlock(CTextBuffer& text, ConstStr255Param fileName, int32_t position, const char* suffix,
                      ConstStr255Param bases, char eol = kOrderLineEnd);

// The two blocks of a primer pair: the forward start with "F" and the
// results' forward sequence (tail and bases), the reverse stop with "R" and
// the reverse sequence. Serves every results kind whose entries are pairs
// (plain, RT-PCR and allele-specific results, whose own sequences leave out
// the gaps).
void AppendPairOrderText(const CPCRResults& results, int32_t i, CTextBuffer& text);

// TaqMan and TaqMan MGB results (entry i a CTaqManSet): the pair blocks,
// then the probe line, a blank line and the probe's block with "T" and its
// bases. With `mgb` every line end of the probe part is a line feed.
void AppendTaqManOrderText(const CPCRResults& results, int32_t i, bool mgb, CTextBuffer& text);

// Nested results (entry i a CNestedPCRSet): the outer forward start with "EF"
// and the forward sequence, the outer reverse stop with "ER" and the reverse
// sequence, then the inner forward start with "IF" and the inner reverse
// start (its 3' end) with "IR", each with the inner primer's bases, never
// with a tail.
void AppendNestedOrderText(const CPCRResults& results, int32_t i, CTextBuffer& text);

// Sequencing results (entry i a CSequencingPrimer with one candidate): one
// block, the 5' end with "F" and the forward tail and bases of a forward
// primer, or the reverse stop with "R" and the reverse tail and reverse
// complement of a reverse primer.
void AppendSequencingOrderText(const CPCRResults& results, int32_t i, CTextBuffer& text);

// The sequence of a multiplex experiment with the given index, or null.
using SequenceLookup = std::function<const CDNAObj*(int16_t sequenceIndex)>;

// Multiplex results: for every member of the set in its (amplicon) order,
// the member's own sequence name with its forward start and "F" and the
// forward bases, then with its reverse stop and "R" and the reverse bases;
// no tails. A member whose sequence the lookup does not know raises a
// failure rather than leave an oligo out of the order.
void AppendMultiplexOrderText(const CMultiplexPrimerSet& set, const SequenceLookup& sequenceAt, CTextBuffer& text);

// The bases of an oligo over start .. stop of the sequence (clipped to it,
// at most 255): read upward, or as the reverse complement read down from
// stop.
void GetOligoBases(const CDNAObj& sequence, int32_t start, int32_t stop, bool reverse, StringPtr out);
