// The converter's tree for documents of every kind: the parameter table and
// the kind tails in order, the result shapes, the statistics and the
// sequence list, read back from the written bytes.
#include "ConvertTestKit.h"
#include "converter/export/RealFormat.h"
#include "converter/export/XMLBuilder.h"
#include "converter/export/XMLWriter.h"
#include "converter/model/base/SearchSwitches.h"
#include "converter/model/sequence/Feature.h"

#include <gtest/gtest.h>

using namespace convert_kit;

namespace {

// Keeps the printed bytes beside the tree parsed back from them, so a test can check the structure
// through root and the exact spelling, such as escapes and short forms, through text.
struct Converted {
  std::string text;
  Node root;
};

// Builds the tree, prints it and parses the printed text again, so the tests judge what a reader
// of the bytes gets and not the builder's own tree. The built tree must be released by hand. That
// happens once its text is taken, so no DOM tree is left when the function returns.
Converted Convert(const CConvertibleDocument& doc) {
  DOMDocument* tree = BuildConverterDocument(doc);
  Converted c{PrintDocument(tree), {}};
  tree->release();
  c.root = ParseXML(c.text);
  return c;
}

// The expected names of rows 0 to 49, compared by index, so the order here is part of the
// expectation. The tests also pick out values by these positions, such as 26 for "Is MGB" and 48
// for "Max Primer 3' GC's". Two names stand twice, at 32 and 33 and again at 34 and 35, and both
// copies must stay or the later rows shift.
const char* const kCommonNames[50] = {
    "Min Primer Tm", "Max Primer Tm", "Max Difference in Tm of Two Primers", "Min Primer %GC Content",
    "Max Primer %GC Content", "Primer 3' GC Clamp Residues", "Max Num Ambig Residues in Primer",
    "Max Primer G Repeats", "Max Other Repeats", "Max Consec Match in Primer", "Max % Match in Primer",
    "Max 3' Consec Match in Primer", "Max Primer Consec Base Pair", "Max Primer Total Base Pair",
    "Min Primer Length", "Max Primer Length", "DNA concentration", "Salt concentration", "Min Amplified Region Tm",
    "Max Amplified Region Tm", "Min Amplified Region Length", "Max Amplified Region Length", "Min Distance From End",
    "Max Distance From End", "Forward Primer Concentration", "Reverse Primer Concentration", "Is MGB",
    "Max Primers / Probes", "Max TaqMan Probes", "Is Allelic Discrimination", "Should Test Required Primers",
    "Perform Max Base Repeats Test", "Perform Allow Ambiguous Test", "Perform Self Compare Test",
    "Perform Allow Ambiguous Test", "Perform Self Compare Test", "Max Probe Other Repeats", "Max Probe G Repeats",
    "Max Probe Consec Base Pair", "Max Probe Total Base Pair", "Min Probe %GC Content", "Max Probe %GC Content",
    "TaqMan Tm Diff", "Optimal Primer Tm", "Optimal Primer Length", "No G at 5' End in Probe",
    "Max Num Ambig Residues in Probe", "Select Probe with more C's than G's", "Max Primer 3' GC's",
    "Primer 3' End Length",
};

class XMLBuilderTest : public ::testing::Test {
 protected:
  // Constructed before each test body and destroyed after it, so it spans every conversion in the
  // test. Xerces must be initialized before its DOM is used.
  XMLLibrary library;
};

TEST_F(XMLBuilderTest, ParameterTableAndKindTailsInOrder) {
  const struct {
    int16_t kind;
    const char* test;
    // The rows expected after the 50 common ones and before any TARGET row, empty for a kind that
    // adds none. The two TaqMan kinds share the TEST name, and their tails differ only in "Max
    // Probe Length", 30 against 25.
    std::vector<std::pair<std::string, std::string>> tail;
  } kinds[] = {
      {kDNAPCRAssay, "DNA PCR", {}},
      {kRTPCRAssay, "RT", {}},
      {kNestedPCRAssay, "Nested", {{"Max Nested Sets", "200"}}},
      {kAlleleSpecificAssay, "Allele Specific", {}},
      {kMultiplexPCRAssay, "Multiplex", {{"3' End", "2"}, {"Min Amplicon Spacing", "25"}, {"Max Tm Diff Between Sets", "7"}}},
      {kTaqManAssay, "TaqMan",
       {{"Min Probe Tm", "61.5"}, {"Max Probe Tm", "68.5"}, {"Min Probe Length", "13"}, {"Max Probe Length", "30"},
        {"Max TaqMan Probes", "200"}, {"Max TaqMan Sets", "-1"}}},
      {kTaqManMGBAssay, "TaqMan",
       {{"Min Probe Tm", "61.5"}, {"Max Probe Tm", "68.5"}, {"Min Probe Length", "13"}, {"Max Probe Length", "25"},
        {"Max TaqMan Probes", "200"}, {"Max TaqMan Sets", "-1"}}},
      {kCycleSequencingAssay, "Cycle Sequencing", {}},
      {kSequencingAssay, "Sequencing", {}},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.test);
    auto doc = MakeDocument(k.kind);
    doc->Params().fMinPrimerTm = 56.4;  // written as the rounded whole number
    doc->Params().fMaxPrimerTm = 63.0;
    doc->Params().fMaxPercentMatch = 0.75;
    Converted c = Convert(*doc);
    EXPECT_EQ(c.root["PARAMETERS"]["VERSION"].text, "1.0");
    EXPECT_EQ(c.root["PARAMETERS"]["TEST"].text, k.test);
    auto rows = ParameterRows(c.root);
    // The allele specific document is expected to give no TARGET row, the other kinds exactly one.
    const size_t targets = k.kind == kAlleleSpecificAssay ? 0 : 1;
    // Multiplex, for example, gives 50 + 3 + 1 = 54 rows and TaqMan 50 + 6 + 1 = 57. A wrong count
    // ends the test here, because the indexing below would otherwise run past the end of rows.
    ASSERT_EQ(rows.size(), 50 + k.tail.size() + targets);
    for (size_t i = 0; i < 50; ++i) EXPECT_EQ(rows[i].first, kCommonNames[i]) << i;
    for (size_t i = 0; i < k.tail.size(); ++i) EXPECT_EQ(rows[50 + i], k.tail[i]);
    if (targets) {
      EXPECT_EQ(rows.back(), (std::pair<std::string, std::string>{"TARGET", "150"}));
    }
    // Values from the document, and the constants of the kind.
    EXPECT_EQ(rows[0].second, "56");
    EXPECT_EQ(rows[7].second, rows[8].second);  // "Max Other Repeats" repeats the G-run limit
    // The limit is held as a fraction and reported as a percentage: 0.75 becomes 75, and a whole
    // real is printed with its point and no digit after it.
    EXPECT_EQ(rows[10].second, "75.");
    // The expected text comes from the document through FormatReal, so this checks which value
    // reaches the row and not how a real is spelled.
    EXPECT_EQ(rows[16].second, FormatReal(doc->GetSearchParams().GetDNAConcentration()));
    EXPECT_EQ(rows[26].second, k.kind == kTaqManMGBAssay ? "1" : "0");
    // This common row stays at -1 for the TaqMan kinds too, although their tail has a second row
    // of the same name with 200.
    EXPECT_EQ(rows[28].second, "-1");
    // The reverse of row 26: only the MGB kind has 0 here.
    EXPECT_EQ(rows[47].second, k.kind == kTaqManMGBAssay ? "0" : "1");
  }
}

