/*
 * Keeps a sequence feature's place, name and colour: moves it with edits to the bases, converts it
 * to and from a fixed big-endian record and answers script properties. A kind sets its flags in
 * its constructor and has its own rule where it differs, such as how its stop follows its start or
 * when a deletion removes it. AttachToSequence binds a feature to its CDNAObj and numbers it;
 * target and required primer kinds enter the sequence's special lists later, when AddFeature calls
 * back. Edits only set fDeleted here; the sequence removes and frees the feature.
 */
#include "converter/model/sequence/Feature.h"

#include "converter/model/sequence/DNAObj.h"
#include "converter/model/sequence/FeatureBlock.h"
#include "converter/model/sequence/FeatureList.h"
#include "converter/model/base/TextHelpers.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cstring>
#include <string>

// A Pascal string: the first byte is the length, which must be kept in step with the text.
const unsigned char kSiteName[] = "\x04Site";

// ---------------------------------------------------------------------------
// Stored record

void TStoredFeatureRecord::ToBytes(uint8_t* out) const {
  // The numbers fill bytes 0 to 17 and the name slot the 256 bytes from 18 on, so `out` needs room
  // for 274 bytes. SetFromBytes reads the same offsets; a change here must be made there too.
  bytes::PutBE32(out + 0, uint32_t(start));
  bytes::PutBE32(out + 4, uint32_t(stop));
  bytes::PutBE16(out + 8, uint16_t(kind));
  bytes::PutBE16(out + 10, color.red);
  bytes::PutBE16(out + 12, color.green);
  bytes::PutBE16(out + 14, color.blue);
  bytes::PutBE16(out + 16, uint16_t(id));
  // The name slot is written whole: the length byte, the characters and
  // zeros after them.
  std::memset(out + 18, 0, 256);
  std::memcpy(out + 18, name, size_t(name[0]) + 1);
}

void TStoredFeatureRecord::SetFromBytes(const uint8_t* data, size_t size) {
  // Checked before the first assignment, so that short data raises eofErr and leaves the record as
  // it was. Data longer than kSize is accepted and the rest ignored.
  if (!data || size < kSize) RaiseFailure(eofErr);
  start = int32_t(bytes::GetBE32(data + 0));
  stop = int32_t(bytes::GetBE32(data + 4));
  kind = int16_t(bytes::GetBE16(data + 8));
  color.red = bytes::GetBE16(data + 10);
  color.green = bytes::GetBE16(data + 12);
  color.blue = bytes::GetBE16(data + 14);
  id = int16_t(bytes::GetBE16(data + 16));
  // A length byte always fits the 255 characters of the slot.
  std::memcpy(name, data + 18, size_t(data[18]) + 1);
}

// ---------------------------------------------------------------------------
// TFeature

TFeature::TFeature() { PStrCopy(fName, kSiteName); }

// Feature storage comes from CFeatureBlock, for the kinds derived from this class too. Memory from
// Take must go back through Give, so the two operators can only be changed together.
void* TFeature::operator new(size_t size) { return CFeatureBlock::Take(size); }

void TFeature::operator delete(void* object, size_t size) noexcept { CFeatureBlock::Give(object, size); }

void TFeature::AttachToSequence(CDNAObj* sequence) {
  // The owner is set before AddFeature because that calls AddedToSequence on this feature. The id
  // is drawn only afterwards, so AddedToSequence must not rely on it.
  fOwner = sequence;
  if (fAutoListed) sequence->AddFeature(this);
  fId = sequence->NextFeatureId();
  fStored = 1;
}

// Follows the removal of the bases from + 1 .. to. With a kind that takes the stop as it comes,
// 10..20 becomes 10..17 when bases 15 to 17 go (from 14, to 17), and 5..12 when bases 5 to 12 go
// (from 4, to 12).
void TFeature::AdjustForDeletion(int32_t from, int32_t to) {
  const int32_t d = to - from;
  if (to < fStart) {
    Shift(-d);
  } else {
    // Bases up to `from` stay where they are; removed bases (from + 1 ..
    // to) collapse onto the gap, so a start inside them becomes the first
    // base after the gap; bases after `to` move down by d.
    if (fStart > from) fStart = from + 1;
    // The bases the kind's rule left out in this command count here too.
    int32_t stop = fStop + fUncutBases;
    if (stop > to) {
      stop -= d;
    } else if (stop > from) {
      // When the whole feature was removed, the start is now from + 1 and the stop `from`, so that
      // start > stop below marks it deleted.
      stop = from;
    }
    MoveStopByEdit(stop);
  }
  // A reading frame cut below one codon ends before its start: it goes, as
  // a feature without a base left does.
  fDeleted = fStart > fStop ? 1 : 0;
}

