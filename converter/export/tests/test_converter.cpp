// The conversion road: results 1, 2 and 3 with their messages and no
// output, the input never changed, the library's use count across
// conversions, documents handed back after every conversion.
#include "ConvertTestKit.h"
#include "converter/export/Converter.h"
#include "converter/export/XMLWriter.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/TFile.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/tests/SpecialNodes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

using namespace convert_kit;

namespace {

// Test files: a database header (0, 0, 256, 0) and 256 bytes; byte 16 holds
// the stored kind, byte 17 marks a damaged body.
std::string ArchiveBytes(int16_t kind, bool damaged = false) {
  std::string bytes(300, '\0');
  bytes::PutBE32(reinterpret_cast<uint8_t*>(bytes.data()) + 8, 256);
  bytes[16] = char(kind);
  bytes[17] = damaged ? 1 : 0;
  return bytes;
}

// Opens the test files as the application opens archives.
class FakeApplication : public CConversionApplication {
 public:
  std::unique_ptr<CConvertibleDocument> OpenStoredDocument(TFile* file) override {
    std::unique_ptr<TFile> owned(file);
    FailOSErr(owned->OpenFile(fsRdPerm));
    uint8_t body[18];
    int32_t count = 18;
    OSErr err = owned->ReadData(body, count);
    (void)owned->CloseFile();
    FailOSErr(err);
    if (body[17]) RaiseFailure(-20006);
    ShowAlert(128);  // an alert inside a conversion answers at once
    ++opened;
    return MakeDocument(int16_t(body[16]));
  }
  void ReleaseDocument(std::unique_ptr<CConvertibleDocument> document) override {
    ++released;
    document.reset();
  }
  int opened = 0, released = 0;
};

class ConverterTest : public ::testing::Test {
 protected:
  void SetUp() override { previous = SetConversionApplication(&application); }
  void TearDown() override {
    SetConversionApplication(previous);
    while (IsConverterLibraryRunning()) LowerConverterLibraryUse();
  }
  std::string Put(const std::string& name, const std::string& bytes) { return dir.Put(name, bytes); }
  FakeApplication application;
  CConversionApplication* previous = nullptr;
  TempDir dir;
};

TEST_F(ConverterTest, FailedOpensGiveTheirCodeAndMessageAndNoOutput) {
  std::filesystem::create_directory(dir.File("folder"));
  ASSERT_TRUE(special_nodes::MakeFifo(dir.File("fifo")));
  const struct {
    std::string input;
    int32_t code;
  } cases[] = {
      {"", 1},
      {dir.File("missing.ovx"), 1},
      {dir.File("folder"), 1},
      {dir.File("fifo"), 1},  // no writer: opening it to read would wait for ever
      {Put("short.ovx", ArchiveBytes(1).substr(0, 255)), 2},
      {Put("header.ovx", std::string(300, 'x')), 2},
      {Put("damaged.ovx", ArchiveBytes(1, true)), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string before = c.input.empty() || !std::filesystem::is_regular_file(c.input) ? "" : ReadFile(c.input);
    char message[kConverterMessageSize] = "";
    EXPECT_EQ(ConvertFileToXML(c.input, dir.File("out.xml"), message), c.code);
    EXPECT_STREQ(message, kConvertMessages[c.code]);
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.xml")));
    if (!before.empty()) {
      EXPECT_EQ(ReadFile(c.input), before);
    }
  }
  EXPECT_STREQ(kConvertMessages[1], "Supplied file path is invalid.");
  EXPECT_STREQ(kConvertMessages[2], "Supplied file is not a valid OVX file.");
  EXPECT_STREQ(kConvertMessages[3], "Unknown error trying to open the file.");
  EXPECT_FALSE(IsConverterLibraryRunning());
}

TEST_F(ConverterTest, EveryKindConvertsAndTheInputStaysAsItWas) {
  for (int16_t kind = 1; kind <= 9; ++kind) {
    SCOPED_TRACE(kind);
    const std::string input = Put("in.ovx", ArchiveBytes(kind));
    const std::string out = dir.File("out" + std::to_string(kind) + ".xml");
    char message[kConverterMessageSize] = "untouched";
    InitializeConverter(nullptr);
    EXPECT_EQ(ConvertFileToXML(input, out, message), 0);
    EXPECT_STREQ(message, "untouched");
    EXPECT_EQ(ReadFile(input), ArchiveBytes(kind));
    EXPECT_TRUE(XmllintAccepts(out));
    XMLLibrary library;
    Node root = ParseXML(ReadFile(out));
    EXPECT_EQ(ParameterRows(root).size() >= 50, true);
  }
  EXPECT_EQ(application.opened, 9);
  EXPECT_EQ(application.released, 9);
  EXPECT_TRUE(GetRecordedAlerts().empty());
}

TEST_F(ConverterTest, LibraryUseCountAcrossConversions) {
  const std::string input = Put("in.ovx", ArchiveBytes(1));
  // Two Initializes, then two conversions: both work, the count is spent.
  InitializeConverter(nullptr);
  InitializeConverter(nullptr);
  EXPECT_EQ(ConvertFileToXML(input, dir.File("a.xml"), nullptr), 0);
  EXPECT_TRUE(IsConverterLibraryRunning());
  EXPECT_EQ(ConvertFileToXML(input, dir.File("b.xml"), nullptr), 0);
  EXPECT_FALSE(IsConverterLibraryRunning());
  // One Initialize, then two conversions: the second starts the library
  // for itself and stops it again.
  InitializeConverter(nullptr);
  EXPECT_EQ(ConvertFileToXML(input, dir.File("c.xml"), nullptr), 0);
  EXPECT_EQ(ConvertFileToXML(input, dir.File("d.xml"), nullptr), 0);
  EXPECT_FALSE(IsConverterLibraryRunning());
  EXPECT_EQ(ReadFile(dir.File("a.xml")), ReadFile(dir.File("d.xml")));
  // A failed open does not lower the count.
  InitializeConverter(nullptr);
  EXPECT_EQ(ConvertFileToXML("", dir.File("e.xml"), nullptr), 1);
  EXPECT_TRUE(IsConverterLibraryRunning());
}

TEST_F(ConverterTest, AnUnwritableOutputIsAFailureCodeAndTheDocumentIsReleased) {
  const std::string input = Put("in.ovx", ArchiveBytes(6));
  char message[kConverterMessageSize] = "";
  InitializeConverter(nullptr);
  const int32_t code = ConvertFileToXML(input, dir.File("no/such/folder/out.xml"), message);
  EXPECT_EQ(code, fnfErr);
  EXPECT_STREQ(message, "the output's folder does not exist");
  EXPECT_EQ(application.released, 1);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"in.ovx"});
}

