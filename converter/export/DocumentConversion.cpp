#include "converter/export/DocumentConversion.h"

#include "converter/archive/ArchiveSchema.h"
#include "converter/archive/ExportDocument.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "platform/classlib/Failure.h"
#include "platform/classlib/TApplication.h"

CAssayDocumentSource::CAssayDocumentSource(TDNAPCRDocument* document) : fDocument(document) {}

CAssayDocumentSource::~CAssayDocumentSource() {
  // The copy posted a command that refers to the document: it goes first.
  if (gApplication) gApplication->ForgetCommandsOf(fDocument);
  fDocument->Free();
}

int16_t CAssayDocumentSource::GetDocumentType() const { return fDocument->GetDocumentType(); }
const CPCRParams& CAssayDocumentSource::GetSearchParams() const { return *fDocument; }
const CPCRResults& CAssayDocumentSource::GetSequence() const {
  const CPCRResults* results = fDocument->GetPCRResults();
  FailNIL(results);
  return *results;
}

CDocumentConversionApplication::CDocumentConversionApplication() {
  // The stored classes and the document kinds a conversion meets, once per
  // process (the program's start-up does the same).
  static const bool registered = [] {
    if (!CNeoMetaClass::IsValidID(kOVDocDataID)) RegisterArchiveSchema();
    RegisterDocumentKinds();
    return true;
  }();
  (void)registered;
}

std::unique_ptr<CConvertibleDocument> CDocumentConversionApplication::MakeTypedDocument(int16_t kind,
                                                                                       TExportDocument& database,
                                                                                       bool& databaseGone) {
  TDocument* made = MakeDocumentForCommand(kind, nullptr);
  auto* typed = dynamic_cast<TDNAPCRDocument*>(made);
  if (!typed) {
    FreeIfObject(made);
    RaiseFailure(kRefusedArchiveErr);
  }
  auto source = std::make_unique<CAssayDocumentSource>(typed);
  // A failed copy closes and frees the database document itself.
  databaseGone = true;
  static_cast<TOVDocument*>(typed)->ImportFromExportDocument(&database);
  databaseGone = false;
  return source;
}
