// The DNA PCR document's sequence import from a data source (what a file
// reader took out of one entry of a sequence file).
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/DNAPCRCommands.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentAlerts.h"
#include "converter/import/FileTypes.h"
#include "converter/import/ImportDataSource.h"
#include "converter/import/SequenceImport.h"
#include "converter/model/results/PCRResults.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cstring>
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
                                        const std::vector<CImportIntron>& introns) {
  FailNIL(fResults);
  // Every part of the source is checked before anything changes, so that a
  // refused import leaves the document as it was.
  const int32_t n = source.GetBaseCount();
  if (n < 0 || (n > 0 && !source.GetBases())) RaiseFailure(paramErr);
  for (int32_t i = 0; i < n; ++i)
    if (source.GetBases()[i] > kMaxBaseCode) RaiseFailure(paramErr);
  CheckImportMemory(n);

  // Every item lies on the sequence.
  const int32_t count = source.GetFeatureCount();
  std::vector<CDNAObj::CFeatureItem> items;
  items.reserve(size_t(std::max(count, 0)));
  for (int32_t i = 1; i <= count; ++i) {
    const CImportFeatureItem item = source.GetFeatureAt(int16_t(i));
    if (item.start < 0 || item.start > n || item.stop < 0 || item.stop > n) RaiseFailure(paramErr);
    items.push_back(CDNAObj::CFeatureItem{item.kind, item.start, item.stop});
  }
  // Each intron lies on the sequence as it is after the earlier cuts; a cut
  // takes out the bases first to last.
  int32_t length = n;
  for (const CImportIntron& intron : introns) {
    if (intron.first < 1 || intron.last < intron.first || intron.last > length) RaiseFailure(paramErr);
    length -= intron.last - intron.first + 1;
  }

  CDNAObj& sequence = *fResults->GetSequenceObject();
  sequence.SetFileName(name);
  sequence.SetSequenceCodes(source.GetBases(), n);
  // Sorted once, not after each of thousands of features.
  sequence.SetSpecialFeatures(items);
  for (const CImportIntron& intron : introns) sequence.CutAndMarkJunction(intron.first - 1, intron.last);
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

void TDNAPCRDocument::LoadFromDataSource(MTempDataSource& source, ConstStr255Param name) {
  LoadCheckedSource(source, name, {});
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

void TDNAPCRDocument::TellFeaturesLeftOut(const MTempDataSource& source, ConstStr255Param name) {
  if (HandlingAnotherProcessEvent()) {
    SayFeaturesLeftOut(source, name);
    return;
  }
  const std::string words = FeaturesLeftOutWords(source, name);
  if (words.empty()) return;
  Str255 text;
  PStrFromBytes(text, words.substr(0, 255));
  ShowAlert(kFeaturesLeftOutAlert, text);
}

// ---- importing a file ------------------------------------------------------------------

namespace {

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

OSErr TDNAPCRDocument::ImportSequenceFile(AliasHandle alias, const std::function<void()>& taken) {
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
      CHandleOwner kept(CopyAlias(alias));
      if (AliasHandle previous = GetSequenceFileAlias()) DisposeHandle(previous);
      SetSequenceFileAlias(kept.HandOn());
      MTempDataSource& source = *imported.source;
      if (source.GetBaseCount() < 1) {
        Str255 what, how;
        PStrFromBytes(what, "it did not contain a sequence");
        PStrFromBytes(how, "import the file ");
        PStrCat(how, spec.name);
        ShowAlert(kErrorAlertID, what, reinterpret_cast<ConstStringPtr>(""), how,
                  reinterpret_cast<ConstStringPtr>(""));
      } else {
        // Checked before the reset: a sequence that cannot be loaded must
        // not cost the one the document holds.
        CheckImportMemory(source.GetBaseCount());
        Revert();
        LoadFromDataSource(source, imported.title);
        loaded = true;
        if (taken) taken();
      }
    }
    InvalidateResults();
    // Told once the views were told of the new sequence: the window behind
    // the alert shows what the document took.
    if (loaded) TellFeaturesLeftOut(*imported.source, spec.name);
    StartSearchIfReady();
  } catch (const Failure& failure) {
    if (gApplication) gApplication->ShowError(failure.GetError(), failure.GetMessage());
    return failure.GetError();
  }
  return noErr;
}

void TDNAPCRDocument::ChooseSequenceFiles() {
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
