// counters_archive: writes into FOLDER an archive (the file the program
// opens beside its preference file) holding a DNA PCR, a TaqMan and a
// nested PCR design of 2,000 bases each, their searches done and every
// counter of their searches at 2,147,483,647, the largest a counter holds.
// The drawn run of the interim results (tests/interim_counters_x11.sh)
// opens each from the archive's list and shows its interim results.
//
// Each design is made and saved as the program makes and saves one: a new
// document of its kind, its bases set, the search's counters, profile and
// status as a search leaves them, Save As with the names the dialog
// proposes ("design 1" ... with " PCR", " TaqMan", " Nested"). No search
// runs: a search that counts that far takes hours.
#include "converter/documents/AssayDocuments.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/export/tools/ArchiveTool.h"
#include "converter/model/params/SearchStatistics.h"
#include "converter/model/results/PCRResults.h"
#include "platform/classlib/Dialogs.h"
#include "platform/toolbox/TextUtils.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
  return MakeArchiveInto(argc, argv, [] {
    // Every counter of the record at the largest 32-bit count.
    std::vector<uint8_t> largest(CSearchStatistics::kSize);
    for (size_t i = 0; i < largest.size(); ++i) largest[i] = i % 4 == 3 ? 0x7F : 0xFF;
    int design = 0;
    for (int32_t command : {TDNAPCRDocument::kNewCommand, TTaqManDocument::kNewCommand, TNestedPCRDocument::kNewCommand}) {
      std::unique_ptr<TDocument> made(MakeDocumentForCommand(command, nullptr));
      auto* document = dynamic_cast<TDNAPCRDocument*>(made.get());
      if (!document) RaiseFailure(paramErr);
      // 2,000 bases of a plain linear congruential generator.
      std::string bases;
      for (uint32_t seed = 31u + uint32_t(design); bases.size() < 2000;) {
        seed = seed * 1103515245u + 12345u;
        bases += "ACGT"[(seed >> 16) & 3];
      }
      CPCRResults& results = *document->GetPCRResults();
      results.SetSequenceText(bases.data(), int32_t(bases.size()));
      Str255 name;
      PStrFromBytes(name, "design " + std::to_string(++design));
      results.SetFileName(name);
      const std::vector<int16_t> profile(bases.size(), 50);
      results.SetGCProfile(profile.data());
      auto statistics = std::make_unique<CSearchStatistics>();
      statistics->SetFromBlock(largest.data(), largest.size());
      results.SetStatistics(statistics.release());
      results.SetStatus(CStatus::eDoneCalculating);
      ScriptModalDialog([](TWindow&) { return kOKItem; });
      const bool saved = document->SaveToArchive(kRecordForSaveAs);
      ClearScriptedDialogs();
      if (!saved) RaiseFailure(ioErr);
      made.reset();
      gApplication->RunPendingCommands();
    }
  });
}
