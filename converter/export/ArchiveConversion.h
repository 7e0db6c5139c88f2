// The application's steps of opening an archive document for conversion,
// over the export database document:
//
//   1 the export database document on the file, opened hidden (read-only,
//     never written, no alert); a file that does not hold exactly one
//     design record is refused (CDesignCountFailure); every stored object
//     is verified
//   2 its first row selected, and the kind code of that record read
//   3 an empty document of that kind made by the application, which
//   4 copies itself from the database document (MakeTypedDocument)
//   5 the database document closed and freed
//
// A failure anywhere closes and frees what was made and is raised again.
#pragma once

#include "converter/export/Converter.h"

class TExportDocument;

class CArchiveConversionApplication : public CConversionApplication {
 public:
  // A database file object of the export kind (the database host's, or
  // the engine's own when no host is installed).
  TFile* MakeExportFile(const FSSpec& spec) override;
  std::unique_ptr<CConvertibleDocument> OpenStoredDocument(TFile* file) override;

 protected:
  // Steps 3 and 4: the typed document of the stored kind, filled from the
  // database document. A failure that has already closed and freed the
  // database document sets `databaseGone`. The base makes none: it raises
  // unimpErr (-4); the assay documents make them (DocumentConversion.h).
  virtual std::unique_ptr<CConvertibleDocument> MakeTypedDocument(int16_t kind, TExportDocument& database,
                                                                  bool& databaseGone);
};
