/*
 * Keeps one nucleotide sequence as an editable buffer of base codes, together with the features,
 * targets, required primers and amplicon requests laid over it. IDNAObj has to run after the
 * constructor, since it creates the buffer and the lists the other methods use. fFeatures owns the
 * features; the target and required lists and the requests merely point at them, so a feature has
 * to leave those before it is freed. Edits of the bases and adjustments of the features are
 * separate calls. SaveFeatureState clones the feature side, and SwapFeatureState exchanges it with
 * the clones for undo and redo.
 */
#include "converter/model/sequence/DNAObj.h"

#include "converter/model/sequence/Translation.h"

#include "converter/model/sequence/SequenceMarking.h"

#include "converter/model/sequence/MolecularWeight.h"

#include "converter/model/base/DNACodes.h"
#include "converter/model/base/TextHelpers.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

namespace {

// A Pascal string: the first byte, 0x0e, is the length, 14, of the characters that follow. It has
// to change with the text.
const unsigned char kNoFileLoaded[] = "\x0eNo File Loaded";

// A code byte outside 0..15 reads as the gap.
inline int CodeIndex(uint8_t code) { return code < kIUPACCodeCount ? code : 0; }

// The trailing () zeroes the buffer, so the bytes after the copied codes already read as the
// closing 0. A capacity of 0 or less still yields one byte, which gives that 0 a place.
std::unique_ptr<uint8_t[]> NewCodeBuffer(int32_t capacity) {
  auto* p = new (std::nothrow) uint8_t[size_t(std::max<int32_t>(capacity, 1))]();
  FailNIL(p);
  return std::unique_ptr<uint8_t[]>(p);
}

}  // namespace

// ---------------------------------------------------------------------------
// TAmpliconRequest

void TAmpliconRequest::IAmpliconRequest(TColorFeature* target, TFeature* requiredForward, TFeature* requiredReverse) {
  // The request borrows these pointers and frees none of them. UnregisterTarget deletes the
  // requests of a departing target, and UnregisterRequired clears the region pointers.
  fTarget = target;
  fRequiredForward = requiredForward;
  fRequiredReverse = requiredReverse;
}

namespace {

// A missing feature reads as -1, -1, the same values that SetForwardPrimerRange and SetTarget use
// for no position.
void RangeOf(const TFeature* feature, int32_t& start, int32_t& stop) {
  start = feature ? feature->GetStart() : -1;
  stop = feature ? feature->GetStop() : -1;
}

}  // namespace

void TAmpliconRequest::GetTargetRange(int32_t& start, int32_t& stop) const { RangeOf(fTarget, start, stop); }

void TAmpliconRequest::GetRequiredForwardRange(int32_t& start, int32_t& stop) const {
  RangeOf(fRequiredForward, start, stop);
}

void TAmpliconRequest::GetRequiredReverseRange(int32_t& start, int32_t& stop) const {
  RangeOf(fRequiredReverse, start, stop);
}

// ---------------------------------------------------------------------------
// Life cycle

CDNAObj::CDNAObj() { PStrCopy(fName, kNoFileLoaded); }

// The lists are emptied with FreeAll before they go, because the features and requests in them are
// released through Free and not by resetting the list pointer.
CDNAObj::~CDNAObj() { FreeEverything(); }

// Frees the elements as well as the list, so it is meant for an owning list. On a list that merely
// points at features it would free them a second time. A null list is accepted, as before IDNAObj
// has run.
void CDNAObj::FreeFeatureList(FeatureListPtr& list) {
  if (list) list->FreeAll();
  list.reset();
}

void CDNAObj::FreeRequestList(std::unique_ptr<TList>& list) {
  if (list) list->FreeAll();
  list.reset();
}

void CDNAObj::FreeEverything() {
  // The special lists only hold features of the owning lists.
  fTargets.reset();
  fRequiredForward.reset();
  fRequiredReverse.reset();
  fSnapshotTargets.reset();
  fSnapshotRequiredForward.reset();
  fSnapshotRequiredReverse.reset();
  FreeRequestList(fRequests);
  FreeRequestList(fSnapshotRequests);
  FreeFeatureList(fFeatures);
  FreeFeatureList(fSnapshotFeatures);
  // The blocks go after the lists above have freed their features, because the clones made by
  // SaveFeatureState lie inside such a block. After an undo the live features may be the ones in a
  // block, hence both are released here.
  fSnapshotBlock.reset();
  fFeatureBlock.reset();
  fForwardPrimerFeature = fReversePrimerFeature = nullptr;
  fSnapshotForwardPrimerFeature = fSnapshotReversePrimerFeature = nullptr;
  fSelectedFeature = nullptr;
  fCodes.reset();
  fCapacity = fLength = 0;
  fHasTmProfile = fHasGCProfile = false;
  fTmProfile.clear();
  fGCProfile.clear();
}

// The lists have to exist before CreatePrimerFeatures, which attaches two features to this
// sequence. Nothing old is freed here beyond what the smart pointers hold, so a used object goes
// through Clear.
void CDNAObj::IDNAObj() {
  fCodes = NewCodeBuffer(kInitialCapacity);
  fCapacity = kInitialCapacity;
  fLength = 0;
  fFeatures = std::make_unique<TFeatureList>();
  fSnapshotFeatures = std::make_unique<TFeatureList>();
  fTargets = std::make_unique<TFeatureList>();
  fRequiredForward = std::make_unique<TFeatureList>();
  fRequiredReverse = std::make_unique<TFeatureList>();
  fSnapshotTargets = std::make_unique<TFeatureList>();
  fSnapshotRequiredForward = std::make_unique<TFeatureList>();
  fSnapshotRequiredReverse = std::make_unique<TFeatureList>();
  fRequests = std::make_unique<TList>();
  fSnapshotRequests = std::make_unique<TList>();
  CreatePrimerFeatures();
  SetInsertionPoint(0);
}

// Back to an empty sequence with fresh lists and new primer features. The file name stays as it
// was, and pointers to earlier features are invalid afterwards, as the features have been freed.
void CDNAObj::Clear() {
  FreeEverything();
  IDNAObj();
}

// ---------------------------------------------------------------------------
// Name

void CDNAObj::GetFileName(StringPtr out) const { PStrCopy(out, fName); }

void CDNAObj::SetFileName(ConstStr255Param name) { PStrCopy(fName, name); }

// ---------------------------------------------------------------------------
// Bases

