// Sequence names as the files of Linux tools write them, in UTF-8, reach a
// design as the program's own characters, in the program as its start-up
// makes it: a client of another process sets a new design's sequence file
// ('seqf') to a file of each text format, whose entry (or, for the formats
// whose entries the readers do not name, the file itself) is named in
// UTF-8. An "é" is one character, not the two a byte-by-byte reading made
// of it ("√©"); a character the program's set lacks is a "?", which
// standard error says of the name, where no alert waits for a person (a
// person choosing the file is told in alert 1058); a name that is not UTF-8
// (the text of a Macintosh program) reads as it did. File > Export names
// its file by the name in UTF-8, cut after a whole character, and says so.
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentAlerts.h"
#include "converter/documents/MultiplexDocument.h"
#include "converter/export/tests/DesignsProgram.h"
#include "converter/model/results/PCRResults.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/Scripting.h"
#include "platform/toolbox/Aliases.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/StandardFile.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char kBases[] = "ACGTTGCAACGTACGGATCCAGTCAGTTGCAAGCTTAGCA";

std::string Times(const std::string& unit, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += unit;
  return out;
}

struct ImportNames : DesignsProgram {
  ImportNames() : DesignsProgram(1 << 30) {}

  // A new DNA PCR design in front, searching only when asked.
  TDNAPCRDocument* NewDesign() {
    app->OpenNewForCommand(TDNAPCRDocument::kNewCommand);
    app->RunUntilIdle();
    TDNAPCRDocument* design = FrontDesign();
    if (design) design->SetAutoFind(false);
    return design;
  }
  FSSpec Write(const std::string& leaf, const std::string& contents) {
    const std::string path = config.File(leaf);
    std::ofstream(path, std::ios::binary) << contents;
    return MakeFSSpec(path);
  }
  // Sets the design's 'seqf' to the file as a client of another process
  // does; answers the reply's error, what standard error said meanwhile in
  // `said`.
  OSErr SetSequenceFileAsClient(TDNAPCRDocument& design, const FSSpec& file, std::string& said) {
    AliasHandle alias = nullptr;
    if (NewAlias(nullptr, &file, &alias) != noErr) return fnfErr;
    CHandleOwner owner(alias);
    AEDesc property, value;
    CreatePropertySpecifier(design.GetObjectSpecifier(), FourCharCode("seqf"), &property);
    AECreateDesc(FourCharCode("alis"), *alias, GetHandleSize(alias), &value);
    AppleEvent event;
    AECreateAppleEvent(kAECoreSuite, kAESetData, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &event);
    AEPutParamDesc(&event, keyDirectObject, &property);
    AEPutParamDesc(&event, keyAEData, &value);
    int32_t error = -1;
    testing::internal::CaptureStderr();
    AEReceiveEvent(event, [&](const AppleEvent& reply) {
      error = 0;
      AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &error, 4, nullptr);
    });
    app->RunUntilIdle();
    said = testing::internal::GetCapturedStderr();
    return OSErr(error);
  }
  static std::string SequenceName(TDNAPCRDocument& design) {
    Str255 name;
    design.GetPCRResults()->GetFileName(name);
    return PStrToString(name);
  }
};