// Deletion rule for features that mark a place rather than a stretch: the mark goes when its start
// lies in lowest .. to, moves down when the removed bases lie wholly before it, and otherwise
// stays. The caller picks `lowest`: with the mark at 10 and bases 11 to 15 removed (from 10), a
// site passes 11 and stays, a junction passes 10 and goes.
void TFeature::AdjustMarkForDeletion(int32_t from, int32_t to, int32_t lowest) {
  if (to < fStart) {
    Shift(-(to - from));
  } else if (lowest <= fStart) {
    fDeleted = 1;
  }
}

void TFeature::AdjustForInsertion(int32_t at, int32_t count) {
  // The bases the kind's rule left out in this command still lie in the
  // feature.
  const int32_t stop = fStop + fUncutBases;
  // Gap `at` lies after base `at`, so inserting right before the first base moves the feature, and
  // inserting right after the last one extends it. With 10..20 and 3 new bases, gap 9 gives
  // 13..23, gaps 10 and 20 give 10..23, and gap 21 changes nothing.
  if (at < fStart) {
    Shift(count);
  } else if (at <= stop) {
    MoveStopByEdit(stop + count);
  }
}

// Sets the stop by the kind's rule and remembers how many bases the rule left out, at most 2. If
// EditedStop(20) answers 18, fUncutBases becomes 2 and the next adjustment starts from 20 again;
// without it, an edit made in several steps would lose bases at each step.
void TFeature::MoveStopByEdit(int32_t p) {
  fStop = EditedStop(p);
  fUncutBases = uint8_t(std::clamp(p - fStop, 0, 2));
}

MScriptableObject* TFeature::GetScriptContainer() const {
  return fContainer ? fContainer->GetScriptingPart() : nullptr;
}

void TFeature::GetName(StringPtr out) const { PStrCopy(out, fName); }

void TFeature::SetName(ConstStr255Param name) { PStrCopy(fName, name); }

void TFeature::GetStoredFields(TStoredFeatureRecord& record) const {
  record.start = fStart;
  record.stop = fStop;
  record.kind = int16_t(fKind);
  record.color = fColor;
  record.id = int16_t(fId);
  PStrCopy(record.name, fName);
}

// Writes the fields directly, not through SetStart and SetStop, so the range comes back exactly as
// stored and no kind's rule alters it. The owner and the container are left alone.
void TFeature::SetStoredFields(const TStoredFeatureRecord& record) {
  fStart = record.start;
  fStop = record.stop;
  // Widened through int32_t so that a negative stored kind gets its upper bits back.
  fKind = uint32_t(int32_t(record.kind));
  fColor = record.color;
  fId = record.id;
  PStrCopy(fName, record.name);
}

namespace {

ConstStringPtr KindName(uint32_t kind) {
  switch (kind) {
    case kSiteFeatureKind: return reinterpret_cast<ConstStringPtr>("\x04Site");
    case kOrfFeatureKind: return reinterpret_cast<ConstStringPtr>("\x03Orf");
    case kUnderlineFeatureKind: return reinterpret_cast<ConstStringPtr>("\x09Underline");
    case kTargetFeatureKind: return reinterpret_cast<ConstStringPtr>("\x08Required");
    case kIgnoreFeatureKind: return reinterpret_cast<ConstStringPtr>("\x06Ignore");
    // Kinds without a case, such as junctions and required primer regions, answer an empty name.
    default: return reinterpret_cast<ConstStringPtr>("");
  }
}

}  // namespace

OSErr TFeature::GetProperty(AEDesc& reply, DescType property) const {
  if (property == kFeatureNameProperty) return AECreateTextDesc(fName, &reply);
  if (property == kFeatureStartProperty) return AECreateLongDesc(fStart, &reply);
  if (property == kFeatureStopProperty) return AECreateLongDesc(fStop, &reply);
  if (property == kFeatureIndexProperty) return AECreateLongDesc(fId, &reply);
  if (property == kFeatureObjectNameProperty) {
    Str255 text, number;
    // The literal is split because F, e and a are hex digits and would otherwise be read as part
    // of the \x08 escape. An id of 12 gives "Feature-12".
    PStrCopy(text, reinterpret_cast<ConstStringPtr>("\x08" "Feature-"));
    NumberToText(fId, number);
    PStrCat(text, number);
    return AECreateTextDesc(text, &reply);
  }
  if (property == kFeatureKindProperty) return AECreateTextDesc(KindName(fKind), &reply);
  return MScriptableObject::GetProperty(reply, property);
}