void CDNAObj::Reallocate(int32_t newCapacity, int32_t keep) {
  // The new buffer is complete before fCodes changes, so a failed allocation leaves the old bases
  // in place. keep must not exceed either capacity.
  auto buffer = NewCodeBuffer(newCapacity);
  if (keep > 0) std::memcpy(buffer.get(), fCodes.get(), size_t(keep));
  fCodes = std::move(buffer);
  fCapacity = newCapacity;
}

// Gives a capacity strictly greater than needed, so that the 0 after the last base fits too. Each
// round adds half the size or step, whichever is larger: with capacity 1000, step 100 and needed
// 2000 it goes 1000, 1500, 2250. Growing by a share keeps repeated single appends from copying the
// buffer each time.
int32_t CDNAObj::GrownCapacity(int32_t capacity, int64_t needed, int32_t step) {
  int64_t grown = capacity;
  while (grown <= needed) grown += std::max<int64_t>(step, grown / 2);
  // The sum is kept in 64 bits, so passing the 32-bit limit shows here instead of wrapping. A need
  // below INT32_MAX is met with exactly that capacity; a larger one fails with memFullErr.
  if (grown > INT32_MAX) {
    if (needed >= INT32_MAX) FailOSErr(memFullErr);
    grown = INT32_MAX;
  }
  return int32_t(grown);
}

// Needs room for the code and the 0 behind it. With capacity 10, a length of 8 still fits (code at
// offset 8, 0 at offset 9), while a length of 9 makes the buffer grow first.
void CDNAObj::AppendCode(uint8_t code) {
  if (fLength + 1 >= fCapacity) Reallocate(GrownCapacity(fCapacity, int64_t(fLength) + 1), fLength);
  fCodes[size_t(fLength)] = code;
  ++fLength;
  fCodes[size_t(fLength)] = 0;
}

// A letter without an IUPAC code is dropped silently, so the length may grow by less than the
// number of letters passed.
void CDNAObj::AppendBase(unsigned char letter) {
  uint8_t code = GetIUPACIndex(letter);
  if (code != kNotIUPAC) AppendCode(code);
}

// Pascal string: text[0] is the length and the letters start at index 1.
void CDNAObj::AppendBases(ConstStr255Param text) {
  for (int i = 1; i <= text[0]; ++i) AppendBase(text[i]);
}

// codes must not point into this sequence's own buffer, because Reallocate releases that buffer
// before the copy below reads from codes.
void CDNAObj::AppendCodes(const uint8_t* codes, int32_t count) {
  if (count <= 0) return;
  // Summed in 64 bits so that a total beyond the 32-bit range reaches GrownCapacity, which rejects
  // it, and does not wrap to a negative length.
  const int64_t length = int64_t(fLength) + count;
  if (length >= fCapacity) Reallocate(GrownCapacity(fCapacity, length), fLength);
  std::memcpy(fCodes.get() + fLength, codes, size_t(count));
  fLength = int32_t(length);
  fCodes[size_t(fLength)] = 0;
}

void CDNAObj::InsertCode(uint8_t code) { InsertCodes(&code, 1); }

// Inserts at the start of the selection, without replacing the selected bases: a caller who wants
// that calls DeleteSelection first. Neither the selection nor the features move here;
// AdjustFeaturesForInsertion does the latter.
void CDNAObj::InsertCodes(const uint8_t* codes, int32_t count) {
  if (count <= 0) return;
  const int32_t g = fSelectionStart;
  if (g >= fLength) {
    AppendCodes(codes, count);
    return;
  }
  if (fLength + count >= fCapacity) {
    // A full buffer would leave no byte after the last base, so it grows
    // already when the codes would fill it exactly.
    auto buffer = NewCodeBuffer(fCapacity + fLength + count + kGrowth);
    std::memcpy(buffer.get(), fCodes.get(), size_t(g));
    std::memcpy(buffer.get() + g, codes, size_t(count));
    std::memcpy(buffer.get() + g + count, fCodes.get() + g, size_t(fLength - g));
    fCapacity += fLength + count + kGrowth;
    fCodes = std::move(buffer);
  } else {
    // The tail moves before the new codes are written, or they would overwrite it; memmove because
    // the two ranges can overlap. With 10 bases, g = 4 and 3 codes, offsets 4..9 move to 7..12 and
    // the codes fill 4..6.
    std::memmove(fCodes.get() + g + count, fCodes.get() + g, size_t(fLength - g));
    std::memcpy(fCodes.get() + g, codes, size_t(count));
  }
  fLength += count;
  fCodes[size_t(fLength)] = 0;
}

// Removes the base just before the insertion point, which is base g counted from 1 and offset g -
// 1 in the buffer. At the start of the sequence there is none and nothing happens. The insertion
// point itself is left for the caller to move.
void CDNAObj::DeleteBackward() {
  const int32_t g = fSelectionStart;
  if (g <= 0 || g > fLength) return;
  std::memmove(fCodes.get() + g - 1, fCodes.get() + g, size_t(fLength - g));
  --fLength;
  fCodes[size_t(fLength)] = 0;
}

// The selection is a pair of offsets with the end excluded: 2 to 5 removes bases 3, 4 and 5. An
// empty or reversed selection does nothing. The selection keeps its old values afterwards, and the
// features are not adjusted.
void CDNAObj::DeleteSelection() {
  const int32_t s = fSelectionStart, e = fSelectionEnd;
  if (e - s <= 0) return;
  std::memmove(fCodes.get() + s, fCodes.get() + e, size_t(fLength - e));
  fLength -= e - s;
  fCodes[size_t(fLength)] = 0;
}

// The extra byte is zero from make_unique, so the copy ends in 0 as the sequence buffer does. An
// empty selection gives a null pointer, not an empty buffer, and the caller has to test for it.
std::unique_ptr<uint8_t[]> CDNAObj::CopySelectionCodes() const {
  const int32_t n = GetSelectionLength();
  if (n <= 0) return nullptr;
  auto copy = std::make_unique<uint8_t[]>(size_t(n) + 1);
  std::memcpy(copy.get(), fCodes.get() + fSelectionStart, size_t(n));
  return copy;
}

std::unique_ptr<char[]> CDNAObj::CopySelectionText() const {
  const int32_t n = GetSelectionLength();
  if (n <= 0) return nullptr;
  auto copy = std::make_unique<char[]>(size_t(n) + 1);
  // The selection start is an offset from 0 while GetBaseChar counts from 1, hence the + 1.
  for (int32_t i = 0; i < n; ++i) copy[size_t(i)] = GetBaseChar(fSelectionStart + i + 1);
  return copy;
}