TEST_F(XMLBuilderTest, ThreePrimeGCLimitSwitchIsReported) {
  auto doc = MakeDocument(kDNAPCRAssay);
  // The same document is converted before and after the switch is set, so the change from -1 to 2
  // can come only from the switch.
  EXPECT_EQ(ParameterRows(Convert(*doc).root)[48].second, "-1");
  SetPrimer3PrimeGCLimit(1);
  EXPECT_EQ(ParameterRows(Convert(*doc).root)[48].second, "2");
  // The switch is set without naming a document, so it is put back for the tests that run later in
  // the same process. The checks above are EXPECT and not ASSERT, so this line is reached even
  // when one of them fails.
  SetPrimer3PrimeGCLimit(0);
}

TEST_F(XMLBuilderTest, PairResultsCarryTheDocumentsValues) {
  auto doc = MakeDocument(kDNAPCRAssay);
  Converted c = Convert(*doc);
  auto results = c.root["RESULTS"].All("RESULT");
  ASSERT_EQ(results.size(), 2u);
  const Node& r = *results[0];
  // Pairs are numbered from 1 in the model, while the results are indexed from 0, so pair 1
  // belongs to results[0].
  const CPrimerPair& pair = *doc->GetSequence().GetPair(1);
  EXPECT_EQ(r["FORWARD"]["START"].text, std::to_string(pair.GetForwardStart()));
  EXPECT_EQ(r["FORWARD"]["STOP"].text, std::to_string(pair.GetForwardStop()));
  EXPECT_EQ(r["FORWARD"]["TM"].text, FormatReal(pair.GetForwardTm()));
  EXPECT_EQ(r["REVERSE"]["START"].text, std::to_string(pair.GetReverseStart()));
  // Written out as a literal, unlike the values above, so the printed form of the number is fixed
  // as well.
  EXPECT_EQ(r["REVERSE"]["TM"].text, "59.123");
  EXPECT_EQ(r["AMP_TM"].text, "80.4");
  EXPECT_EQ(r["AMP_GC"].text, "51.6");
  EXPECT_EQ(r["AMP_TA"].text, "58.5");
  EXPECT_EQ(r["AMP_LEN"].text, std::to_string(pair.GetAmpliconLength()));
  EXPECT_EQ(r["OPTIMAL"].text, "TRUE");
  EXPECT_EQ(r["PENALTY"].text, "0.");
  EXPECT_EQ((*results[1])["OPTIMAL"].text, "FALSE");
  EXPECT_EQ((*results[1])["PENALTY"].text, "2.25");
  std::vector<std::string> order;
  // Looking children up by name says nothing of their order, so the names are gathered in sequence
  // and compared as a whole list.
  for (const Node& child : r.children) order.push_back(child.name);
  EXPECT_EQ(order, (std::vector<std::string>{"FORWARD", "REVERSE", "AMP_TM", "AMP_GC", "AMP_TA", "AMP_LEN", "OPTIMAL",
                                             "PENALTY"}));
}

