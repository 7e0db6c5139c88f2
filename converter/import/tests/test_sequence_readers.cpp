// The readers of the seven text formats and of binary sequence documents,
// through the import road: the edge cases of each format as one table, the
// three line-end forms of one fixture per reader, and the smallest fixture
// for each case where the reading differs from taking lines at CR only
// and the entry loop's "position < size - 10".
#include "converter/import/tests/ImportTestKit.h"

#include "converter/import/ImportContents.h"
#include "converter/import/ImportFormats.h"
#include "platform/toolbox/Memory.h"

#include <cstring>
#include <filesystem>
#include <random>
#include <string_view>

namespace {

// A GenBank record over `bases` with the given feature lines.
std::string GenBank(const std::vector<std::string>& featureLines, const std::string& bases) {
  std::string text = "LOCUS       demo  " + std::to_string(bases.size()) + " bp    DNA\n";
  text += "FEATURES             Location/Qualifiers\n";
  for (const std::string& line : featureLines) text += line + "\n";
  text += "ORIGIN\n";
  for (size_t i = 0; i < bases.size(); i += 60) text += "        1 " + bases.substr(i, 60) + "\n";
  return text + "//\n";
}

std::string Repeat(const std::string& unit, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += unit;
  return out;
}

struct ReaderCase {
  const char* what;
  const char* fileName;
  std::string contents;
  int16_t code;
  std::string title;
  std::vector<ImportedEntry> entries;
};

class SequenceReaders : public ImportTest {};

TEST_F(SequenceReaders, EdgeCasesOfEachFormat) {
  const std::string a600 = Repeat("ACGT", 150);
  const std::string a900 = Repeat("ACG", 300);
  const std::vector<ReaderCase> cases = {
      {"U is no base", "p.txt", "acgtu", kPlainTextFormat, "p.txt", {Entry("", "ACGT")}},
      {"target marks", "p.txt", "AC[GT]A", kPlainTextFormat, "p.txt", {Entry("", "ACGTA", {{8, 3, 4}})}},
      {"equal marks make no target", "p.txt", "A[C]G", kPlainTextFormat, "p.txt", {Entry("", "ACG")}},
      {"later marks replace earlier ones", "p.txt", "[A]C[GT]T", kPlainTextFormat, "p.txt",
       {Entry("", "ACGTT", {{8, 3, 4}})}},
      {"plain text stops at '/'", "p.txt", "AC/GT", kPlainTextFormat, "p.txt", {Entry("", "AC")}},
      {"GenBank without ORIGIN", "g.txt", "LOCUS       x\n     CDS             1..10\n", kGenBankFormat, "g.txt",
       {Entry("", "")}},
      {"join adds nothing, <1..>450 does", "g.txt",
       GenBank({"     CDS             join(12..78,90..200)", "     CDS             <1..>450"}, a600), kGenBankFormat,
       "g.txt", {Entry("", a600, {{2, 1, 450}})}},
      {"introns come out by stop", "g.txt",
       GenBank({"     intron          500..600", "     intron          100..200", "     exon            1..99"},
               a600),
       kGenBankFormat, "g.txt", {Entry("", a600, {{2, 1, 99}}, {{100, 200}, {500, 600}})}},
      {"locations that are no whole numbers, or off the sequence", "g.txt",
       GenBank({"     CDS             complement(12..40)", "     CDS             850..1200",
                "     CDS             order(1..5,8..9)", "     CDS             (10.20)..100",
                "     CDS             5", "     CDS             1..2147483648", "     exon            12..>40",
                "     exon            40..12"},
               a900),
       kGenBankFormat, "g.txt", {Entry("", a900, {{2, 12, 40}})}},
      {"only the first record", "g.txt", GenBank({}, "ACGT") + GenBank({}, "GGGG"), kGenBankFormat, "g.txt",
       {Entry("", "ACGT")}},
      {"FASTA name up to the comma", "f.fa", ">abc,def\nACGT\n", kFASTAFormat, "abc", {Entry("abc", "ACGT")}},
      {"FASTA without comma has no name", "f.fa", ">abc def\nACGT\n", kFASTAFormat, "f.fa", {Entry("", "ACGT")}},
      {"three FASTA entries in order", "f.fa", ">a,\nAC\n>b,\nGT\n>c,\nTT\n", kFASTAFormat, "a",
       {Entry("a", "AC"), Entry("b", "GT"), Entry("c", "TT")}},
      {"'*' ends a FASTA entry", "f.fa", ">a,\nAC*\nGT\n", kFASTAFormat, "a", {Entry("a", "AC"), Entry("", "GT")}},
      {"IG entry ends at '1', rest of line dropped", "x.ig", ";c\nfirst\nACGT1 GGG\n;c\nsecond\nTT1\n", kIGFormat,
       "first", {Entry("first", "ACGT"), Entry("second", "TT")}},
      {"*seq: names, target, next name line", "s.txt",
       "*seq: one\n*target: (CAG)\nACGT\n*seq: two\n*seq: lost\nGG\n", kStarSeqFormat, "one",
       {Entry("one", "ACGT", {}, {}, "CAG"), Entry("two", "GG")}},
      {"*seq: target without ')'", "s.txt", "*seq: one\n*target: (CAGT\nACGT\n", kStarSeqFormat, "one",
       {Entry("one", "ACGT", {}, {}, "CAGT")}},
      {"*seq: other '*' line dropped", "s.txt", "*seq: one\n*note\nACGT\n", kStarSeqFormat, "one",
       {Entry("one", "ACGT")}},
      {"EMBL", "e.txt", "ID   x; SV 1\nFT   CDS             2..4\nSQ   Sequence 6 BP;\n     acgtac  6\n//\n",
       kEMBLFormat, "e.txt", {Entry("", "ACGTAC", {{2, 2, 4}})}},
      {"GCG without Check: line reads after the last ..", "x.gcg", "notes ..\nAC..GT\n", kGCGFormat, "x.gcg",
       {Entry("", "GT")}},
      {"GCG without any .. reads everything", "x.gcg", "acgt\n", kGCGFormat, "x.gcg", {Entry("", "ACGT")}},
      {"binary bases", "b.dna", std::string("\x01\x02\x04\x08\x00\x0f", 6), kBinarySequenceFormat, "b.dna",
       {Entry("", "ACGT0N")}},
      {"empty file", "b.dna", "", kBinarySequenceFormat, "b.dna", {Entry("", "")}},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Imported expected{std::nullopt, c.code, c.title, c.entries};
    EXPECT_EQ(Import(c.fileName, c.contents), expected);
  }
}

// One fixture per reader, written with LF and read in its CR, LF and CR LF
// forms: all three read alike, and the CR form as the expected values.
TEST_F(SequenceReaders, LineEndFormsReadAlike) {
  const std::vector<ReaderCase> cases = {
      {"GenBank", "g.txt",
       "LOCUS       demo  24 bp\nFEATURES             Location/Qualifiers\n     CDS             3..20\n"
       "     exon            <1..>8\n     intron          9..12\nORIGIN\n        1 acgtacgtac gtacgtacgt acgt\n//\n",
       kGenBankFormat, "g.txt", {Entry("", Repeat("ACGT", 6), {{2, 3, 20}, {2, 1, 8}}, {{9, 12}})}},
      {"EMBL", "e.txt", "ID   demo; SV 1\nFT   CDS             2..10\nSQ   Sequence 12 BP;\n     acgtacgtac gt  12\n//\n",
       kEMBLFormat, "e.txt", {Entry("", Repeat("ACGT", 3), {{2, 2, 10}})}},
      {"GCG", "x.gcg", "demo\n  x.gcg  Length: 12  Check: 123  ..\n\n       1  ACGTACGTAC GT\n", kGCGFormat,
       "x.gcg", {Entry("", Repeat("ACGT", 3))}},
      {"IG", "x.ig", "; comment\nfirst\nACGTACGT1\n; c\nsecond\nGGCC1\n", kIGFormat, "first",
       {Entry("first", "ACGTACGT"), Entry("second", "GGCC")}},
      {"FASTA", "f.fa", ">one,x\nACGT\nACGT\n>two,y\nGGCC\n", kFASTAFormat, "one",
       {Entry("one", "ACGTACGT"), Entry("two", "GGCC")}},
      {"*seq:", "s.txt", "*seq: first\n*target: (CAG)\nACGTACGT\n*seq: second\nGGCC\n", kStarSeqFormat, "first",
       {Entry("first", "ACGTACGT", {}, {}, "CAG"), Entry("second", "GGCC")}},
      {"plain text", "p.txt", "ACGT\nacgt\n", kPlainTextFormat, "p.txt", {Entry("", "ACGTACGT")}},
  };
  auto withEnds = [](const std::string& text, const std::string& end) {
    std::string out;
    for (const char c : text) out += c == '\n' ? end : std::string(1, c);
    return out;
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Imported expected{std::nullopt, c.code, c.title, c.entries};
    EXPECT_EQ(Import(c.fileName, withEnds(c.contents, "\r")), expected) << "CR";
    EXPECT_EQ(Import(c.fileName, c.contents), expected) << "LF";
    EXPECT_EQ(Import(c.fileName, withEnds(c.contents, "\r\n")), expected) << "CR LF";
  }
}

TEST_F(SequenceReaders, SmallestFixtureOfEachMend) {
  const std::vector<ReaderCase> cases = {
      {"a last FASTA entry inside the final ten bytes is kept", "f.fa", ">a,\nACGT\n>b,\nGG\n", kFASTAFormat, "a",
       {Entry("a", "ACGT"), Entry("b", "GG")}},
      {"a FASTA file of ten bytes or less is read", "f.fa", ">x,\nACGTA", kFASTAFormat, "x", {Entry("x", "ACGTA")}},
      {"a last line without line end", "s.txt", "*seq: a\nAC", kStarSeqFormat, "a", {Entry("a", "AC")}},
      {"a named entry without bases is kept", "f.fa", ">a,\nAC\n>b,\n", kFASTAFormat, "a",
       {Entry("a", "AC"), Entry("b", "")}},
      {"twelve trailing blank lines make no further entry", "x.ig", ";c\nname\nACGT1\n" + Repeat("\n", 12), kIGFormat,
       "name", {Entry("name", "ACGT")}},
      {"trailing blanks and tabs make no further entry", "f.fa", ">a,\nAC\n \t \r\n", kFASTAFormat, "a",
       {Entry("a", "AC")}},
      {"a circular IG entry ends at '2'", "x.ig", ";c\ncirc\nACGT2\n;c\nlin\nGGCC1\n", kIGFormat, "circ",
       {Entry("circ", "ACGT"), Entry("lin", "GGCC")}},
      {"GCG gaps keep every base", "x.gcg",
       "demo\n  x.gcg  Length: 12  Check: 123  ..\n\n       1  AC..GT..AC GT\n", kGCGFormat, "x.gcg",
       {Entry("", "ACGTACGT")}},
      {"only blanks may follow the Check: line's ..", "x.gcg", "Check: 1 .. x\nAC..GT\n", kGCGFormat, "x.gcg",
       {Entry("", "GT")}},
      {"a file of line ends and tabs yields no bases", "n.txt", "\r\n\t\n\r", kPlainTextFormat, "n.txt",
       {Entry("", "")}},
      {"a GenBank header ending without line end", "g.txt", "LOCUS       x\n     CDS             1..10",
       kGenBankFormat, "g.txt", {Entry("", "")}},
      {"blanks after a location end it", "g.txt",
       GenBank({"     CDS             10..20 ", "     exon            <2..>30 \t ", "     intron          5..8  "},
               Repeat("ACGT", 10)),
       kGenBankFormat, "g.txt", {Entry("", Repeat("ACGT", 10), {{2, 10, 20}, {2, 2, 30}}, {{5, 8}})}},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Imported expected{std::nullopt, c.code, c.title, c.entries};
    EXPECT_EQ(Import(c.fileName, c.contents), expected);
  }
}

TEST_F(SequenceReaders, LongLinesKeepTheirFirst255Characters) {
  // The name of a FASTA title line lies in its first 255 characters: a
  // comma past them gives no name.
  const std::string longName(300, 'n');
  EXPECT_EQ(Import("f.fa", ">" + longName + ",x\nAC\n").entries, std::vector{Entry("", "AC")});
  EXPECT_EQ(Import("f.fa", ">" + longName.substr(0, 200) + ",x\nAC\n").entries,
            std::vector{Entry(longName.substr(0, 200), "AC")});
  // Characters, not bytes: a name of 253 e acute in UTF-8 (506 bytes) ends
  // at the line's 254th character, one of 254 passes the 255th.
  EXPECT_EQ(Import("f.fa", ">" + Repeat("\xC3\xA9", 253) + ",x\nAC\n").entries,
            std::vector{Entry(std::string(253, '\x8E'), "AC")});
  EXPECT_EQ(Import("f.fa", ">" + Repeat("\xC3\xA9", 254) + ",x\nAC\n").entries, std::vector{Entry("", "AC")});
  // A window's worth of bases on one line and across the window's end.
  const std::string bases = Repeat("ACGT", 100000);
  EXPECT_EQ(Import("f.fa", ">a,\n" + bases + "\n>b,\r\nGG\r\n").entries,
            (std::vector{Entry("a", bases), Entry("b", "GG")}));
}

// The base filter as the reading describes it, character by character: a
// scratch buffer of the rest of the contents, the codes gathered there.
struct FilterRun {
  std::string bases;
  std::vector<std::array<int32_t, 3>> placeholders;
  int32_t end = 0;
  friend bool operator==(const FilterRun&, const FilterRun&) = default;
};

FilterRun LiteralBaseFilter(const std::string& text, int32_t position, bool igFlag) {
  std::vector<uint8_t> scratch(text.size() - size_t(position));
  int32_t i = 0, startMark = -1, stopMark = -1;
  int32_t p = position;
  while (p < int32_t(text.size())) {
    const char ch = text[size_t(p++)];
    const char upper = ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch;
    const char* letter = upper != 0 ? std::strchr(kBaseLetters, upper) : nullptr;
    if (letter) {
      scratch[size_t(i++)] = uint8_t(letter - kBaseLetters + 1);
    } else if (ch == '[') {
      startMark = i + 1;
    } else if (ch == ']') {
      stopMark = i;
    } else if (ch == '*' || ch == '/' || ch == '>') {
      --p;
      break;
    } else if (igFlag && (ch == '1' || ch == '2')) {
      break;
    }
  }
  FilterRun run{Letters(scratch.data(), i), {}, p};
  if (startMark != -1 && stopMark != -1 && startMark < stopMark) run.placeholders.push_back({8, startMark, stopMark});
  return run;
}

TEST_F(SequenceReaders, BaseFilterGivesWhatTheLiteralReadingGives) {
  // Seeded contents of short and long entries (some longer than the read
  // window, so that their blocks grow), each ended by a stop character;
  // the filter runs from the start and again after each stop, as the entry
  // loops run it, and gives the literal reading's bases, target and end.
  for (const uint32_t seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    auto pick = [&](std::string_view from) { return from[random() % from.size()]; };
    std::string text;
    for (int segment = 0; segment < 40; ++segment) {
      const size_t length = segment % 13 == 5 ? kImportWindowSize + random() % kImportWindowSize : random() % 40;
      for (size_t k = 0; k < length; ++k) text += pick("ACGTacgtRYn \n\r\t-.U0345[]");
      text += pick("*/>12");
    }
    const std::string path = Write("filter.txt", text);
    for (const bool igFlag : {false, true}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << (igFlag ? " IG" : ""));
      TFile file;
      file.Specify(MakeFSSpec(path));
      ASSERT_EQ(file.OpenFile(fsRdPerm), noErr);
      CImportContents contents(file);
      for (int32_t position = 0; position < int32_t(text.size());) {
        contents.SetPosition(position);
        MTempDataSource entry;
        RunBaseFilter(contents, igFlag, entry);
        FilterRun fast{Letters(entry.GetBases(), entry.GetBaseCount()), {}, contents.GetPosition()};
        for (int32_t i = 1, n = entry.GetFeatureCount(); i <= n; ++i) {
          const CImportFeatureItem item = entry.GetFeatureAt(int16_t(i));
          fast.placeholders.push_back({int32_t(item.kind), item.start, item.stop});
        }
        const FilterRun literal = LiteralBaseFilter(text, position, igFlag);
        ASSERT_EQ(fast, literal) << "from " << position;
        position = literal.end + 1;
      }
      EXPECT_EQ(file.CloseFile(), noErr);
    }
  }
}

