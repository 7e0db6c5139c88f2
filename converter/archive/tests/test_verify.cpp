// Record checks: every rule of the document, per-assay and result records
// broken once fails with -32768, the valid record passes, and the date
// rule's threshold lies between the last second of 1990 and 1991.
#include "converter/archive/tests/RecordSamples.h"

#include <functional>

namespace {

constexpr uint32_t kSize = 1u << 30;  // the file length the checks are given
// Dates count seconds from the start of 1904. The 87 years up to 1991 hold 87 * 365 + 22 leap days
// = 31777 days, and 31777 * 86400 = 2745532800, so this is one second less. Both values lie above
// 2^31 and need an unsigned type.
constexpr uint32_t kLast1990 = 2745532799u;
constexpr uint32_t kFirst1991 = 2745532800u;

// A block in a blob field of a record that is not in a file.
void PutBlob(CNeoBlobField& field, const std::string& bytes) {
  StoreBlobBlock(field, HandleOf(bytes), int32_t(bytes.size()), false);
}

// A blob that holds data but no extent, in a record that has one: the
// blob field's own check fails.
template <class R>
void BreakBlob(R& r, CNeoBlobField& field) {
  // The block goes in first, while the record still counts as one outside a file; only then does
  // the mark turn it into a record that has a place.
  PutBlob(field, "data");
  // A non-zero mark makes the record look stored, which is what brings the blob field's check to
  // bear. 4096 lies well within kSize. The caller has to set the mark back to 0 before it releases
  // the record, as Check does.
  r.fMark = 4096;
}

// The text names the rule, or the value that breaks it, and is used only in failure messages; the
// function changes a valid record so that it breaks that rule.
template <class R>
using Rule = std::pair<const char*, std::function<void(R&)>>;

// Makes a document record of class `id` meant to pass every check. The caller owns the one
// reference and gives it back with decRefCnt. Class 20 can't be made here, because the result is
// cast to CPCRDocData.
CPCRDocData* ValidDoc(NeoID id) {
  auto* r = static_cast<CPCRDocData*>(CNeoMetaClass::getMetaClass(id)->getOne());
  r->SetIsNew(false);
  FillDocHeader(*r, "Doc");
  r->SetDNAFileName(PStr("seq.txt"));
  r->SetLength(12);
  // The done status brings the selected pair rule into play, so the valid record also shows that a
  // new record's selection is accepted.
  r->SetDocStatus(CStatus::eDoneCalculating);
  // The cast gives null for the other kinds, which have no such fields. The values sit at the edge
  // of what is allowed: 4 passes where 5 fails, a spacing of 1 passes where 0 fails, and 100
  // passes where 101 fails.
  if (auto* m = dynamic_cast<CMultiplexPCRDBData*>(r)) {
    m->SetThreePrimeEndPreference(4);
    m->SetMinAmpliconSpacing(1);
    m->SetMaxTmDiffBetweenSets(100);
  }
  return r;
}

// Makes a result record with the fixture values of its kind, a reverse primer among them; without
// one the reverse primer rules would not be asked. The caller releases it.
CResultsData* ValidResult(NeoID id) {
  auto* r = static_cast<CResultsData*>(CNeoMetaClass::getMetaClass(id)->getOne());
  FillKindResult(*r);
  return r;
}

// Runs each rule on a fresh valid record: the valid one passes, each broken
// one fails with -32768.
template <class R>
void Check(const std::function<R*()>& make, const std::vector<Rule<R>>& rules, NeoID id) {
  // The untouched record goes first: if it failed by itself, the failures expected below would
  // prove nothing about the single changes.
  R* valid = make();
  EXPECT_EQ(FailureOf([&] { valid->verify(kSize); }), 0) << id;
  valid->fMark = 0;
  valid->decRefCnt();
  for (const auto& [name, breakIt] : rules) {
    // A new record for every rule keeps one break from hiding behind an earlier one.
    R* r = make();
    breakIt(*r);
    // The rules share one failure code, so a break should upset no other rule: the test can't tell
    // which of them failed.
    EXPECT_EQ(FailureOf([&] { r->verify(kSize); }), kAssertionFailed) << id << ": " << name;
    // Takes back the mark that BreakBlob may have set, so that the record is released as one that
    // is not in a file.
    r->fMark = 0;
    r->decRefCnt();
  }
}

// The persistent part of a check measures the record under the current
// database's format: a database is open and current.
class Verify : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureArchiveSchema();
    file.Create();
  }
  // The folder must be declared before the file: the file's path is made from it, and members are
  // destroyed in reverse order, so the file goes before its folder.
  TempDir dir;
  ArchiveFile file{dir.File("verify.pcr")};
};