// Replaces the bases alone; features, selection and profiles keep referring to the earlier
// sequence until the caller resets them. The codes are copied before the old buffer is released,
// and a negative count is taken as 0.
void CDNAObj::SetSequenceCodes(const uint8_t* codes, int32_t count) {
  count = std::max<int32_t>(count, 0);
  auto buffer = NewCodeBuffer(count + kGrowth);
  if (count > 0) std::memcpy(buffer.get(), codes, size_t(count));
  fCodes = std::move(buffer);
  fCapacity = count + kGrowth;
  fLength = count;
}

void CDNAObj::SetSequenceText(const char* characters, int32_t count) {
  count = std::max<int32_t>(count, 0);
  // Sized for every character being a base, so the loop needs no check for room. Characters
  // without an IUPAC code are skipped, and fLength becomes the number kept, not count.
  auto buffer = NewCodeBuffer(count + kGrowth);
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t code = GetIUPACIndex(static_cast<unsigned char>(characters[i]));
    if (code != kNotIUPAC) buffer[size_t(kept++)] = code;
  }
  fCodes = std::move(buffer);
  fCapacity = count + kGrowth;
  fLength = kept;
}

// The letter table is one flat string of rows, a row for each alphabet and case: row start plus
// code gives the letter. The accessors below differ in the row alone. p counts from 1 and is not
// checked against the length.
char CDNAObj::GetBaseChar(int32_t p) const { return kIUPACLetters[kLetterRow + CodeIndex(GetBaseCode(p))]; }
char CDNAObj::GetLowerBaseChar(int32_t p) const { return kIUPACLetters[kLowerLetterRow + CodeIndex(GetBaseCode(p))]; }
// The complement of the base at p itself. Nothing is reversed here; GetReverseComplementText does
// that by walking the positions downwards.
char CDNAObj::GetComplementChar(int32_t p) const {
  return kIUPACLetters[kComplementLetterRow + CodeIndex(GetBaseCode(p))];
}
char CDNAObj::GetLowerComplementChar(int32_t p) const {
  return kIUPACLetters[kLowerComplementLetterRow + CodeIndex(GetBaseCode(p))];
}
char CDNAObj::GetRNAChar(int32_t p) const { return kIUPACLetters[kRNALetterRow + CodeIndex(GetBaseCode(p))]; }
char CDNAObj::GetLowerRNAChar(int32_t p) const { return kIUPACLetters[kLowerRNALetterRow + CodeIndex(GetBaseCode(p))]; }
char CDNAObj::GetRNAComplementChar(int32_t p) const {
  return kIUPACLetters[kRNAComplementLetterRow + CodeIndex(GetBaseCode(p))];
}
char CDNAObj::GetLowerRNAComplementChar(int32_t p) const {
  return kIUPACLetters[kLowerRNAComplementLetterRow + CodeIndex(GetBaseCode(p))];
}

// ---------------------------------------------------------------------------
// Selection and texts

void CDNAObj::SetSelection(int32_t start, int32_t end) {
  // Values past the end are cut to the length, but negative values and a start behind the end pass
  // through unchanged. The caller supplies offsets of 0 or more.
  fSelectionStart = std::min(start, fLength);
  fSelectionEnd = std::min(end, fLength);
}

// Writes the bases first .. first + count - 1 that exist and closes with a 0. A space follows each
// position divisible by groupSize, counted from the start of the sequence, so groups line up
// whatever first is: first 8, count 5 and groupSize 10 give bases 8 to 10, a space, then 11 and
// 12. The buffer has to hold count characters, the spaces and the 0; a groupSize of 0 adds no
// spaces.
void CDNAObj::GetTextOfRow(int row, int32_t count, int32_t first, int32_t groupSize, char* buffer) const {
  const int32_t last = std::min(first + count - 1, fLength);
  char* out = buffer;
  for (int32_t p = std::max(first, 1); p <= last; ++p) {
    *out++ = kIUPACLetters[row + CodeIndex(GetBaseCode(p))];
    if (groupSize > 0 && p % groupSize == 0) *out++ = ' ';
  }
  *out = '\0';
}

void CDNAObj::GetBasesText(int32_t count, int32_t first, int32_t groupSize, char* buffer) const {
  GetTextOfRow(kLetterRow, count, first, groupSize, buffer);
}
void CDNAObj::GetLowerBasesText(int32_t count, int32_t first, int32_t groupSize, char* buffer) const {
  GetTextOfRow(kLowerLetterRow, count, first, groupSize, buffer);
}
void CDNAObj::GetComplementText(int32_t count, int32_t first, int32_t groupSize, char* buffer) const {
  GetTextOfRow(kComplementLetterRow, count, first, groupSize, buffer);
}
void CDNAObj::GetLowerComplementText(int32_t count, int32_t first, int32_t groupSize, char* buffer) const {
  GetTextOfRow(kLowerComplementLetterRow, count, first, groupSize, buffer);
}
void CDNAObj::GetRNAText(int32_t count, int32_t first, int32_t groupSize, char* buffer) const {
  GetTextOfRow(kRNALetterRow, count, first, groupSize, buffer);
}
void CDNAObj::GetLowerRNAText(int32_t count, int32_t first, int32_t groupSize, char* buffer) const {
  GetTextOfRow(kLowerRNALetterRow, count, first, groupSize, buffer);
}
void CDNAObj::GetRNAComplementText(int32_t count, int32_t first, int32_t groupSize, char* buffer) const {
  GetTextOfRow(kRNAComplementLetterRow, count, first, groupSize, buffer);
}
void CDNAObj::GetLowerRNAComplementText(int32_t count, int32_t first, int32_t groupSize, char* buffer) const {
  GetTextOfRow(kLowerRNAComplementLetterRow, count, first, groupSize, buffer);
}

// Reads the other strand from last down to last - count + 1, leaving out positions beyond either
// end of the sequence. The space again follows a position divisible by groupSize: last 12, count 5
// and groupSize 10 give 12, 11, 10, a space, then 9 and 8.
void CDNAObj::GetReverseComplementText(int32_t count, int32_t last, int32_t groupSize, char* buffer) const {
  const int32_t lowest = std::max(last - count + 1, 1);
  char* out = buffer;
  for (int32_t p = std::min(last, fLength); p >= lowest; --p) {
    *out++ = GetComplementChar(p);
    if (groupSize > 0 && p % groupSize == 0) *out++ = ' ';
  }
  *out = '\0';
}

// ---------------------------------------------------------------------------
// Codes of a position

