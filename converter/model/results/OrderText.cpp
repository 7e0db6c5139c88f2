/*
 * Turns one results entry into the text of an oligo order. Each order routine finds the entry's
 * oligos, gets their bases as a length-prefixed string and passes them with a position and suffix
 * to AppendOrderBlock, which alone lays out a block. Outer primers of pairs come from the results
 * object with their tails; probes, inner primers and multiplex primers are read from the sequence
 * by GetOligoBases. EntryAs and Candidate raise a failure for a wrong kind or a missing oligo.
 */
#include "converter/model/results/OrderText.h"

#include "converter/model/results/PCRResults.h"
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/base/TextBuffer.h"
#include "converter/model/base/TextHelpers.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

constexpr int32_t kMaxOligoLetters = 255;

template <class TPair>
const TPair& EntryAs(const CPCRResults& results, int32_t i) {
  // GetPair is virtual and may answer another pair than the list entry, so the entry itself is
  // asked for. The pointer cast gives null for another kind, which the assertion catches.
  const TPair* pair = dynamic_cast<const TPair*>(results.GetListedPair(i));
  FailAssert(pair != nullptr, "order entry of the results' kind");
  return *pair;
}

const CPrimerCandidate& Candidate(const CPrimerCandidate* candidate) {
  FailAssert(candidate != nullptr, "order oligo present");
  return *candidate;
}

// Tail followed by the oligo's bases, cut to 255 characters.
void TailedBases(ConstStr255Param tail, const CDNAObj& sequence, const CPrimerCandidate& oligo, bool reverse,
                 StringPtr out) {
  Str255 bases;
  GetOligoBases(sequence, oligo.GetStart(), oligo.GetStop(), reverse, bases);
  // The bases stand last, so a cut takes them first: 30 tail letters and 240 bases lose the last
  // 15 bases.
  PStrFromBytes(out, PStrToString(tail) + PStrToString(bases));
}

}  // namespace

void GetOligoBases(const CDNAObj& sequence, int32_t start, int32_t stop, bool reverse, StringPtr out) {
  // Positions count from 1, both ends included. In a sequence of 100 bases, 90 to 120 becomes 90
  // to 100, 11 letters; a stretch wholly outside or with stop before start gives an empty string.
  const int32_t lo = std::max(start, 1), hi = std::min(stop, sequence.GetLength());
  const int32_t count = hi >= lo ? std::min(hi - lo + 1, kMaxOligoLetters) : 0;
  char letters[kMaxOligoLetters + 1] = {0};
  if (count > 0) {
    if (reverse)
      sequence.GetReverseComplementText(count, hi, 0, letters);
    else
      sequence.GetBasesText(count, lo, 0, letters);
  }
  PStrFromBytes(out, letters);
}

void AppendOrderBlock(CTextBuffer& text, ConstStr255Param fileName, int32_t position, const char* suffix,
                      ConstStr255Param bases, char eol) {
  // The name line is one length-prefixed string of 255 characters at most.
  // A long file name is cut so that the oligo's position and suffix follow
  // it whole: they alone tell the oligos of one sequence apart.
  static constexpr std::string_view kHead = "Name:      ";
  Str255 number, line;
  NumberToText(position, number);
  const std::string tail = "-" + PStrToString(number) + suffix;
  // The head takes 11 characters. Position 1234 with suffix F makes a tail of 6, which leaves 238
  // for the file name. The inner minimum keeps the unsigned subtraction from wrapping below zero.
  const size_t room = 255 - kHead.size() - std::min<size_t>(tail.size(), 255 - kHead.size());
  PStrFromBytes(line, std::string(kHead) + PStrToString(fileName).substr(0, room) + tail);
  text.AppendPString(line);
  text.AppendChar(eol);
  text.AppendCString("Sequence:  ");
  text.AppendPString(bases);
  text.AppendChar(eol);
  text.AppendChar(eol);
}

void AppendPairOrderText(const CPCRResults& results, int32_t i, CTextBuffer& text) {
  Str255 bases;
  results.GetForwardSequence(i, bases);
  AppendOrderBlock(text, results.GetFileNameRef(), results.GetForwardStartOf(i), "F", bases);
  // The buffer is free again once the forward block is appended. Each primer is named by its 5'
  // end: 101 to 120 and 381 to 400 give "-101F" and "-400R".
  results.GetReverseSequence(i, bases);
  AppendOrderBlock(text, results.GetFileNameRef(), results.GetReverseStop(i), "R", bases);
}

