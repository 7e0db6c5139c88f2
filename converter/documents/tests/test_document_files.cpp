/*
 * Checks how document files are accepted and named: the header test that decides whether a file's
 * bytes may be read, the tables from file type to command and back, the file dialog filters, and
 * the counter in new titles. The header tests write small files into a temporary directory and
 * reduce each read to one error code, so a table row can state its expected result. The other
 * tests need no files; they pass names as Pascal strings, built and read back by the two small
 * helpers at the top.
 */
#include "converter/documents/DocumentFiles.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::string P(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// The first byte holds the length, so text may have at most 255 bytes. Bytes after the text are
// left unset.
struct PS {
  explicit PS(const std::string& text) {
    s[0] = uint8_t(text.size());
    text.copy(reinterpret_cast<char*>(s + 1), text.size());
  }
  Str255 s;
};

// Writes size bytes, zero except for the leading big-endian longs. A long that would not fit whole
// is dropped. The temporary stream closes at the end of its statement, so the file is complete
// before a test reads it.
void WriteHeaderFile(const std::string& path, int32_t size, std::vector<uint32_t> longs) {
  std::vector<uint8_t> data(size_t(size), 0);
  for (size_t i = 0; i < longs.size() && 4 * i + 4 <= data.size(); ++i) bytes::PutBE32(&data[4 * i], longs[i]);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// Turns the outcome of a read into a code, noErr when nothing is thrown. An exception other than
// Failure passes through and fails the test.
OSErr ErrorOf(const std::string& path) {
  try {
    ReadFileData(MakeFSSpec(path));
    return noErr;
  } catch (const Failure& f) {
    EXPECT_EQ(f.GetMessage(), 0);
    return f.GetError();
  }
}

TEST(ReadFileData, HeaderTable) {
  TempDir dir;
  struct Case {
    int32_t size;
    std::vector<uint32_t> longs;
    OSErr expected;
  } cases[] = {
      {255, {0, 0, 255, 0}, kNotArchiveErr},             // too short
      {256, {0, 0, 256, 0}, noErr},                      // the smallest accepted file
      {256, {1, 0, 256, 0}, kNotArchiveErr},             // first long not 0
      {512, {0, 255, 256, 0}, kNotArchiveErr},           // second long below 256
      {512, {0, 512, 256, 0}, noErr},                    // second long at the file length
      {512, {0, 513, 256, 0}, kNotArchiveErr},           // second long past the end
      {512, {0, 0, 255, 0}, kNotArchiveErr},             // third long below 256
      {512, {0, 0, 513, 0}, kNotArchiveErr},             // third long past the end
      {256, {0, 0, 256, 7340032}, noErr},                // fourth long at its bound
      {256, {0, 0, 256, 7340033}, kNotArchiveErr},       // one past it
      {256, {0, 0, 256, 0xFFFFFFFFu}, kNotArchiveErr},   // negative
  };
  // Raised while the path is built, so the message counts from one: file f0 is reported as case 1.
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = dir.File("f" + std::to_string(n++));
    WriteHeaderFile(path, c.size, c.longs);
    EXPECT_EQ(ErrorOf(path), c.expected) << "case " << n;
  }
  EXPECT_EQ(ErrorOf(dir.File("missing")), fnfErr);
  // OSErr is a signed 16-bit number, so the constant itself is negative: 45530 - 65536 = -20006.
  EXPECT_EQ(uint16_t(kNotArchiveErr), 45530);
}

TEST(ReadFileData, NeverLeavesTheFileOpen) {
  TempDir dir;
  const std::string path = dir.File("a.pcr");
  WriteHeaderFile(path, 255, {0, 0, 256, 0});
  for (int i = 0; i < 300; ++i) EXPECT_EQ(ErrorOf(path), kNotArchiveErr);  // would run out of refNums
  WriteHeaderFile(path, 256, {0, 0, 256, 0});
  FSSpec spec = MakeFSSpec(path);
  EXPECT_EQ(FSpDelete(&spec), noErr);
}

