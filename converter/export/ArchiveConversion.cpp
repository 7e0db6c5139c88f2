#include "converter/export/ArchiveConversion.h"

#include "converter/archive/ExportDocument.h"
#include "converter/objectdb/NeoDatabase.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/base/Failure.h"

namespace {

// Closes the database document and frees it, also when closing fails.
void CloseAndFree(TExportDocument* database) {
  CObjectOwner<TExportDocument> owner(database);
  database->Close();
}

}  // namespace

TFile* CArchiveConversionApplication::MakeExportFile(const FSSpec& spec) {
  TFile* file = gDatabaseHost ? gDatabaseHost->DoMakeFile(kOpenExportFileCommand, kExportFileType)
                              : new CNeoDatabaseMA(FourCharCode("PCR "), kExportFileType);
  FailNIL(file);
  file->Specify(spec);
  return file;
}

std::unique_ptr<CConvertibleDocument> CArchiveConversionApplication::OpenStoredDocument(TFile* file) {
  // Frees the file object when it fails. An export holds one design: a file
  // of none or of several (the program's archive) is refused, whatever its
  // kind or name.
  TExportDocument* database = TExportDocument::MakeExportDocument(file, true, true);
  bool databaseGone = false;
  std::unique_ptr<CConvertibleDocument> typed;
  {
    CUndoOnFailure close([&] {
      if (!databaseGone) CloseAndFree(database);
    });
    database->SetSelectedRow(1);
    typed = MakeTypedDocument(database->GetSelectedDocumentType(), *database, databaseGone);
  }
  CloseAndFree(database);
  return typed;
}

std::unique_ptr<CConvertibleDocument> CArchiveConversionApplication::MakeTypedDocument(int16_t, TExportDocument&,
                                                                                      bool&) {
  RaiseFailure(-4);  // unimpErr
}
