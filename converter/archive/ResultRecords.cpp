/*
 * Fills, stores, checks and reports the records of experiment results. An initialiser sets the
 * record kind, the setters fill the fields, and readObject, writeObject and getFileLength of a
 * class go through one field visitor, so the stored layout stays the same for all three. A
 * subclass with fields of its own handles the superclass part first when reading, writing or
 * measuring. GetReportText puts a text together from shared pieces that append to one growing
 * handle, and AppendKindReport is the hook where a kind adds its own oligos. A reverse start of -1
 * stands for "no reverse primer" in verify and in the amplicon texts.
 */
#include "converter/archive/ResultRecords.h"

#include "converter/model/base/TextHelpers.h"
#include "platform/classlib/Owners.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

#include <cstring>
#include <string>

namespace {

// Grows the handle and copies behind its old end, so calls add up in order. A count of 0 leaves
// the handle untouched; a failed resize raises a failure before a byte is copied.
void AppendBytes(Handle report, const void* bytes, size_t count) {
  if (count == 0) return;
  const Size old = GetHandleSize(report);
  SetHandleSize(report, old + Size(count));
  FailMemError();
  // The handle is dereferenced after the resize, because growing a block may move it and a pointer
  // taken earlier would be stale.
  std::memcpy(*report + old, bytes, count);
}

// Appends text to a Pascal string, keeping at most 255 characters.
void AppendToPString(StringPtr s, const std::string& text) {
  // The length byte s[0] can't exceed 255, so room is never negative. With 250 characters present
  // and 10 to add, room is 5, five are copied and the length becomes 255; the rest is dropped
  // silently.
  const size_t room = 255 - size_t(s[0]);
  const size_t n = std::min(room, text.size());
  std::memcpy(s + 1 + s[0], text.data(), n);
  s[0] = uint8_t(s[0] + n);
}

std::string Decimal(int32_t value) { return std::to_string(value); }

// The value in decimal, padded on the left with "0" to six characters.
std::string Padded(int32_t value) {
  // 340 becomes "000340", while 1234567 is already longer than six and stays whole. The zeros go
  // in front of a sign too: -1 becomes "0000-1".
  std::string text = Decimal(value);
  if (text.size() < 6) text.insert(0, 6 - text.size(), '0');
  return text;
}

// The number goes through a Pascal string, so the overload that takes its count from the length
// byte is the one called.
void AppendOneDecimal(Handle report, double value) {
  Str255 text;
  NumToStringOneDecimal(value, text);
  AppendReportText(report, text);
}

constexpr const char* kDegrees = "\xA1";

}  // namespace

void AppendReportText(Handle report, const char* text) { AppendBytes(report, text, std::strlen(text)); }
// The length byte gives the count and the text starts one byte behind it; no terminating zero is
// looked for, unlike in the overload for C strings.
void AppendReportText(Handle report, ConstStr255Param text) { AppendBytes(report, text + 1, text[0]); }
void AppendReportNumber(Handle report, int32_t value) { AppendReportText(report, Decimal(value).c_str()); }

// ---------------------------------------------------------------------------
// CResultsData

CResultsData::CResultsData() : fCommentsBlob(this), fPictureBlob(this) {
  // Both blob fields join the list that addToFile, removeFromFile, purge and revert work on as a
  // whole. A further stored blob field has to be added here as well as to VisitOwnFields, or those
  // four would pass it by.
  fBlobFields.Add(fCommentsBlob);
  fBlobFields.Add(fPictureBlob);
}

CNeoPersist* CResultsData::getOne() { return MakeInitialisedRecord<CResultsData, &CResultsData::IResultsData>(); }

// The kind is not among the fields VisitOwnFields stores, so it comes from the initialiser.
// Subclass initialisers call this one first and then set their own kind over it.
void CResultsData::IResultsData() { fDocType = kDNAPCRKind; }

// Must agree with what writeObject puts out; taking the length from the same visitor keeps the two
// in step when a field is added.
int32_t CResultsData::getFileLength() const {
  return CNeoPersistMA::getFileLength() + OwnFieldsLength<CResultsData>(*this);
}

// The fields are read in the order VisitOwnFields names them, behind the superclass part.
// Reordering the visitor changes the layout and makes existing records unreadable.
void CResultsData::readObject(CNeoStream& stream, NeoTag tag) {
  CNeoPersistMA::readObject(stream, tag);
  CRecordFieldReader reader(stream, tag);
  VisitOwnFields(*this, reader);
}