void AppendTaqManOrderText(const CPCRResults& results, int32_t i, bool mgb, CTextBuffer& text) {
  // Looked up before anything is appended, so a wrong entry or a missing probe fails with the text
  // still untouched.
  const CPrimerCandidate& probe = Candidate(EntryAs<CTaqManSet>(results, i).GetProbe());
  AppendPairOrderText(results, i, text);
  const char eol = mgb ? kOrderProbeLineEnd : kOrderLineEnd;
  text.AppendCString(kOrderProbeLine);
  text.AppendChar(eol);
  text.AppendChar(eol);
  Str255 bases;
  GetOligoBases(results, probe.GetStart(), probe.GetStop(), false, bases);
  AppendOrderBlock(text, results.GetFileNameRef(), probe.GetStart(), "T", bases, eol);
}

void AppendNestedOrderText(const CPCRResults& results, int32_t i, CTextBuffer& text) {
  const CPrimerPair& inner = *EntryAs<CNestedPCRSet>(results, i).GetInnerPair();
  const CPrimerCandidate& innerForward = Candidate(inner.GetForwardPrimer());
  const CPrimerCandidate& innerReverse = Candidate(inner.GetReversePrimer());
  Str255 bases;
  results.GetForwardSequence(i, bases);
  AppendOrderBlock(text, results.GetFileNameRef(), results.GetForwardStartOf(i), "EF", bases);
  results.GetReverseSequence(i, bases);
  AppendOrderBlock(text, results.GetFileNameRef(), results.GetReverseStop(i), "ER", bases);
  // GetForwardSequence would answer the outer primer with its tail, so the inner primers are read
  // straight from the sequence.
  GetOligoBases(results, innerForward.GetStart(), innerForward.GetStop(), false, bases);
  AppendOrderBlock(text, results.GetFileNameRef(), innerForward.GetStart(), "IF", bases);
  GetOligoBases(results, innerReverse.GetStart(), innerReverse.GetStop(), true, bases);
  AppendOrderBlock(text, results.GetFileNameRef(), innerReverse.GetStart(), "IR", bases);
}

void AppendSequencingOrderText(const CPCRResults& results, int32_t i, CTextBuffer& text) {
  const CSequencingPrimer& primer = EntryAs<CSequencingPrimer>(results, i);
  const bool forward = primer.GetForwardPrimer() != nullptr;
  const CPrimerCandidate& oligo = Candidate(forward ? primer.GetForwardPrimer() : primer.GetReversePrimer());
  Str255 bases;
  TailedBases(forward ? results.GetForwardTail() : results.GetReverseTail(), results, oligo, !forward, bases);
  AppendOrderBlock(text, results.GetFileNameRef(), forward ? oligo.GetStart() : oligo.GetStop(), forward ? "F" : "R",
                   bases);
}

void AppendMultiplexOrderText(const CMultiplexPrimerSet& set, const SequenceLookup& sequenceAt, CTextBuffer& text) {
  for (int16_t k = 0; k < set.GetCount(); ++k) {
    const CMultiplexPrimerPair& pair = *set.GetPair(k);
    // Calling an empty std::function throws, so an unset lookup is treated like an unknown index
    // and ends in the assertion below.
    const CDNAObj* sequence = sequenceAt ? sequenceAt(pair.GetSequenceIndex()) : nullptr;
    FailAssert(sequence != nullptr, "multiplex pair's sequence");
    const CPrimerCandidate& forward = Candidate(pair.GetForwardPrimer());
    const CPrimerCandidate& reverse = Candidate(pair.GetReversePrimer());
    Str255 bases;
    GetOligoBases(*sequence, forward.GetStart(), forward.GetStop(), false, bases);
    AppendOrderBlock(text, sequence->GetFileNameRef(), forward.GetStart(), "F", bases);
    GetOligoBases(*sequence, reverse.GetStart(), reverse.GetStop(), true, bases);
    AppendOrderBlock(text, sequence->GetFileNameRef(), reverse.GetStop(), "R", bases);
  }
}