// Each text format's name, in UTF-8 ("é" two bytes, "™" three, "α" two and
// missing from the program's set), and in Mac Roman bytes that are not
// UTF-8: the design's sequence name, and the words standard error says of
// a name that lost a character. A longer name keeps its first 254 whole
// characters, as many as a stored design's name holds.
TEST_F(ImportNames, EveryTextFormatReadsAUTF8NameAsTheProgramsCharacters) {
  const std::string e = "\xC3\xA9", tm = "\xE2\x84\xA2", alpha = "\xCE\xB1";
  const std::string macE = "\x8E", macTm = "\xAA";
  const std::string genbank = std::string("LOCUS       x  40 bp    DNA\nORIGIN\n        1 ") + kBases + "\n//\n";
  const std::string embl = std::string("ID   x; SV 1; linear; DNA; STD; SYN; 40 BP.\nSQ   Sequence 40 BP;\n     ") +
                           kBases + "\n//\n";
  struct Case {
    const char* what;
    std::string leaf, contents, name;  // name: the design's, in Mac Roman
    bool lost;
  } cases[] = {
      {"FASTA", "a.fasta", ">" + Times(e, 125) + ",made by hand\n" + kBases + "\n", Times(macE, 125), false},
      {"FASTA, mixed", "b.fasta", ">GAPDH" + tm + " caf" + e + ", x\n" + kBases + "\n", "GAPDH" + macTm + " caf" + macE,
       false},
      {"FASTA, a character missing", "c.fasta", ">" + alpha + "-globin" + e + ",x\n" + kBases + "\n",
       "?-globin" + macE, true},
      {"FASTA, Mac Roman", "d.fasta", ">caf\x8E \xAA,x\n" + std::string(kBases) + "\n", "caf\x8E \xAA", false},
      {"IG", "e.ig", ";comment\n" + Times(e, 300) + "\n" + kBases + "1\n", Times(macE, 254), false},
      {"IG, a character cut short at the line's 1,020th byte", "f.ig", ";c\nx" + Times(tm, 400) + "\n" + kBases + "1\n",
       "x" + Times(macTm, 253), false},
      {"*seq:", "g.txt", "*seq: " + Times(tm, 60) + alpha + "\n" + kBases + "\n", Times(macTm, 60) + "?", true},
      {"GenBank", Times(e, 120) + ".gb", genbank, Times(macE, 120) + ".gb", false},
      {"EMBL", alpha + e + ".embl", embl, "?" + macE + ".embl", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TDNAPCRDocument* design = NewDesign();
    ASSERT_NE(design, nullptr);
    ClearRecordedAlerts();
    std::string said;
    EXPECT_EQ(SetSequenceFileAsClient(*design, Write(c.leaf, c.contents), said), noErr);
    EXPECT_EQ(design->GetPCRResults()->GetLength(), 40);
    EXPECT_EQ(SequenceName(*design), c.name);
    // The file as the program holds its name.
    const std::string file = MacRomanToUTF8(UTF8ToMacRoman(c.leaf));
    const std::string words = "OVXToXML: The sequence name \u201c" + MacRomanToUTF8(c.name) + "\u201d read from \u201c" +
                              file + "\u201d holds \u201c?\u201d for each character this program cannot hold.\n";
    EXPECT_EQ(said, c.lost ? words : "");
    EXPECT_TRUE(GetRecordedAlerts().empty());
    design->CloseAndFree();
  }
}

// The person who chooses the file is told in alert 1058.
TEST_F(ImportNames, APersonIsToldOfANameThatLostACharacter) {
  TDNAPCRDocument* design = NewDesign();
  ASSERT_NE(design, nullptr);
  const FSSpec file = Write("globins.fasta", ">\xCE\xB1-globin,x\n" + std::string(kBases) + "\n");
  ClearRecordedAlerts();
  SetFileChooser([file](CommandNumber) { return std::vector<FSSpec>{file}; });
  design->ChooseSequenceFiles();
  SetFileChooser(nullptr);
  app->RunUntilIdle();
  EXPECT_EQ(SequenceName(*design), "?-globin");
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, kNamesChangedAlert);
  EXPECT_EQ(GetRecordedAlerts()[0].params[0],
            "The sequence name \xD2?-globin\xD3 read from \xD2globins.fasta\xD3 holds \xD2?\xD3 for each character "
            "this program cannot hold.");
}

// A multiplex design takes a sequence of each entry: the names that lost a
// character are counted, or the one named.
TEST_F(ImportNames, AMultiplexDesignSaysTheNamesItTookThatLostACharacter) {
  const std::string entries[] = {">\xCE\xB1,x\n", ">b\xC3\xA9,x\n", ">\xCE\xB2,x\n"};
  const struct {
    size_t count;
    std::string words;
  } cases[] = {
      {2, "The sequence name \u201c?\u201d read from \u201cm2.fasta\u201d holds"},
      {3, "2 sequence names read from \u201cm3.fasta\u201d hold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    app->OpenNewForCommand(TMultiplexPCRDocument::kNewCommand);
    app->RunUntilIdle();
    TDNAPCRDocument* design = FrontDesign();
    ASSERT_NE(design, nullptr);
    design->SetAutoFind(false);
    std::string text;
    for (size_t i = 0; i < c.count; ++i) text += entries[i] + kBases + "\n";
    std::string said;
    EXPECT_EQ(SetSequenceFileAsClient(*design, Write("m" + std::to_string(c.count) + ".fasta", text), said), noErr);
    EXPECT_EQ(said, "OVXToXML: " + c.words + " \u201c?\u201d for each character this program cannot hold.\n");
    design->CloseAndFree();
  }
}

// A name of 125 "é" set by a script exports as a file named by its first
// 121 in UTF-8 (242 bytes, then " Primers.ovx": 254), and the export's
// note says the name's 125 characters and the 121 kept.
TEST_F(ImportNames, AScriptsUTF8NameExportsUnderItsOwnCharacters) {
  TDNAPCRDocument* design = NewDesign();
  ASSERT_NE(design, nullptr);
  const std::string e = "\xC3\xA9";
  std::string said;
  ASSERT_EQ(SetSequenceFileAsClient(*design, Write("long.fasta", ">" + Times(e, 125) + ",x\n" + kBases + "\n"), said),
            noErr);
  ClearRecordedAlerts();
  EXPECT_EQ(Command(kExportCommand), noErr);
  const std::string path = Folder() + "/" + Times(e, 121) + " Primers.ovx";
  EXPECT_TRUE(std::filesystem::exists(path)) << path;
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, kExportNameCutAlert);
  EXPECT_EQ(GetRecordedAlerts()[0].params[0], UTF8ToMacRoman(path));
  EXPECT_EQ(GetRecordedAlerts()[0].params[1], "125");
  EXPECT_EQ(GetRecordedAlerts()[0].params[2], "121");
}

}  // namespace
