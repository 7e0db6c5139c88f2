/*
 * Turns a command number into a new document of the kind it names. RegisterDocumentKinds gives the
 * framework one maker for all the commands; when called, it finds the command's row in kKinds, and
 * the row's class name then picks either an entry of kDesignMakers or a branch of
 * MakeDocumentForCommand. Making a document also updates globals: the script document for designs,
 * the request queue, and the last kind used. A new kind therefore needs its row, its maker or
 * branch, and, for a branch, its name in IsBuiltElsewhere.
 */
#include "converter/documents/DocumentKinds.h"

#include "converter/archive/ArchiveDocument.h"
#include "converter/archive/ExportDocument.h"
#include "converter/archive/ResultsDocument.h"
#include "converter/documents/ApplicationCommands.h"
#include "converter/documents/AlleleSpecificPCRDocument.h"
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/AssayDocuments.h"
#include "converter/documents/BatchDocument.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentFiles.h"
#include "converter/documents/MultiplexDocument.h"
#include "converter/documents/PrimerTestDocument.h"
#include "converter/documents/SchedulerDocument.h"
#include "converter/documents/TextDocument.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/TextUtils.h"

#include <array>
#include <memory>
#include <string>


namespace {

// Each row gives the command for a new document, the command for a stored one, the class name and
// the value for gLastDocumentKind. A 0 in the second column means there is no such command, and in
// the last that making the document leaves the global alone. The names must equal the classes'
// kClassName, because all later choices compare them.
constexpr std::array<DocumentKindRow, 18> kKinds = {{
    {10001, 10101, "TDNAPCRDocument", 10001},
    {10002, 10102, "TRTPCRDocument", 10002},
    {10003, 10103, "TNestedPCRDocument", 10003},
    {10004, 10104, "TAlleleSpecificPCRDocument", 10004},
    {10005, 10105, "TMultiplexPCRDocument", 10005},
    {10006, 10106, "TCycleSequencingPrimerDocument", 10006},
    {10008, 10108, "TBatchPCRDocument", 0},
    {10012, 10112, "TTaqManDocument", 10012},
    {10013, 10113, "TSequencingPrimerDocument", 10013},
    {10016, 10114, "TTaqManMGBDocument", 10016},
    {10015, 10115, "TPrimerTestDocument", 0},
    {10017, 10117, "TPrimerTestMGBDocument", 0},
    {10014, 0, "TTEDocument", 0},
    {9985, 9986, "TOVPreferenceDocument", 0},
    {9990, 9991, "TExportDocument", 0},
    {9992, 0, "TResultsDocument", 0},
    {9997, 9998, "TOVDatabaseDocument", 0},
    {9999, 0, "TSchedulerDocument", 0},
}};

// A design document of class T, initialised by `init`; it becomes the
// document the scripting commands address.
template <class T>
TDocument* MakeDesignDocument(void (T::*init)()) {
  // Held by a unique_ptr until the initialiser has returned, so a failure raised as an exception
  // frees the document. The global is set only after that and does not come to point at a
  // half-built one.
  auto document = std::make_unique<T>();
  (document.get()->*init)();
  gScriptDocument = document.get();
  // Ownership passes to the caller; gScriptDocument keeps a plain pointer to the same object.
  return document.release();
}

// Pairs a class name with a function that takes no arguments, so a design maker cannot receive the
// file that MakeDocumentForCommand was given.
struct DesignMaker {
  std::string_view className;
  TDocument* (*make)();
};

// T is deduced from the member pointer, so each class here must declare its initialiser itself:
// the address of an inherited one has the base class's type, and a base document would be made.
constexpr DesignMaker kDesignMakers[] = {
    {TDNAPCRDocument::kClassName, [] { return MakeDesignDocument(&TDNAPCRDocument::IDNAPCRDocument); }},
    {TTaqManDocument::kClassName, [] { return MakeDesignDocument(&TTaqManDocument::ITaqManDocument); }},
    {TTaqManMGBDocument::kClassName, [] { return MakeDesignDocument(&TTaqManMGBDocument::ITaqManMGBDocument); }},
    {TSequencingPrimerDocument::kClassName,
     [] { return MakeDesignDocument(&TSequencingPrimerDocument::ISequencingPrimerDocument); }},
    {TCycleSequencingPrimerDocument::kClassName,
     [] { return MakeDesignDocument(&TCycleSequencingPrimerDocument::ICycleSequencingPrimerDocument); }},
    {TRTPCRDocument::kClassName, [] { return MakeDesignDocument(&TRTPCRDocument::IRTPCRDocument); }},
    {TNestedPCRDocument::kClassName, [] { return MakeDesignDocument(&TNestedPCRDocument::INestedPCRDocument); }},
    {TMultiplexPCRDocument::kClassName,
     [] { return MakeDesignDocument(&TMultiplexPCRDocument::IMultiplexPCRDocument); }},
    {TAlleleSpecificPCRDocument::kClassName,
     [] { return MakeDesignDocument(&TAlleleSpecificPCRDocument::IAlleleSpecificPCRDocument); }},
};

const DesignMaker* FindDesignMaker(std::string_view className) {
  for (const DesignMaker& maker : kDesignMakers)
    if (maker.className == className) return &maker;
  return nullptr;
}

TDocument* MakeArchiveDocument(TFile* file) {
  auto document = std::make_unique<TOVDatabaseDocument>();
  document->IOVDatabaseDocument(file);
  return document.release();
}

// The report of the archive's selected result, titled by its sequence name
// and date.
TDocument* MakeResultsDocument() {
  auto document = std::make_unique<TResultsDocument>();
  document->IResultsDocument();
  Str255 title;
  document->MakeUntitledName(title);
  document->SetTitle(title);
  return document.release();
}

// A primer test calculator, named "#<n>" by its kind's counter.
template <class T>
TDocument* MakePrimerTest() {
  auto document = std::make_unique<T>();
  document->IPrimerTestDocument();
  Str255 title;
  // The title is set only when MakeUntitledName answers true; otherwise the Str255 may hold
  // nothing usable.
  if (document->MakeUntitledName(title)) document->SetTitle(title);
  return document.release();
}

// The text document of a generated text (gOrderText, gOrderTitle).
TDocument* MakeTextDocument(TFile* file) {
  auto document = std::make_unique<TTEDocument>();
  document->ITEDocument(file, kTextFileType, TTEDocument::kGeneratedViewID);
  return document.release();
}

// Names the classes that have a branch in MakeDocumentForCommand. The two must agree: a class
// missing here is not registered, and one listed without a branch is registered but raises
// kKindNotBuiltErr when chosen.
bool IsBuiltElsewhere(std::string_view className) {
  return className == TExportDocument::kClassName || className == TOVDatabaseDocument::kClassName ||
         className == TSchedulerDocument::kClassName || className == TPrimerTestDocument::kClassName ||
         className == TPrimerTestMGBDocument::kClassName || className == TTEDocument::kClassName ||
         className == TBatchPCRDocument::kClassName || className == TResultsDocument::kClassName;
}

TDocument* MakeRequestQueue() {
  auto* queue = new TSchedulerDocument;
  queue->ISchedulerDocument();
  gSchedulerDocument = queue;
  return queue;
}

}  // namespace

