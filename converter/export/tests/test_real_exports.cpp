// Real export files through the whole road in one process: a DNA PCR
// document designed by the primer engine, exported by the document's own
// export road and converted by the headless converter; the XML holds the
// document's values, the input is never changed, and many conversions
// leave the application as they found it (no document, no posted command);
// the sample export of every kind converts.
#include "ConvertTestKit.h"
#include "SampleExports.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/model/base/TextHelpers.h"
#include "converter/export/Converter.h"
#include "converter/export/DocumentConversion.h"
#include "converter/export/RealFormat.h"
#include "converter/objectdb/NeoJournal.h"
#include "platform/classlib/TApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace convert_kit;

namespace {

class RealExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application keeps its preferences, and the document exports
    // beside them, in a folder of this test.
    ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    converter = std::make_unique<CHeadlessConverter>();
  }
  void TearDown() override {
    converter.reset();
    ::unsetenv("XDG_CONFIG_HOME");
  }
  // The designed document exported; answers the export file's path.
  std::string ExportDesigned(std::unique_ptr<TDNAPCRDocument>& original) {
    original.reset(DesignedDocument(true));
    original->DoExport();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.File("config"))) {
      if (entry.path().filename() == "cloned gene Primers.ovx") return entry.path().string();
    }
    ADD_FAILURE() << "no export file";
    return {};
  }

  convert_kit::TempDir dir;
  std::unique_ptr<CHeadlessConverter> converter;
};

TEST_F(RealExportTest, ADesignedDocumentConvertsWithItsValues) {
  std::unique_ptr<TDNAPCRDocument> original;
  const std::string input = ExportDesigned(original);
  const std::string bytes = ReadFile(input);
  const std::string out = dir.File("out.xml");
  char message[kConverterMessageSize] = "";
  ASSERT_EQ(ConvertFileToXML(input, out, message), 0) << message;
  EXPECT_EQ(ReadFile(input), bytes);
  EXPECT_TRUE(XmllintAccepts(out));
  XMLLibrary library;
  const Node root = ParseXML(ReadFile(out));
  EXPECT_EQ(root["PARAMETERS"]["TEST"].text, "DNA PCR");
  EXPECT_GE(ParameterRows(root).size(), 50u);
  EXPECT_EQ(root["DNA_LIST"]["SEQUENCE"]["BASES"].text, DesignTemplate());
  const CPCRResults& results = *original->GetPCRResults();
  const auto rows = root["RESULTS"].All("RESULT");
  ASSERT_EQ(int32_t(rows.size()), results.GetPairCount());
  ASSERT_GE(rows.size(), 3u);
  // A stored pair keeps its primers' Tm and %GC in whole units.
  const auto stored = [](double value) { return FormatReal(double(RoundToLong(value))); };
  for (int32_t i = 1; i <= results.GetPairCount(); ++i) {
    SCOPED_TRACE(i);
    const CPrimerPair& pair = *results.GetPair(i);
    const Node& row = *rows[size_t(i - 1)];
    EXPECT_EQ(row["FORWARD"]["START"].text, std::to_string(pair.GetForwardStart()));
    EXPECT_EQ(row["FORWARD"]["STOP"].text, std::to_string(pair.GetForwardStop()));
    EXPECT_EQ(row["FORWARD"]["TM"].text, stored(pair.GetForwardTm()));
    EXPECT_EQ(row["FORWARD"]["GC"].text, stored(pair.GetForwardGC()));
    EXPECT_EQ(row["REVERSE"]["START"].text, std::to_string(pair.GetReverseStart()));
    EXPECT_EQ(row["REVERSE"]["STOP"].text, std::to_string(pair.GetReverseStop()));
    EXPECT_EQ(row["REVERSE"]["TM"].text, stored(pair.GetReverseTm()));
    EXPECT_EQ(row["REVERSE"]["GC"].text, stored(pair.GetReverseGC()));
    EXPECT_EQ(row["AMP_LEN"].text, std::to_string(pair.GetAmpliconLength()));
  }
}

TEST_F(RealExportTest, ManyConversionsLeaveNothingBehind) {
  std::unique_ptr<TDNAPCRDocument> original;
  const std::string input = ExportDesigned(original);
  const std::string out = dir.File("out.xml");
  std::FILE* errors = std::fopen("/dev/null", "w");
  ASSERT_EQ(RunConvertCommand(input, out, errors), 0);
  const std::string first = ReadFile(out);
  const ArrayIndex documents = gApplication->GetDocumentCount();
  const int32_t commands = gApplication->GetPendingCommandCount();
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(RunConvertCommand(input, out, errors), 0);
    ASSERT_EQ(gApplication->GetDocumentCount(), documents);
    ASSERT_EQ(gApplication->GetPendingCommandCount(), commands);
    ASSERT_FALSE(IsConverterLibraryRunning());
  }
  std::fclose(errors);
  EXPECT_EQ(ReadFile(out), first);
  EXPECT_EQ(dir.Entries().size(), 2u);  // config and out.xml: no temporary left
}