int16_t CDNAObj::GetBaseIndex(int32_t p) const { return kWideCodeTables.baseCode[GetBaseCode(p)]; }

int16_t CDNAObj::GetComplementBaseIndex(int32_t p) const {
  return kWideCodeTables.complementBaseCode[GetBaseCode(p)];
}

// Packs the eight bases p .. p + 7 as digits to base 4, the first most significant. Indexes 1 to 4
// become digits 0 to 3, so eight such bases give 0..65535.
int32_t CDNAObj::GetOctamerCode(int32_t p) const {
  int32_t code = 0;
  for (int32_t i = 0; i < 8; ++i) {
    const int32_t q = p + i;
    // A position outside the sequence has index 0 and so adds a digit of -1 instead of reading
    // past the buffer. Eight such positions give -21845.
    const int32_t index = (q >= 1 && q <= fLength) ? GetBaseIndex(q) : 0;
    code = code * 4 + (index - 1);
  }
  return code;
}

// The same packing for the opposite strand: it walks down from p and takes complements, so base p
// is the leading digit and p - 7 the last.
int32_t CDNAObj::GetReverseOctamerCode(int32_t p) const {
  int32_t code = 0;
  for (int32_t i = 0; i < 8; ++i) {
    const int32_t q = p - i;
    const int32_t index = (q >= 1 && q <= fLength) ? GetComplementBaseIndex(q) : 0;
    code = code * 4 + (index - 1);
  }
  return code;
}

// ---------------------------------------------------------------------------
// Features

void CDNAObj::AddFeature(TFeature* feature) {
  feature->AddedToSequence(this);
  // The order is the number of entries plus one, at least 1, which tells a feature added now from
  // those listed before the batch, whose order is 0.
  if (fListing) {
    // Listed last and placed at the end of SetSpecialFeatures; the entry
    // first, so that a failure leaves list and entries alike.
    // SetSpecialFeaturesSortingOnce made room in both for a feature an
    // item, so that neither fails and the two stay alike.
    fListing->push_back(CListedFeature{feature, feature->GetStart(), int32_t(fListing->size()) + 1});
    fFeatures->InsertLast(feature);
    return;
  }
  fFeatures->Insert(feature);
}

// Takes the feature out without freeing it; DiscardFeature does both. During a batch its entry
// goes too, otherwise PlaceListedFeatures would write the removed feature back into the list.
void CDNAObj::RemoveFeature(TFeature* feature) {
  feature->RemovedFromSequence(this);
  fFeatures->Delete(feature);
  if (fListing) std::erase_if(*fListing, [feature](const CListedFeature& f) { return f.feature == feature; });
}

// During a batch the sort is left out, because PlaceListedFeatures orders the whole list at its
// end.
void CDNAObj::SortFeatures() {
  if (!fListing) fFeatures->ReSort();
}

TFeature* CDNAObj::CreateFeature(uint32_t kind, int32_t start, int32_t stop) {
  fSelectedFeature = nullptr;
  TFeature* feature = nullptr;
  switch (kind) {
    case kSiteFeatureKind: feature = new TSiteFeature; break;
    case kOrfFeatureKind: feature = new TOrfFeature; break;
    case kUnderlineFeatureKind: feature = new TUnderlineFeature; break;
    case kIgnoreFeatureKind: feature = new TIgnoreFeature; break;
    case kJunctionFeatureKind: feature = new TJunctionFeature; break;
    case kRequiredForwardFeatureKind: feature = new TRequiredForwardPrimerFeature(this); break;
    case kRequiredReverseFeatureKind: feature = new TRequiredReversePrimerFeature(this); break;
    case kTargetFeatureKind: feature = new TColorFeature(this); break;
    default: return nullptr;
  }
  // Features that list themselves are attached before their range is set, so they enter the list
  // under their initial start and need SortMadeFeature below. The others are returned unlisted,
  // and the caller passes them to AddFeature, as SetTarget and SetRequiredPrimer do.
  if (feature->IsAutoListed()) feature->AttachToSequence(this);
  feature->ChangeStart(start);
  feature->ChangeStop(stop);
  SortMadeFeature(feature);
  fSelectedFeature = feature;
  return feature;
}

// Example: the made feature is listed first, at = 1, with start 20, followed by others of starts
// 10, 20 and 30. The walk counts the 10 but not the equal 20, which was listed after it, so to
// becomes 2 and the order is 10, made, 20, 30.
void CDNAObj::SortMadeFeature(TFeature* made) {
  if (fListing) return;
  // The list sorted again, as SortFeatures sorts it, in one walk where the
  // others already lie in order of start (they do but after a target or
  // region moved in place): the made feature goes after the others of
  // smaller starts and, among those of its start, where it was listed. A
  // sort each took its comparisons and a copy of the list, which an
  // import's cut of each of a thousand introns out of 20,000 features paid.
  TFeatureList& list = *fFeatures;
  const ArrayIndex at = list.GetIdentityItemNo(made);
  const int32_t start = made->GetStart();
  ArrayIndex to = 1;
  int32_t last = INT32_MIN;
  for (ArrayIndex i = 1; i <= list.GetSize(); ++i) {
    if (i == at) continue;
    const int32_t other = list.FeatureAt(i)->GetStart();
    // The others are themselves out of order, so moving one element is not enough and the whole
    // list is sorted.
    if (other < last) {
      list.ReSort();
      return;
    }
    last = other;
    if (other < start || (other == start && i < at)) ++to;
  }
  if (at == kEmptyIndex || to == at) return;
  // Moved element by element, as the sort's reordering moves elements:
  // the list's iterators keep their indexes.
  const auto put = [&list](ArrayIndex index, const TObject* feature) { list.AtPut(index, &feature); };
  // The shift runs from the made feature's old place towards its new one, so each element is read
  // before its slot is overwritten. The made feature's own slot goes first, and it is written back
  // at the end.
  if (to < at) {
    for (ArrayIndex i = at; i > to; --i) put(i, list.FeatureAt(i - 1));
  } else {
    for (ArrayIndex i = at; i < to; ++i) put(i, list.FeatureAt(i + 1));
  }
  put(to, made);
}

// Targets and required primers return null because they may move an existing feature instead of
// making one. The index of 1 means that a second required item of the same kind moves the first
// region.
TFeature* CDNAObj::SetSpecialFeature(uint32_t kind, int32_t start, int32_t stop) {
  switch (kind) {
    case kRequiredForwardFeatureKind: SetRequiredForwardPrimer(start, stop, 1); return nullptr;
    case kRequiredReverseFeatureKind: SetRequiredReversePrimer(start, stop, 1); return nullptr;
    case kTargetFeatureKind: SetTarget(start, stop); return nullptr;
    default: return CreateFeature(kind, start, stop);
  }
}