TEST_F(XMLBuilderTest, KindResultShapes) {
  {
    SCOPED_TRACE("multiplex: n sets, then n first pairs");
    auto doc = MakeDocument(kMultiplexPCRAssay);
    Converted c = Convert(*doc);
    auto results = c.root["RESULTS"].All("RESULT");
    // Two sets and two first pairs: indexes 0 and 1 hold the sets, 2 and 3 the pairs, which is why
    // the loop reads results[i] and results[2 + i].
    ASSERT_EQ(results.size(), 4u);
    for (int i = 0; i < 2; ++i) {
      auto members = results[size_t(i)]->All("MULTIPLEX_PRIMER_PAIR");
      ASSERT_EQ(members.size(), 2u);
      // The second member of a set carries "1" in both fields, as amplicons and sequences are
      // counted from 0 in the output.
      EXPECT_EQ((*members[1])["AMPLICON"].text, "1");
      EXPECT_EQ((*members[1])["SEQUENCE"].text, "1");
      EXPECT_EQ((*members[1])["FORWARD"]["START"].text, std::to_string(111 + i));
      EXPECT_EQ((*results[size_t(i)])["PENALTY"].text, i == 0 ? "3." : "4.");
      EXPECT_EQ((*results[size_t(2 + i)])["FORWARD"]["START"].text, std::to_string(11 + i));
      EXPECT_EQ((*results[size_t(2 + i)])["PENALTY"].text, "1.");
    }
    auto sequences = c.root["DNA_LIST"].All("SEQUENCE");
    ASSERT_EQ(sequences.size(), 2u);
    EXPECT_EQ((*sequences[1])["BASES"].text, "GGGGCCCCAAAATTTT");
    EXPECT_EQ((*sequences[1])["FILENAME"].text, "gene2 & co");
    // Searched in the raw text, since parsing has already turned the escape back into a plain
    // ampersand in the check above.
    EXPECT_NE(c.text.find("<FILENAME>gene2 &amp; co</FILENAME>"), std::string::npos);
  }
  {
    SCOPED_TRACE("nested");
    auto doc = MakeDocument(kNestedPCRAssay);
    Converted c = Convert(*doc);
    auto results = c.root["RESULTS"].All("RESULT");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ((*results[0])["EXTERNAL_PRIMER_PAIR"]["FORWARD"]["START"].text, "11");
    EXPECT_EQ((*results[0])["INTERNAL_PRIMER_PAIR"]["FORWARD"]["START"].text, "51");
    EXPECT_EQ((*results[0])["INTERNAL_PRIMER_PAIR"]["OPTIMAL"].text, "TRUE");
    EXPECT_EQ((*results[1])["PENALTY"].text, "3.");
    auto groups = c.root["STATISTICS"].All("STATISTIC_GROUP");
    ASSERT_EQ(groups.size(), 3u);
    // The kind's own group follows the two that a plain PCR document has.
    EXPECT_EQ((*groups[2])["GROUP_NAME"].text, "Nested Sets");
  }
  for (int16_t kind : {kTaqManAssay, kTaqManMGBAssay}) {
    SCOPED_TRACE("TaqMan");
    auto doc = MakeDocument(kind);
    Converted c = Convert(*doc);
    // The reference outlives the vector that All returns, because the pointers in it lead into
    // c.root, and c lives to the end of the loop body.
    const Node& probe = (*c.root["RESULTS"].All("RESULT")[0])["PROBE"];
    EXPECT_EQ(probe["START"].text, "41");
    EXPECT_EQ(probe["STOP"].text, "65");
    EXPECT_EQ(probe["TM"].text, "68.125");
    auto groups = c.root["STATISTICS"].All("STATISTIC_GROUP");
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ((*groups[2])["GROUP_NAME"].text, "TaqMan Probes");
    EXPECT_EQ((*groups[2]).All("STATISTIC").size(), 3u);
  }
  {
    SCOPED_TRACE("sequencing: one primer per entry");
    auto doc = MakeDocument(kSequencingAssay);
    Converted c = Convert(*doc);
    auto results = c.root["RESULTS"].All("RESULT");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ((*results[0])["START"].text, "21");
    // In this shape FORWARD is a direction flag with TRUE or FALSE as its text, not an element
    // holding START and TM as in the pair results.
    EXPECT_EQ((*results[0])["FORWARD"].text, "TRUE");
    EXPECT_EQ((*results[1])["START"].text, "301");
    EXPECT_EQ((*results[1])["STOP"].text, "320");
    EXPECT_EQ((*results[1])["FORWARD"].text, "FALSE");
    EXPECT_EQ((*results[1])["PENALTY"].text, "1.25");
  }
  {
    SCOPED_TRACE("cycle sequencing: pair form, the missing side empty");
    auto doc = MakeDocument(kCycleSequencingAssay);
    Converted c = Convert(*doc);
    const Node& r = *c.root["RESULTS"].All("RESULT")[0];
    EXPECT_EQ(r["FORWARD"]["START"].text, "21");
    // The absent reverse primer still has its element, with -1 as the start and zero for the
    // temperature, so a reader meets the same shape as for a real pair.
    EXPECT_EQ(r["REVERSE"]["START"].text, "-1");
    EXPECT_EQ(r["REVERSE"]["TM"].text, "0.");
    EXPECT_EQ(r["AMP_LEN"].text, "0");
  }
}