TEST_F(Verify, DocumentRecordRules) {
  // The breaks write to the fields directly, so no setter comes between. Setting byte 0 of a
  // Pascal string, its length, to 0 makes it empty. The target positions are broken with -2
  // because -1 is still allowed.
  const std::vector<Rule<CPCRDocData>> rules = {
      {"!fDocumentName.IsEmpty()", [](CPCRDocData& r) { r.fDocumentName[0] = 0; }},
      {"!fUserName.IsEmpty()", [](CPCRDocData& r) { r.fUserName[0] = 0; }},
      {"fCreationDate != 0", [](CPCRDocData& r) { r.fCreationDate = 0; }},
      {"fModificationDate != 0", [](CPCRDocData& r) { r.fModificationDate = 0; }},
      {"creation year > 1990", [](CPCRDocData& r) { r.fCreationDate = kLast1990; }},
      {"modification year > 1990", [](CPCRDocData& r) { r.fModificationDate = kLast1990; }},
      {"!fDNAFileName.IsEmpty()", [](CPCRDocData& r) { r.fDNAFileName[0] = 0; }},
      {"fLength > 0", [](CPCRDocData& r) { r.fLength = 0; }},
      {"fNumFeatures >= 0", [](CPCRDocData& r) { r.fNumFeatures = -1; }},
      {"fTargetStart >= -1", [](CPCRDocData& r) { r.fTargetStart = -2; }},
      {"fTargetStop >= -1", [](CPCRDocData& r) { r.fTargetStop = -2; }},
      {"fNumPrimerPairs >= 0", [](CPCRDocData& r) { r.fNumPrimerPairs = -1; }},
      {"fDocStatus 5", [](CPCRDocData& r) { r.fDocStatus = 5; }},
      {"fDocStatus -1", [](CPCRDocData& r) { r.fDocStatus = -1; }},
      {"sequence blob", [](CPCRDocData& r) { BreakBlob(r, r.fSequenceBlob); }},
      {"features blob", [](CPCRDocData& r) { BreakBlob(r, r.fFeaturesBlob); }},
      {"pairs blob", [](CPCRDocData& r) { BreakBlob(r, r.fPairsBlob); }},
      {"%GC blob", [](CPCRDocData& r) { BreakBlob(r, r.fGCProfileBlob); }},
      {"Tm blob", [](CPCRDocData& r) { BreakBlob(r, r.fTmProfileBlob); }},
      {"statistics blob", [](CPCRDocData& r) { BreakBlob(r, r.fStatisticsBlob); }},
      {"fSelectedPrimerPair >= 0 when done", [](CPCRDocData& r) { r.fSelectedPrimerPair = -1; }},
  };
  // 21 breaks on each of nine kinds make 189 broken records. A kind whose own check no longer ran
  // the shared document rules would show up here.
  for (NeoID id : {kPCRDocDataID, kTaqManDBDataID, kTaqManMGBDBDataID, kNestedPCRDBDataID, kRTPCRDBDataID,
                   kASPDBDataID, kSequencingPrimerDBDataID, kCycleSequencingPrimerDBDataID, kMultiplexPCRDBDataID})
    Check<CPCRDocData>([id] { return ValidDoc(id); }, rules, id);

  // The header rules alone for class 20.
  const std::vector<Rule<COVDocData>> header = {
      {"!fDocumentName.IsEmpty()", [](COVDocData& r) { r.fDocumentName[0] = 0; }},
      {"creation year > 1990", [](COVDocData& r) { r.fCreationDate = kLast1990; }},
  };
  // The record type is written out because it can't be deduced from a lambda passed for a
  // std::function.
  Check<COVDocData>(
      [] {
        auto* r = static_cast<COVDocData*>(COVDocData::getOne());
        FillDocHeader(*r, "Doc");
        return r;
      },
      header, kOVDocDataID);
}

