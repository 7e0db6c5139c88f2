/*
 * Feeds small FASTA, PHYLIP and layout alignments to their readers and checks the names, bases and
 * error codes that come out. Most reading cases go through Read, which puts the bytes in a handle,
 * streams them to the reader of the chosen format and turns a thrown Failure into its code, while
 * a CollectingTarget keeps the sequences handed over. The choice of format and the reader
 * documents are tried on real files in a temporary folder. The remaining tests cover the stored
 * form of one sequence, the sorted list, the class names and the case-blind comparison of Pascal
 * strings.
 */
#include "converter/documents/AlignmentImport.h"
#include "converter/import/FileTypes.h"
#include "converter/documents/tests/AlignmentTestKit.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/Streams.h"
#include "platform/classlib/base/TFile.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Makes a Pascal string, a length byte and then the characters, from a C++ one. The text must be
// at most 255 characters, which is all the length byte can count and the array can hold. Used as a
// temporary, as in PS("x").s, it lasts until the call it is passed to returns.
struct PS {
  explicit PS(const std::string& text) {
    s[0] = uint8_t(text.size());
    text.copy(reinterpret_cast<char*>(s + 1), text.size());
  }
  Str255 s;
};

// The length comes from the first byte, so no closing zero is needed and a zero among the
// characters would be kept.
std::string P(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// Collects what a reader hands over, in file order.
struct CollectingTarget : MAlignmentTarget {
  // The target owns each sequence from the moment it is added, so those read before a failure are
  // freed with it as well.
  std::vector<std::unique_ptr<TAlignedDNAObject>> sequences;
  void AddAlignedSequence(TAlignedDNAObject* sequence) override { sequences.emplace_back(sequence); }
  int32_t GetAlignedSequenceCount() const override { return int32_t(sequences.size()); }
};

struct Expected {
  std::string name;
  // Compared exactly, so a case has to spell out gaps and the capitals that lower-case input is
  // turned into.
  std::string bases;  // letters as GetBaseChar gives them
};

std::string Bases(const TAlignedDNAObject& s) {
  std::string out;
  // Positions in a sequence count from 1 to its length inclusive.
  for (int32_t p = 1; p <= s.GetLength(); ++p) out += s.GetSequence().GetBaseChar(p);
  return out;
}

std::string Name(const TAlignedDNAObject& s) {
  Str255 name;
  s.GetName(name);
  return P(name);
}

// A handle holding the bytes; disposed with the holder.
struct Data {
  explicit Data(const std::string& bytes) : h(NewHandle(Size(bytes.size()))) {
    // An empty case leaves a handle of size 0, with no bytes to copy.
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  }
  ~Data() { DisposeHandle(h); }
  Handle h;
};

enum class Format { kFasta, kPhylip, kLayout };

// Gives noErr or the error of the Failure that ended the reading; an exception of another kind
// passes through and fails the test. After an error the target may still hold the sequences that
// were complete by then.
OSErr Read(Format format, const std::string& bytes, CollectingTarget& target) {
  Data data(bytes);
  try {
    // This changes the handle's data, so it is done before the stream is made on it.
    if (format == Format::kLayout) AppendLayoutEndMarker(data.h);
    THandleStream stream(data.h);
    if (format == Format::kFasta) ReadFastaAlignment(stream, target);
    if (format == Format::kPhylip) ReadPhylipAlignment(stream, target);
    if (format == Format::kLayout) ReadStrandscopeAlignment(stream, target);
    return noErr;
  } catch (const Failure& f) {
    return f.GetError();
  }
}

// Each case's bytes read in its format give the sequences it expects, each
// one included.
struct ReadCase {
  const char* what;
  Format format;
  std::string bytes;
  std::vector<Expected> expected;
};

// A failed ASSERT returns from this function, so the cases after it are not tried, though the
// calling test goes on.
void ExpectEachCaseReads(const std::vector<ReadCase>& cases) {
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    CollectingTarget target;
    ASSERT_EQ(Read(c.format, c.bytes, target), noErr);
    // The counts must agree before the loop, which indexes the sequences read by the expected
    // ones.
    ASSERT_EQ(target.sequences.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(Name(*target.sequences[i]), c.expected[i].name);
      EXPECT_EQ(Bases(*target.sequences[i]), c.expected[i].bases);
      EXPECT_TRUE(target.sequences[i]->IsIncluded());
    }
  }
}

