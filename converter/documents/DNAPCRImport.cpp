// The DNA PCR document's sequence import from a data source (what a file
// reader took out of one entry of a sequence file).
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/DNAPCRCommands.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentAlerts.h"
#include "converter/import/FileTypes.h"
#include "converter/import/ImportFiles.h"
#include "converter/import/ImportDataSource.h"
#include "converter/import/IntronSplice.h"
#include "converter/import/SequenceImport.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/Feature.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/Scripting.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/base/Lists.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Aliases.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Free memory a sequence of n bases needs to be loaded.
constexpr int64_t kImportBytesPerBase = 20;
constexpr int64_t kImportReserve = 140000;
// Copies of the repeat motif the target covers.
constexpr int32_t kRepeatCopies = 8;
// Largest IUPAC base code.
constexpr uint8_t kMaxBaseCode = 15;

}  // namespace

void TDNAPCRDocument::LoadCheckedSource(MTempDataSource& source, ConstStr255Param name,
                                        const std::vector<CImportIntron>& introns,
                                        const std::function<void()>& makeRoom) {
  FailNIL(fResults);
  // Every part of the source is checked before anything changes, so that a
  // refused import leaves the document as it was.
  const int32_t n = source.GetBaseCount();
  if (n < 0 || (n > 0 && !source.GetBases())) RaiseFailure(paramErr);
  for (int32_t i = 0; i < n; ++i)
    if (source.GetBases()[i] > kMaxBaseCode) RaiseFailure(paramErr);
  CheckImportMemory(n);

  // The transcript: every intron cut out at its place in the entry (none
  // for a source without introns); each intron lies on the entry.
  const CIntronSplice splice(introns, n);
  if (splice.HasCuts() && splice.GetTranscriptLength() < 1) RaiseFailure(paramErr, kIntronsCoverEveryBaseMessage);

  // Every item lies on the entry, and is laid at its place in the
  // transcript (an item whose every base was cut is left out); a junction
  // marks each place where two exons meet.
  const int32_t count = source.GetFeatureCount();
  std::vector<CDNAObj::CFeatureItem> items;
  items.reserve(size_t(std::max(count, 0)));
  for (int32_t i = 1; i <= count; ++i) {
    CImportFeatureItem item = source.GetFeatureAt(int16_t(i));
    if (item.start < 0 || item.start > n || item.stop < 0 || item.stop > n) RaiseFailure(paramErr);
    if (splice.HasCuts() && !splice.MapStretch(item.start, item.stop)) continue;
    items.push_back(CDNAObj::CFeatureItem{item.kind, item.start, item.stop});
  }
  for (const int32_t junction : splice.Junctions())
    items.push_back(CDNAObj::CFeatureItem{kJunctionFeatureKind, junction, junction});

  if (makeRoom) makeRoom();
  CDNAObj& sequence = *fResults->GetSequenceObject();
  NameSequence(sequence, name);
  if (splice.HasCuts()) {
    std::vector<uint8_t> transcript(size_t(splice.GetTranscriptLength()));
    splice.CopyTranscript(source.GetBases(), transcript.data());
    sequence.SetSequenceCodes(transcript.data(), int32_t(transcript.size()));
  } else {
    sequence.SetSequenceCodes(source.GetBases(), n);
  }
  // Sorted once, not after each of thousands of features.
  sequence.SetSpecialFeatures(items);
  if (source.HasRepeatMotif()) {
    Str255 motif = {0};
    source.GetRepeatMotif(motif);
    sequence.TargetRepeatRegion(motif, 0, kRepeatCopies);
  }
  sequence.SetLocked(true);
}

void TDNAPCRDocument::CheckImportMemory(int32_t bases) {
  const int64_t needed = kImportBytesPerBase * int64_t(bases) + kImportReserve;
  if (needed > INT32_MAX || FreeMem() < needed) RaiseFailure(memFullErr, kFileTooLargeToImportMessage);
  Ptr block = NewPtr(Size(needed));
  if (!block) RaiseFailure(memFullErr, kFileTooLargeToImportMessage);
  DisposePtr(block);
}

int32_t TDNAPCRDocument::ImportableBaseCount() {
  return int32_t(std::max<int64_t>(0, (int64_t(FreeMem()) - kImportReserve) / kImportBytesPerBase));
}

