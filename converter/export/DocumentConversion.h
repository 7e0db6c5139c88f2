// The assay documents' part of opening an archive document for
// conversion: the typed document of the stored kind, made by the
// application's kind table and filled from the export database document,
// handed out as a convertible document that owns it.
#pragma once

#include "converter/export/ArchiveConversion.h"
#include "platform/toolbox/Files.h"

class TAlleleSpecificPCRDocument;
class TAmpliScribeApplication;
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
  // The alignment of an allele-specific document (none for other kinds).
  int32_t GetAlignedSequenceCount() const override;
  int32_t GetAlignmentLength() const override;
  char GetAlignedBase(int32_t sequence, int32_t column) const override;
  void GetAlignedSequenceName(int32_t sequence, StringPtr name) const override;
  bool IsAlignedSequenceIncluded(int32_t sequence) const override;
  TDNAPCRDocument* GetDocument() const { return fDocument; }

 private:
  TDNAPCRDocument* fDocument;
  // The same document when it is allele-specific, else null.
  TAlleleSpecificPCRDocument* fAlleleSpecific;
};

// The stored classes and the document kinds it needs are registered by the
// application's start-up (the class table belongs to the application
// object), so a conversion needs a started application.
class CDocumentConversionApplication : public CArchiveConversionApplication {
 protected:
  std::unique_ptr<CConvertibleDocument> MakeTypedDocument(int16_t kind, TExportDocument& database,
                                                          bool& databaseGone) override;
};

// The converter in a process that does not run the desktop program (the
// command-line road, the tests, the fuzzer, the benchmarks): the
// application object started without a frame or an event loop, since the
// typed documents post their commands to it, and the program's conversion
// application installed. Both end with the session; an application object
// already running is used as it is.
class CHeadlessConverter {
 public:
  // Raises the start-up's failure. A conversion only reads the preference
  // file (fsRdPerm); a tool that opens the archive as the desktop program
  // does, which stores its alias and open flag there, asks for fsRdWrPerm.
  explicit CHeadlessConverter(int8_t preferencePermission = fsRdPerm);
  ~CHeadlessConverter();
  CHeadlessConverter(const CHeadlessConverter&) = delete;
  CHeadlessConverter& operator=(const CHeadlessConverter&) = delete;

 private:
  TAmpliScribeApplication* fApplication = nullptr;  // owned when started here
  std::unique_ptr<CConversionApplication> fConversion;
  CConversionApplication* fPrevious = nullptr;
};

// OVXToXML --convert IN OUT: RunConvertCommand inside a headless converter.
// A start-up failure answers its error and says so on `errors`, with what
// failed and where in the start's words ("The converter could not start
// (error -54): the preference file ... could not be opened: its folder ...
// may not be written (permission denied).").
int32_t RunHeadlessConvertCommand(std::string_view inputPath, std::string_view outputPath, std::FILE* errors);

// The application the program converts with: the assay documents over the
// archive.
std::unique_ptr<CConversionApplication> MakeProgramConversionApplication();