const std::vector<Expected> kTwoAlleles = {{"alpha", "ACGT-ACGTN"}, {"Beta", "ACGA-ACGTA"}};
// A PHYLIP name is a field of ten characters and keeps its padding: "alpha" comes back with five
// spaces after it. The FASTA names above end at the header's comma instead.
const std::vector<Expected> kTwoPhylipAlleles = {{"alpha     ", "ACGT-ACGTN"}, {"Beta      ", "ACGA-ACGTA"}};

TEST(AlignmentReaders, FilesOfEachFormatAndLineEndReadTheSameSequences) {
  // The three records each get their name another way: "alpha" from the second field, "Beta" from
  // what follows the colon in the first, and "Sequence 3" from the record's place, as its first
  // field has no colon and its second is empty.
  const std::string layout =
      LayoutFile({{"", "alpha", "A-CTACGTACGT"}, {"x:Beta", "", "a-CTACGTACGA"}, {"no label", "", "GGGGGGGGGGGG"}});
  const std::vector<Expected> layoutExpected = {
      {"alpha", "A-CTACGTACGT"}, {"Beta", "A-CTACGTACGA"}, {"Sequence 3", "GGGGGGGGGGGG"}};
  // A FASTA header without a comma, or with nothing before it, gives an empty name but keeps its
  // bases. Text with no header at all is no error and gives no sequences.
  const std::vector<ReadCase> cases = {
      {"FASTA LF", Format::kFasta, kFastaText, kTwoAlleles},
      {"FASTA CRLF", Format::kFasta, WithLineEnds(kFastaText, "\r\n"), kTwoAlleles},
      {"FASTA CR", Format::kFasta, WithLineEnds(kFastaText, "\r"), kTwoAlleles},
      {"FASTA without a last line end", Format::kFasta, kFastaText.substr(0, kFastaText.size() - 1), kTwoAlleles},
      {"FASTA header without comma", Format::kFasta, ">name only\nAC\n>,x\nG\n", {{"", "AC"}, {"", "G"}}},
      {"FASTA without header", Format::kFasta, "ACGT\nACGT\n", {}},
      {"PHYLIP LF", Format::kPhylip, kPhylipText, kTwoPhylipAlleles},
      {"PHYLIP CRLF", Format::kPhylip, WithLineEnds(kPhylipText, "\r\n"), kTwoPhylipAlleles},
      {"PHYLIP CR", Format::kPhylip, WithLineEnds(kPhylipText, "\r"), kTwoPhylipAlleles},
      {"PHYLIP one block", Format::kPhylip, "1 3\nname      AC-", {{"name      ", "AC-"}}},
      {"layout", Format::kLayout, layout, layoutExpected},
  };
  ExpectEachCaseReads(cases);
}

// A line is read whole whatever its length: a sequence on one line keeps
// every base, in the first PHYLIP block and in the later ones, and a
// header's comma past column 255 still ends the name.
TEST(AlignmentReaders, LinesOfAnyLengthAreReadWhole) {
  // 150 times four letters make 600 bases, more than a 255-character line buffer could hold.
  std::string bases600;
  for (int i = 0; i < 150; ++i) bases600 += "ACGT";
  // With the '>' in column 1 these letters fill columns 2 to 255 and the comma falls in column
  // 256, yet the name still fits the 255 characters allowed.
  const std::string name254(254, 'n');
  const std::vector<Expected> one600 = {{"long", bases600}};
  const std::vector<ReadCase> cases = {
      {"FASTA one line", Format::kFasta, ">long,x\n" + bases600 + "\n", one600},
      {"FASTA one line, CR", Format::kFasta, ">long,x\r" + bases600 + "\r", one600},
      {"FASTA one line, CR LF, no last end", Format::kFasta, ">long,x\r\n" + bases600, one600},
      {"FASTA long line then a short one", Format::kFasta, ">long,x\n" + std::string(300, 'A') + "\nCC\n",
       {{"long", std::string(300, 'A') + "CC"}}},
      {"FASTA comma past column 255", Format::kFasta, ">" + name254 + ",x\nAC\n", {{name254, "AC"}}},
      {"PHYLIP long first block", Format::kPhylip, "1 400\nname      " + std::string(400, 'G') + "\n",
       {{"name      ", std::string(400, 'G')}}},
      {"PHYLIP long later block", Format::kPhylip, "1 404\nname      ACGT\n\n          " + std::string(400, 'T') + "\n",
       {{"name      ", "ACGT" + std::string(400, 'T')}}},
  };
  ExpectEachCaseReads(cases);
  // The preflight finds a first header's comma wherever it stands.
  Data data(">" + std::string(300, 'n') + ",x\nAC\n");
  THandleStream stream(data.h);
  CAlignmentChecks checks;
  // Run gathers the evidence that Decide then judges. The 300-character name does not matter here:
  // the file still counts as FASTA, and the limit on names is met only when it is read.
  checks.Run(stream, PS("long.fasta").s, kTextFileType);
  EXPECT_EQ(checks.Decide(), kAlignmentFasta);
}