namespace {

// Refuses the place p given to a feature of a sequence of `length` bases
// when it does not lie on those bases, saying where it lies.
void CheckPlace(int32_t p, int32_t length) {
  if (p < 1)
    RaiseFailureInWords(paramErr, kValueTooSmall,
                        "The place " + GroupedDigits(p) + " lies before the first base of the sequence.");
  if (p > length)
    RaiseFailureInWords(paramErr, kValueTooLarge,
                        "The place " + GroupedDigits(p) + " lies past the end of the sequence, " +
                            (length > 0 ? "whose last base is " + GroupedDigits(length) : std::string("which has no bases")) +
                            ".");
}

}  // namespace

// Checks the places the feature holds now, so it must run after they are set. Only the places
// marked as given are checked, and their order only when both are.
void TFeature::CheckOnSequence(const CDNAObj& sequence, bool startGiven, bool stopGiven) const {
  const bool stretch = fKind != kSiteFeatureKind && fKind != kJunctionFeatureKind;
  if (startGiven) CheckPlace(fStart, sequence.GetLength());
  // The stop of a mark follows from its start and may lie past the end: a site on base 500 of 500
  // has stop 501, which the check below would refuse.
  if (!stretch) return;
  if (stopGiven) CheckPlace(fStop, sequence.GetLength());
  if (startGiven && stopGiven && fStart > fStop)
    RaiseFailureInWords(paramErr, kValueTooLarge,
                        "The place " + GroupedDigits(fStart) + ".." + GroupedDigits(fStop) +
                            " is turned round: its start lies after its stop.");
}

OSErr TFeature::SetProperty(const AEDesc& value, DescType property) {
  if (property == kFeatureStartProperty || property == kFeatureStopProperty) {
    int32_t p = 0;
    OSErr err = AEGetLong(value, &p);
    if (err != noErr) return err;
    // Checked before the setter runs, so a refused place leaves the feature unchanged. A feature
    // without an owner has no length to check against.
    if (fOwner) CheckPlace(p, fOwner->GetLength());
    if (property == kFeatureStartProperty) {
      SetStart(p);
    } else {
      SetStop(p);
    }
  } else if (property == kFeatureNameProperty) {
    Str255 name;
    OSErr err = AEGetPString(value, name, 255);
    if (err != noErr) return err;
    SetName(name);
  } else {
    return MScriptableObject::SetProperty(value, property);
  }
  // Reached only after a change made here; errors and properties passed to the base class return
  // earlier.
  if (fContainer) fContainer->FeaturesChanged(this);
  return noErr;
}

// ---------------------------------------------------------------------------
// Kinds

TSiteFeature::TSiteFeature() {
  fKind = kSiteFeatureKind;
  fColor = kFeatureBlue;
  fStackAbove = 1;
  fAffectsSearch = 0;
  fDragDeletable = 0;
}

// The argument is ignored: the stop is always the base after the start, so the start must be set
// first.
void TSiteFeature::SetStop(int32_t) { fStop = fStart + 1; }

// A site goes only when its own base was removed.
void TSiteFeature::AdjustForDeletion(int32_t from, int32_t to) { AdjustMarkForDeletion(from, to, from + 1); }

TOrfFeature::TOrfFeature() {
  fKind = kOrfFeatureKind;
  fColor = kFeatureRed;
  fStackBelow = 1;
  fAffectsSearch = 0;
}

void TOrfFeature::SetStart(int32_t p) {
  fStart = p;
  // Moving the start shifts the codon boundaries, so the stop is fitted again. A stop of 0 is no
  // base position and is left alone.
  if (fStop != 0) SetStop(fStop);
}

void TOrfFeature::SetStop(int32_t p) {
  fStop = WholeCodonStop(p);
  // A stop set outright starts afresh; bases left out by an earlier edit must not be added to it
  // at the next one.
  fUncutBases = 0;
}

TUnderlineFeature::TUnderlineFeature() {
  fKind = kUnderlineFeatureKind;
  fColor = kUnderlineColor;
  fAffectsSearch = 0;
}