void CDNAObj::SetSpecialFeatures(std::span<const CFeatureItem> items) {
  // One by one, each feature made sorts the list. The list out of order
  // (a target or region moved in place, which the calls do not sort, or
  // a list given so) stays so until the next feature made sorts it, and
  // the insertion before that sort searches the list out of order: those
  // items go one by one, up to the first that lists a feature; the others
  // are made with one sort for all.
  bool inOrder = FeaturesInStartOrder();
  size_t next = 0;
  while (next < items.size()) {
    // A batch is possible only on a list in order and outside another batch. It stops at the first
    // item that moves a feature in place and returns that item's index; the inner loop then takes
    // over until a feature is listed, which has sorted the list again.
    if (inOrder && !fListing) next = SetSpecialFeaturesSortingOnce(items, next);
    while (next < items.size()) {
      const ArrayIndex listed = fFeatures->GetSize();
      SetSpecialFeatureItem(items[next++]);
      if (fFeatures->GetSize() > listed) break;
    }
    inOrder = true;
  }
}

// Tells whether the item would change the start of a listed feature without a sort. It has to be
// asked just before each item, since the answer changes as a batch fills the lists: with room for
// one target, the first target item makes it and the second moves it.
bool CDNAObj::MovesInPlace(const CFeatureItem& item) const {
  switch (item.kind) {
    case kRequiredForwardFeatureKind: return !fRequiredForward->IsEmpty();
    case kRequiredReverseFeatureKind: return !fRequiredReverse->IsEmpty();
    case kTargetFeatureKind: return item.start == -1 || fTargets->GetSize() >= fMaxTargets;
    default: return false;
  }
}

// Equal starts count as in order, and so does a list with no feature or just one.
bool CDNAObj::FeaturesInStartOrder() const {
  for (ArrayIndex i = 2; i <= fFeatures->GetSize(); ++i)
    if (fFeatures->FeatureAt(i - 1)->GetStart() > fFeatures->FeatureAt(i)->GetStart()) return false;
  return true;
}

size_t CDNAObj::SetSpecialFeaturesSortingOnce(std::span<const CFeatureItem> items, size_t first) {
  // Room for a feature an item, so that listing one does not fail half-way;
  // the features listed before keep their order among equal starts (order
  // 0).
  const ArrayIndex before = fFeatures->GetSize();
  std::vector<CListedFeature> listed;
  listed.reserve(size_t(before) + items.size() - first);
  fFeatures->SetArraySize(before + ArrayIndex(items.size() - first));
  for (ArrayIndex i = 1; i <= before; ++i) listed.push_back(CListedFeature{fFeatures->FeatureAt(i), 0, 0});
  // Placing the features in a destructor makes it happen on a normal return and when an item
  // throws. fListing is cleared first, as it points to a local vector that is about to end.
  // placeAtEnd is declared after listed and so is destroyed before it.
  struct CPlaceAtEnd {
    CDNAObj& sequence;
    std::vector<CListedFeature>& listed;
    ~CPlaceAtEnd() {
      sequence.fListing = nullptr;
      sequence.PlaceListedFeatures(listed);
    }
  } placeAtEnd{*this, listed};
  fListing = &listed;
  size_t next = first;
  for (; next < items.size() && !MovesInPlace(items[next]); ++next) SetSpecialFeatureItem(items[next]);
  return next;
}

void CDNAObj::SetSpecialFeatureItem(const CFeatureItem& item) {
  TFeature* made = SetSpecialFeature(item.kind, item.start, item.stop);
  // Items that set a target or a required primer return no feature, so a name given with them is
  // not used.
  if (made && item.name) made->Rename(item.name);
}

void CDNAObj::PlaceListedFeatures(std::vector<CListedFeature>& listed) noexcept {
  // One by one, a feature is listed by its start at that moment (after
  // the features of that start), then the list is sorted (stably) by start.
  // A feature whose start then grew past the one it was listed with (a
  // new feature, listed with start 0 before its range is set) lands before
  // every feature already of its final start, the latest listed first; any
  // other lands after them, in the order listed.
  const auto rank = [](const CListedFeature& f) -> int64_t {
    // For example, new features with orders 5 and 7, both listed at 0 and now starting at 100,
    // rank -5 and -7. At start 100 the result is 7, 5, the features from before the batch (rank
    // 0), then those of positive rank.
    if (f.order == 0) return 0;
    return f.feature->GetStart() > f.listedAt ? -int64_t(f.order) : int64_t(f.order);
  };
  // std::stable_sort works in place when it gets no memory.
  std::stable_sort(listed.begin(), listed.end(), [&](const CListedFeature& a, const CListedFeature& b) {
    const int32_t startA = a.feature->GetStart(), startB = b.feature->GetStart();
    if (startA != startB) return startA < startB;
    return rank(a) < rank(b);
  });
  // Writes over the existing slots and never changes the size, which relies on listed and
  // fFeatures holding the same features. AddFeature and RemoveFeature keep them alike.
  for (size_t i = 0; i < listed.size(); ++i) {
    const TObject* element = listed[i].feature;
    fFeatures->AtPut(ArrayIndex(i) + 1, &element);
  }
}

// The feature is taken out of the lists and the selection before it is freed, so that neither is
// left with a pointer to it.
void CDNAObj::DiscardFeature(TFeature* feature) {
  RemoveFeature(feature);
  if (fSelectedFeature == feature) fSelectedFeature = nullptr;
  feature->Free();
}

template <class Pred>
void CDNAObj::DiscardFeaturesIf(Pred drop) {
  // Features are discarded while the walk is under way, so this relies on the iterator following
  // deletions from its list. A plain index loop would skip the feature after each one removed.
  // drop must not use the feature once it has returned true.
  CFeatureIterator it(fFeatures.get());
  for (TFeature* feature = it.FirstFeature(); it.More(); feature = it.NextFeature()) {
    if (drop(feature)) DiscardFeature(feature);
  }
}

// Takes the same offsets as the cut of the bases, which it does not make itself. Features that
// report themselves deleted after the adjustment are freed, so pointers held by the caller may end
// here.
void CDNAObj::AdjustFeaturesForDeletion(int32_t from, int32_t to) {
  DiscardFeaturesIf([&](TFeature* feature) {
    feature->AdjustForDeletion(from, to);
    return feature->IsDeleted();
  });
}

