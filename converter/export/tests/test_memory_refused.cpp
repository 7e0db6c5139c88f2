// A conversion that runs out of memory says so, leaves no file behind, and
// the converter goes on: on the command line's road (OVXToXML --convert,
// RunHeadlessConvertCommand, the words on standard error) and on the
// server's (the automation object's Convert, which the bus calls, code and
// message). Memory is refused where the program meets it: the XML tree's
// memory manager (SetTreeAllocationRefusal), whose refusal the XML library
// throws as its own exception, and the object cache's budget, which the
// opening of the archive keeps to. Before, the library's exception
// ended the process (terminate, status 134) and memory that ran out while
// the file was opened read "Unknown error trying to open the file." alone,
// which sends a person to look at the file.
#include "converter/export/AutomationServer.h"
#include "converter/export/Converter.h"
#include "converter/export/DocumentConversion.h"
#include "converter/export/ProgramEntry.h"
#include "converter/export/XMLBuilder.h"
#include "converter/export/tests/SampleExports.h"
#include "converter/export/tests/StartedConverter.h"
#include "converter/objectdb/NeoCache.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr const char* kNotEnoughMemory = "Conversion failed with error -108: there is not enough memory.\n";
constexpr const char* kOpeningOutOfMemory =
    "Unknown error trying to open the file.\nThe file could not be opened: there is not enough memory (error -108).";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// What a command-line conversion wrote on standard error.
class Errors {
 public:
  Errors() : fFile(std::tmpfile()) {}
  ~Errors() { std::fclose(fFile); }
  std::FILE* File() { return fFile; }
  std::string Take() {
    std::fflush(fFile);
    std::rewind(fFile);
    std::string text;
    for (int c; (c = std::fgetc(fFile)) != EOF;) text += char(c);
    std::fclose(fFile);
    fFile = std::tmpfile();
    return text;
  }

 private:
  std::FILE* fFile;
};

struct MemoryRefused : StartedConverter {
  ~MemoryRefused() override {
    SetTreeAllocationRefusal(0);
    // The server's Initialize calls that no conversion lowered.
    while (IsConverterLibraryRunning()) LowerConverterLibraryUse();
    ShutDown(EntryServices{});
  }
  // The files the conversions left in their folder.
  std::vector<std::string> Left() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(config.File("out")))
      names.push_back(e.path().filename().string());
    return names;
  }
  std::string Output() { return config.File("out/design.xml"); }
  // The program's frame (the server's Convert minimises and hides it),
  // then the program's application.
  FrameWindow& MakeFrame() {
    std::filesystem::create_directories(config.File("out"));
    SetUpRuntimeAndFrame(SW_SHOWNORMAL);
    return *GetMainWindow();
  }
  FrameWindow& frame = MakeFrame();
  CHeadlessConverter converter;
  const std::vector<std::string> samples = sample_exports::WriteSampleExports(config.File("samples"));
  ConverterApplication server{frame, "/opt/ampliscribe/OVXToXML", "OVXToXML"};
};