TRequiredPrimerRegion::TRequiredPrimerRegion(uint32_t kind) {
  fKind = kind;
  fColor = kRequiredPrimerColor;
  fStackBelow = 1;
  // Keeps AttachToSequence from listing the region during construction; it enters the lists when
  // passed to AddFeature.
  fAutoListed = 0;
}

TRequiredForwardPrimerFeature::TRequiredForwardPrimerFeature(CDNAObj* sequence)
    : TRequiredPrimerRegion(kRequiredForwardFeatureKind) {
  AttachToSequence(sequence);
}

void TRequiredForwardPrimerFeature::AddedToSequence(CDNAObj* sequence) { sequence->RegisterRequiredForward(this); }

void TRequiredForwardPrimerFeature::RemovedFromSequence(CDNAObj* sequence) {
  sequence->UnregisterRequiredForward(this);
}

TRequiredReversePrimerFeature::TRequiredReversePrimerFeature(CDNAObj* sequence)
    : TRequiredPrimerRegion(kRequiredReverseFeatureKind) {
  AttachToSequence(sequence);
}

void TRequiredReversePrimerFeature::AddedToSequence(CDNAObj* sequence) { sequence->RegisterRequiredReverse(this); }

void TRequiredReversePrimerFeature::RemovedFromSequence(CDNAObj* sequence) {
  sequence->UnregisterRequiredReverse(this);
}

TColorFeature::TColorFeature() {
  fKind = kTargetFeatureKind;
  fColor = kFeatureGreen;
  fAutoListed = 0;
}

// The default constructor must run first: AttachToSequence reads the fAutoListed flag it clears.
TColorFeature::TColorFeature(CDNAObj* sequence) : TColorFeature() { AttachToSequence(sequence); }

void TColorFeature::AddedToSequence(CDNAObj* sequence) { sequence->RegisterTarget(this); }

void TColorFeature::RemovedFromSequence(CDNAObj* sequence) { sequence->UnregisterTarget(this); }

TIgnoreFeature::TIgnoreFeature() {
  fKind = kIgnoreFeatureKind;
  fColor = kFeatureRed;
}

TJunctionFeature::TJunctionFeature() {
  fKind = kJunctionFeatureKind;
  fColor = kFeatureBlue;
  fDragDeletable = 0;
}

// The stop follows the start, so the junction keeps marking the join between p and p + 1.
void TJunctionFeature::ChangeStart(int32_t p) {
  fStart = p;
  SetStop(p + 1);
}

// A second cut at the same place replaces the junction there: the join it
// marked (start | start + 1) is gone, and the cut marks the new one.
void TJunctionFeature::AdjustForDeletion(int32_t from, int32_t to) { AdjustMarkForDeletion(from, to, from); }

TPrimerFeature::TPrimerFeature() {
  fKind = kPrimerDisplayFeatureKind;
  fColor = kFeatureRed;
  fAnnotation = 0;
  // AttachToSequence sets fStored to 1, so this value lasts only while the feature does not go
  // through it.
  fStored = 0;
  fAffectsSearch = 0;
}

TTaqManFeature::TTaqManFeature() {
  // Shares its kind with TPrimerFeature, so fKind alone cannot tell the two apart.
  fKind = kPrimerDisplayFeatureKind;
  fColor = kTaqManProbeColor;
  fAnnotation = 0;
  fStored = 0;
  fAffectsSearch = 0;
}

// ---------------------------------------------------------------------------
// Registration

void RegisterFeatureClasses() {
  RegisterClass<TFeature>();
  RegisterClass<TSiteFeature>();
  RegisterClass<TUnderlineFeature>();
  RegisterClass<TColorFeature>();
  RegisterClass<TOrfFeature>();
  RegisterClass<TASPOrfFeature>();
  RegisterClass<TIgnoreFeature>();
  RegisterClass<TRequiredForwardPrimerFeature>();
  RegisterClass<TRequiredReversePrimerFeature>();
  RegisterClass<TJunctionFeature>();
  RegisterClass<TPrimerFeature>();
  RegisterClass<TReversePrimerFeature>();
  RegisterClass<TTaqManFeature>();
  RegisterClass<TFeatureList>();
  RegisterClass<TAmpliconRequest>();
}

namespace {
// The comma expression turns the call into an initializer, so the classes are registered during
// static initialization. The order between source files is not fixed there, so other static
// initializers must not count on these classes.
const bool kFeatureClassesRegistered = (RegisterFeatureClasses(), true);
}
