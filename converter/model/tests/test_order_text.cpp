/*
 * Checks the text of oligo orders byte for byte: a name line and a sequence line per oligo, cut
 * out of a 200-base template. A results object is filled with entries of one assay kind, the
 * matching append function writes an entry into a text buffer, and the buffer is compared with
 * literal blocks. The pair, probe and multiplex tests share one expected text for the plain primer
 * pair, so a change to the template or to its primer positions reaches all three.
 */
#include "converter/model/results/OrderText.h"

#include "converter/model/results/PCRResults.h"
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/base/TextBuffer.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Lets a literal be passed where a Str255 is wanted. A temporary PStr lives until the end of the
// full expression, so its s may be handed to a call but must not be kept by pointer afterwards.
struct PStr {
  Str255 s;
  explicit PStr(std::string_view text) { PStrFromBytes(s, text); }
};

std::string Bytes(const CTextBuffer& text) { return std::string(text.GetBytes(), size_t(text.GetLength())); }

// 200 bases: a forward primer at 101..120, a probe at 131..150 and a reverse
// primer at 161..180, whose reverse complement is TTTTTAAAAACCCCCGGGGG.
const std::string kTemplate = std::string(100, 'A') + "GATTACAGATTACAGATTAC" + std::string(10, 'A') +
                              "CAGTCAGTCAGTCAGTCAGT" + std::string(10, 'A') + "CCCCCGGGGGTTTTTAAAAA" +
                              std::string(20, 'A');
// The forward primer is named by its start, 101, and the reverse primer by its stop, 180, because
// the 5' end of a reverse primer lies at the higher template position.
const std::string kPairBlocks =
    "Name:      gene1-101F\rSequence:  GATTACAGATTACAGATTAC\r\r"
    "Name:      gene1-180R\rSequence:  TTTTTAAAAACCCCCGGGGG\r\r";

// Positions are 1-based and inclusive on the template. The last two figures appear in no expected
// text, so all oligos here share them.
CPrimerCandidate* Oligo(int32_t start, int32_t stop) { return new CPrimerCandidate(start, stop, 60.0, 50.0); }

struct Results : CPCRResults {
  explicit Results(std::string_view name = "gene1") {
    IPCRResults();
    SetSequenceText(kTemplate.data(), int32_t(kTemplate.size()));
    SetFileName(PStr(name).s);
  }
  // The index is 1-based: the default of 1 picks the first entry added.
  std::string Order(void (*append)(const CPCRResults&, int32_t, CTextBuffer&), int32_t i = 1) const {
    CTextBuffer text;
    append(*this, i, text);
    return Bytes(text);
  }
};

TEST(OrderText, BlocksAndOligoBases) {
  // The name line holds 255 characters: a long name is cut so that the
  // position and suffix, which tell the oligos apart, stay whole.
  const struct {
    size_t nameLength;
    int32_t position;
    const char* suffix;
    // The label takes 11 characters and the dash 1, so for position 101 with suffix F the name
    // gets 255 - 11 - 1 - 3 - 1 = 239. With ten digits and the suffix EF it gets 255 - 11 - 1 - 10
    // - 2 = 231.
    size_t kept;
  } cases[] = {
      {238, 101, "F", 238},  {239, 101, "F", 239},          {240, 101, "F", 239},
      {250, 635, "F", 239},  {250, 685, "R", 239},          {255, 2147483647, "EF", 231},
      {5, 101, "IR", 5},
  };
  for (const auto& c : cases) {
    CTextBuffer text;
    AppendOrderBlock(text, PStr(std::string(c.nameLength, 'x')).s, c.position, c.suffix, PStr("ACGT").s);
    const std::string line = "Name:      " + std::string(c.kept, 'x') + "-" + std::to_string(c.position) + c.suffix;
    EXPECT_LE(line.size(), 255u);
    EXPECT_EQ(Bytes(text), line + "\rSequence:  ACGT\r\r") << c.nameLength << " " << c.suffix;
  }

  Results results;
  Str255 bases;
  GetOligoBases(results, 195, 210, true, bases);  // clipped to the sequence
  EXPECT_EQ(PStrToString(bases), "TTTTTT");
  GetOligoBases(results, -3, 2, false, bases);
  EXPECT_EQ(PStrToString(bases), "AA");
  GetOligoBases(results, 1, 200, false, bases);
  EXPECT_EQ(PStrToString(bases), kTemplate);
}

TEST(OrderText, PairBlocksCarryTheTails) {
  Results results;
  results.AddPair(new CPrimerPair(Oligo(101, 120), Oligo(161, 180), nullptr));
  EXPECT_EQ(results.Order(AppendPairOrderText), kPairBlocks);
  // Tails go in front of the primer's 5' end as they are: CC is not complemented on the reverse
  // primer.
  results.SetPrimerTails(PStr("GG").s, PStr("CC").s);
  EXPECT_EQ(results.Order(AppendPairOrderText),
            "Name:      gene1-101F\rSequence:  GGGATTACAGATTACAGATTAC\r\r"
            "Name:      gene1-180R\rSequence:  CCTTTTTAAAAACCCCCGGGGG\r\r");
}