void CResultsData::writeObject(CNeoStream& stream, NeoTag tag) {
  CNeoPersistMA::writeObject(stream, tag);
  WriteOwnFields(*this, stream, tag);
}

// The strings name the tested conditions for the failure; they must be kept in line with the
// expressions by hand.
NeoID CResultsData::verify(uint32_t size) {
  RecordCheck(!IsEmptyString(fSequenceName), "!fSequenceName.IsEmpty()");
  RecordCheck(!IsEmptyString(fUserName), "!fUserName.IsEmpty()");
  RecordCheck(fDate != 0, "fDate != 0");
  RecordCheck(IsYearAfter1990(fDate), "d.year > 1990");
  RecordCheck(!IsEmptyString(fForwardPrimer), "!fForwardPrimer.IsEmpty()");
  RecordCheck(fForwardPrimerStart >= 0, "fForwardPrimerStart >= 0");
  RecordCheck(fForwardPrimerStop >= 0, "fForwardPrimerStop >= 0");
  // A start of -1 means there is no reverse primer, and its text and stop are then not looked at.
  // Since -1 is ruled out inside the block, the test of the start there lets 0 and above through:
  // -5 fails, 0 passes.
  if (fReversePrimerStart != -1) {
    RecordCheck(!IsEmptyString(fReversePrimer), "!fReversePrimer.IsEmpty()");
    RecordCheck(fReversePrimerStart >= -1, "fReversePrimerStart >= -1");
    RecordCheck(fReversePrimerStop >= 0, "fReversePrimerStop >= 0");
  }
  fCommentsBlob.verify();
  fPictureBlob.verify();
  return CNeoPersistMA::verify(size);
}

// The record goes in before its blobs, and removeFromFile takes them out in the opposite order.
void CResultsData::addToFile() {
  CNeoPersistMA::addToFile();
  fBlobFields.AddToFile();
}

void CResultsData::removeFromFile() {
  fBlobFields.RemoveFromFile();
  CNeoPersistMA::removeFromFile();
}

// The question has an effect: it calls Purge on the blob fields, which is why the const is cast
// away. Changes to amount stay in this method's own copy and don't reach the caller.
bool CResultsData::isPurgeable(int32_t amount) const {
  if (!const_cast<CResultsData*>(this)->fBlobFields.Purge(amount)) return false;
  return CNeoPersistMA::isPurgeable(amount);
}

// When the blob fields can't be purged the record stays as well. The superclass call has to come
// last, as no member may be touched after it.
bool CResultsData::purge(int32_t& amount) {
  if (!fBlobFields.Purge(amount)) return false;
  return CNeoPersistMA::purge(amount);  // may delete this
}

// Both results are taken before they are combined; joining the two calls directly with && would
// skip the record's revert whenever the blob fields' failed.
bool CResultsData::revert() {
  const bool fields = fBlobFields.Revert();
  const bool record = CNeoPersistMA::revert();
  return fields && record;
}

void CResultsData::SetSequenceName(ConstStr255Param name) { PStrCopy(fSequenceName, name); }
void CResultsData::SetUserName(ConstStr255Param name) { PStrCopy(fUserName, name); }
void CResultsData::SetForwardPrimer(ConstStr255Param primer) { PStrCopy(fForwardPrimer, primer); }
void CResultsData::SetReversePrimer(ConstStr255Param primer) { PStrCopy(fReversePrimer, primer); }
// The string getters copy into the caller's buffer, which needs room for a full Str255, 256 bytes.
void CResultsData::GetSequenceName(StringPtr name) const { PStrCopy(name, fSequenceName); }
void CResultsData::GetUserName(StringPtr name) const { PStrCopy(name, fUserName); }
void CResultsData::GetForwardPrimer(StringPtr primer) const { PStrCopy(primer, fForwardPrimer); }
void CResultsData::GetReversePrimer(StringPtr primer) const { PStrCopy(primer, fReversePrimer); }

// The flags follow the blob fields once these have taken the handle (a
// refused handle leaves the record as it was).
void CResultsData::SetComments(Handle text) {
  // The size is asked for a real handle and is 0 for nil, which then clears the flag below. The
  // final true differs from SetSequenceText, whose text gets no file space.
  StoreBlobBlock(fCommentsBlob, text, text ? int32_t(GetHandleSize(text)) : 0, true);
  fHasComments = text != nullptr;
}