TEST_F(XMLBuilderTest, StatisticsRowsInOrder) {
  auto doc = MakeDocument(kDNAPCRAssay);
  Converted c = Convert(*doc);
  auto groups = c.root["STATISTICS"].All("STATISTIC_GROUP");
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ((*groups[0])["GROUP_NAME"].text, "Primers");
  EXPECT_EQ((*groups[1])["GROUP_NAME"].text, "Primers Pairs");
  std::vector<std::pair<std::string, std::string>> rows;
  for (const Node* g : groups) {
    // Rows of both groups go into one list, so a single comparison covers names, values and order
    // across the groups.
    for (const Node* s : g->All("STATISTIC")) rows.emplace_back((*s)["NAME"].text, (*s)["VALUE"].text);
  }
  // The values fall by one from counter to counter, so a row fed from the wrong counter shows up.
  // The two sequence compare rows are the exception, both expecting 992. Names are matched letter
  // for letter, spelling included.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"Total primers tested:", "1000"}, {"Ambigous test passed:", "999"}, {"Clamp test passed:", "998"},
      {"GC test passed:", "997"}, {"Limit GC test passed:", "996"}, {"TM test passed:", "995"},
      {"Repeat test passed:", "994"}, {"Self compare test passed:", "993"}, {"Sequence compare passed:", "992"},
      {"Reverse sequence compare passed:", "992"}, {"Total pairs tested:", "991"}, {"Distance test passed:", "990"},
      {"Ignore regions test passed:", "989"}, {"Matching TM test passed:", "988"},
      {"Amplified TM test passed:", "987"}, {"Amplified seq test passed:", "986"},
      {"Don't pair test passed:", "985"}};
  EXPECT_EQ(rows, want);
  // Results kept without counters show the groups with zeros.
  doc->Results().SetStatistics(nullptr);
  // Assigning to c replaces the tree that the pointers in groups lead into, so the groups are
  // looked up afresh below and the old vector must not be used again.
  c = Convert(*doc);
  ASSERT_EQ(c.root["STATISTICS"].All("STATISTIC_GROUP").size(), 2u);
  EXPECT_EQ((*c.root["STATISTICS"].All("STATISTIC_GROUP")[0]->All("STATISTIC")[0])["VALUE"].text, "0");
}

