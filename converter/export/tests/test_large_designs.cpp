// Designs of every size the program takes are kept as a person keeps them,
// in the program as its start-up makes it on a machine with 1 GiB of free
// memory: a GenBank file of the row's bases and reading frames (coding
// regions) imported into a new DNA PCR design, a target set (and, in one
// row, the Tm and %GC profiles a search leaves); Control+S with the names
// dialog answered saves it into the archive; started again, the program
// reopens it from the archive with the same bases, features, target and
// profiles; File > Export writes its export file, and --convert of that
// file gives every base and every reading frame in the XML; the same file
// as a batch member, opened and closed, is finished into the archive.
// Nothing puts up an alert or fails.
//
// The sequence, the frames and the profiles are blob fields of the
// design's record, each one block of its whole length, written by the save
// from memory and read back whole by the reopen and the conversion: every
// row but the control holds blocks past 2 MiB. Each row takes about a
// second (10 s under the sanitizers at most).
#include "converter/archive/DocRecords.h"
#include "converter/documents/BatchDocument.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/export/DocumentConversion.h"
#include "converter/export/tests/DesignsProgram.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/Feature.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TView.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/StandardFile.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What FreeMem reports at the start-up on a machine with 1 GiB free (the
// tests' figure in place of the measured one): a cache budget of 256 MiB.
constexpr int32_t kFreeMemory = 1 << 30;

struct SizeRow {
  const char* name;
  int32_t bases;
  int32_t frames;       // coding regions of the file
  int32_t frameLength;  // bases each
  int32_t spacing;      // between the starts of two frames
  bool profiles;        // the Tm and %GC profiles a search leaves
};

const SizeRow kRows[] = {
    {"Bases3M", 3000000, 0, 0, 0, false},
    {"Bases10M", 10000000, 0, 0, 0, false},
    {"Bases1MFrames32767", 1000000, 32767, 30, 30, false},
    {"Bases99kFrames8000", 99000, 8000, 90, 3, false},
    {"Bases99kFrames20000", 99000, 20000, 90, 3, false},
    {"Bases99kFrames32767", 99000, 32767, 90, 3, false},
    {"Bases1MProfiles", 1000000, 0, 0, 0, true},
    // Kept before too: its one block of 1 MB stays inside a budget of 2 MiB.
    {"Bases1MControl", 1000000, 0, 0, 0, false},
};

// The row's GenBank file: seeded bases, 60 a line, and the k-th coding
// region over bases (k - 1) x spacing + 1 and the frame's length on.
std::string WriteGenBank(const std::string& path, const SizeRow& row) {
  std::ofstream out(path, std::ios::binary);
  out << "LOCUS       sized  " << row.bases << " bp    DNA     linear   SYN 01-JAN-2000\n"
      << "FEATURES             Location/Qualifiers\n";
  for (int32_t k = 0; k < row.frames; ++k) {
    const int32_t start = k * row.spacing + 1;
    out << "     CDS             " << start << ".." << start + row.frameLength - 1 << "\n";
  }
  out << "ORIGIN\n";
  uint32_t seed = uint32_t(row.bases) ^ uint32_t(row.frames);
  std::string line;
  for (int32_t at = 0; at < row.bases; at += 60) {
    char number[16];
    std::snprintf(number, sizeof number, "%9d", at + 1);
    line = number;
    for (int32_t i = at; i < at + 60 && i < row.bases; ++i) {
      if ((i - at) % 10 == 0) line += ' ';
      seed = seed * 1103515245u + 12345u;
      line += "acgt"[(seed >> 16) & 3];
    }
    out << line << "\n";
  }
  out << "//\n";
  return path;
}

void PrintTo(const SizeRow& row, std::ostream* out) { *out << row.name; }

int32_t ReadingFrames(const CPCRResults& results) {
  int32_t frames = 0;
  for (int32_t i = 1; i <= results.GetFeatureCount(); ++i)
    frames += results.GetFeatureAt(i)->GetKind() == kOrfFeatureKind;
  return frames;
}

// What the design holds that its record keeps: the bases as codes (and as
// letters), each
// feature as kind, start, stop and name, the target, the profiles.
struct DesignValues {
  std::string codes, letters;
  std::vector<std::string> features;
  int32_t targetStart = 0, targetStop = 0;
  std::vector<int16_t> tm, gc;