TEST(OrderText, ProbeOrdersEndTheProbePartWithCarriageReturnsOrLineFeeds) {
  const struct {
    bool mgb;
    // Only the probe part changes its line ends with the kind of probe; the primer blocks before
    // it keep carriage returns in both cases.
    std::string probePart;
  } cases[] = {
      {false, "and the TaqMan\xA8 probe:\r\rName:      gene1-131T\rSequence:  CAGTCAGTCAGTCAGTCAGT\r\r"},
      {true, "and the TaqMan\xA8 probe:\n\nName:      gene1-131T\nSequence:  CAGTCAGTCAGTCAGTCAGT\n\n"},
  };
  for (const auto& c : cases) {
    Results results;
    results.AddPair(c.mgb ? new CTaqManMGBSet(Oligo(101, 120), Oligo(161, 180), Oligo(131, 150), nullptr)
                          : new CTaqManSet(Oligo(101, 120), Oligo(161, 180), Oligo(131, 150), nullptr));
    CTextBuffer text;
    AppendTaqManOrderText(results, 1, c.mgb, text);
    EXPECT_EQ(Bytes(text), kPairBlocks + c.probePart) << c.mgb;
  }
}

// Both tails are set, yet only the outer primers carry them; the expected inner sequences are
// bare.
TEST(OrderText, NestedOrdersHoldOuterAndInnerBlocks) {
  Results results;
  results.SetPrimerTails(PStr("GG").s, PStr("CC").s);
  const CPrimerPair outer(Oligo(101, 120), Oligo(161, 180), nullptr);
  const CPrimerPair inner(Oligo(131, 150), Oligo(141, 160), nullptr);
  results.AddPair(new CNestedPCRSet(outer, inner));
  EXPECT_EQ(results.Order(AppendNestedOrderText),
            "Name:      gene1-101EF\rSequence:  GGGATTACAGATTACAGATTAC\r\r"
            "Name:      gene1-180ER\rSequence:  CCTTTTTAAAAACCCCCGGGGG\r\r"
            "Name:      gene1-131IF\rSequence:  CAGTCAGTCAGTCAGTCAGT\r\r"
            "Name:      gene1-141IR\rSequence:  TTTTTTTTTTACTGACTGAC\r\r");
}

TEST(OrderText, SequencingOrdersNameTheFivePrimeEnd) {
  Results results;
  results.SetPrimerTails(PStr("GG").s, PStr("CC").s);
  // A sequencing entry holds a primer for one direction and null for the other, and the one that
  // is present decides between F and R.
  results.AddPair(new CSequencingPrimer(Oligo(101, 120), nullptr, nullptr));
  results.AddPair(new CSequencingPrimer(nullptr, Oligo(161, 180), nullptr));
  EXPECT_EQ(results.Order(AppendSequencingOrderText, 1), "Name:      gene1-101F\rSequence:  GGGATTACAGATTACAGATTAC\r\r");
  EXPECT_EQ(results.Order(AppendSequencingOrderText, 2), "Name:      gene1-180R\rSequence:  CCTTTTTAAAAACCCCCGGGGG\r\r");
  // An entry of another kind is refused, not misread.
  EXPECT_THROW(results.Order(AppendNestedOrderText, 1), Failure);
}

TEST(OrderText, MultiplexOrdersNameEachPairsOwnSequence) {
  Results results;
  results.SetPrimerTails(PStr("GG").s, PStr("CC").s);  // never used by multiplex orders
  CDNAObj other;
  other.IDNAObj();
  const std::string otherBases = "ACGTTGCAACGTTGCAACGTTGCAACGT";
  other.SetSequenceText(otherBases.data(), int32_t(otherBases.size()));
  other.SetFileName(PStr("gene2").s);

  // The fourth argument is the index handed to the lookup, which decides the sequence that gives
  // both name and bases. The pairs live on the stack, so they have to outlive the sets that point
  // to them.
  CMultiplexPrimerPair longer(Oligo(101, 120), Oligo(161, 180), nullptr, 0, 0);
  CMultiplexPrimerPair shorter(Oligo(1, 4), Oligo(25, 28), nullptr, 1, 1);
  CMultiplexPrimerSet set(2);
  // The longer amplicon (101..180, 80 bases) goes in first, but the expected text starts with the
  // shorter one (1..28, 28 bases): the set orders by length, not by insertion.
  set.InsertByAmpliconLength(&longer);
  set.InsertByAmpliconLength(&shorter);
  const SequenceLookup lookup = [&](int16_t index) -> const CDNAObj* {
    return index == 0 ? &results : index == 1 ? &other : nullptr;
  };
  CTextBuffer text;
  AppendMultiplexOrderText(set, lookup, text);
  EXPECT_EQ(Bytes(text),
            "Name:      gene2-1F\rSequence:  ACGT\r\r"
            "Name:      gene2-28R\rSequence:  ACGT\r\r" +
                kPairBlocks);

  // Index 7 makes the lookup return null, which has to end in a Failure.
  CMultiplexPrimerPair lost(Oligo(1, 4), Oligo(25, 28), nullptr, 7, 1);
  CMultiplexPrimerSet broken(1);
  broken.InsertByAmpliconLength(&lost);
  CTextBuffer none;
  EXPECT_THROW(AppendMultiplexOrderText(broken, lookup, none), Failure);
}

}  // namespace
