/*
 * Keeps what a reader found in one sequence entry and answers it to the consumer of the import. A
 * reader fills MTempDataSource through its setters; its bases lie either in a handle or in an
 * array, and setting one gives up the other. Features are read by 1-based index as often as
 * wanted, while taking an intron removes it, so the introns can be walked once. CMemoryDataSource
 * answers the same questions from letters held in memory.
 */
#include "converter/import/ImportDataSource.h"

#include "converter/model/base/TextHelpers.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/Lists.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cstring>
#include <new>

// Empty text is kept as no block; otherwise the block holds just the length byte and the text, so
// 5 characters take 6 bytes.
void CShortPString::Set(ConstStr255Param text) {
  if (text[0] == 0) {
    fBytes.reset();
    return;
  }
  auto bytes = std::make_unique_for_overwrite<uint8_t[]>(size_t(text[0]) + 1);
  std::memcpy(bytes.get(), text, size_t(text[0]) + 1);
  fBytes = std::move(bytes);
}

void CShortPString::Get(StringPtr out) const {
  if (fBytes) {
    PStrCopy(out, fBytes.get());
  } else {
    out[0] = 0;
  }
}

// The lists own their placeholders, so these are freed before the list that points to them.
MTempDataSource::~MTempDataSource() {
  if (fBases) DisposeHandle(fBases);
  if (fFeatureList) {
    fFeatureList->FreeAll();
    fFeatureList->Free();
  }
  if (fIntronList) {
    fIntronList->FreeAll();
    fIntronList->Free();
  }
}

// Null when no bases were set; the pointer is good only until bases are set again.
const uint8_t* MTempDataSource::GetBases() const {
  if (fBaseCopy) return fBaseCopy.get();
  return fBases ? reinterpret_cast<const uint8_t*>(*fBases) : nullptr;
}

// Clamped to fit 16 bits; GetFeatureItemsRead keeps the full number, so the two differ when items
// are left out.
int16_t MTempDataSource::GetFeatureCount() const {
  return int16_t(std::clamp<int32_t>(GetFeatureItemsRead(), 0, kMostImportFeatureItems));
}

int32_t MTempDataSource::GetFeatureItemsRead() const { return fFeatureList ? int32_t(fFeatureList->GetSize()) : 0; }

CImportFeatureItem MTempDataSource::GetFeatureAt(int16_t index) const {
  // With no list the count is 0 and every index is refused, so the list is not touched while null.
  if (index < 1 || index > GetFeatureCount()) RaiseFailure(paramErr);
  const auto* holder = static_cast<const TFeaturePlaceHolder*>(fFeatureList->At(index));
  return {uint32_t(holder->fKind), holder->fStart, holder->fStop};
}

void MTempDataSource::GetRepeatMotif(StringPtr motif) const { fTargetMotif.Get(motif); }

bool MTempDataSource::TakeFirstIntron(CImportIntron& intron) {
  if (!fIntronList || fIntronList->IsEmpty()) return false;
  // The list is ordered by stop, so of stops 900 and 300 the 300 comes out first. The owner frees
  // the placeholder on return.
  TObjectOwner<TFeaturePlaceHolder> first(static_cast<TFeaturePlaceHolder*>(fIntronList->First()));
  fIntronList->DeleteElementsAt(1, 1);
  intron = {first->fStart, first->fStop};
  return true;
}

void MTempDataSource::GetSequenceName(StringPtr name) const { fEntryName.Get(name); }

// Takes over the handle. Passing the handle already held just sets a new length.
void MTempDataSource::SetBases(Handle bases, int32_t length) {
  if (fBases && fBases != bases) DisposeHandle(fBases);
  fBases = bases;
  fBaseCopy.reset();
  fLength = length;
}

