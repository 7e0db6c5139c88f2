#include "converter/archive/ExportDocument.h"

#include "converter/objectdb/NeoDatabase.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/TextUtils.h"

#include <memory>
#include <string>

Str255 gExportFileName = {0};

std::string DesignCountWords(int32_t designs) {
  return "holds " + (designs == 0 ? std::string("no design") : std::to_string(designs) + " designs") +
         " (an export holds one)";
}

void TExportDocument::IExportDocument(TFile* file, bool hide, bool oneDesign) {
  // A new file is said by the command that makes it, with the file it
  // met: no alert of its own, and the failure names the file's place.
  const bool newFile = !file;
  try {
    CUndoOnFailure abandon([this] { DiscardNewFile(); });
    if (file) {
      initDocument(file, kExportFileType, kExportFileType, kExportFileType);
    } else {
      file = CreateDatabaseFile(kNewExportFileCommand, kExportFileType);
      if (!file) return;
    }
    if (hide) SetHidden();
    OpenDatabase(getDatabase(), !newFile);
    // The class table's counts answer at once, where the verification
    // reads every record of a large archive.
    if (oneDesign) {
      if (const int32_t designs = CountDesignRecords(); designs != 1) throw CDesignCountFailure(designs);
    }
    VerifyAllRecords();
  } catch (const Failure& failure) {
    if (!newFile) throw;
    throw CDatabaseFileFailure(failure, GetFilePlace());
  }
}

TExportDocument* TExportDocument::MakeExportDocument(TFile* file, bool hide, bool oneDesign) {
  auto document = std::make_unique<TExportDocument>();
  document->IExportDocument(file, hide, oneDesign);
  return document.release();
}

void TExportDocument::GetNewFileInfo(int16_t command, NewFileInfo& info) {
  TOVDatabaseParent::GetNewFileInfo(command, info);
  CopyCStringToPascal("Export this document as:", info.fPrompt);
  info.fDialogID = kExportPutFileDialog;
  PStrCopy(info.fDefaultName, gExportFileName);
}

bool TExportDocument::PlacesNewFileWhenClosed() const { return true; }

void RegisterExportDocumentClass() { RegisterClass<TExportDocument>(); }