void CResultsData::SetPicture(Handle picture) {
  StoreBlobBlock(fPictureBlob, picture, picture ? int32_t(GetHandleSize(picture)) : 0, true);
  fHasPicture = picture != nullptr;
}

// Not const, since asking for the data may load it from the file; the report methods that use
// comments are non-const for the same reason.
Handle CResultsData::GetComments() { return static_cast<Handle>(fCommentsBlob.getData()); }
Handle CResultsData::GetPicture() { return static_cast<Handle>(fPictureBlob.getData()); }

// For the name abc, number 2, first 12 and second 340 the text is "abc #2 (12-340)". Number 0
// drops the " #2" and second -1 drops the "-340", giving "abc (12)".
std::string CResultsData::AmpliconText(int32_t number, int32_t first, int32_t second) const {
  std::string text = PStrToString(fSequenceName);
  if (number) text += " #" + Decimal(number);
  text += " (" + Decimal(first);
  if (second != -1) text += "-" + Decimal(second);
  return text + ")";
}

// Virtual so that a kind can choose other positions; both Pascal string versions below go through
// it and follow the override.
std::string CResultsData::WholeAmpliconText(int32_t n) const {
  return AmpliconText(n, fForwardPrimerStart, fReversePrimerStart);
}

void CResultsData::GetAmpliconText(StringPtr text) const { PStrFromBytes(text, WholeAmpliconText(0)); }

void CResultsData::GetNumberedAmpliconText(int32_t n, StringPtr text) const {
  PStrFromBytes(text, WholeAmpliconText(n));
}

// The two padded starts and the hyphen take 13 characters when each start fits in six, so a name
// of up to 242 characters keeps its key whole; behind a longer name the end of the positions is
// cut off. Without a reverse primer the key ends in "-0000-1".
void CResultsData::GetAmpliconKey(StringPtr key) const {
  PStrCopy(key, fSequenceName);
  AppendToPString(key, Padded(fForwardPrimerStart) + "-" + Padded(fReversePrimerStart));
}

// Works on its arguments alone, so it serves inherited primers, probes and multiplex slots alike.
// The label brings its own leading line ends, and the piece finishes with one CR; the number of
// blank lines between blocks therefore depends on the label.
void CResultsData::AppendPrimerReport(Handle report, const char* label, ConstStr255Param primer, int32_t start,
                                      int32_t stop, int16_t tm) {
  AppendReportText(report, label);
  AppendReportText(report, primer);
  AppendReportText(report, "\rAnneals between residues ");
  AppendReportNumber(report, start);
  AppendReportText(report, " and ");
  AppendReportNumber(report, stop);
  AppendReportText(report, " with a Tm of ");
  AppendReportNumber(report, tm);
  AppendReportText(report, kDegrees);
  AppendReportText(report, ".\r");
}

// Leaves the date line open, without a CR. The label of the primer block that follows must start
// with one; "\r\r" there ends the line and adds a blank one.
void CResultsData::AppendHeaderReport(Handle report) const {
  AppendReportText(report, "Sequence Name:  ");
  AppendReportText(report, fSequenceName);
  AppendReportText(report, "\rUser Name:  ");
  AppendReportText(report, fUserName);
  AppendReportText(report, "\rDate:  ");
  Str255 date;
  IUDateString(fDate, shortDate, date);
  AppendReportText(report, date);
}

// Ends in two spaces instead of a CR, because the full report carries on in the same paragraph
// with the step count.
void CResultsData::AppendReactionReport(Handle report) const {
  AppendReportText(report, "\rThe reaction contained ");
  AppendOneDecimal(report, fTemplateConc);
  AppendReportText(report, " nM of template DNA and ");
  AppendOneDecimal(report, fPrimerConc);
  AppendReportText(report, " uM of primer DNA in ");
  AppendOneDecimal(report, fSaltConc);
  AppendReportText(report, " mM salt and ");
  AppendOneDecimal(report, fMagnesiumConc);
  AppendReportText(report, " mM Mg++.  ");
}