TEST_F(XMLBuilderTest, SequenceBasesFeaturesAndTargets) {
  auto doc = MakeDocument(kDNAPCRAssay);
  CDNAObj& seq = *doc->Results().GetSequenceObject();
  seq.SetMaxTargets(2);
  // The document comes with a target at 150, and the maximum is raised to two before this one is
  // added.
  seq.SetTarget(300, 310);  // a second target
  seq.SetRequiredForwardPrimer(100, 101, 1);
  seq.SetRequiredReversePrimer(100, 120, 1);
  seq.CreateFeature(kUnderlineFeatureKind, 5, 9);
  Converted c = Convert(*doc);
  const Node& s = c.root["DNA_LIST"]["SEQUENCE"];
  EXPECT_EQ(s["BASES"].text, Template());
  EXPECT_EQ(s["FILENAME"].text, "gene1.seq");
  std::vector<std::string> features;
  for (const Node* f : s.All("FEATURE")) features.push_back((*f)["TYPE"].text + " " + (*f)["START"].text + " " + (*f)["STOP"].text);
  // Sorted so that the check does not depend on the order in which the features are written.
  std::sort(features.begin(), features.end());
  // The forward primer set with 100 and 101 is expected as -1 to 100, while the reverse one keeps
  // its 100 and 120.
  EXPECT_EQ(features, (std::vector<std::string>{"REQUIRED FORWARD -1 100", "REQUIRED REVERSE 100 120", "UNDERLINE 5 9"}));
  auto rows = ParameterRows(c.root);
  // A DNA PCR document has no kind tail, so 50 common rows and two targets make 52. This also
  // guards the two indexes counted back from the end.
  ASSERT_GE(rows.size(), 52u);
  EXPECT_EQ(rows[rows.size() - 2], (std::pair<std::string, std::string>{"TARGET", "150"}));
  // A TARGET row carries only the start, 300 of the range 300 to 310, and the targets keep the
  // order in which they were set.
  EXPECT_EQ(rows[rows.size() - 1], (std::pair<std::string, std::string>{"TARGET", "300"}));
  // No primer display features and no TARGET element in the sequence.
  EXPECT_EQ(c.text.find("<TYPE>PRIMER</TYPE>"), std::string::npos);
  EXPECT_EQ(c.text.find("<TYPE>TARGET</TYPE>"), std::string::npos);
}

TEST_F(XMLBuilderTest, AlleleSpecificListsAlignedSequences) {
  auto doc = MakeDocument(kAlleleSpecificAssay);
  Converted c = Convert(*doc);
  auto sequences = c.root["DNA_LIST"].All("SEQUENCE");
  ASSERT_EQ(sequences.size(), 2u);
  EXPECT_EQ((*sequences[0])["BASES"].text, "ACGT-ACGTA");
  // Gaps of the alignment are written out as dashes, so both sequences show the same length of 10.
  EXPECT_EQ((*sequences[1])["BASES"].text, "ACGAT-----");
  EXPECT_EQ((*sequences[0])["INCLUDED"].text, "TRUE");
  EXPECT_EQ((*sequences[1])["INCLUDED"].text, "FALSE");
  EXPECT_EQ((*sequences[1])["NAME"].text, "allele 2");
  std::vector<std::string> names;
  for (const Node& child : sequences[0]->children) names.push_back(child.name);
  // The full list of children also shows that this kind writes a NAME and no FILENAME or FEATURE.
  EXPECT_EQ(names, (std::vector<std::string>{"BASES", "INCLUDED", "NAME"}));
}

TEST_F(XMLBuilderTest, DocumentStartsAsClientsExpect) {
  auto doc = MakeDocument(kDNAPCRAssay);
  Converted c = Convert(*doc);
  // With a start position of 0, rfind can match only at the very beginning and answers 0 or npos.
  // The text must therefore open with the root element, with no XML declaration before it and no
  // white space between the elements.
  EXPECT_EQ(c.text.rfind(
                "<PCR_ELEMENT><VERSION>1.0</VERSION><PARAMETERS><VERSION>1.0</VERSION><TEST>DNA PCR</TEST>"
                "<PARAMETER><NAME>Min Primer Tm</NAME><BASE>",
                0),
            0u);
  EXPECT_NE(c.text.back(), '\n');
  // An empty results list is the short form.
  doc->Results().ClearPairs();
  EXPECT_NE(Convert(*doc).text.find("<RESULTS/>"), std::string::npos);
}

}  // namespace
