// mismatched_design_archive: writes into FOLDER an archive (the file the
// program opens beside its preference file) holding one allele-specific
// design whose stored sequence has 20,000 bases and whose stored alignment
// none: the record such a design was saved with when a script gave it a
// sequence file, which cannot be opened again. The drawn run of the
// design kinds (tests/kinds_x11.sh) opens it from the archive's list.
//
// The design is made and saved as the program makes and saves one: a new
// allele-specific document, its bases set, Save As with the names the
// dialog proposes (the consensus's name, "allele1", then " ASP").
#include "converter/documents/AlleleSpecificPCRDocument.h"
#include "converter/export/tools/ArchiveTool.h"
#include "converter/model/results/PCRResults.h"
#include "platform/classlib/Dialogs.h"
#include "platform/toolbox/TextUtils.h"

#include <string>

int main(int argc, char** argv) {
  return MakeArchiveInto(argc, argv, [] {
    std::unique_ptr<TDocument> made(MakeDocumentForCommand(TAlleleSpecificPCRDocument::kNewCommand, nullptr));
    auto* document = dynamic_cast<TAlleleSpecificPCRDocument*>(made.get());
    if (!document) RaiseFailure(paramErr);
    // 20,000 bases of a plain linear congruential generator, no alignment.
    std::string bases;
    for (uint32_t seed = 97; bases.size() < 20000;) {
      seed = seed * 1103515245u + 12345u;
      bases += "ACGT"[(seed >> 16) & 3];
    }
    CPCRResults& results = *document->GetPCRResults();
    results.SetSequenceText(bases.data(), int32_t(bases.size()));
    Str255 name;
    PStrFromBytes(name, "allele1");
    results.SetFileName(name);
    ScriptModalDialog([](TWindow&) { return kOKItem; });
    const bool saved = document->SaveToArchive(kRecordForSaveAs);
    ClearScriptedDialogs();
    if (!saved) RaiseFailure(ioErr);
  });
}