TEST_F(Verify, SelectionRuleHoldsOnlyForDoneDocuments) {
  CPCRDocData* r = ValidDoc(kPCRDocDataID);
  // The same value fails in DocumentRecordRules, where the status is eDoneCalculating.
  r->fSelectedPrimerPair = -1;
  r->fDocStatus = CStatus::eCalculating;
  EXPECT_EQ(FailureOf([&] { r->verify(kSize); }), 0);
  r->decRefCnt();
}

TEST_F(Verify, PerAssayDocumentRules) {
  // Number breaks lie one step outside the range, such as 0 and 5 for the preference and -1 and
  // 101 for the Tm difference. The casts hold because this list runs only on multiplex records.
  const std::vector<Rule<CPCRDocData>> multiplex = {
      {"fThreePrimeEndPreference 0", [](CPCRDocData& r) { static_cast<CMultiplexPCRDBData&>(r).fThreePrimeEndPreference = 0; }},
      {"fThreePrimeEndPreference 5", [](CPCRDocData& r) { static_cast<CMultiplexPCRDBData&>(r).fThreePrimeEndPreference = 5; }},
      {"fMinAmpliconSpacing 0", [](CPCRDocData& r) { static_cast<CMultiplexPCRDBData&>(r).fMinAmpliconSpacing = 0; }},
      {"fMaxTmDiffBetweenSets -1", [](CPCRDocData& r) { static_cast<CMultiplexPCRDBData&>(r).fMaxTmDiffBetweenSets = -1; }},
      {"fMaxTmDiffBetweenSets 101", [](CPCRDocData& r) { static_cast<CMultiplexPCRDBData&>(r).fMaxTmDiffBetweenSets = 101; }},
      {"fNumAmplicons -1", [](CPCRDocData& r) { static_cast<CMultiplexPCRDBData&>(r).fNumAmplicons = -1; }},
      {"fNumSequences -1", [](CPCRDocData& r) { static_cast<CMultiplexPCRDBData&>(r).fNumSequences = -1; }},
      {"lengths blob", [](CPCRDocData& r) { BreakBlob(r, static_cast<CMultiplexPCRDBData&>(r).fSequenceLengthsBlob); }},
      {"bases blob", [](CPCRDocData& r) { BreakBlob(r, static_cast<CMultiplexPCRDBData&>(r).fExtraBasesBlob); }},
      {"names blob", [](CPCRDocData& r) { BreakBlob(r, static_cast<CMultiplexPCRDBData&>(r).fExtraNamesBlob); }},
  };
  Check<CPCRDocData>([] { return ValidDoc(kMultiplexPCRDBDataID); }, multiplex, kMultiplexPCRDBDataID);
  const std::vector<Rule<CPCRDocData>> asp = {
      {"alignment blob", [](CPCRDocData& r) { BreakBlob(r, static_cast<CASPDBData&>(r).fAlignmentBlob); }},
  };
  Check<CPCRDocData>([] { return ValidDoc(kASPDBDataID); }, asp, kASPDBDataID);
}