// The flag is tested first, so a record without comments never asks its blob field for data. The
// heading is written before the handle is fetched, and a nil handle adds nothing below it.
void CResultsData::AppendCommentsReport(Handle report) {
  if (!fHasComments) return;
  AppendReportText(report, "\r\rComments:\r");
  if (Handle comments = GetComments()) AppendBytes(report, *comments, size_t(GetHandleSize(comments)));
}

Handle CResultsData::GetReportText() {
  Handle report = NewHandle(0);
  FailNIL(report);
  // Appending can fail for lack of memory at each piece; the owner holds the handle until HandOn
  // passes it to the caller, so a failure on the way doesn't leak it.
  CHandleOwner reportOwner(report);
  AppendHeaderReport(report);
  // Both primers are written without a test for -1. The sequencing kinds, which have no reverse
  // primer, build their report in an override instead.
  AppendPrimerReport(report, "\r\rForward Primer:  ", fForwardPrimer, fForwardPrimerStart, fForwardPrimerStop,
                     fForwardPrimerTm);
  AppendPrimerReport(report, "\rReverse Primer:  ", fReversePrimer, fReversePrimerStart, fReversePrimerStop,
                     fReversePrimerTm);
  // The kind's own oligos come between the primers and the reaction; the other hook,
  // AppendReportTail, runs after the comments.
  AppendKindReport(report);
  AppendReactionReport(report);
  // Any step count other than 2 is worded as three steps. The same test below picks the annealing
  // phrase and decides whether the extension temperature and time appear, so the three must change
  // together.
  AppendReportText(report, fNumSteps == 2 ? "A two step PCR" : "A three step PCR");
  if (fHotStart) AppendReportText(report, ", with Hot Start,");
  AppendReportText(report, " was performed for ");
  AppendReportNumber(report, fNumCycles);
  AppendReportText(report, " cycles.\rDenaturation was at ");
  AppendReportNumber(report, fDenatureTemp);
  // The space behind \xA1 matters: a hex escape swallows every hex digit that follows it, so a
  // letter from a to f there would become part of the escape.
  AppendReportText(report, "\xA1 for ");
  AppendReportNumber(report, fDenatureTime);
  AppendReportText(report, fNumSteps == 2 ? " seconds.  Combined Annealing and Extension was performed at "
                                          : " seconds.  Annealing was performed at ");
  AppendReportNumber(report, fAnnealTemp);
  AppendReportText(report, "\xA1 for ");
  AppendReportNumber(report, fAnnealTime);
  if (fNumSteps != 2) {
    AppendReportText(report, " seconds.  Extension was performed at ");
    AppendReportNumber(report, fExtendTemp);
    AppendReportText(report, "\xA1 for ");
    AppendReportNumber(report, fExtendTime);
  }
  AppendReportText(report, " seconds.\r");
  AppendReportText(report, "\rThe PCR yield was ");
  static const char* const kYields[] = {"very good.", "average.", "poor.", "undetectable."};
  // Yields count from 1, so 1 gives "very good." and 4 "undetectable."; the range test keeps other
  // values from indexing outside the table.
  if (fYield >= 1 && fYield <= 4) AppendReportText(report, kYields[fYield - 1]);
  AppendCommentsReport(report);
  AppendReportTail(report);
  return reportOwner.HandOn();
}

// Empty defaults: a kind with no further oligos, such as the RT-PCR one, reports just the common
// pieces.
void CResultsData::AppendKindReport(Handle) {}
void CResultsData::AppendReportTail(Handle) {}

// ---------------------------------------------------------------------------
// RT-PCR and allele-specific results

CNeoPersist* CRTPCRResultsData::getOne() { return MakeInitialisedRecord<CRTPCRResultsData, &CRTPCRResultsData::IRTPCRResultsData>(); }
// The kind is set after IResultsData, which would otherwise put kDNAPCRKind back. The other
// initialisers depend on the same order.
void CRTPCRResultsData::IRTPCRResultsData() {
  IResultsData();
  fDocType = kRTPCRKind;
}

CNeoPersist* CASPResultsData::getOne() { return MakeInitialisedRecord<CASPResultsData, &CASPResultsData::IASPResultsData>(); }
void CASPResultsData::IASPResultsData() {
  IResultsData();
  fDocType = kAlleleSpecificKind;
}

// ---------------------------------------------------------------------------
// TaqMan and TaqMan MGB results