std::span<const DocumentKindRow> DocumentKindTable() { return kKinds; }

const DocumentKindRow* FindDocumentKind(int32_t command) {
  // These two general commands stand in no row, so they are turned into the plain PCR document's
  // command before the search.
  if (command == kNewCommand || command == kAltNewCommand) command = TDNAPCRDocument::kNewCommand;
  // The test for 0 keeps command 0, which is kOpenCommand, from matching the first row that has no
  // stored command.
  for (const DocumentKindRow& row : kKinds)
    if (row.newCommand == command || (row.storedCommand != 0 && row.storedCommand == command)) return &row;
  return nullptr;
}

// Answers null for a command without a row, but raises kKindNotBuiltErr for a row whose class has
// no maker. The caller owns the document returned.
TDocument* MakeDocumentForCommand(int32_t command, TFile* file) {
  const DocumentKindRow* row = FindDocumentKind(command);
  if (!row) return nullptr;
  TDocument* document = nullptr;
  if (const DesignMaker* maker = FindDesignMaker(row->className)) {
    document = maker->make();
  } else if (row->className == TExportDocument::kClassName) {
    // An export file opened is read for its one design: a file of none or
    // of several is refused, in the words of the conversion.
    const bool hide = command == kOpenExportCommand;
    // A new export file passes false twice; the open command passes true for the second argument,
    // and for the third only if there is a file.
    document = TExportDocument::MakeExportDocument(file, hide, hide && file);
  } else if (row->className == TOVDatabaseDocument::kClassName) {
    document = MakeArchiveDocument(file);
  } else if (row->className == TResultsDocument::kClassName) {
    document = MakeResultsDocument();
  } else if (row->className == TSchedulerDocument::kClassName) {
    document = MakeRequestQueue();
  } else if (row->className == TPrimerTestDocument::kClassName) {
    document = MakePrimerTest<TPrimerTestDocument>();
  } else if (row->className == TPrimerTestMGBDocument::kClassName) {
    document = MakePrimerTest<TPrimerTestMGBDocument>();
  } else if (row->className == TBatchPCRDocument::kClassName) {
    auto batch = std::make_unique<TBatchPCRDocument>();
    batch->IBatchPCRDocument();
    document = batch.release();
  } else if (row->className == TTEDocument::kClassName) {
    document = MakeTextDocument(file);
  } else {
    RaiseFailure(kKindNotBuiltErr);
  }
  // Reached only once the document exists, so a failed attempt leaves the last kind unchanged. A
  // stored command records the row's kind, not itself: 10101 sets 10001.
  if (row->lastKind) gLastDocumentKind = int16_t(row->lastKind);
  if (row->className == TDNAPCRDocument::kClassName) PostTrainingWheels();
  return document;
}