TEST_F(Verify, ResultRecordRules) {
  // The forward start is broken with -1 but the reverse start needs -2, since -1 there stands for
  // a record without a reverse primer.
  const std::vector<Rule<CResultsData>> rules = {
      {"!fSequenceName.IsEmpty()", [](CResultsData& r) { r.fSequenceName[0] = 0; }},
      {"!fUserName.IsEmpty()", [](CResultsData& r) { r.fUserName[0] = 0; }},
      {"fDate != 0", [](CResultsData& r) { r.fDate = 0; }},
      {"year > 1990", [](CResultsData& r) { r.fDate = kLast1990; }},
      {"!fForwardPrimer.IsEmpty()", [](CResultsData& r) { r.fForwardPrimer[0] = 0; }},
      {"fForwardPrimerStart >= 0", [](CResultsData& r) { r.fForwardPrimerStart = -1; }},
      {"fForwardPrimerStop >= 0", [](CResultsData& r) { r.fForwardPrimerStop = -1; }},
      {"!fReversePrimer.IsEmpty()", [](CResultsData& r) { r.fReversePrimer[0] = 0; }},
      {"fReversePrimerStart >= -1", [](CResultsData& r) { r.fReversePrimerStart = -2; }},
      {"fReversePrimerStop >= 0", [](CResultsData& r) { r.fReversePrimerStop = -1; }},
      {"comments blob", [](CResultsData& r) { BreakBlob(r, r.fCommentsBlob); }},
      {"picture blob", [](CResultsData& r) { BreakBlob(r, r.fPictureBlob); }},
  };
  for (NeoID id : {kResultsDataID, kTaqManResultsDataID, kTaqManMGBResultsDataID, kNestedPCRResultsDataID,
                   kRTPCRResultsDataID, kASPResultsDataID, kSequencingPrimerResultsDataID,
                   kCycleSequencingPrimerResultsDataID, kMultiplexPCRResultsDataID})
    Check<CResultsData>([id] { return ValidResult(id); }, rules, id);

  // Without a reverse primer (-1) its rules are not asked.
  CResultsData* r = ValidResult(kResultsDataID);
  // With a start of 0 or more, the empty primer and the stop of -7 would each fail.
  r->fReversePrimerStart = -1;
  r->fReversePrimer[0] = 0;
  r->fReversePrimerStop = -7;
  EXPECT_EQ(FailureOf([&] { r->verify(kSize); }), 0);
  r->decRefCnt();
}