TEST_F(ConverterTest, AnOutputThatIsTheInputOrNoFileIsRefusedBeforeTheInputIsOpened) {
  const std::string input = Put("in.ovx", ArchiveBytes(2));
  std::filesystem::create_directory(dir.File("sub"));
  std::filesystem::create_hard_link(input, dir.File("hard.ovx"));
  std::filesystem::create_symlink(input, dir.File("link.ovx"));
  ASSERT_TRUE(special_nodes::MakeFifo(dir.File("fifo")));
  const struct {
    std::string output;
    int32_t code;
  } cases[] = {
      {input, fBsyErr},
      {dir.File("./in.ovx"), fBsyErr},
      {dir.File("sub/../in.ovx"), fBsyErr},
      {dir.File("hard.ovx"), fBsyErr},
      {dir.File("link.ovx"), fBsyErr},
      {dir.File("fifo"), notAFileErr},
      {dir.File("sub"), notAFileErr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const std::string before = special_nodes::NodeState(c.output);
    char message[kConverterMessageSize] = "";
    InitializeConverter(nullptr);
    EXPECT_EQ(ConvertFileToXML(input, c.output, message), c.code);
    EXPECT_STREQ(message, c.code == fBsyErr ? "the output is the input" : "the output is not a regular file");
    EXPECT_EQ(ReadFile(input), ArchiveBytes(2));
    EXPECT_EQ(special_nodes::NodeState(c.output), before);
  }
  EXPECT_EQ(application.opened, 0);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"fifo", "hard.ovx", "in.ovx", "link.ovx", "sub"}));
}

// The conversion's answer and message with the process's standard output
// on `fd` (/dev/stdout then names what fd names), its own put back after.
std::pair<int32_t, std::string> ConvertWithStandardOutputOn(int fd, const std::string& input,
                                                            const std::string& output) {
  char message[kConverterMessageSize] = "";
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  // -1: standard output closed, as the shell's >&- leaves it.
  if (fd < 0) {
    ::close(STDOUT_FILENO);
  } else {
    ::dup2(fd, STDOUT_FILENO);
  }
  InitializeConverter(nullptr);
  const int32_t code = ConvertFileToXML(input, output, message);
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  return {code, message};
}