TEST_F(SequenceReaders, BinaryByteAbove15FailsWith45530) {
  // Pre-reading takes a byte above 15 as text; read as binary (code 9),
  // such a byte fails the read.
  const Imported read = Read("b.dna", std::string("\x01\x02\xc8", 3), kBinarySequenceFormat);
  ASSERT_TRUE(read.error.has_value());
  EXPECT_EQ(*read.error, kBadBaseCodeErr);
  EXPECT_EQ(uint16_t(*read.error), 45530);
}

TEST_F(SequenceReaders, FileOf2GBFailsWithMemFullBeforeReading) {
  const std::string path = dir.File("huge.dna");
  std::ofstream(path).put('\x01');
  std::error_code error;
  std::filesystem::resize_file(path, uint64_t(1) << 31, error);
  if (error) GTEST_SKIP() << "no sparse file of 2 GB here";
  EXPECT_EQ(ImportPath(path).error, std::optional<OSErr>(memFullErr));
}

TEST_F(SequenceReaders, FailingReadLeavesNoFurtherEntries) {
  // Every allocation of the Memory Manager in turn fails while a file of
  // three entries is read: each failure leaves the list of further entries
  // empty (the kit checks it) and frees what was made.
  const std::string path = Write("f.fa", ">a,\nACGT\n>b,\nGG\n>c,\nTT\n");
  int failures = 0;
  for (int32_t n = 1; n < 100; ++n) {
    SetAllocationFailureCountdown(n);
    const Imported imported = ImportPath(path);
    SetAllocationFailureCountdown(0);
    if (!imported.error) {
      EXPECT_EQ(imported.entries.size(), 3u);
      break;
    }
    EXPECT_EQ(*imported.error, memFullErr);
    ++failures;
  }
  EXPECT_GE(failures, 3);
}

}  // namespace