  explicit DesignValues(const CPCRResults& results) {
    codes.assign(reinterpret_cast<const char*>(results.GetCodes()), size_t(results.GetLength()));
    letters.resize(codes.size());
    for (int32_t p = 1; p <= results.GetLength(); ++p) letters[size_t(p - 1)] = results.GetBaseChar(p);
    for (int32_t i = 1; i <= results.GetFeatureCount(); ++i) {
      const TFeature* feature = results.GetFeatureAt(i);
      features.push_back(std::to_string(feature->GetKind()) + " " + std::to_string(feature->GetStart()) + " " +
                         std::to_string(feature->GetStop()) + " " + PStrToString(feature->GetNameRef()));
    }
    results.GetTargetRange(targetStart, targetStop, 1);
    if (const int16_t* values = results.GetTmProfile()) tm.assign(values, values + results.GetLength());
    if (const int16_t* values = results.GetGCProfile()) gc.assign(values, values + results.GetLength());
  }
  bool operator==(const DesignValues&) const = default;
};

// The letters of BASES and the START and STOP of each FEATURE in the
// converter's XML.
struct ConvertedValues {
  std::string bases;
  std::vector<std::pair<int32_t, int32_t>> features;
};

std::string Between(const std::string& text, const std::string& open, const std::string& close, size_t& at) {
  const size_t begin = text.find(open, at);
  if (begin == std::string::npos) return at = std::string::npos, "";
  const size_t end = text.find(close, begin + open.size());
  if (end == std::string::npos) return at = std::string::npos, "";
  at = end + close.size();
  return text.substr(begin + open.size(), end - begin - open.size());
}

ConvertedValues ReadConverted(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string xml(std::istreambuf_iterator<char>(in), {});
  ConvertedValues values;
  size_t at = 0;
  values.bases = Between(xml, "<BASES>", "</BASES>", at);
  while (at != std::string::npos) {
    at = xml.find("<FEATURE>", at);
    if (at == std::string::npos) break;
    const std::string start = Between(xml, "<START>", "</START>", at);
    const std::string stop = Between(xml, "<STOP>", "</STOP>", at);
    values.features.emplace_back(std::stoi(start), std::stoi(stop));
  }
  return values;
}

class LargeDesigns : public DesignsProgram, public ::testing::WithParamInterface<SizeRow> {
 protected:
  LargeDesigns() : DesignsProgram(kFreeMemory) {}
};

