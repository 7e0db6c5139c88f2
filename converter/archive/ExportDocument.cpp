#include "converter/archive/ExportDocument.h"

#include "converter/objectdb/NeoDatabase.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/TextUtils.h"

#include <memory>

Str255 gExportFileName = {0};

void TExportDocument::IExportDocument(TFile* file, bool hide) {
  if (file) {
    initDocument(file, kExportFileType, kExportFileType, kExportFileType);
  } else {
    file = CreateDatabaseFile(kNewExportFileCommand, kExportFileType);
    if (!file) return;
  }
  if (hide) SetHidden();
  CUndoOnFailure abandon([this] { AbandonDatabase(); });
  OpenDatabase(getDatabase());
  VerifyAllRecords();
}

TExportDocument* TExportDocument::MakeExportDocument(TFile* file, bool hide) {
  auto document = std::make_unique<TExportDocument>();
  document->IExportDocument(file, hide);
  return document.release();
}

void TExportDocument::GetNewFileInfo(int16_t command, NewFileInfo& info) {
  TOVDatabaseParent::GetNewFileInfo(command, info);
  CopyCStringToPascal("Export this document as:", info.fPrompt);
  info.fDialogID = kExportPutFileDialog;
  PStrCopy(info.fDefaultName, gExportFileName);
}

bool TExportDocument::CanReplaceFile(const FSSpec& file) {
  return gDatabaseHost && gDatabaseHost->ConfirmReplace(file);
}

void RegisterExportDocumentClass() { RegisterClass<TExportDocument>(); }