void CDNAObj::AdjustFeaturesForInsertion(int32_t at, int32_t count) {
  CFeatureIterator it(fFeatures.get());
  for (TFeature* feature = it.FirstFeature(); it.More(); feature = it.NextFeature()) {
    feature->AdjustForInsertion(at, count);
  }
}

void CDNAObj::RemoveSearchHits() {
  DiscardFeaturesIf([](TFeature* feature) { return feature->IsSearchHit(); });
}

// Returns whether a discarded annotation affected the search. The question has to be put inside
// the predicate, because the feature is freed as soon as it returns true.
bool CDNAObj::ClearAnnotations() {
  bool affected = false;
  DiscardFeaturesIf([&](TFeature* feature) {
    if (!feature->IsAnnotation()) return false;
    if (feature->AffectsSearch()) affected = true;
    return true;
  });
  return affected;
}

int32_t CDNAObj::CountAnnotations() const {
  int32_t n = 0;
  for (ArrayIndex i = 1; i <= fFeatures->GetSize(); ++i) {
    if (fFeatures->FeatureAt(i)->IsAnnotation()) ++n;
  }
  return n;
}

// The junction comes last so that the cut does not adjust it. With from 3 and to 6, bases 4 to 6
// go and the junction lies at base 3, the last one before the cut.
void CDNAObj::CutAndMarkJunction(int32_t from, int32_t to) {
  SetSelection(from, to);
  DeleteSelection();
  AdjustFeaturesForDeletion(from, to);
  CreateFeature(kJunctionFeatureKind, from, from);
}

// ---------------------------------------------------------------------------
// Targets, required primers and amplicon requests

void CDNAObj::SetTarget(int32_t start, int32_t stop) {
  // A start of -1 switches the first target off without removing it: the feature stays listed, and
  // its request stays with it.
  if (start == -1) {
    if (!fTargets->IsEmpty()) {
      TFeature* target = fTargets->FeatureAt(1);
      target->SetStart(-1);
      target->SetStop(stop);
    }
    return;
  }
  if (fTargets->GetSize() < fMaxTargets) {
    TFeature* target = CreateFeature(kTargetFeatureKind, start, stop);
    AddFeature(target);
    target->SetStart(start);
    // With the number of targets at its limit, the first one takes the new range. It is moved in
    // place and the list is not sorted, which is why MovesInPlace counts this case.
    target->SetStop(stop);
  } else if (!fTargets->IsEmpty()) {
    TFeature* target = fTargets->FeatureAt(1);
    target->SetStart(start);
    target->SetStop(stop);
  }
}

namespace {

// The index counts from 1, and one outside the list gives -1, -1 like a missing feature.
void RangeAt(const TFeatureList& list, int32_t index, int32_t& start, int32_t& stop) {
  RangeOf(index >= 1 && index <= list.GetSize() ? list.FeatureAt(index) : nullptr, start, stop);
}

}  // namespace

void CDNAObj::GetTargetRange(int32_t& start, int32_t& stop, int32_t index) const {
  RangeAt(*fTargets, index, start, stop);
}

// A target comes with an amplicon request that names no required primers yet. At the limit the
// oldest entry leaves fTargets, though not fFeatures, and the first request is pointed at the new
// target, so its required primers are kept and no request is added.
void CDNAObj::RegisterTarget(TColorFeature* feature) {
  if (fTargets->GetSize() >= fMaxTargets && !fTargets->IsEmpty()) {
    fTargets->DeleteFirst();
    fTargets->InsertLast(feature);
    if (!fRequests->IsEmpty()) {
      static_cast<TAmpliconRequest*>(fRequests->At(1))->SetTarget(feature);
      return;
    }
  } else {
    fTargets->InsertLast(feature);
  }
  auto* request = new TAmpliconRequest;
  request->IAmpliconRequest(feature, nullptr, nullptr);
  fRequests->InsertLast(request);
}

// Requests are owned by fRequests and make no sense without their target, so each one naming it is
// taken out and freed. Like DiscardFeaturesIf, the loop deletes from the list it is walking.
void CDNAObj::UnregisterTarget(TColorFeature* feature) {
  fTargets->Delete(feature);
  CObjectIterator it(fRequests.get());
  for (TObject* object = it.FirstObject(); it.More(); object = it.NextObject()) {
    auto* request = static_cast<TAmpliconRequest*>(object);
    if (request->HasTarget(feature)) {
      fRequests->Delete(request);
      request->Free();
    }
  }
}

void CDNAObj::SetRequiredPrimer(uint32_t kind, TFeatureList& list, int32_t start, int32_t stop, int32_t index) {
  // An existing index moves that region, even to -1. Any other index appends a new region if there
  // is room and a start: with two regions present, index 5 makes the third. UpdateEndForm follows
  // the new range in both cases.
  if (index >= 1 && list.GetSize() >= index) {
    TFeature* region = list.FeatureAt(index);
    region->SetStart(start);
    region->SetStop(stop);
    static_cast<TRequiredPrimerRegion*>(region)->UpdateEndForm();
  } else if (start != -1 && list.GetSize() < fMaxRequiredPrimers) {
    TFeature* region = CreateFeature(kind, start, stop);
    static_cast<TRequiredPrimerRegion*>(region)->UpdateEndForm();
    AddFeature(region);
  }
}

void CDNAObj::SetRequiredForwardPrimer(int32_t start, int32_t stop, int32_t index) {
  SetRequiredPrimer(kRequiredForwardFeatureKind, *fRequiredForward, start, stop, index);
}

void CDNAObj::SetRequiredReversePrimer(int32_t start, int32_t stop, int32_t index) {
  SetRequiredPrimer(kRequiredReverseFeatureKind, *fRequiredReverse, start, stop, index);
}

void CDNAObj::GetRequiredForwardRange(int32_t& start, int32_t& stop, int32_t index) const {
  RangeAt(*fRequiredForward, index, start, stop);
}

void CDNAObj::GetRequiredReverseRange(int32_t& start, int32_t& stop, int32_t index) const {
  RangeAt(*fRequiredReverse, index, start, stop);
}

void CDNAObj::RegisterRequired(TFeatureList& list, TFeature* feature) {
  // At the limit the oldest region drops out of this list but is not freed, as fFeatures still
  // owns it.
  if (list.GetSize() >= fMaxRequiredPrimers && !list.IsEmpty()) list.DeleteFirst();
  list.InsertLast(feature);
}

void CDNAObj::RegisterRequiredForward(TFeature* feature) { RegisterRequired(*fRequiredForward, feature); }

