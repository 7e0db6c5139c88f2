// The assay documents' part of opening an archive document for
// conversion: the typed document of the stored kind, made by the
// application's kind table and filled from the export database document,
// handed out as a convertible document that owns it.
//
// Built when the document kinds are part of the build (their kind table,
// DocumentKinds.h); until then the program's conversion stops after
// reading the stored kind (ArchiveConversion.h).
#pragma once

#include "converter/export/ArchiveConversion.h"

#if __has_include("converter/documents/DocumentKinds.h")
#define AMPLI_CONVERTS_DOCUMENTS 1

class TDNAPCRDocument;

// A typed assay document as the XML builder reads it; owns the document.
class CAssayDocumentSource : public CConvertibleDocument {
 public:
  explicit CAssayDocumentSource(TDNAPCRDocument* document);
  // Drops the commands the document's copy posted, then frees it.
  ~CAssayDocumentSource() override;
  CAssayDocumentSource(const CAssayDocumentSource&) = delete;
  CAssayDocumentSource& operator=(const CAssayDocumentSource&) = delete;

  int16_t GetDocumentType() const override;
  const CPCRParams& GetSearchParams() const override;
  const CPCRResults& GetSequence() const override;
  TDNAPCRDocument* GetDocument() const { return fDocument; }

 private:
  TDNAPCRDocument* fDocument;
};

class CDocumentConversionApplication : public CArchiveConversionApplication {
 protected:
  std::unique_ptr<CConvertibleDocument> MakeTypedDocument(int16_t kind, TExportDocument& database,
                                                          bool& databaseGone) override;
};

#endif