TEST_F(Verify, PerAssayResultRules) {
  const std::vector<Rule<CResultsData>> probe = {
      {"!fTaqManProbe.IsEmpty()", [](CResultsData& r) { static_cast<CTaqManResultsData&>(r).fTaqManProbe[0] = 0; }},
      {"fTaqManProbeStart >= 0", [](CResultsData& r) { static_cast<CTaqManResultsData&>(r).fTaqManProbeStart = -1; }},
      {"fTaqManProbeStop >= 0", [](CResultsData& r) { static_cast<CTaqManResultsData&>(r).fTaqManProbeStop = -1; }},
  };
  for (NeoID id : {kTaqManResultsDataID, kTaqManMGBResultsDataID})
    Check<CResultsData>([id] { return ValidResult(id); }, probe, id);

  // Wraps a break written for the nested class as one that takes the base record, so the cast
  // stands in one place. It may be used only in lists run on nested records.
  auto nested = [](void (*f)(CNestedPCRResultsData&)) {
    return [f](CResultsData& r) { f(static_cast<CNestedPCRResultsData&>(r)); };
  };
  // The internal reverse primer has no "absent" value: a start of -1, accepted for the outer one,
  // fails here.
  const std::vector<Rule<CResultsData>> inner = {
      {"!fForwardInternalPrimer.IsEmpty()", nested([](CNestedPCRResultsData& r) { r.fForwardInternalPrimer[0] = 0; })},
      {"fForwardInternalPrimerStart >= 0", nested([](CNestedPCRResultsData& r) { r.fForwardInternalPrimerStart = -1; })},
      {"fForwardInternalPrimerStop >= 0", nested([](CNestedPCRResultsData& r) { r.fForwardInternalPrimerStop = -1; })},
      {"!fReverseInternalPrimer.IsEmpty()", nested([](CNestedPCRResultsData& r) { r.fReverseInternalPrimer[0] = 0; })},
      {"fReverseInternalPrimerStart >= 0", nested([](CNestedPCRResultsData& r) { r.fReverseInternalPrimerStart = -1; })},
      {"fReverseInternalPrimerStop >= 0", nested([](CNestedPCRResultsData& r) { r.fReverseInternalPrimerStop = -1; })},
  };
  Check<CResultsData>([] { return ValidResult(kNestedPCRResultsDataID); }, inner, kNestedPCRResultsDataID);

  // Multiplex: the slots below fNumAmplicons - 1 (here 3: slots 0 and 1).
  auto slot = [](void (*f)(CMultiplexPCRResultsData&)) {
    return [f](CResultsData& r) { f(static_cast<CMultiplexPCRResultsData&>(r)); };
  };
  // The breaks are spread over slots 0 and 1, so both the first and the last slot in use are shown
  // to be checked.
  const std::vector<Rule<CResultsData>> slots = {
      {"fNumAmplicons >= 0", slot([](CMultiplexPCRResultsData& r) { r.fNumAmplicons = -1; })},
      {"!fMForwardPrimer[1].IsEmpty()", slot([](CMultiplexPCRResultsData& r) { r.fMForwardPrimer[1][0] = 0; })},
      {"fMForwardPrimerStart[0] >= 0", slot([](CMultiplexPCRResultsData& r) { r.fMForwardPrimerStart[0] = -1; })},
      {"fMForwardPrimerStop[1] >= 0", slot([](CMultiplexPCRResultsData& r) { r.fMForwardPrimerStop[1] = -1; })},
      {"!fMReversePrimer[0].IsEmpty()", slot([](CMultiplexPCRResultsData& r) { r.fMReversePrimer[0][0] = 0; })},
      {"fMReversePrimerStart[1] >= 0", slot([](CMultiplexPCRResultsData& r) { r.fMReversePrimerStart[1] = -1; })},
      {"fMReversePrimerStop[0] >= 0", slot([](CMultiplexPCRResultsData& r) { r.fMReversePrimerStop[0] = -1; })},
  };
  Check<CResultsData>([] { return ValidResult(kMultiplexPCRResultsDataID); }, slots, kMultiplexPCRResultsDataID);
  // A slot at or beyond fNumAmplicons - 1 is not checked.
  CResultsData* r = ValidResult(kMultiplexPCRResultsDataID);
  // With 3 amplicons the last slot checked is 1, so slot 2 is the first one left out. The same
  // change in slot 1 fails above.
  static_cast<CMultiplexPCRResultsData*>(r)->fMForwardPrimer[2][0] = 0;
  EXPECT_EQ(FailureOf([&] { r->verify(kSize); }), 0);
  r->decRefCnt();
}

TEST_F(Verify, DatesAreUnsignedAndTheYearMustFollow1990) {
  // The two dates around the threshold are one second apart. Read as signed, every date here that
  // should pass and lies above 2^31 would turn negative; 0xFFFFFFFF would be -1.
  for (auto [date, passes] : {std::pair{kLast1990, false}, std::pair{kFirst1991, true},
                              std::pair{kSampleCreated, true}, std::pair{0xFFFFFFFFu, true}}) {
    CPCRDocData* doc = ValidDoc(kPCRDocDataID);
    // Only the creation date changes; the modification date stays valid, so the outcome hangs on
    // this one value.
    doc->fCreationDate = date;
    EXPECT_EQ(FailureOf([&] { doc->verify(kSize); }), passes ? 0 : kAssertionFailed) << date;
    doc->decRefCnt();
    // Result records keep their date in a field of their own, so the same dates are tried there
    // too.
    CResultsData* result = ValidResult(kResultsDataID);
    result->fDate = date;
    EXPECT_EQ(FailureOf([&] { result->verify(kSize); }), passes ? 0 : kAssertionFailed) << date;
    result->decRefCnt();
  }
}

}  // namespace