void CDNAObj::RegisterRequiredReverse(TFeature* feature) { RegisterRequired(*fRequiredReverse, feature); }

// Unlike the loss of a target, the loss of a required primer leaves the request in place, just
// without that primer.
void CDNAObj::UnregisterRequired(TFeatureList& list, TFeature* feature, bool forward) {
  list.Delete(feature);
  // A request must not keep naming a region that is about to be freed.
  for (ArrayIndex i = 1; i <= fRequests->GetSize(); ++i) {
    auto* request = static_cast<TAmpliconRequest*>(fRequests->At(i));
    if (forward && request->GetRequiredForward() == feature) request->SetRequiredForward(nullptr);
    if (!forward && request->GetRequiredReverse() == feature) request->SetRequiredReverse(nullptr);
  }
}

void CDNAObj::UnregisterRequiredForward(TFeature* feature) { UnregisterRequired(*fRequiredForward, feature, true); }

void CDNAObj::UnregisterRequiredReverse(TFeature* feature) { UnregisterRequired(*fRequiredReverse, feature, false); }

// ---------------------------------------------------------------------------
// Primer display features

void CDNAObj::CreatePrimerFeatures() {
  // These pointers only observe: the features are attached to the sequence and are freed with its
  // feature list. They start at -1, -1, and the range setters use them without a null check.
  fForwardPrimerFeature = new TPrimerFeature;
  fForwardPrimerFeature->AttachToSequence(this);
  fReversePrimerFeature = new TReversePrimerFeature;
  fReversePrimerFeature->AttachToSequence(this);
  SetForwardPrimerRange(-1, -1);
  SetReversePrimerRange(-1, -1);
}

void CDNAObj::SetForwardPrimerRange(int32_t start, int32_t stop) {
  fForwardPrimerFeature->SetStart(start);
  fForwardPrimerFeature->SetStop(stop);
}

// Accepts the ends in either order, so that the start is the smaller: 250 and 230 are stored as
// 230 to 250.
void CDNAObj::SetReversePrimerRange(int32_t a, int32_t b) {
  fReversePrimerFeature->SetStart(std::min(a, b));
  fReversePrimerFeature->SetStop(std::max(a, b));
}

void CDNAObj::SetPrimerFeaturesHighlighted(bool flag) {
  const RGBColor& color = flag ? kFeatureRed : kFeatureBlue;
  fForwardPrimerFeature->SetColor(color);
  fReversePrimerFeature->SetColor(color);
}

// ---------------------------------------------------------------------------
// Feature snapshot

void CDNAObj::SaveFeatureState() {
  // The copies of the previous snapshot are dropped and freed; the selected
  // feature must not outlive them.
  fSnapshotTargets->DeleteAll();
  fSnapshotRequiredForward->DeleteAll();
  fSnapshotRequiredReverse->DeleteAll();
  fSnapshotRequests->FreeAll();
  fSnapshotForwardPrimerFeature = fSnapshotReversePrimerFeature = nullptr;
  // After SwapFeatureState the selected feature can be one that now lies in the snapshot. The test
  // needs the old snapshot list and therefore stands before FreeAll.
  if (fSelectedFeature && fSnapshotFeatures->GetIdentityItemNo(fSelectedFeature) != kEmptyIndex) {
    fSelectedFeature = nullptr;
  }
  fSnapshotFeatures->FreeAll();

  const ArrayIndex count = fFeatures->GetSize();
  if (fSnapshotFeatures->GetArraySize() < count) fSnapshotFeatures->SetArraySize(count);
  // The features the requests name, each paired with its copy once made,
  // in the order of their addresses.
  using Copy = std::pair<const TFeature*, TFeature*>;
  // Sorted by address and without duplicates, since several requests may name the same feature.
  // Each feature cloned below then finds its pair by binary search instead of a pass over all
  // requests.
  std::vector<Copy> named;
  for (ArrayIndex i = 1; i <= fRequests->GetSize(); ++i) {
    auto* request = static_cast<TAmpliconRequest*>(fRequests->At(i));
    for (const TFeature* feature : std::initializer_list<const TFeature*>{
             request->GetTarget(), request->GetRequiredForward(), request->GetRequiredReverse()}) {
      if (feature) named.emplace_back(feature, nullptr);
    }
  }
  const auto before = [](const Copy& a, const Copy& b) { return std::less<const TFeature*>()(a.first, b.first); };
  std::sort(named.begin(), named.end(), before);
  named.erase(std::unique(named.begin(), named.end(), [](const Copy& a, const Copy& b) { return a.first == b.first; }),
              named.end());
  const auto find = [&](const TFeature* feature) {
    const auto it = std::lower_bound(named.begin(), named.end(), Copy{feature, nullptr}, before);
    return it != named.end() && it->first == feature ? it : named.end();
  };

  {
    // The copies go side by side into one block, the one of the snapshot
    // before when it is free: a few allocations whatever their number.
    fSnapshotBlock = CFeatureBlock::Renew(std::move(fSnapshotBlock), count);
    CFeatureBlock::CFilling filling(fSnapshotBlock.get());
    for (ArrayIndex i = 1; i <= count; ++i) {
      TFeature* feature = fFeatures->FeatureAt(i);
      // A new command begins: the bases the last one's edits left out of
      // a reading frame are out for good, in the feature and its copy.
      feature->ForgetUncutBases();
      auto* copy = static_cast<TFeature*>(feature->Clone());
      // Appended in list order: the copies keep the order of the features
      // even where a moved feature has not been sorted again yet.
      fSnapshotFeatures->InsertLast(copy);
      if (const auto it = find(feature); it != named.end()) it->second = copy;
      // The special lists of the snapshot are rebuilt from the clones, so after a swap they point
      // into the list that became live and not at the features put aside.
      switch (feature->GetKind()) {
        case kTargetFeatureKind: fSnapshotTargets->InsertLast(copy); break;
        case kRequiredForwardFeatureKind: fSnapshotRequiredForward->InsertLast(copy); break;
        case kRequiredReverseFeatureKind: fSnapshotRequiredReverse->InsertLast(copy); break;
        default:
          if (feature == fForwardPrimerFeature) fSnapshotForwardPrimerFeature = copy;
          if (feature == fReversePrimerFeature) fSnapshotReversePrimerFeature = copy;
          break;
      }
    }
  }

  // The snapshot's requests name the copies of their features, so that an
  // undo gives the targets back their requests.
  auto copied = [&](const TFeature* feature) -> TFeature* {
    // A request without such a feature, or one naming a feature not found in fFeatures, gets null
    // here and never a pointer to a live feature.
    const auto it = feature ? find(feature) : named.end();
    return it == named.end() ? nullptr : it->second;
  };
  for (ArrayIndex i = 1; i <= fRequests->GetSize(); ++i) {
    auto* request = static_cast<TAmpliconRequest*>(fRequests->At(i));
    auto* copy = new TAmpliconRequest;
    copy->IAmpliconRequest(static_cast<TColorFeature*>(copied(request->GetTarget())),
                           copied(request->GetRequiredForward()), copied(request->GetRequiredReverse()));
    fSnapshotRequests->InsertLast(copy);
  }
}

