// What a design leaves in memory once a person is done with it, in the
// program as its start-up makes it (the object cache's budget a quarter of
// the free memory the test gives it), measured by the bytes the object
// cache holds (CNeoCache::FCacheUsed), a figure that the same steps give
// alike on every run:
// - a walk through an archive: designs imported from files and saved with
//   Control+S one after another, then, the program started again, each
//   opened from the archive window (Control+O, its row chosen, Open) and
//   closed with Control+W: after each close the cache holds what it held
//   after the first, the records the archive's list shows and nothing of
//   the designs' sequences;
// - File > Export of a design whose blocks take more than half the cache's
//   budget, once it is saved and once it is reopened from the archive: the
//   export writes its file, where the blocks the save had written (or the
//   reopening read) and those of the export's record together passed the
//   budget.
#include "converter/archive/ArchiveDocument.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/export/tests/DesignsProgram.h"
#include "converter/model/results/PCRResults.h"
#include "converter/objectdb/NeoCache.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/StandardFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class DesignMemory : public DesignsProgram {
 protected:
  explicit DesignMemory(int64_t freeMemory = int64_t(64) << 20) : DesignsProgram(freeMemory) {}

  // A new design holding the FASTA file `name` of `bases` bases, chosen in
  // the import's file dialog.
  TDNAPCRDocument* ImportedDesign(const std::string& name, int32_t bases) {
    const std::string path = config.File(name);
    std::ofstream(path) << ">" << name << "\n" << DesignTemplate(bases) << "\n";
    app->OpenNewForCommand(TDNAPCRDocument::kNewCommand);
    app->RunUntilIdle();
    TDNAPCRDocument* design = FrontDesign();
    if (!design) return nullptr;
    const FSSpec spec = MakeFSSpec(path);
    SetFileChooser([spec](CommandNumber) { return std::vector<FSSpec>{spec}; });
    design->ChooseSequenceFiles();
    SetFileChooser(nullptr);
    app->RunUntilIdle();
    return design;
  }

  // Control+S, the names dialog answered with the names it offers.
  OSErr Save() {
    ScriptModalDialog([](TWindow&) { return kOKItem; });
    const OSErr error = Command(cSave);
    ClearScriptedDialogs();
    return error;
  }

  // Control+O, the row chosen in the archive window, Open: the design.
  TDNAPCRDocument* OpenRow(int32_t row) {
    if (Command(cOpen) != noErr) return nullptr;
    app->RunUntilIdle();
    auto* archive = dynamic_cast<TOVDatabaseDocument*>(gDatabaseDocument);
    if (!archive) return nullptr;
    archive->SetSelectedRow(row);
    archive->OpenSelectedDocument();
    app->RunUntilIdle();
    return FrontDesign();
  }

  // Control+W of the front design.
  OSErr Close() {
    const OSErr error = Command(cClose);
    app->RunUntilIdle();
    return error;
  }
};

TEST_F(DesignMemory, EachDesignClosedLeavesNothingOfItsBlocksInTheCache) {
  constexpr int32_t kDesigns = 6;
  constexpr int32_t kBases = 100000;
  // What a design may leave behind in the cache: its record as the
  // archive's list holds it (about 2 KB), far below its 100,000 bases.
  constexpr int32_t kRecordRoom = 4096;

  // Imported, saved and closed one after another.
  int32_t afterFirst = 0;
  for (int32_t i = 1; i <= kDesigns; ++i) {
    TDNAPCRDocument* design = ImportedDesign("walk" + std::to_string(i) + ".fasta", kBases);
    ASSERT_NE(design, nullptr);
    ASSERT_EQ(design->GetPCRResults()->GetLength(), kBases);
    ASSERT_EQ(Save(), noErr) << "the save of design " << i;
    ASSERT_EQ(Close(), noErr) << "the close of design " << i;
    ASSERT_EQ(FrontDesign(), nullptr);
    if (i == 1) afterFirst = CNeoCache::FCacheUsed;
    EXPECT_LE(CNeoCache::FCacheUsed, afterFirst + (i - 1) * kRecordRoom) << "after design " << i << " was saved";
  }

  // The program started again; each design opened and closed in turn.
  Restart();
  ASSERT_NE(gDatabaseDocument, nullptr);
  ASSERT_EQ(gDatabaseDocument->CountDocuments(), kDesigns);
  for (int32_t row = 1; row <= kDesigns; ++row) {
    TDNAPCRDocument* design = OpenRow(row);
    ASSERT_NE(design, nullptr) << "row " << row;
    ASSERT_EQ(design->GetPCRResults()->GetLength(), kBases);
    ASSERT_EQ(Close(), noErr) << "the close of row " << row;
    ASSERT_EQ(FrontDesign(), nullptr);
    if (row == 1) afterFirst = CNeoCache::FCacheUsed;
    EXPECT_EQ(CNeoCache::FCacheUsed, afterFirst) << "after row " << row << " was closed";
  }
  EXPECT_TRUE(GetRecordedAlerts().empty());
}

// A budget of 8 MiB; the design's blocks (1,000,000 bases of one byte, the
// Tm and %GC profiles of two bytes a base) take 5 MB of it.
class LargeDesignMemory : public DesignMemory {
 protected:
  LargeDesignMemory() : DesignMemory(int64_t(32) << 20) {}
};

TEST_F(LargeDesignMemory, ADesignOfMoreThanHalfTheBudgetIsExportedAfterItsSaveAndItsReopening) {
  constexpr int32_t kBases = 1000000;
  const std::string exported = Folder() + "/large.fasta Primers.ovx";
  // File > Export: no alert, the export file written.
  const auto exportWithoutAlert = [&](const char* when) {
    std::filesystem::remove(exported);
    ClearRecordedAlerts();
    EXPECT_EQ(Command(kExportCommand), noErr) << when;
    EXPECT_TRUE(GetRecordedAlerts().empty()) << when << ": alert " << GetRecordedAlerts()[0].id;
    EXPECT_TRUE(std::filesystem::exists(exported)) << when;
  };

  TDNAPCRDocument* design = ImportedDesign("large.fasta", kBases);
  ASSERT_NE(design, nullptr);
  CPCRResults& results = *design->GetPCRResults();
  ASSERT_EQ(results.GetLength(), kBases);
  std::vector<int16_t> profile(size_t(kBases), 500);
  results.SetTmProfile(profile.data());
  results.SetGCProfile(profile.data());
  ASSERT_GT(5 * int64_t(kBases), CNeoCache::FCacheSize / 2);
  ASSERT_EQ(Save(), noErr);
  ASSERT_TRUE(GetRecordedAlerts().empty());
  exportWithoutAlert("after the save");

  Restart();
  TDNAPCRDocument* reopened = OpenRow(1);
  ASSERT_NE(reopened, nullptr);
  ASSERT_EQ(reopened->GetPCRResults()->GetLength(), kBases);
  ASSERT_NE(reopened->GetPCRResults()->GetGCProfile(), nullptr);
  exportWithoutAlert("after the reopening");
}

}  // namespace
