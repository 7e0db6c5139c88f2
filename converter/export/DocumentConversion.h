// The assay documents' part of opening an archive document for
// conversion: the typed document of the stored kind, made by the
// application's kind table and filled from the export database document,
// handed out as a convertible document that owns it.
#pragma once

#include "converter/export/ArchiveConversion.h"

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
 public:
  // Registers the archive's stored classes and the document kinds once.
  CDocumentConversionApplication();

 protected:
  std::unique_ptr<CConvertibleDocument> MakeTypedDocument(int16_t kind, TExportDocument& database,
                                                          bool& databaseGone) override;
};