CNeoPersist* CTaqManResultsData::getOne() {
  return MakeInitialisedRecord<CTaqManResultsData, &CTaqManResultsData::ITaqManResultsData>();
}

void CTaqManResultsData::ITaqManResultsData() {
  IResultsData();
  fDocType = kTaqManKind;
}

// Adds 268 bytes: 256 for the string and 4 each for start, stop and the Tm, which is stored as a
// long.
int32_t CTaqManResultsData::getFileLength() const {
  return CResultsData::getFileLength() + OwnFieldsLength<CTaqManResultsData>(*this);
}

void CTaqManResultsData::readObject(CNeoStream& stream, NeoTag tag) {
  CResultsData::readObject(stream, tag);
  CRecordFieldReader reader(stream, tag);
  VisitOwnFields(*this, reader);
}

void CTaqManResultsData::writeObject(CNeoStream& stream, NeoTag tag) {
  CResultsData::writeObject(stream, tag);
  WriteOwnFields(*this, stream, tag);
}

// The probe is required; there is no -1 exemption as for the reverse primer. The inherited checks
// run last and supply the result.
NeoID CTaqManResultsData::verify(uint32_t size) {
  RecordCheck(!IsEmptyString(fTaqManProbe), "!fTaqManProbe.IsEmpty()");
  RecordCheck(fTaqManProbeStart >= 0, "fTaqManProbeStart >= 0");
  RecordCheck(fTaqManProbeStop >= 0, "fTaqManProbeStop >= 0");
  return CResultsData::verify(size);
}

void CTaqManResultsData::AppendKindReport(Handle report) {
  AppendPrimerReport(report, "\r\rTaqMan Probe:  ", fTaqManProbe, fTaqManProbeStart, fTaqManProbeStop,
                     fTaqManProbeTm);
}

void CTaqManResultsData::SetTaqManProbe(ConstStr255Param probe) { PStrCopy(fTaqManProbe, probe); }
void CTaqManResultsData::GetTaqManProbe(StringPtr probe) const { PStrCopy(probe, fTaqManProbe); }

CNeoPersist* CTaqManMGBResultsData::getOne() {
  return MakeInitialisedRecord<CTaqManMGBResultsData, &CTaqManMGBResultsData::ITaqManMGBResultsData>();
}

// Calls IResultsData directly, which gives the same record because ITaqManResultsData adds nothing
// but its kind. Anything more set up there would have to be repeated here.
void CTaqManMGBResultsData::ITaqManMGBResultsData() {
  IResultsData();
  fDocType = kTaqManMGBKind;
}

// ---------------------------------------------------------------------------
// Nested results

CNeoPersist* CNestedPCRResultsData::getOne() {
  return MakeInitialisedRecord<CNestedPCRResultsData, &CNestedPCRResultsData::INestedPCRResultsData>();
}

void CNestedPCRResultsData::INestedPCRResultsData() {
  IResultsData();
  fDocType = kNestedPCRKind;
}

// Two primers of 268 bytes each add 536.
int32_t CNestedPCRResultsData::getFileLength() const {
  return CResultsData::getFileLength() + OwnFieldsLength<CNestedPCRResultsData>(*this);
}

void CNestedPCRResultsData::readObject(CNeoStream& stream, NeoTag tag) {
  CResultsData::readObject(stream, tag);
  CRecordFieldReader reader(stream, tag);
  VisitOwnFields(*this, reader);
}

void CNestedPCRResultsData::writeObject(CNeoStream& stream, NeoTag tag) {
  CResultsData::writeObject(stream, tag);
  WriteOwnFields(*this, stream, tag);
}

// Both internal primers must be present with starts and stops of 0 or more; -1 is not accepted as
// a mark for a missing one.
NeoID CNestedPCRResultsData::verify(uint32_t size) {
  RecordCheck(!IsEmptyString(fForwardInternalPrimer), "!fForwardInternalPrimer.IsEmpty()");
  RecordCheck(fForwardInternalPrimerStart >= 0, "fForwardInternalPrimerStart >= 0");
  RecordCheck(fForwardInternalPrimerStop >= 0, "fForwardInternalPrimerStop >= 0");
  RecordCheck(!IsEmptyString(fReverseInternalPrimer), "!fReverseInternalPrimer.IsEmpty()");
  RecordCheck(fReverseInternalPrimerStart >= 0, "fReverseInternalPrimerStart >= 0");
  RecordCheck(fReverseInternalPrimerStop >= 0, "fReverseInternalPrimerStop >= 0");
  return CResultsData::verify(size);
}

