/*
 * Lets an assay document be converted to XML: an adapter answers the converter's questions from a
 * typed document, and a scoped object puts the conversion application in place for a run from the
 * command line. The adapter owns its document and frees it when it is destroyed. The scoped object
 * must outlive the conversion, because opening the archive and handing the document back both go
 * through the installed application.
 */
#include "converter/export/DocumentConversion.h"

#include "converter/archive/ExportDocument.h"
#include "converter/documents/AlleleSpecificPCRDocument.h"
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/export/Converter.h"
#include "converter/export/ProgramStartup.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/base/Failure.h"

#include <memory>
#include <new>
#include <string>

// The cast gives null for a document of another kind, and the aligned-sequence getters then answer
// as for an empty alignment.
CAssayDocumentSource::CAssayDocumentSource(TDNAPCRDocument* document)
    : fDocument(document), fAlleleSpecific(dynamic_cast<TAlleleSpecificPCRDocument*>(document)) {}

CAssayDocumentSource::~CAssayDocumentSource() {
  // The copy posted a command that refers to the document: it goes first.
  if (gApplication) gApplication->ForgetCommandsOf(fDocument);
  fDocument->Free();
}

int16_t CAssayDocumentSource::GetDocumentType() const { return fDocument->GetDocumentType(); }
const CPCRParams& CAssayDocumentSource::GetSearchParams() const { return *fDocument; }
const CPCRResults& CAssayDocumentSource::GetSequence() const {
  const CPCRResults* results = fDocument->GetPCRResults();
  // Raises a Failure when the document has no results, so the reference handed out is never made
  // from null.
  FailNIL(results);
  return *results;
}

// Sequence indexes past the 16-bit range name no aligned sequence.
int32_t CAssayDocumentSource::GetAlignedSequenceCount() const {
  return fAlleleSpecific ? fAlleleSpecific->GetAlignedSequenceCount() : 0;
}
int32_t CAssayDocumentSource::GetAlignmentLength() const {
  return fAlleleSpecific ? fAlleleSpecific->GetAlignmentLength() : 0;
}
char CAssayDocumentSource::GetAlignedBase(int32_t sequence, int32_t column) const {
  // The range test comes before the narrowing: 32768 cast to int16_t would turn into -32768.
  if (!fAlleleSpecific || sequence > INT16_MAX) return '-';
  return fAlleleSpecific->GetAlignedBase(int16_t(sequence), column);
}
void CAssayDocumentSource::GetAlignedSequenceName(int32_t sequence, StringPtr name) const {
  // A zero length byte makes the name an empty Pascal string, which is what the caller gets when
  // no sequence is looked up.
  name[0] = 0;
  if (fAlleleSpecific && sequence <= INT16_MAX) fAlleleSpecific->GetAlignedSequenceName(int16_t(sequence), name);
}
bool CAssayDocumentSource::IsAlignedSequenceIncluded(int32_t sequence) const {
  return fAlleleSpecific && sequence <= INT16_MAX && fAlleleSpecific->IsAlignedSequenceIncluded(int16_t(sequence));
}

std::unique_ptr<CConvertibleDocument> CDocumentConversionApplication::MakeTypedDocument(int16_t kind,
                                                                                       TExportDocument& database,
                                                                                       bool& databaseGone) {
  TDocument* made = MakeDocumentForCommand(kind, nullptr);
  auto* typed = dynamic_cast<TDNAPCRDocument*>(made);
  // Null here means either that no document was made or that it is of another class.
  if (!typed) {
    FreeIfObject(made);
    RaiseFailure(kRefusedArchiveErr);
  }
  // The adapter takes ownership before the copy, so a copy that raises still drops the document's
  // commands and frees it.
  auto source = std::make_unique<CAssayDocumentSource>(typed);
  // A failed copy closes and frees the database document itself.
  databaseGone = true;
  static_cast<TOVDocument*>(typed)->ImportFromExportDocument(&database);
  // Reached only when the copy succeeded; after a failure the flag stays true, telling the caller
  // not to touch the database again.
  databaseGone = false;
  return source;
}

CHeadlessConverter::CHeadlessConverter(int8_t preferencePermission) {
  // Stays null when an application already runs, so the destructor deletes only one started here.
  // The unique_ptr frees it if the next step raises, since the destructor does not run for a
  // half-built object.
  std::unique_ptr<TAmpliScribeApplication> started(gApplication ? nullptr
                                                                : StartProgramApplication(preferencePermission));
  fConversion = MakeProgramConversionApplication();
  fApplication = started.release();
  fPrevious = SetConversionApplication(fConversion.get());
}

CHeadlessConverter::~CHeadlessConverter() {
  // The previous application goes back first, so the global pointer never refers to the one freed
  // next.
  SetConversionApplication(fPrevious);
  fConversion.reset();
  delete fApplication;
}

int32_t RunHeadlessConvertCommand(std::string_view inputPath, std::string_view outputPath, std::FILE* errors) {
  std::unique_ptr<CHeadlessConverter> converter;
  auto couldNotStart = [errors](OSErr error, const std::string& where) {
    // What failed and where, in the start's own words (the file, and why);
    // memory that ran out is said as such.
    const std::string why = where.empty() && error == memFullErr ? ConversionErrorMessage(error) : where;
    if (!why.empty()) {
      std::fprintf(errors, "The converter could not start (error %d): %s.\n", int(error), why.c_str());
    } else {
      std::fprintf(errors, "The converter could not start (error %d).\n", int(error));
    }
    // An error of 0 becomes -1, so a failed start is never taken for success.
    return error ? int32_t(error) : -1;
  };
  try {
    converter = std::make_unique<CHeadlessConverter>();
  } catch (const Failure& failure) {
    const auto* start = dynamic_cast<const CStartupFailure*>(&failure);
    return couldNotStart(failure.GetError(), start ? start->GetWhere() : std::string());
  } catch (const std::bad_alloc&) {
    return couldNotStart(memFullErr, {});
  }
  return RunConvertCommand(inputPath, outputPath, errors);
}

std::unique_ptr<CConversionApplication> MakeProgramConversionApplication() {
  return std::make_unique<CDocumentConversionApplication>();
}