void MTempDataSource::SetBaseCopy(const uint8_t* codes, int32_t length) {
  if (length < 0) RaiseFailure(paramErr);
  // Allocated before the old bases go, so a failure leaves the entry as it was.
  std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[size_t(length)]);
  FailNIL(copy.get());
  std::copy_n(codes, length, copy.get());
  if (fBases) DisposeHandle(fBases);
  fBases = nullptr;
  fBaseCopy = std::move(copy);
  fLength = length;
}

TSortedList& MTempDataSource::GetFeatureList() {
  if (!fFeatureList) fFeatureList = new TSortedList;
  return *fFeatureList;
}

TIntronList& MTempDataSource::GetIntronList() {
  if (!fIntronList) fIntronList = new TIntronList;
  return *fIntronList;
}

void MTempDataSource::AddPlaceHolder(int32_t kind, int32_t start, int32_t stop) {
  TSortedList& list = GetFeatureList();
  TObjectOwner<TFeaturePlaceHolder> holder = MakePlaceHolder(kind, start, stop);
  // Appended: kept in the order read (FeaturePlaceHolder.h).
  TObject* object = holder.get();
  list.InsertElementsBefore(list.GetSize() + 1, &object, 1);
  // Released only once the list holds it; if the insertion throws, the owner still frees it.
  holder.release();
}

void MTempDataSource::AddIntronPlaceHolder(int32_t start, int32_t stop) {
  TIntronList& list = GetIntronList();
  TObjectOwner<TFeaturePlaceHolder> holder = MakePlaceHolder(kOpenReadingFrameKind, start, stop);
  list.Insert(holder.get());
  holder.release();
}

void MTempDataSource::SetTargetMotif(ConstStr255Param motif) {
  fTargetFlag = 1;
  fTargetMotif.Set(motif);
}

void MTempDataSource::SetEntryName(ConstStr255Param name, bool lost) {
  fEntryName.Set(name);
  fNameLost = lost ? 1 : 0;
}

// Copies bases, name and the lost mark only; features, introns and motif stay as they are. The
// result is a handle even when the source keeps an array.
void MTempDataSource::CopySequenceFrom(const MTempDataSource& source) {
  const int32_t length = source.GetBaseCount();
  if (length < 0) RaiseFailure(paramErr);
  Handle block = NewHandle(length);
  FailNIL(block);
  if (length > 0) std::memcpy(*block, source.GetBases(), size_t(length));
  SetBases(block, length);
  Str255 name;
  source.GetSequenceName(name);
  SetEntryName(name, source.EntryNameLost());
}

// ---- the in-memory data source -------------------------------------------------

CMemoryDataSource::CMemoryDataSource(const std::string& name, const std::string& letters) : fName(name) {
  fMemoryBases.reserve(letters.size());
  for (const char c : letters) {
    const uint8_t code = GetIUPACIndex(static_cast<unsigned char>(c));
    // Other characters are dropped, so there can be fewer bases than letters.
    if (code != kNotIUPAC) fMemoryBases.push_back(code);
  }
}

int32_t CMemoryDataSource::GetFeatureItemsRead() const {
  return int32_t(std::min<size_t>(fFeatures.size(), INT32_MAX));
}

CImportFeatureItem CMemoryDataSource::GetFeatureAt(int16_t index) const {
  if (index < 1 || index > GetFeatureCount()) RaiseFailure(paramErr);
  return fFeatures[size_t(index - 1)];
}

void CMemoryDataSource::GetRepeatMotif(StringPtr motif) const { PStrFromBytes(motif, fRepeatMotif); }

bool CMemoryDataSource::TakeFirstIntron(CImportIntron& intron) {
  if (fIntrons.empty()) return false;
  intron = fIntrons.front();
  fIntrons.pop_front();
  return true;
}

void CMemoryDataSource::GetSequenceName(StringPtr name) const { PStrFromBytes(name, fName); }

void CMemoryDataSource::SetRepeatMotif(const std::string& motif) {
  fHasRepeatMotif = true;
  // A length-prefixed string holds at most 255 characters.
  fRepeatMotif = motif.substr(0, 255);
}