// A name longer than the 255 characters a name holds refuses the file in
// words (which line, which sequence, how long), where it is never cut.
TEST(AlignmentReaders, ANameLongerThanANameHoldsRefusesTheFile) {
  CollectingTarget target;
  Data data(">a,x\nAC\n\n>" + std::string(300, 'n') + ",x\nAC\n");
  THandleStream stream(data.h);
  try {
    ReadFastaAlignment(stream, target);
    ADD_FAILURE() << "read";
  } catch (const CAlignmentRefusal& refusal) {
    EXPECT_EQ(refusal.GetError(), kBadAlignmentErr);
    EXPECT_EQ(refusal.GetWhy(), "its line 4 gives sequence 2 a name of 300 characters, more than the 255 a name holds");
  }
}

TEST(AlignmentReaders, DamagedFilesFailCleanly) {
  struct Case {
    const char* what;
    Format format;
    std::string bytes;
    OSErr error;
  };
  // The code tells which check stopped the reader. Malformed PHYLIP counts give kBadAlignmentErr,
  // and 201 sequences are refused by the count itself, as missing data would give eofErr. Data
  // that ends too early gives eofErr: three sequences announced and one present, or a second block
  // with one line for two sequences. In a layout, a record's fourth value replaces its true base
  // count, and 100000 or -5 for 12 bases gives posErr. The 3 after the records is the announced
  // number of records, where one is stored.
  const std::vector<Case> cases = {
      {"PHYLIP 201 sequences", Format::kPhylip, "201 10\n", kBadAlignmentErr},
      {"PHYLIP leading zero", Format::kPhylip, "2 010\n", kBadAlignmentErr},
      {"PHYLIP no column count", Format::kPhylip, "2\n", kBadAlignmentErr},
      {"PHYLIP plus sign", Format::kPhylip, "+2 10\n", kBadAlignmentErr},
      {"PHYLIP empty", Format::kPhylip, "", eofErr},
      {"PHYLIP fewer sequences than announced", Format::kPhylip, "3 4\nname      ACGT\n", eofErr},
      {"PHYLIP block cut short", Format::kPhylip, "2 4\na         AC\nb         AC\n\n          GT\n", eofErr},
      {"layout base count past the data", Format::kLayout, LayoutFile({{"", "n", "ACGTACGTACGT", 100000}}), posErr},
      {"layout negative base count", Format::kLayout, LayoutFile({{"", "n", "ACGTACGTACGT", -5}}), posErr},
      {"layout no run of capitals", Format::kLayout, LayoutFile({{"", "n", "acgtacgtacgt"}}), posErr},
      {"layout more records than stored", Format::kLayout, LayoutFile({{"", "n", "ACGTACGTACGT"}}, 3), eofErr},
      {"layout header cut short", Format::kLayout, "G[nrv V\x01\x02", eofErr},
      {"not a layout", Format::kLayout, "plain text\n", eofErr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CollectingTarget target;
    EXPECT_EQ(Read(c.format, c.bytes, target), c.error);
  }
}

TEST(AlignmentReaders, EveryCutOfALayoutFileReadsOrFailsCleanly) {
  const std::string layout = LayoutFile({{"x:Beta", "alpha", "ACGTACGTACGTAC"}, {"", "", "GGGGGGGGGGGGGG"}});
  // The bound is inclusive, so the last turn reads the whole file. Which code a cut gives depends
  // on where it falls, so the test only demands one of the four.
  for (size_t n = 0; n <= layout.size(); ++n) {
    CollectingTarget target;
    const OSErr err = Read(Format::kLayout, layout.substr(0, n), target);
    EXPECT_TRUE(err == noErr || err == eofErr || err == posErr || err == paramErr) << n << ": " << err;
  }
}

TEST(AlignmentReaders, PreflightDecidesTheFormatFromContentNameAndType) {
  TempDir dir;
  InstallFileTypeTable();  // as the program's start-up does
  const std::string layout = LayoutFile({{"", "alpha", "ACGTACGTACGT"}});
  struct Case {
    const char* file;
    std::string bytes;
    int16_t format;
  };
  // Several cases share their bytes and differ only in file name: "2 10" followed by a FASTA
  // header is PHYLIP under .phylip and FASTA under .txt, and a layout behind a FASTA header is a
  // layout under .lay and FASTA under .txt. The .phylip ending counts in either case, but .phy
  // does not, and it does not save a count with a leading zero. For FASTA the first header must
  // have the comma; one in the second header is not enough.
  const std::vector<Case> cases = {
      {"a.txt", kFastaText, kAlignmentFasta},
      {"a.fasta", WithLineEnds(kFastaText, "\r"), kAlignmentFasta},
      {"nocomma.txt", ">alpha\nACGT\n>beta,x\nAC\n", kAlignmentUnknown},
      {"a.phylip", kPhylipText, kAlignmentPhylip},
      {"A.PHYLIP", kPhylipText, kAlignmentPhylip},
      {"a.phy", kPhylipText, kAlignmentUnknown},
      {"both.phylip", "2 10\n>x,y\n", kAlignmentPhylip},
      {"both.txt", "2 10\n>x,y\n", kAlignmentFasta},
      {"header.phylip", "5 20 \n", kAlignmentPhylip},
      {"zero.phylip", "5 020\n", kAlignmentUnknown},
      {"layout.lay", ">fasta,too\n" + layout, kAlignmentStrandscope},
      {"layout.bin", layout, kAlignmentStrandscope},
      {"fastalayout.txt", ">fasta,too\n" + layout, kAlignmentFasta},
      {"empty.txt", "", kAlignmentUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir.File(c.file);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // reader opens the file.
    std::ofstream(path, std::ios::binary).write(c.bytes.data(), std::streamsize(c.bytes.size()));
    auto* reader = new TPreflightTempAlignmentDocument;
    // Deciding the format hands over no sequences, so no target is needed.
    reader->ITempAlignmentDocument(new TFile, nullptr);
    reader->GetFile()->Specify(MakeFSSpec(path));
    EXPECT_EQ(reader->DecideFormat(), c.format);
    reader->Free();
  }
}

TEST(AlignmentReaders, ReaderDocumentsReadTheirFileAndTakeItsNameAsTitle) {
  TempDir dir;
  const std::string path = dir.File("alleles.phylip");
  std::ofstream(path, std::ios::binary) << WithLineEnds(kPhylipText, "\r\n");
  CollectingTarget target;
  auto* file = new TFile;
  file->Specify(MakeFSSpec(path));
  auto* reader = new TPhylipTempAlignmentDocument;
  reader->ITempAlignmentDocument(file, &target);
  reader->ReadFromFile(false);
  Str255 title;
  reader->GetTitle(title);
  EXPECT_EQ(P(title), "alleles.phylip");
  // The sequences belong to the target, not to the reader, and can be examined after the reader is
  // gone.
  reader->Free();
  ASSERT_EQ(target.sequences.size(), 2u);
  EXPECT_EQ(Bases(*target.sequences[1]), "ACGA-ACGTA");
}

TEST(AlignedDNAObject, StoredFormCutsNamesAndRefusesDamagedData) {
  TAlignedDNAObject s;
  s.IAlignedDNAObject();
  s.SetName(PS(std::string(40, 'n')).s);
  // Codes are sets of bits: 1 is A, 2 is C, 0 is a gap and 15, all four bits, is N. They read back
  // as "A-CN" below.
  const uint8_t codes[] = {1, 0, 2, 15};
  s.GetSequence().SetSequenceCodes(codes, 4);
  s.SetIncluded(false);
  // Starts empty; the stream makes the handle grow as the sequence is written.
  Data data("");
  {
    THandleStream stream(data.h);
    s.WriteTo(stream);
  }
  // The stored form is the name as a length byte and its characters, cut from 40 to 32, then a
  // byte that is 0 when the sequence is not included, a four-byte count and one byte for each
  // code.
  std::string expected;
  PutPString(expected, std::string(32, 'n'));
  expected += '\0';
  Put32(expected, 4);
  // The length is given because the second byte is zero and would otherwise end the literal.
  expected += std::string("\x01\x00\x02\x0F", 4);
  ASSERT_EQ(std::string(*data.h, size_t(GetHandleSize(data.h))), expected);

  TAlignedDNAObject back;
  back.IAlignedDNAObject();
  THandleStream stream(data.h);
  back.ReadFrom(stream);
  EXPECT_EQ(Name(back), std::string(32, 'n'));
  EXPECT_FALSE(back.IsIncluded());
  EXPECT_EQ(Bases(back), "A-CN");

  struct Case {
    const char* what;
    std::string bytes;
    OSErr error;
  };
  // Writing cuts a long name but reading refuses one: 33 characters is one too many. The rest of
  // the record is well formed, so only the name can cause the error.
  std::string longName;
  PutPString(longName, std::string(33, 'n'));
  longName += '\1';
  Put32(longName, 0);
  // The count claims 2147483647 codes where four bytes follow, which must end in eofErr. A count
  // of -1 is refused as paramErr instead.
  std::string pastData = "\x01n\x01";
  Put32(pastData, 0x7FFFFFFF);
  pastData += "ACGT";
  std::string negative = "\x01n\x01";
  Put32(negative, -1);
  const std::vector<Case> cases = {
      {"name of 33 characters", longName, paramErr},
      {"count past the data", pastData, eofErr},
      {"negative count", negative, paramErr},
      {"cut inside the codes", expected.substr(0, expected.size() - 1), eofErr},
      {"cut inside the name", expected.substr(0, 10), eofErr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Data bad(c.bytes);
    THandleStream badStream(bad.h);
    TAlignedDNAObject target;
    target.IAlignedDNAObject();
    try {
      target.ReadFrom(badStream);
      ADD_FAILURE() << "read";
    } catch (const Failure& f) {
      EXPECT_EQ(f.GetError(), c.error);
    }
  }
}

// Names order the list at first and again whenever the column is 0. By column 1 the codes are
// delta 1, charlie 2, Alpha 4 and bravo 8. By column 2 bravo and charlie both count as 0 and fall
// back on their names, followed by Alpha with C, 2, and delta with T, 8.
TEST(AlignmentSortedList, OrdersByCodeAtTheColumnThenByName) {
  TAlignmentSortedList list;
  list.IAlignmentSortedList();
  auto add = [&](const std::string& name, const std::string& bases) {
    auto* s = new TAlignedDNAObject;
    s->IAlignedDNAObject();
    s->SetName(PS(name).s);
    s->GetSequence().SetSequenceText(bases.data(), int32_t(bases.size()));
    list.Insert(s);
  };
  add("delta", "AT");
  add("Alpha", "GC");
  add("charlie", "C");
  add("bravo", "T-");
  auto names = [&] {
    std::string out;
    for (int32_t i = 1; i <= list.GetSize(); ++i) out += Name(*list.SequenceAt(i)) + " ";
    return out;
  };
  EXPECT_EQ(names(), "Alpha bravo charlie delta ");
  list.SortByColumn(1);  // A 1, C 2, G 4, T 8
  EXPECT_EQ(names(), "delta charlie Alpha bravo ");
  list.SortByColumn(2);  // past its end charlie counts as a gap, like bravo's '-'
  EXPECT_EQ(names(), "bravo charlie Alpha delta ");
  list.SortByColumn(0);
  EXPECT_EQ(names(), "Alpha bravo charlie delta ");
  // The sequences were made with new in add and are held by the list alone, so they are freed
  // through it.
  list.FreeAll();
}

TEST(AlignmentClasses, RegisterUnderTheirNames) {
  // The names must be registered before objects can be made from them.
  RegisterAlignmentClasses();
  for (const char* name : {"TAlignedDNAObject", "TAlignmentSortedList", "TTempAlignmentDocument",
                           "TPreflightTempAlignmentDocument", "TPhylipTempAlignmentDocument",
                           "TStrandscopeTempAlignmentDocument"}) {
    TObject* object = NewObjectByClassName(name);
    ASSERT_NE(object, nullptr) << name;
    EXPECT_STREQ(object->GetClassName(), name);
    object->Free();
  }
}

TEST(PStringEqualIgnoringCase, FoldsLettersAndAccentedLettersButKeepsDiacritics) {
  struct Case {
    std::string a, b;
    bool equal;
  };
  // The accented letters are Mac Roman bytes. '[' and '{' are 0x5B and 0x7B, the same 0x20 apart
  // as 'A' and 'a', so a fold that ignored that bit for every character would wrongly match them.
  const std::vector<Case> cases = {
      {".phylip", ".PHYLIP", true},
      {".phylip", ".phyli", false},
      {"", "", true},
      {"\x8A\x96\xBF\xCF\xD8", "\x80\x84\xAF\xCE\xD9", true},  // äñøœÿ against ÄÑØŒŸ
      {"\x8E", "\x83", true},                                  // é É
      {"\x8E", "E", false},                                    // é against E: a diacritic differs
      {"\x8E", "\x8F", false},                                 // é against è
      {"[", "{", false},
      {"12", "12", true},
  };
  for (const Case& c : cases) EXPECT_EQ(PStringEqualIgnoringCase(PS(c.a).s, PS(c.b).s), c.equal) << c.a << " " << c.b;
}

}  // namespace