void TDNAPCRDocument::LoadFromDataSource(MTempDataSource& source, ConstStr255Param name,
                                         const std::function<void()>& makeRoom) {
  LoadCheckedSource(source, name, {}, makeRoom);
}

// ---- features left out ---------------------------------------------------------------

std::string TDNAPCRDocument::FeaturesLeftOutWords(const MTempDataSource& source, ConstStr255Param name) {
  const int32_t held = source.GetFeatureCount(), read = source.GetFeatureItemsRead();
  if (read <= held) return {};
  Str255 words;
  GetIndString(words, kFeaturesLeftOutWordsID, read - held == 1 ? 2 : 1);
  return WithParams(PStrToString(words),
                    {GroupedDigits(held), GroupedDigits(read), PStrToString(name), GroupedDigits(read - held)});
}

void TDNAPCRDocument::SayFeaturesLeftOut(const MTempDataSource& source, ConstStr255Param name) {
  if (const std::string words = FeaturesLeftOutWords(source, name); !words.empty())
    SayOnStandardError(MacRomanToUTF8(words));
}

void TDNAPCRDocument::TellImportWords(int16_t alertID, const std::string& words) {
  if (words.empty()) return;
  if (HandlingAnotherProcessEvent()) {
    SayOnStandardError(MacRomanToUTF8(words));
    return;
  }
  ShowAlert(alertID, {words});
}

void TDNAPCRDocument::TellFeaturesLeftOut(const MTempDataSource& source, ConstStr255Param name) {
  TellImportWords(kFeaturesLeftOutAlert, FeaturesLeftOutWords(source, name));
}

// ---- names changed -----------------------------------------------------------------

std::string TDNAPCRDocument::NamesChangedWords(int32_t count, ConstStr255Param name, ConstStr255Param fileName) {
  if (count < 1) return {};
  Str255 words;
  GetIndString(words, kNamesChangedWordsID, count == 1 ? 1 : 2);
  return WithParams(PStrToString(words),
                    {count == 1 ? PStrToString(name) : GroupedDigits(count), PStrToString(fileName)});
}

void TDNAPCRDocument::TellNamesChanged(const CImportedSequence& imported, ConstStr255Param fileName) {
  TellImportWords(kNamesChangedAlert, NamesChangedWords(imported.titleLost ? 1 : 0, imported.title, fileName));
}

// ---- importing a file ------------------------------------------------------------------