TEST_P(LargeDesigns, AreSavedReopenedExportedConvertedAndFinishedAsBatchMembers) {
  const SizeRow& row = GetParam();
  const std::string file = WriteGenBank(config.File("sized.gb"), row);
  const FSSpec spec = MakeFSSpec(file);

  // A new design; the file chosen for its import; a target and the
  // profiles a search leaves.
  app->OpenNewForCommand(TDNAPCRDocument::kNewCommand);
  app->RunUntilIdle();
  TDNAPCRDocument* design = FrontDesign();
  ASSERT_NE(design, nullptr);
  SetFileChooser([spec](CommandNumber) { return std::vector<FSSpec>{spec}; });
  design->ChooseSequenceFiles();
  SetFileChooser(nullptr);
  app->RunUntilIdle();
  CPCRResults& results = *design->GetPCRResults();
  ASSERT_EQ(results.GetLength(), row.bases);
  ASSERT_EQ(ReadingFrames(results), row.frames);
  results.SetTarget(row.bases / 2, row.bases / 2 + 99);
  if (row.profiles) {
    std::vector<int16_t> profile(size_t(row.bases));
    for (size_t i = 0; i < profile.size(); ++i) profile[i] = int16_t(400 + i % 300);
    results.SetTmProfile(profile.data());
    for (size_t i = 0; i < profile.size(); ++i) profile[i] = int16_t(i % 1000);
    results.SetGCProfile(profile.data());
  }
  const DesignValues made(results);

  // Control+S: the names dialog, answered with the names it offers.
  ScriptModalDialog([](TWindow&) { return kOKItem; });
  ClearRecordedAlerts();
  ASSERT_EQ(Command(cSave), noErr) << "the save";
  ASSERT_TRUE(GetRecordedAlerts().empty()) << "the save: alert " << GetRecordedAlerts()[0].id << " "
                                           << GetRecordedAlerts()[0].params[0];
  ASSERT_NE(gDatabaseDocument, nullptr);
  ASSERT_EQ(gDatabaseDocument->CountDocuments(), 1);
  EXPECT_EQ(design->GetChangeCount(), 0);

  // The program started again: the design reopened from the archive.
  Restart();
  ASSERT_NE(gDatabaseDocument, nullptr);
  ASSERT_EQ(gDatabaseDocument->CountDocuments(), 1);
  gDatabaseDocument->SetSelectedRow(1);
  auto* reopened = dynamic_cast<TDNAPCRDocument*>(app->OpenOldDocument(10101, nullptr));
  ASSERT_NE(reopened, nullptr);
  ASSERT_TRUE(GetRecordedAlerts().empty()) << "the reopen: alert " << GetRecordedAlerts()[0].id;
  EXPECT_TRUE(DesignValues(*reopened->GetPCRResults()) == made) << "the reopened design's values";
  app->RunUntilIdle();

  // File > Export, then --convert of the export file.
  ASSERT_EQ(FrontDesign(), reopened);
  ASSERT_EQ(Command(kExportCommand), noErr) << "the export";
  ASSERT_TRUE(GetRecordedAlerts().empty()) << "the export: alert " << GetRecordedAlerts()[0].id << " "
                                           << GetRecordedAlerts()[0].params[2];
  const std::string exported = Folder() + "/sized.gb Primers.ovx";
  ASSERT_TRUE(std::filesystem::exists(exported));
  // --convert starts the program anew, without a display, in the same
  // configuration folder (the desktop program ended first).
  Stop();
  const std::string xml = config.File("sized.xml");
  EXPECT_EQ(RunHeadlessConvertCommand(exported, xml, stderr), 0) << "--convert";
  const ConvertedValues converted = ReadConverted(xml);
  EXPECT_TRUE(converted.bases == made.letters) << "the converted bases: " << converted.bases.size();
  ASSERT_EQ(int32_t(converted.features.size()), row.frames);
  for (int32_t k = 0; k < row.frames; ++k) {
    const int32_t start = k * row.spacing + 1;
    ASSERT_EQ(converted.features[size_t(k)], std::make_pair(start, start + row.frameLength - 1)) << k;
  }

  // The same file as a batch member of the program started again: opened
  // by a double click on its row, closed by Control+W, finished into the
  // archive.
  Restart();
  app->OpenNewForCommand(10008);
  app->RunUntilIdle();
  auto* batch = dynamic_cast<TBatchPCRDocument*>(app->FrontWindow()->GetDocument());
  ASSERT_NE(batch, nullptr);
  batch->AddMembersForFiles({spec});
  ASSERT_EQ(batch->CountMembers(), 1);
  batch->ShowMemberAt(1);
  app->RunUntilIdle();
  TDocumentFuture* member = batch->GetMemberAt(1);
  ASSERT_NE(member->GetOpenDocument(), nullptr);
  ASSERT_EQ(FrontDesign(), member->GetOpenDocument());
  ASSERT_EQ(Command(cClose), noErr) << "the member's close";
  app->RunUntilIdle();
  ASSERT_TRUE(GetRecordedAlerts().empty()) << "the member's close: alert " << GetRecordedAlerts()[0].id;
  ASSERT_EQ(gDatabaseDocument->CountDocuments(), 2);
  // The record found comes with a reference of the finder's.
  CRecordRef<CNeoPersist> found(gDatabaseDocument->FindDocument(NeoID(member->GetRecordID())));
  auto* stored = dynamic_cast<CPCRDocData*>(found.Get());
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->GetLength(), row.bases);
  const CPCRResults& memberResults = *member->GetOpenDocument()->GetPCRResults();
  ASSERT_EQ(ReadingFrames(memberResults), row.frames);
  int32_t kept = 0;
  for (int32_t i = 1; i <= memberResults.GetFeatureCount(); ++i) kept += memberResults.GetFeatureAt(i)->IsStored();
  EXPECT_EQ(stored->GetNumFeatures(), kept);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeDesigns, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<SizeRow>& info) { return std::string(info.param.name); });

}  // namespace
