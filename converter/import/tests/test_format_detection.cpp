// The two detections side by side: the pre-reading (content first), and
// the detection inside the read (name first) with the file taken as
// 'TEXT'; the file's type on this platform; pre-reading never writes.
#include "converter/import/tests/ImportTestKit.h"

#include "converter/import/FileTypes.h"
#include "converter/import/ImportFormats.h"

#include <sys/stat.h>

#include <filesystem>

namespace {

// The file type is an argument of the helper, so a case can fix it whatever the file's name or
// Finder type would give.
class FormatDetection : public ImportTest {
 protected:
  // The code detection inside the read chooses for the file.
  int16_t DetectWhileReading(const std::string& path, OSType type) {
    TFile file;
    file.Specify(MakeFSSpec(path));
    // Detection is handed an open file; a failed open leaves the helper here, before any code is
    // compared.
    FailOSErr(file.OpenFile(fsRdPerm));
    const int16_t code = DetectFormatWhileReading(file, file.GetFileSpec().name, type);
    (void)file.CloseFile();
    return code;
  }
};

TEST_F(FormatDetection, PreReadingAndDetectionInsideTheRead) {
  // Both codes are kept per row because they may differ: a name against its content, an empty
  // file, and the bytes 00..0F.
  struct Case {
    const char* what;
    const char* name;
    std::string bytes;
    int16_t preread;
    int16_t whileReading;
  };
  // Built byte by byte because the first code is NUL, which would end a plain literal. It also
  // holds 9, 10 and 13, which alone would make the file text.
  std::string codes;
  for (int b = 0; b <= 15; ++b) codes += char(b);
  // Markers count only within the first ten bytes: LOCUS at offset 3 ends at 8 and is found, at
  // offset 7 it ends at 12 and is not. The 9-byte FASTA checks that a file shorter than those ten
  // bytes is still recognised. Rows with a NUL or high bytes give their length explicitly.
  const std::vector<Case> cases = {
      {"LOCUS at offset 3", "a", "abcLOCUS  x", kGenBankFormat, kGenBankFormat},
      {"content wins in pre-reading, the name while reading", "x.gcg", "LOCUS  x", kGenBankFormat, kGCGFormat},
      {"name tests are case-sensitive", "SEQ.GCG", "ACGT\n", kPlainTextFormat, kPlainTextFormat},
      {"name tests are substring tests", "a.gcg.txt", "ACGT\n", kGCGFormat, kGCGFormat},
      {".ig", "x.ig", "ACGT\n", kIGFormat, kIGFormat},
      {"empty file", "e", "", kBinarySequenceFormat, kPlainTextFormat},
      {"bytes 00..0F", "b", codes, kBinarySequenceFormat, kPlainTextFormat},
      {"a byte of 0x80", "b", std::string("\x01\x80", 2), kPlainTextFormat, kPlainTextFormat},
      {"a byte of 0xFF", "b", std::string("\x01\xff", 2), kPlainTextFormat, kPlainTextFormat},
      {"ID at offset 0", "a", "ID   x; SV", kEMBLFormat, kEMBLFormat},
      {"ID elsewhere", "a", " ID   x", kPlainTextFormat, kPlainTextFormat},
      {"'>' first", "a", ">x\nAC", kFASTAFormat, kFASTAFormat},
      {"'>' not first", "a", " >x\nAC", kPlainTextFormat, kPlainTextFormat},
      {"*seq: in the first ten bytes", "a", "  *seq: x\n", kStarSeqFormat, kStarSeqFormat},
      {"LOCUS past the first ten bytes", "a", "0123456LOCUS", kPlainTextFormat, kPlainTextFormat},
      {"a NUL hides what follows it", "a", std::string("ab\0LOCUS  ", 10), kPlainTextFormat, kPlainTextFormat},
      {"a file of line ends is text", "n", "\r\n\r\n\t", kPlainTextFormat, kPlainTextFormat},
      {"a 9-byte FASTA", "a", ">x,\nACGTA", kFASTAFormat, kFASTAFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write(c.name, c.bytes);
    EXPECT_EQ(PreReadFormatCode(MakeFSSpec(path)), c.preread);
    // Taken as text, a file of base codes is never detected as binary here, unlike in the
    // pre-reading.
    EXPECT_EQ(DetectWhileReading(path, kTextFileType), c.whileReading);
  }
}

TEST_F(FormatDetection, MissingFileStillPreReads) {
  // The open fails before any test sets a flag, the name's too.
  EXPECT_EQ(PreReadFormatCode(MakeFSSpec(dir.File("none.gcg"))), kPlainTextFormat);
  // Pre-reading swallows the open error and answers plain text; the import itself reports the
  // missing file.
  EXPECT_EQ(ImportPath(dir.File("none.fa")).error, std::optional<OSErr>(fnfErr));
}

TEST_F(FormatDetection, FileTypeIsFinderTypeThenExtensionThenText) {
  const std::string plain = Write("seq", ">x,\nAC");
  const std::string dna = Write("seq.dna", "\x01\x02");
  const std::string typed = Write("typed.txt", "\x01\x02");
  FInfo info{FourCharCode("DNA "), FourCharCode("PCR "), 0};
  FSSpec typedSpec = MakeFSSpec(typed);
  // The Finder type now contradicts the .txt extension, so the later check shows which of them
  // wins.
  FSpSetFInfo(&typedSpec, &info);
  FInfo stored;
  // Read back first, since a file system may drop the type without the test noticing; the whole
  // test is then skipped.
  if (FSpGetFInfo(&typedSpec, &stored) != noErr || stored.fdType != info.fdType)
    GTEST_SKIP() << "this file system keeps no Finder type";
  EXPECT_EQ(ImportFileType(MakeFSSpec(plain)), kTextFileType);
  EXPECT_EQ(ImportFileType(MakeFSSpec(dna)), FourCharCode("DNA "));
  EXPECT_EQ(ImportFileType(typedSpec), FourCharCode("DNA "));
  // A document opened with code -1 reads by that type: the file without
  // type or known extension as text, the others as binary.
  EXPECT_EQ(Read("seq", ">x,\nAC", kDetectFormatCode).entries, std::vector{Entry("x", "AC")});
  // Read as binary, the bytes 1 and 2 are base codes and come out as A and C, with no name.
  EXPECT_EQ(Read("seq.dna", "\x01\x02", kDetectFormatCode).entries, std::vector{Entry("", "AC")});
}

TEST_F(FormatDetection, PreReadingNeverWrites) {
  // Each round reuses the same file name, so write permission has to be restored at the end of the
  // loop body for the next Write.
  for (const std::string& bytes : {std::string(), std::string(">x\nACGT\n"), std::string("\x01\x02\x03", 3)}) {
    const std::string path = Write("keep.fa", bytes);
    // Set an hour back so that a write would show even where file times are coarse.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    const auto before = std::filesystem::last_write_time(path);
    // Read-only, so that opening for writing would fail the read too.
    ::chmod(path.c_str(), 0444);
    const int16_t code = PreReadFormatCode(MakeFSSpec(path));
    // None of the three inputs pre-reads as plain text, so that code can only come from an open
    // that failed, as with a missing file.
    EXPECT_NE(code, kPlainTextFormat) << "the read failed";
    EXPECT_EQ(std::filesystem::last_write_time(path), before);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
    ::chmod(path.c_str(), 0644);
  }
}

}  // namespace