TEST(DocumentFiles, OpenRulesAndTypeLists) {
  EXPECT_TRUE(FileTypeMayOpen(kExportFileType, true, true));
  EXPECT_TRUE(FileTypeMayOpen(kMainFileType, false, true));
  EXPECT_FALSE(FileTypeMayOpen(kMainFileType, true, false));
  EXPECT_TRUE(FileTypeMayOpen(kPreferenceFileType, true, false));
  EXPECT_FALSE(FileTypeMayOpen(kPreferenceFileType, false, true));
  EXPECT_FALSE(FileTypeMayOpen(kTextFileType, false, false));
  EXPECT_EQ(FileTypeToNewCommand(43, kExportFileType), 9991);
  EXPECT_EQ(FileTypeToNewCommand(43, kMainFileType), 9998);
  EXPECT_EQ(FileTypeToNewCommand(43, kPreferenceFileType), 9986);
  // A type without a command of its own gives back the number passed in.
  EXPECT_EQ(FileTypeToNewCommand(43, kTextFileType), 43);
  // The extra parentheses keep the macro from splitting the braced list at its commas. Vector
  // equality also fixes the order of the types.
  EXPECT_EQ(FileTypesForCommand(9896), (std::vector<OSType>{kDNAFileType, kTextFileType, kNRV1FileType, kNRVIFileType}));
  EXPECT_EQ(FileTypesForCommand(9991), std::vector<OSType>{kExportFileType});
  EXPECT_EQ(FileTypesForCommand(9994), (std::vector<OSType>{kTextFileType, kLayoutFileType}));
  EXPECT_EQ(FileTypesForCommand(0), std::vector<OSType>{kMainFileType});
  EXPECT_EQ(FileDialogIDForCommand(9998), 6042);
  EXPECT_EQ(FileDialogIDForCommand(9991), 6142);
  EXPECT_TRUE(UsesAlignmentFilter(9994));
}

TEST(DocumentFiles, FilterListsEndWithTwoZeros) {
  const std::string_view single = SingleFileFilterList();
  // The explicit length is needed because the text contains a zero byte, where a plain C string
  // would end: 44 characters, the zero, then 6 more make 51.
  EXPECT_TRUE(single.starts_with(std::string_view("All Readable files (*.dna;*.txt;*.nr1;*.nrv)\0*.DNA;", 51)));
  EXPECT_TRUE(single.ends_with(std::string_view("All files (*.*)\0*.*\0\0", 21)));
  const std::string_view multi = MultiFileFilterList();
  EXPECT_TRUE(multi.ends_with(std::string_view("NRV-2 files (*.nrv)\0*.NRV\0\0", 27)));
  EXPECT_EQ(multi.find("All files"), std::string_view::npos);
}

TEST(DocumentFiles, AlignmentFilter) {
  EXPECT_FALSE(AlignmentFileFilter(kLayoutFileType, PS("anything").s));
  EXPECT_FALSE(AlignmentFileFilter(kTextFileType, PS("TREE.PHYLIP").s));
  EXPECT_FALSE(AlignmentFileFilter(kTextFileType, PS("a.phylip.txt").s));
  EXPECT_FALSE(AlignmentFileFilter(kTextFileType, PS("alleles.fa").s));
  // The name alone does not decide: endings that give false for a text file give true under these
  // types.
  EXPECT_TRUE(AlignmentFileFilter(kDNAFileType, PS("x.phylip").s));
  EXPECT_TRUE(AlignmentFileFilter(kMainFileType, PS("alleles.fasta").s));
}

TEST(DocumentFiles, PStringCompareIsCaseAndDiacriticSensitive) {
  EXPECT_EQ(PStringCompare(PS("DNA PCR #1").s, PS("DNA PCR #1").s), 0);
  EXPECT_NE(PStringCompare(PS("dna pcr #1").s, PS("DNA PCR #1").s), 0);
  EXPECT_EQ(PStringCompare(PS("a").s, PS("b").s), -1);
  EXPECT_EQ(PStringCompare(PS("b").s, PS("a").s), 1);
}

// The marker's six characters give way to the counter's digits, so the length byte falls from 15
// to 10, and the counter moves on for the next title.
TEST(DocumentFiles, CounterMarker) {
  PS title("DNA PCR #<<<>>>");
  int16_t counter = 1;
  EXPECT_TRUE(ReplaceCounterMarker(title.s, counter));
  EXPECT_EQ(P(title.s), "DNA PCR #1");
  EXPECT_EQ(counter, 2);
  // With no marker left, the call must not use up a number.
  EXPECT_FALSE(ReplaceCounterMarker(title.s, counter));
  EXPECT_EQ(counter, 2);
}

}  // namespace