namespace {

// The items of the import's words (DocumentAlerts.h, kImportWordsID).
enum : int16_t {
  kImportTheFileWords = 1,
  kScriptImportWords = 2,
  kFileGoneWords = 3,
  kFolderInPlaceWords = 4,
  kFileEndsEarlyWords = 5,
  kFileDamagedWords = 6,
  kFileNotReadWords = 8,
};

std::string ImportWords(int16_t item, std::initializer_list<std::string_view> params = {}) {
  return TDNAPCRDocument::ImportWords(item, params);
}

// Why the import of the file at `path` (in the file system's text) failed,
// in the failure's own words: its message when it has one, else the words
// of its code.
std::string WhyFailed(const Failure& failure, const std::string& path) {
  if (failure.GetMessage() != kNoMessage && gApplication) {
    Str255 text;
    gApplication->GetErrorMessageText(failure.GetMessage(), text);
    return PStrToString(text);
  }
  bool folder = false;
  FSSpec spec;
  switch (failure.GetError()) {
    case fnfErr:
    case dirNFErr:
      if (FSMakeFSSpec(path, &spec) == noErr && FSpGetCatInfo(&spec, &folder) == noErr && folder)
        return ImportWords(kFolderInPlaceWords);
      return ImportWords(kFileGoneWords);
    case eofErr: return ImportWords(kFileEndsEarlyWords);
    case paramErr: return ImportWords(kFileDamagedWords);
    default: return ImportWords(kFileNotReadWords);
  }
}

// Why the import failed: the failure's words, then what a refusal of an
// import adds to them.
std::string WhyImportFailed(const Failure& failure, const std::string& path) {
  std::string why = WhyFailed(failure, path);
  if (const auto* refusal = dynamic_cast<const CImportRefusal*>(&failure)) why += " " + refusal->GetNote();
  return why;
}

// The path of the file an alias names, in the file system's text; empty
// when the alias names none.
std::string AliasFilePath(AliasHandle alias) {
  std::string path;
  if (!alias || GetAliasPath(alias, &path) != noErr) return {};
  return path;
}

// What the import of the file the alias names could not do (`error` its
// code, or none when the file gave the design no bases), told to whoever
// made it: the person in the error alert, which names the file, and a
// script (the import made while an Apple event of another process is
// handled, where nobody is asked) in the same words as its answer (a
// CFailureInWords, raised here), whose error is kNoBasesImportedErr for a
// file without bases.
void TellImportNotDone(AliasHandle alias, OSErr error, const std::string& why) {
  const std::string path = UTF8ToMacRoman(AliasFilePath(alias)), name = path.substr(path.rfind('/') + 1);
  // The error alert says "Could not ^2 (^0). ^1": with an error, its code
  // in the brackets and why after them; without one, why in the brackets.
  const std::string inBrackets = error != noErr ? std::to_string(error) : why;
  const std::string after = error != noErr ? why : std::string();
  if (HandlingAnotherProcessEvent()) {
    std::string words = ImportWords(kScriptImportWords, {path, inBrackets, after});
    while (!words.empty() && words.back() == ' ') words.pop_back();
    RaiseFailureInWords(error != noErr ? error : kNoBasesImportedErr, kNoMessage, words);
  }
  // The file named whole, however long its name.
  ShowAlert(kErrorAlertID, {inBrackets, after, ImportWords(kImportTheFileWords, {name})});
}

constexpr CommandNumber kDropFileCommand = 351;
constexpr DescType kSequenceFileProperty = FourCharCode("seqf");
constexpr DescType typeAlias = FourCharCode("alis");

// The copy of an alias the document keeps.
AliasHandle CopyAlias(AliasHandle alias) {
  Handle copy = alias;
  FailOSErr(HandToHand(&copy));
  return copy;
}

}  // namespace

std::string TDNAPCRDocument::ImportWords(int16_t item, std::initializer_list<std::string_view> params) {
  Str255 words;
  GetIndString(words, kImportWordsID, item);
  return WithParams(PStrToString(words), params);
}

bool TDNAPCRDocument::TakeImportedFile(const CImportedSequence& imported, ConstStr255Param, std::string& whyNone) {
  MTempDataSource& source = *imported.source;
  if (source.GetBaseCount() < 1) {
    // A file of several entries whose first is empty holds a sequence: the
    // words say which one the design looked at.
    bool later = false;
    for (ArrayIndex i = 1; gImportFiles && i <= gImportFiles->GetSize() && !later; ++i) {
      const auto* entry = dynamic_cast<MTempDataSource*>(static_cast<TObject*>(gImportFiles->At(i)));
      later = entry && entry->GetBaseCount() > 0;
    }
    whyNone = later ? ImportWords(kFirstEntryEmptyWords) : "it did not contain a sequence";
    return false;
  }
  // The entry is checked whole before Revert empties the document: a file
  // refused costs nothing of the sequence the document holds.
  LoadFromDataSource(source, imported.title, [this] { Revert(); });
  return true;
}

void TDNAPCRDocument::TellImportLeftOut(const CImportedSequence& imported, ConstStr255Param fileName) {
  TellFeaturesLeftOut(*imported.source, fileName);
  TellNamesChanged(imported, fileName);
}