TEST_F(RealExportTest, EverySampleKindConverts) {
  const std::vector<std::string> paths = sample_exports::WriteSampleExports(dir.File("samples"));
  ASSERT_EQ(paths.size(), 9u);
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const std::string bytes = ReadFile(path);
    const std::string out = dir.File("sample.xml");
    char message[kConverterMessageSize] = "";
    EXPECT_EQ(ConvertFileToXML(path, out, message), 0) << message;
    EXPECT_EQ(ReadFile(path), bytes);
    EXPECT_TRUE(XmllintAccepts(out));
  }
}

// An export holds one design. A database file of several (the program's
// archive, or an export file of several records) or of none (a bare
// document record) is refused with result 2 and what it holds, whatever
// its name: an export copied under a name without its extension converts
// as the export does.
TEST_F(RealExportTest, OnlyAFileOfOneDesignConverts) {
  const std::string single = sample_exports::WriteSampleExport(dir.File("samples"), "one design", {kPCRDocDataID});
  const std::string copied = dir.File("copied export");
  std::filesystem::copy_file(single, copied);
  const std::string refused = "Supplied file is not a valid OVX file. It holds ";
  const std::string exportFirst = " (an export holds one): export the design to convert with File > Export.";
  const struct {
    std::string input;
    int32_t code;
    std::string message;
  } cases[] = {
      {single, 0, "untouched"},
      {copied, 0, "untouched"},
      {sample_exports::WriteSampleExport(dir.File("several"), "nine designs", sample_exports::SampleClasses()), 2,
       refused + "9 designs" + exportFirst},
      {sample_exports::WriteSampleExport(dir.File("several"), "no design", {kOVDocDataID}), 2,
       refused + "no design" + exportFirst},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string bytes = ReadFile(c.input);
    const std::string out = dir.File("out.xml");
    char message[kConverterMessageSize] = "untouched";
    EXPECT_EQ(ConvertFileToXML(c.input, out, message), c.code);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(ReadFile(c.input), bytes);
    EXPECT_EQ(std::filesystem::exists(out), c.code == 0);
    if (c.code == 0) {
      const std::string xml = ReadFile(out);
      ASSERT_EQ(ConvertFileToXML(single, out, message), 0);
      EXPECT_EQ(xml, ReadFile(out));
    }
    std::filesystem::remove(out);
  }
}

// A commit cut short leaves a complete journal beside the file and torn
// bytes in it. The converter opens read-only: it converts the state before
// that commit (the journal laid over the file) and changes neither file.
TEST_F(RealExportTest, AFileWithACompleteJournalConvertsItsCommittedState) {
  const std::string path = sample_exports::WriteSampleExports(dir.File("samples")).front();
  const std::string committed = ReadFile(path);
  const std::string expected = dir.File("committed.xml");
  char message[kConverterMessageSize] = "";
  ASSERT_EQ(ConvertFileToXML(path, expected, message), 0) << message;

  NeoJournalImage image;
  image.fOldLength = uint32_t(committed.size());
  image.fCommitMark = 0x7E57C0DE;
  std::copy(committed.begin(), committed.begin() + kNeoJournalHeaderBytes, image.fBefore.begin());
  image.fRanges.push_back({0, std::vector<uint8_t>(committed.begin(), committed.end())});
  const std::vector<uint8_t> journal = NeoEncodeJournal(image);
  const std::string name = "samples/" + std::filesystem::path(path).filename().string();
  const std::string journalPath = dir.Put(name + "-journal", std::string(journal.begin(), journal.end()));
  // The commit marked the header first and wrote it last: its first bytes
  // are the old ones, then the commit's mark.
  std::string torn = committed;
  for (size_t i = kNeoJournalHeaderBytes; i < torn.size(); i += 3) torn[i] = char(0xA5);
  torn.replace(kNeoCommitMarkAt, 4, "\x7E\x57\xC0\xDE");
  torn += std::string(512, 'Z');
  ASSERT_EQ(dir.Put(name, torn), path);

  const std::string out = dir.File("journal.xml");
  ASSERT_EQ(ConvertFileToXML(path, out, message), 0) << message;
  EXPECT_EQ(ReadFile(out), ReadFile(expected));
  EXPECT_EQ(ReadFile(path), torn);
  EXPECT_EQ(ReadFile(journalPath), std::string(journal.begin(), journal.end()));
}

}  // namespace