// Compares the title with each list of window titles in turn and adds a number on a match. With
// gDuplicateNameCount at 3, a shown "Design" makes the title "Design #3" and the counter 4.
void MakeTitleUnique(StringPtr title, const std::vector<std::vector<std::string>>& shownTitles) {
  Str255 windowTitle;
  for (const std::vector<std::string>& windows : shownTitles) {
    for (const std::string& shown : windows) {
      PStrFromBytes(windowTitle, shown);
      if (PStringCompare(windowTitle, title) != 0) continue;
      std::string text = PStrToString(title) + " #<<<>>>";
      PStrFromBytes(title, text);
      ReplaceCounterMarker(title, gDuplicateNameCount);
      // Leaves this list only. The next list is compared with the title as just changed, so a
      // title can gain one number per list.
      break;
    }
  }
}

void RegisterDocumentKinds() {
  const auto maker = [](CommandNumber command, TFile* file) { return MakeDocumentForCommand(command, file); };
  for (const DocumentKindRow& row : kKinds) {
    // A row that nothing can build is left unregistered, so the framework gets no maker from here
    // that would only raise a failure.
    const bool built = FindDesignMaker(row.className) || IsBuiltElsewhere(row.className);
    if (!built) continue;
    RegisterDocumentMaker(row.newCommand, maker);
    // Without the test a 0 would register the maker for kOpenCommand.
    if (row.storedCommand) RegisterDocumentMaker(row.storedCommand, maker);
  }
  // Registered apart from the loop because no row holds them; FindDocumentKind translates them
  // when the maker runs.
  RegisterDocumentMaker(kNewCommand, maker);
  RegisterDocumentMaker(kAltNewCommand, maker);
}