// /dev/stdout names the process's standard output through /proc, a link
// that names a pipe, a device or a file: a pipe or a device is refused as
// a FIFO is, before anything is written, and so is /dev/null; closed, it
// leads nowhere and is refused as a missing folder is (-43), in words of
// its own; a file is
// written through the descriptor as it was opened (appended after what it
// held when it appends), and one opened for reading only is refused before
// the input is opened, as is the input itself; a link that ends at a
// regular file converts into that file.
TEST_F(ConverterTest, StandardOutputIsRefusedAsAnOutputUnlessItIsARegularFile) {
  const std::string input = Put("in.ovx", ArchiveBytes(4));
  InitializeConverter(nullptr);
  ASSERT_EQ(ConvertFileToXML(input, dir.File("plain.xml"), nullptr), 0);
  const std::string xml = ReadFile(dir.File("plain.xml"));
  int pipeEnds[2];
  ASSERT_EQ(::pipe2(pipeEnds, O_NONBLOCK | O_CLOEXEC), 0);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int file = ::open(dir.File("stdout.xml").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::ofstream(dir.File("appended.xml")) << "held\n";
  const int appending = ::open(dir.File("appended.xml").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  std::ofstream(dir.File("read-only.xml")) << "held\n";
  const int reading = ::open(dir.File("read-only.xml").c_str(), O_RDONLY | O_CLOEXEC);
  const int theInput = ::open(input.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_TRUE(null >= 0 && file >= 0 && appending >= 0 && reading >= 0 && theInput >= 0);
  std::ofstream(dir.File("target.xml")) << "old";
  std::filesystem::create_symlink(dir.File("target.xml"), dir.File("link.xml"));
  const struct {
    const char* what;
    int standardOutput;
    std::string output, written, held;
    int32_t code;
    const char* message;
  } cases[] = {
      {"a pipe", pipeEnds[1], "/dev/stdout", "", "", notAFileErr, "the output is not a regular file"},
      {"/dev/null", null, "/dev/stdout", "", "", notAFileErr, "the output is not a regular file"},
      {"/dev/null named", null, "/dev/null", "", "", notAFileErr, "the output is not a regular file"},
      {"closed", -1, "/dev/stdout", "", "", fnfErr, "standard output is not open"},
      {"a file", file, "/dev/stdout", dir.File("stdout.xml"), "", 0, ""},
      {"a file appending", appending, "/dev/stdout", dir.File("appended.xml"), "held\n", 0, ""},
      {"a file open for reading", reading, "/dev/stdout", dir.File("read-only.xml"), "held\n", wrPermErr,
       "the output is open for reading only"},
      {"the input appending", theInput, "/dev/stdout", input, ArchiveBytes(4), fBsyErr, "the output is the input"},
      {"a link to a file", null, dir.File("link.xml"), dir.File("target.xml"), "", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int opened = application.opened;
    const auto [code, message] = ConvertWithStandardOutputOn(c.standardOutput, input, c.output);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(application.opened - opened, c.code == 0 ? 1 : 0);  // a refused output before the input
    EXPECT_EQ(message, c.message);
    if (!c.written.empty()) {
      EXPECT_EQ(ReadFile(c.written), c.code == 0 ? c.held + xml : c.held);
    }
  }
  char byte = 0;
  EXPECT_EQ(::read(pipeEnds[0], &byte, 1), -1);  // nothing went into the pipe
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.xml")));
  for (const int fd : {pipeEnds[0], pipeEnds[1], null, file, appending, reading, theInput}) ::close(fd);
}

TEST_F(ConverterTest, WithoutAnApplicationTheDocumentCannotBeOpened) {
  SetConversionApplication(nullptr);
  const std::string input = Put("in.ovx", ArchiveBytes(1));
  char message[kConverterMessageSize] = "";
  EXPECT_EQ(ConvertFileToXML(input, dir.File("out.xml"), message), 3);
  EXPECT_STREQ(message, kConvertMessages[3]);
}

}  // namespace

namespace {

TEST_F(ConverterTest, CommandLineRoadReportsOnStandardError) {
  const std::string input = Put("in.ovx", ArchiveBytes(3));
  std::FILE* errors = std::tmpfile();
  EXPECT_EQ(RunConvertCommand(input, dir.File("out.xml"), errors), 0);
  EXPECT_EQ(RunConvertCommand(dir.File("none.ovx"), dir.File("out2.xml"), errors), 1);
  EXPECT_EQ(RunConvertCommand(input, dir.File("no/out.xml"), errors), fnfErr);
  EXPECT_FALSE(IsConverterLibraryRunning());
  std::rewind(errors);
  char text[256] = {};
  EXPECT_GT(std::fread(text, 1, sizeof text - 1, errors), 0u);
  std::fclose(errors);
  EXPECT_EQ(std::string(text),
            "Supplied file path is invalid.\nConversion failed with error -43: the output's folder does not exist.\n");
  EXPECT_TRUE(XmllintAccepts(dir.File("out.xml")));
}

}  // namespace