// The first label opens with two CRs and the second with one. As each primer block ends in a CR,
// that makes two blank lines before the internal primers and one between them.
void CNestedPCRResultsData::AppendKindReport(Handle report) {
  AppendPrimerReport(report, "\r\rInternal Forward Primer:  ", fForwardInternalPrimer, fForwardInternalPrimerStart,
                     fForwardInternalPrimerStop, fForwardInternalPrimerTm);
  AppendPrimerReport(report, "\rInternal Reverse Primer:  ", fReverseInternalPrimer, fReverseInternalPrimerStart,
                     fReverseInternalPrimerStop, fReverseInternalPrimerTm);
}

void CNestedPCRResultsData::SetForwardInternalPrimer(ConstStr255Param p) { PStrCopy(fForwardInternalPrimer, p); }
void CNestedPCRResultsData::SetReverseInternalPrimer(ConstStr255Param p) { PStrCopy(fReverseInternalPrimer, p); }
void CNestedPCRResultsData::GetForwardInternalPrimer(StringPtr p) const { PStrCopy(p, fForwardInternalPrimer); }
void CNestedPCRResultsData::GetReverseInternalPrimer(StringPtr p) const { PStrCopy(p, fReverseInternalPrimer); }

// ---------------------------------------------------------------------------
// Sequencing and cycle-sequencing results

// The sequence text is memory only: its field has no owner in the file, so
// it never takes file space.
CSequencingPrimerResultsData::CSequencingPrimerResultsData() : fSequenceTextBlob(nullptr) {}

CNeoPersist* CSequencingPrimerResultsData::getOne() {
  return MakeInitialisedRecord<CSequencingPrimerResultsData, &CSequencingPrimerResultsData::ISequencingPrimerResultsData>();
}

void CSequencingPrimerResultsData::ISequencingPrimerResultsData() {
  IResultsData();
  fHasSequenceText = false;
  // Replaces the default 0, with which the inherited verify would demand a reverse primer text; -1
  // makes it skip those checks.
  fReversePrimerStart = -1;
  fDocType = kSequencingPrimerKind;
}

// A primer from 12 to 31 gives "abc (12-31)". The inherited version would pass the reverse start,
// -1 here, and show "abc (12)".
std::string CSequencingPrimerResultsData::WholeAmpliconText(int32_t n) const {
  return AmpliconText(n, fForwardPrimerStart, fForwardPrimerStop);
}

Handle CSequencingPrimerResultsData::GetReportText() {
  Handle report = NewHandle(0);
  FailNIL(report);
  CHandleOwner reportOwner(report);
  AppendHeaderReport(report);
  AppendPrimerReport(report, "\r\rSequencing Primer:  ", fForwardPrimer, fForwardPrimerStart,
                     fForwardPrimerStop, fForwardPrimerTm);
  AppendReactionReport(report);
  AppendCommentsReport(report);
  // The text is fetched when the flag is set, and the block is left out when the handle is nil.
  // The heading starts with a CR because the reaction and comment pieces leave their last line
  // open.
  if (Handle text = fHasSequenceText ? GetSequenceText() : nullptr) {
    AppendReportText(report, "\rSequence:\r");
    AppendBytes(report, *text, size_t(GetHandleSize(text)));
  }
  return reportOwner.HandOn();
}

void CSequencingPrimerResultsData::SetSequenceText(Handle text) {
  // The false goes with a field that has no owner. The field is neither in fBlobFields nor in a
  // visitor, so a record read back from a file has no sequence text.
  StoreBlobBlock(fSequenceTextBlob, text, text ? int32_t(GetHandleSize(text)) : 0, false);
  fHasSequenceText = text != nullptr;
}

Handle CSequencingPrimerResultsData::GetSequenceText() { return static_cast<Handle>(fSequenceTextBlob.getData()); }

CNeoPersist* CCycleSequencingPrimerResultsData::getOne() {
  return MakeInitialisedRecord<CCycleSequencingPrimerResultsData,
                    &CCycleSequencingPrimerResultsData::ICycleSequencingPrimerResultsData>();
}