void CDNAObj::SwapFeatureState() {
  // The feature counter is not exchanged: ids keep growing across undo and
  // redo, so a feature made after an undo never repeats an id.
  std::swap(fFeatures, fSnapshotFeatures);
  std::swap(fTargets, fSnapshotTargets);
  std::swap(fRequiredForward, fSnapshotRequiredForward);
  std::swap(fRequiredReverse, fSnapshotRequiredReverse);
  std::swap(fRequests, fSnapshotRequests);
  std::swap(fForwardPrimerFeature, fSnapshotForwardPrimerFeature);
  std::swap(fReversePrimerFeature, fSnapshotReversePrimerFeature);
  std::swap(fFeatureBlock, fSnapshotBlock);
}

bool CDNAObj::ReadyFeatureSnapshot() { return CFeatureBlock::Ready(fSnapshotBlock, GetFeatureCount()); }

// ---------------------------------------------------------------------------
// Profiles and map labels

void CDNAObj::SetTmProfile(const int16_t* values) {
  // values must hold one entry per base. The copy keeps the length of this moment, and later edits
  // of the bases neither resize nor shift it.
  fTmProfile.assign(values, values + fLength);
  fHasTmProfile = true;
}

void CDNAObj::SetGCProfile(const int16_t* values) {
  fGCProfile.assign(values, values + fLength);
  fHasGCProfile = true;
}

namespace {

int32_t ProfileValue(bool present, const std::vector<int16_t>& profile, int32_t base) {
  // Checked against the size of the profile, not the sequence, because the two can differ after an
  // edit. The 0 returned for a missing value cannot be told from a stored 0.
  if (!present || base < 1 || base > int32_t(profile.size())) return 0;
  return profile[size_t(base - 1)];
}

}  // namespace

int32_t CDNAObj::GetTmProfileValue(int32_t base) const { return ProfileValue(fHasTmProfile, fTmProfile, base); }

int32_t CDNAObj::GetGCProfileValue(int32_t base) const { return ProfileValue(fHasGCProfile, fGCProfile, base); }

// Looks for the first row where the label fits and returns its vertical position: 64 for row 0, 54
// for row 1 and so on down. Centre 100 and width 20 take the extent 90 to 111.
int32_t CDNAObj::PlaceMapLabel(int32_t centre, int32_t width) {
  const int32_t left = centre - width / 2, right = centre + width / 2 + 1;
  for (int row = 0; row < kMapLabelRows; ++row) {
    bool conflict = false;
    int slot = 0;
    // Slots fill from the front, so the first with left -1 ends the used part of the row. The
    // comparisons are strict: a label starting at 111 can share a row with one that ends there.
    for (; slot < kMapLabelSlots && fMapLabels[row][slot].left != -1 && !conflict; ++slot) {
      const CLabelExtent& used = fMapLabels[row][slot];
      conflict = (used.left < left && left < used.right) || (used.left < right && right < used.right) ||
                 (left < used.left && used.left < right);
    }
    if (!conflict && slot < kMapLabelSlots) {
      fMapLabels[row][slot] = CLabelExtent{left, right};
      return 64 - 10 * row;
    }
  }
  // No row had room. The label gets the height of row 0 and its extent is not recorded, so later
  // labels do not avoid it.
  return 64;
}

// Recorded extents stay until this is called, so it belongs before each new layout of the map;
// otherwise labels would still avoid those of the last one. The default extent has to have left =
// -1, which PlaceMapLabel reads as a free slot.
void CDNAObj::ResetFeatureRows() {
  for (auto& row : fMapLabels) {
    for (auto& slot : row) slot = CLabelExtent{};
  }
}

// ---------------------------------------------------------------------------
// Translation, weights and searches

void CDNAObj::TranslateFrame(int32_t origin, int32_t count, int32_t first, StringPtr out) const {
  ::TranslateFrame(SequenceCodes(*this), origin, count, first, out);
}

void CDNAObj::TranslateReverseFrame(int32_t origin, int32_t count, int32_t first, StringPtr out) const {
  ::TranslateReverseFrame(SequenceCodes(*this), origin, count, first, out);
}

void CDNAObj::GetFrameTranslationText(int32_t origin, int32_t count, int32_t first, int32_t groupSize,
                                      char* buffer) const {
  ::GetFrameTranslationText(SequenceCodes(*this), origin, count, first, groupSize, buffer);
}

void CDNAObj::GetReverseFrameTranslationText(int32_t origin, int32_t count, int32_t first, int32_t groupSize,
                                             char* buffer) const {
  ::GetReverseFrameTranslationText(SequenceCodes(*this), origin, count, first, groupSize, buffer);
}

// The leading :: is needed here and in the neighbouring methods: without it the name would find
// the member itself, which hides the free function doing the work.
int64_t CDNAObj::GetStrandWeight(int32_t from, int32_t to) const { return ::GetStrandWeight(SequenceCodes(*this), from, to); }

int64_t CDNAObj::GetComplementStrandWeight(int32_t from, int32_t to) const {
  return ::GetComplementStrandWeight(SequenceCodes(*this), from, to);
}

int64_t CDNAObj::GetDoubleStrandWeight() const { return ::GetDoubleStrandWeight(SequenceCodes(*this)); }

bool CDNAObj::MarkPatternMatches(ConstStr255Param pattern, int32_t from, ConstStr255Param name, bool all) {
  return ::MarkPatternMatches(*this, pattern, from, name, all);
}

bool CDNAObj::TargetRepeatRegion(ConstStr255Param motif, int32_t from, int32_t copies) {
  return ::TargetRepeatRegion(*this, motif, from, copies);
}

bool CDNAObj::MarkSimilarRegions(std::span<const uint8_t> other, int32_t window, double fraction,
                                 const ScanProgress& progress) {
  return ::MarkSimilarRegions(*this, other, window, fraction, progress);
}
