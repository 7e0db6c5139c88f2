#include "converter/archive/ExportDocument.h"

#include "converter/objectdb/NeoDatabase.h"
#include "platform/classlib/Failure.h"
#include "platform/toolbox/TextUtils.h"

Str255 gExportFileName = {0};

void TExportDocument::IExportDocument(TFile* file, bool hide) {
  if (file) {
    initDocument(file, kExportFileType, kExportFileType, kExportFileType);
  } else {
    file = CreateDatabaseFile(kNewExportFileCommand, kExportFileType);
    if (!file) return;
  }
  if (hide) SetHidden();
  try {
    OpenDatabase(getDatabase());
    VerifyAllRecords();
  } catch (...) {
    AbandonDatabase();
    throw;
  }
}

TExportDocument* TExportDocument::MakeExportDocument(TFile* file, bool hide) {
  auto* document = new TExportDocument;
  try {
    document->IExportDocument(file, hide);
  } catch (...) {
    delete document;
    throw;
  }
  return document;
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