// The XML tree refused memory at its first and its last block once its
// document is made (the library takes a sample's tree in a few large
// blocks):
// -108 in words, no output nor temporary file, on both roads; the server's
// next Convert, and the next conversion, write the file a conversion with
// memory writes.
TEST_F(MemoryRefused, TheTreeRefusedMemoryIsNotEnoughMemoryAndTheNextConversionWorks) {
  Errors errors;
  const std::string input = samples.at(0);
  ASSERT_EQ(RunHeadlessConvertCommand(input, Output(), errors.File()), 0);
  const std::string whole = ReadAll(Output());
  std::filesystem::remove(Output());
  // The blocks the tree takes: refused past the last, the conversion
  // does not notice.
  int32_t blocks = 0;
  for (int32_t code = memFullErr; code != 0 && blocks < 1000;) {
    SetTreeAllocationRefusal(++blocks + 1);
    code = RunHeadlessConvertCommand(input, Output(), errors.File());
    SetTreeAllocationRefusal(0);
    std::filesystem::remove(Output());
  }
  errors.Take();
  ASSERT_GE(blocks, 2);
  for (const int32_t n : {1, blocks}) {
    SCOPED_TRACE("block " + std::to_string(n));
    SetTreeAllocationRefusal(n);
    EXPECT_EQ(RunHeadlessConvertCommand(input, Output(), errors.File()), memFullErr);
    EXPECT_EQ(errors.Take(), kNotEnoughMemory);
    EXPECT_EQ(Left(), std::vector<std::string>{});

    SetTreeAllocationRefusal(n);
    std::string message, ignored;
    ASSERT_EQ(server.Initialize(ignored), 0);
    EXPECT_EQ(server.Convert(input, Output(), message), memFullErr);
    EXPECT_EQ(message, "there is not enough memory");
    EXPECT_EQ(Left(), std::vector<std::string>{});
    // The server goes on: its next Convert writes the whole file.
    SetTreeAllocationRefusal(0);
    ASSERT_EQ(server.Initialize(ignored), 0);
    EXPECT_EQ(server.Convert(input, Output(), message), 0);
    EXPECT_EQ(message, "");
    EXPECT_EQ(ReadAll(Output()), whole);
    std::filesystem::remove(Output());
  }
  EXPECT_EQ(RunHeadlessConvertCommand(input, Output(), errors.File()), 0);
  EXPECT_EQ(ReadAll(Output()), whole);
  EXPECT_EQ(errors.Take(), "");
}

// The object cache's budget (a quarter of the memory the program can use)
// too small for the design's records, from nothing left at all to a byte
// short: the opening runs out of memory, which the answer says on a line
// of its own beside the code 3 clients know (never 3 alone, which sends a
// person to look at the file), on both roads, and no file is left; with
// the budget back, the next conversion converts.
TEST_F(MemoryRefused, MemoryThatRunsOutWhileTheFileIsOpenedIsSaidAsMemory) {
  Errors errors;
  const std::string input = samples.at(0);
  const int32_t budget = CNeoCache::FCacheSize;
  ASSERT_EQ(RunHeadlessConvertCommand(input, Output(), errors.File()), 0);
  const std::string whole = ReadAll(Output());
  std::filesystem::remove(Output());
  errors.Take();
  // The least room above what the cache holds at rest that opens it.
  const auto converts = [&](int32_t room) {
    CNeoCache::FCacheSize = CNeoCache::FCacheUsed + room;
    const int32_t code = RunHeadlessConvertCommand(input, Output(), errors.File());
    std::filesystem::remove(Output());
    return code == 0;
  };
  int32_t short_ = 0, enough = 1;
  for (; !converts(enough); enough *= 2) {
    short_ = enough;
    ASSERT_LT(enough, budget);
  }
  while (enough - short_ > 1) {
    const int32_t middle = short_ + (enough - short_) / 2;
    (converts(middle) ? enough : short_) = middle;
  }
  errors.Take();
  for (const int32_t room : {0, enough / 2, enough - 1}) {
    SCOPED_TRACE("room " + std::to_string(room));
    CNeoCache::FCacheSize = CNeoCache::FCacheUsed + room;
    EXPECT_EQ(RunHeadlessConvertCommand(input, Output(), errors.File()), kArchiveNotOpened);
    EXPECT_EQ(errors.Take(), std::string(kOpeningOutOfMemory) + "\n");
    EXPECT_EQ(Left(), std::vector<std::string>{});

    std::string message, ignored;
    ASSERT_EQ(server.Initialize(ignored), 0);
    EXPECT_EQ(server.Convert(input, Output(), message), kArchiveNotOpened);
    EXPECT_EQ(message, kOpeningOutOfMemory);
    EXPECT_EQ(Left(), std::vector<std::string>{});
  }
  CNeoCache::FCacheSize = budget;
  EXPECT_EQ(RunHeadlessConvertCommand(input, Output(), errors.File()), 0);
  EXPECT_EQ(ReadAll(Output()), whole);
  EXPECT_EQ(errors.Take(), "");
}

}  // namespace