// Differs from the superclass in the kind alone, which has to be set after the superclass
// initialiser has stored its own.
void CCycleSequencingPrimerResultsData::ICycleSequencingPrimerResultsData() {
  ISequencingPrimerResultsData();
  fReversePrimerStart = -1;
  fDocType = kCycleSequencingKind;
}

// ---------------------------------------------------------------------------
// Multiplex results

CNeoPersist* CMultiplexPCRResultsData::getOne() {
  return MakeInitialisedRecord<CMultiplexPCRResultsData, &CMultiplexPCRResultsData::IMultiplexPCRResultsData>();
}

void CMultiplexPCRResultsData::IMultiplexPCRResultsData() {
  IResultsData();
  fDocType = kMultiplexPCRKind;
  // The count includes the inherited pair as amplicon 0, so a count of 3 means that pair plus
  // slots 0 and 1.
  fNumAmplicons = 0;
  for (int32_t i = 0; i < kAmpliconSlots; ++i) {
    // A zero length byte empties the string; the characters behind it are not cleared.
    fMForwardPrimer[i][0] = 0;
    fMForwardPrimerStart[i] = fMForwardPrimerStop[i] = 0;
    fMForwardPrimerTm[i] = 0;
    fMReversePrimer[i][0] = 0;
    fMReversePrimerStart[i] = fMReversePrimerStop[i] = 0;
    fMReversePrimerTm[i] = 0;
  }
}

// The count takes 2 bytes and each of the 20 slots 536, so 10722 bytes are added even for a record
// with no amplicons.
int32_t CMultiplexPCRResultsData::getFileLength() const {
  return CResultsData::getFileLength() + OwnFieldsLength<CMultiplexPCRResultsData>(*this);
}

void CMultiplexPCRResultsData::readObject(CNeoStream& stream, NeoTag tag) {
  CResultsData::readObject(stream, tag);
  CRecordFieldReader reader(stream, tag);
  VisitOwnFields(*this, reader);
}

void CMultiplexPCRResultsData::writeObject(CNeoStream& stream, NeoTag tag) {
  CResultsData::writeObject(stream, tag);
  WriteOwnFields(*this, stream, tag);
}

NeoID CMultiplexPCRResultsData::verify(uint32_t size) {
  RecordCheck(fNumAmplicons >= 0, "fNumAmplicons >= 0");
  // Checks the slots in use: with a count of 3 slots 0 and 1, with 0 or 1 none. The count itself
  // is tested just for being 0 or more, so the bound on kAmpliconSlots keeps a larger stored count
  // inside the arrays.
  for (int32_t i = 0; i < kAmpliconSlots && i < fNumAmplicons - 1; ++i) {
    RecordCheck(!IsEmptyString(fMForwardPrimer[i]), "!fMForwardPrimer[i].IsEmpty()");
    RecordCheck(fMForwardPrimerStart[i] >= 0, "fMForwardPrimerStart[i] >= 0");
    RecordCheck(fMForwardPrimerStop[i] >= 0, "fMForwardPrimerStop[i] >= 0");
    RecordCheck(!IsEmptyString(fMReversePrimer[i]), "!fMReversePrimer[i].IsEmpty()");
    RecordCheck(fMReversePrimerStart[i] >= 0, "fMReversePrimerStart[i] >= 0");
    RecordCheck(fMReversePrimerStop[i] >= 0, "fMReversePrimerStop[i] >= 0");
  }
  return CResultsData::verify(size);
}

void CMultiplexPCRResultsData::AppendKindReport(Handle report) {
  // Here i is the amplicon index, its slot is i - 1 and the printed number i + 1. With a count of
  // 3 the blocks read "Amplicon #2" from slot 0 and "Amplicon #3" from slot 1; the inherited pair
  // has already been reported without a number.
  for (int32_t i = 1; i < fNumAmplicons && i <= kAmpliconSlots; ++i) {
    AppendReportText(report, "\r\rAmplicon #");
    AppendReportNumber(report, i + 1);
    const int32_t s = i - 1;
    AppendPrimerReport(report, "\rForward Primer:  ", fMForwardPrimer[s], fMForwardPrimerStart[s],
                       fMForwardPrimerStop[s], fMForwardPrimerTm[s]);
    AppendPrimerReport(report, "\rReverse Primer:  ", fMReversePrimer[s], fMReversePrimerStart[s],
                       fMReversePrimerStop[s], fMReversePrimerTm[s]);
  }
}