OSErr TDNAPCRDocument::ImportSequenceFile(AliasHandle alias, const std::function<void()>& taken) {
  // Why the file gave the design no bases, when it gave none.
  std::string whyNone;
  try {
    EmptyFurtherEntries();
    CImportedSequence imported;
    FSSpec spec;
    bool loaded = false;
    if (!alias) {
      if (fResults) fResults->GetSequenceObject()->SetLocked(false);
    } else {
      bool changed = false;
      FailOSErr(ResolveAlias(nullptr, alias, &spec, &changed));
      imported = ::ImportSequenceFile(spec);
      // The alias names the file read; a file refused gives the document
      // back the alias it had.
      const AliasHandle previous = GetSequenceFileAlias();
      SetSequenceFileAlias(CopyAlias(alias));
      {
        CUndoOnFailure keepPrevious([&] {
          DisposeHandle(GetSequenceFileAlias());
          SetSequenceFileAlias(previous);
        });
        loaded = TakeImportedFile(imported, imported.fileName, whyNone);
      }
      if (previous) DisposeHandle(previous);
      if (loaded) {
        if (taken) taken();
      } else if (!HandlingAnotherProcessEvent()) {
        // The alert's ^0 says why, and its ^1 nothing.
        TellImportNotDone(alias, noErr, whyNone);
      }
    }
    InvalidateResults();
    // Told once the views were told of the new sequence: the window behind
    // the alert shows what the document took.
    if (loaded) TellImportLeftOut(imported, imported.fileName);
    StartSearchIfReady();
  } catch (const Failure& failure) {
    if (failure.GetError() != userCanceledErr)
      TellImportNotDone(alias, failure.GetError(), WhyImportFailed(failure, AliasFilePath(alias)));
    return failure.GetError();
  }
  // A script hears of a file that gave the design no bases in its answer,
  // once the import ended as it does for the person.
  if (!whyNone.empty() && HandlingAnotherProcessEvent()) TellImportNotDone(alias, noErr, whyNone);
  return noErr;
}

void TDNAPCRDocument::ChooseSequenceFiles() {
  {
    fBusy = 1;
    CScopeExit notBusy([this] { fBusy = 0; });
    const std::vector<FSSpec> chosen = ChooseFilesForCommand(GetOpenCommand());
    for (const FSSpec& spec : chosen) {
      AliasHandle alias = nullptr;
      FailOSErr(NewAlias(nullptr, &spec, &alias));
      CHandleOwner owner(alias);
      AEAddressDesc self;
      FailOSErr(AECreateCurrentProcessAddress(&self));
      AppleEvent event;
      FailOSErr(AECreateAppleEvent(kAECoreSuite, kAESetData, &self, kAutoGenerateReturnID, kAnyTransactionID, &event));
      AEDesc specifier;
      FailOSErr(CreatePropertySpecifier(GetObjectSpecifier(), kSequenceFileProperty, &specifier));
      FailOSErr(AEPutParamDesc(&event, keyDirectObject, &specifier));
      FailOSErr(AEPutParamPtr(&event, keyAEData, typeAlias, *alias, GetHandleSize(alias)));
      AppleEvent reply;
      FailOSErr(AESend(&event, &reply, kAENoReply, 0, kAEDefaultTimeout));
    }
  }
  // The program's events to itself are handled as they are sent: the
  // imports ran while the design was busy and started no search, so the
  // automatic search starts now, as after a dropped file.
  StartSearchIfReady();
}

bool TDNAPCRDocument::CanAcceptDrag(DragRef drag) const {
  uint16_t count = 0;
  if (CountDragItems(drag, &count) != noErr || count != 1) return false;
  ItemReference item = 0;
  if (GetDragItemReferenceNumber(drag, 1, &item) != noErr) return false;
  FlavorFlags flags = 0;
  const bool locked = fResults && fResults->GetSequenceObject()->IsLocked();
  if (GetFlavorFlags(drag, item, kFlavorTypeText, &flags) == noErr) return !locked;
  if (!IsSequenceEmpty() || GetFlavorFlags(drag, item, kFlavorTypeHFS, &flags) != noErr) return false;
  Size size = 0;
  if (GetFlavorDataSize(drag, item, kFlavorTypeHFS, &size) != noErr || size <= 0) return false;
  std::vector<uint8_t> bytes(size_t(size), 0);
  if (GetFlavorData(drag, item, kFlavorTypeHFS, bytes.data(), &size, 0) != noErr) return false;
  HFSFlavor flavor;
  return UnflattenHFSFlavor(bytes.data(), size, &flavor) && IsImportableFileType(flavor.fileType);
}

TCommand* TDNAPCRDocument::DoMakeDropCommand(CommandNumber command, DragRef drag) {
  if (command != kDropFileCommand) return nullptr;
  ItemReference item = 0;
  FailOSErr(GetDragItemReferenceNumber(drag, 1, &item));
  CObjectOwner<TDropIconCommand> made(new TDropIconCommand);
  made->IDropIconCommand(this, drag, item);
  return made.HandOn();
}