// Maps 1 to 0 and 20 to 19. Index 0 fails here as well, so callers must pick out the inherited
// pair before they ask for a slot.
int32_t CMultiplexPCRResultsData::Slot(int32_t i) {
  if (i < 1 || i > kAmpliconSlots) RaiseFailure(paramErr);
  return i - 1;
}

// The conditional evaluates one branch, so Slot isn't called for index 0. No setter here raises
// fNumAmplicons: a filled slot is stored, but verify and the report pass over it until
// SetNumAmplicons covers it.
void CMultiplexPCRResultsData::SetMForwardPrimer(int32_t i, ConstStr255Param primer) {
  PStrCopy(i == 0 ? fForwardPrimer : fMForwardPrimer[Slot(i)], primer);
}
// The conditional yields the field itself and not a copy, so the assignment lands in the inherited
// field or in the slot. Both branches must keep the same type for that.
void CMultiplexPCRResultsData::SetMForwardPrimerStart(int32_t i, int32_t v) {
  (i == 0 ? fForwardPrimerStart : fMForwardPrimerStart[Slot(i)]) = v;
}
void CMultiplexPCRResultsData::SetMForwardPrimerStop(int32_t i, int32_t v) {
  (i == 0 ? fForwardPrimerStop : fMForwardPrimerStop[Slot(i)]) = v;
}
void CMultiplexPCRResultsData::SetMForwardPrimerTm(int32_t i, int16_t v) {
  (i == 0 ? fForwardPrimerTm : fMForwardPrimerTm[Slot(i)]) = v;
}
void CMultiplexPCRResultsData::SetMReversePrimer(int32_t i, ConstStr255Param primer) {
  PStrCopy(i == 0 ? fReversePrimer : fMReversePrimer[Slot(i)], primer);
}
void CMultiplexPCRResultsData::SetMReversePrimerStart(int32_t i, int32_t v) {
  (i == 0 ? fReversePrimerStart : fMReversePrimerStart[Slot(i)]) = v;
}
void CMultiplexPCRResultsData::SetMReversePrimerStop(int32_t i, int32_t v) {
  (i == 0 ? fReversePrimerStop : fMReversePrimerStop[Slot(i)]) = v;
}
void CMultiplexPCRResultsData::SetMReversePrimerTm(int32_t i, int16_t v) {
  (i == 0 ? fReversePrimerTm : fMReversePrimerTm[Slot(i)]) = v;
}
// A bad index fails while the arguments are being worked out, before the caller's buffer is
// written.
void CMultiplexPCRResultsData::GetMForwardPrimer(int32_t i, StringPtr primer) const {
  PStrCopy(primer, i == 0 ? fForwardPrimer : fMForwardPrimer[Slot(i)]);
}
// The index is checked against the 20 slots and not against fNumAmplicons, so a slot beyond the
// count can be read; after the initialiser it gives 0.
int32_t CMultiplexPCRResultsData::GetMForwardPrimerStart(int32_t i) const {
  return i == 0 ? fForwardPrimerStart : fMForwardPrimerStart[Slot(i)];
}
int32_t CMultiplexPCRResultsData::GetMForwardPrimerStop(int32_t i) const {
  return i == 0 ? fForwardPrimerStop : fMForwardPrimerStop[Slot(i)];
}
int16_t CMultiplexPCRResultsData::GetMForwardPrimerTm(int32_t i) const {
  return i == 0 ? fForwardPrimerTm : fMForwardPrimerTm[Slot(i)];
}
void CMultiplexPCRResultsData::GetMReversePrimer(int32_t i, StringPtr primer) const {
  PStrCopy(primer, i == 0 ? fReversePrimer : fMReversePrimer[Slot(i)]);
}
int32_t CMultiplexPCRResultsData::GetMReversePrimerStart(int32_t i) const {
  return i == 0 ? fReversePrimerStart : fMReversePrimerStart[Slot(i)];
}
int32_t CMultiplexPCRResultsData::GetMReversePrimerStop(int32_t i) const {
  return i == 0 ? fReversePrimerStop : fMReversePrimerStop[Slot(i)];
}
int16_t CMultiplexPCRResultsData::GetMReversePrimerTm(int32_t i) const {
  return i == 0 ? fReversePrimerTm : fMReversePrimerTm[Slot(i)];
}
