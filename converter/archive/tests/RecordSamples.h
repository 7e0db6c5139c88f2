// A filled record of every archive class, the golden bytes of its record
// body (after the 6-byte persistent header) and of its blobs, worked out
// from the stored layouts field by field, and the list of its stored field
// values for comparing a record read back with the one written.
#pragma once

#include "converter/archive/tests/ArchiveTestSupport.h"

#include "converter/model/params/SearchStatistics.h"
#include "converter/model/sequence/Feature.h"

#include <functional>
#include <map>

constexpr uint32_t kSampleCreated = 3029529600u;          // 2000-01-01
constexpr uint32_t kSampleModified = 3029529600u + 86400;  // a day later

// Every stored field of a record (blob fields by their length) as text, in
// stored order along the class chain.
class FieldCollector {
 public:
  void String(ConstStr255Param s) { add("S" + PStrToString(s)); }
  void Long(int32_t v) { add("L" + std::to_string(v)); }
  void Date(uint32_t v) { add("D" + std::to_string(v)); }
  void Tm(int16_t v) { add("T" + std::to_string(v)); }
  void Short(int16_t v) { add("H" + std::to_string(v)); }
  void Boolean(bool v) { add(v ? "B1" : "B0"); }
  void Real(const CExtendedDouble& v) { add("R" + std::to_string(std::bit_cast<uint64_t>(v.GetValue()))); }
  void Blob(const CNeoBlobField& f) { add("F" + std::to_string(f.getLength())); }
  void Params(const CPCRParamRecord& p) {
    add("P" + std::to_string(p.fMinPrimerLength) + "/" + std::to_string(p.fMaxAmpliconLength) + "/" +
        std::to_string(p.fMaxTmDifference.GetValue()) + "/" + PStrToString(p.fForwardTail));
  }
  void add(std::string s) { values.push_back(std::move(s)); }
  std::vector<std::string> values;
};

inline std::vector<std::string> StoredFieldValues(CNeoPersist* p) {
  FieldCollector c;
  if (auto* r = dynamic_cast<COVDocData*>(p)) COVDocData::VisitOwnFields(*r, c);
  if (auto* r = dynamic_cast<CPCRDocData*>(p)) CPCRDocData::VisitOwnFields(*r, c);
  if (auto* r = dynamic_cast<CASPDBData*>(p)) CASPDBData::VisitOwnFields(*r, c);
  if (auto* r = dynamic_cast<CMultiplexPCRDBData*>(p)) CMultiplexPCRDBData::VisitOwnFields(*r, c);
  if (auto* r = dynamic_cast<CResultsData*>(p)) CResultsData::VisitOwnFields(*r, c);
  if (auto* r = dynamic_cast<CTaqManResultsData*>(p)) CTaqManResultsData::VisitOwnFields(*r, c);
  if (auto* r = dynamic_cast<CNestedPCRResultsData*>(p)) CNestedPCRResultsData::VisitOwnFields(*r, c);
  if (auto* r = dynamic_cast<CMultiplexPCRResultsData*>(p)) CMultiplexPCRResultsData::VisitOwnFields(*r, c);
  return c.values;
}

// Blob extents in a record body: mark and length, big-endian.
inline void GoldenBlob(Golden& g, const CNeoBlobField& f) { g.be32(f.getMark()).be32(f.getLength()); }

inline CSearchStatistics SampleStatistics() {
  CSearchStatistics s;
  int32_t* counters[] = {&s.fPrimersTested, &s.fAmbiguousPassed, &s.fClampPassed, &s.fGCPassed,
                         &s.fGCLimitPassed, &s.fTmPassed, &s.fRepeatPassed, &s.fSelfComparePassed,
                         &s.fSequenceComparePassed, &s.fPairsTested, &s.fDistancePassed,
                         &s.fIgnoreRegionsPassed, &s.fMatchingTmPassed, &s.fAmpliconTmPassed,
                         &s.fAmpliconSeqPassed, &s.fDontPairPassed, &s.fReserved, &s.fNestedSetsTested,
                         &s.fNestedSetsFound, &s.fProbesTested, &s.fProbeStartPassed, &s.fProbeTmPassed};
  for (int i = 0; i < 22; ++i) *counters[i] = 1000 + i;
  return s;
}

// The pair of a document record's kind, made from the sample values.
inline CPrimerPair* SamplePairOfClass(NeoID id) {
  const SamplePair p = id == kSequencingPrimerDBDataID ? ForwardOnlyPair() : SamplePair();
  switch (id) {
    case kTaqManDBDataID:
    case kTaqManMGBDBDataID: {
      CTaqManSetRecord r;
      static_cast<CPrimerPairRecord&>(r) = p.Record();
      r.fProbeStart = 6;
      r.fProbeStop = 7;
      r.fProbeTm = 68;
      r.fProbeGC = 55;
      auto* set = new CTaqManSet;
      set->FromRecord(r);
      return set;
    }
    case kNestedPCRDBDataID: {
      CNestedPCRSetRecord r;
      static_cast<CPrimerPairRecord&>(r) = p.Record();
      r.fInner = SamplePair{3, 4, 50, 40, 10, 9, 51, 41, 70, 50, 43, 0, 1.0}.Record();
      auto* set = new CNestedPCRSet;
      set->FromRecord(r);
      return set;
    }
    case kASPDBDataID: {
      CASPPrimerPairRecord r;
      static_cast<CPrimerPairRecord&>(r) = p.Record();
      r.fForwardDiscriminates = 1;
      auto* pair = new CASPPrimerPair;
      pair->FromRecord(r);
      return pair;
    }
    default: {
      auto* pair = new CPrimerPair;
      pair->FromRecord(p.Record());
      return pair;
    }
  }
}

// A multiplex set of two amplicons: the sample pair with forward start 1
// on sequence 0 for amplicon 0, and with forward start 2 on sequence 1 for
// amplicon 1.
inline CMultiplexPrimerSet* SampleMultiplexSet() {
  uint8_t members[2 * CMultiplexPrimerPairRecord::kSize];
  for (int16_t m = 0; m < 2; ++m) {
    CMultiplexPrimerPairRecord record;
    static_cast<CPrimerPairRecord&>(record) = SamplePair{}.Record();
    record.fForwardStart = 1 + m;
    record.fSequenceIndex = m;
    record.fAmpliconIndex = m;
    record.Write(members + m * CMultiplexPrimerPairRecord::kSize, RecordOrder::kHost);
  }
  auto* set = new CMultiplexPrimerSet(2);
  set->FromRecord(members, RecordOrder::kHost);
  return set;
}

// Its archive form: per member the 56-byte pair, then the sequence and
// amplicon indexes, big-endian.
inline std::vector<uint8_t> GoldenMultiplexPairs() {
  Golden g;
  for (int16_t m = 0; m < 2; ++m) {
    SamplePair p;
    p.fs = 1 + m;
    p.Golden56(g);
    g.be16(m).be16(m);
  }
  return g.bytes;
}

// The golden pairs blob of a document record's kind.
inline std::vector<uint8_t> GoldenPairs(NeoID id) {
  Golden g;
  const SamplePair p = id == kSequencingPrimerDBDataID ? ForwardOnlyPair() : SamplePair();
  p.Golden56(g);
  switch (id) {
    case kTaqManDBDataID:
    case kTaqManMGBDBDataID: g.le32(6).le32(7).be32(68).be32(55); break;
    case kNestedPCRDBDataID: SamplePair{3, 4, 50, 40, 10, 9, 51, 41, 70, 50, 43, 0, 1.0}.Golden56(g); break;
    case kASPDBDataID: g.byte(1).byte(0); break;
    default: break;
  }
  return g.bytes;
}

// A single-sequence results object of a document record's kind with one
// ignore feature, one pair, profiles and statistics.
inline void FillSampleResults(CPCRResults& r, NeoID id) {
  TFeature* f = r.CreateFeature(kIgnoreFeatureKind, 3, 7);
  f->SetName(PStr("ig"));
  f->SetColor({1, 2, 3});
  CPrimerPair* pair = SamplePairOfClass(id);
  r.AddPair(pair);
  if (pair->IsOptimal()) r.AddOptimalPair(pair);
  r.SetGCProfile(SampleProfile(12, 40).data());
  r.SetTmProfile(SampleProfile(12, 60).data());
  r.SetStatistics(new CSearchStatistics(SampleStatistics()));
}

inline std::vector<uint8_t> GoldenProfile(int32_t length, int16_t base, bool bigEndian) {
  Golden g;
  for (int16_t v : SampleProfile(length, base)) bigEndian ? g.be16(v) : g.le16(v);
  return g.bytes;
}

// The stored elements of a sequence's features in list order (the id slot
// left 0: ids are the sequence's own), each followed by `tail`.
inline void GoldenFeatures(Golden& g, const CDNAObj& sequence, const std::vector<uint8_t>& tail, int32_t& stored) {
  for (int32_t i = 1; i <= sequence.GetFeatureCount(); ++i) {
    const TFeature* f = sequence.GetFeatureAt(i);
    if (!f->IsStored()) continue;
    const std::string name = PStrToString(f->GetNameRef());
    g.be32(f->GetStart()).be32(f->GetStop()).byte(uint8_t(f->GetKind())).byte(0);
    g.be16(f->GetColor().red).be16(f->GetColor().green).be16(f->GetColor().blue).be16(0);
    g.str(name).zeros(255 - name.size()).append(tail);
    ++stored;
  }
}

// A document record filled through its setters and Store operations.
struct DocSample {
  CPCRDocData* record;
  int32_t storedFeatures;
  std::vector<uint8_t> features;  // golden features blob
};

inline void FillDocHeader(COVDocData& rec, const std::string& name) {
  rec.SetDocumentName(PStr(name));
  rec.SetUserName(PStr("ann"));
  rec.fCreationDate = kSampleCreated;
  rec.fModificationDate = kSampleModified;
}

inline DocSample MakeDocSample(NeoID id) {
  auto* rec = static_cast<CPCRDocData*>(CNeoMetaClass::getMetaClass(id)->getOne());
  FillDocHeader(*rec, "Doc " + std::to_string(id));
  rec->SetDNAFileName(PStr("seq.txt"));
  rec->SetLength(12);
  rec->SetTarget(2, 9);
  rec->SetDocStatus(CStatus::eDoneCalculating);
  SampleResults r;
  FillSampleResults(r, id);
  rec->SetSequence(r.GetCodes(), 12);
  rec->StoreFeatures(r);
  rec->StorePairs(r);
  rec->SetSelectedPrimerPair(1);
  if (auto* asp = dynamic_cast<CASPDBData*>(rec)) asp->SetAlignmentData(HandleOf("alignment"));
  // Every listed feature that is stored (the ignore feature and the primer
  // display features), zeros for the others.
  DocSample sample{rec, 0, {}};
  Golden features;
  GoldenFeatures(features, r, {}, sample.storedFeatures);
  features.zeros(size_t(r.GetFeatureCount() - sample.storedFeatures) * kFeatureElementSize);
  sample.features = features.bytes;
  return sample;
}

// Golden body of the CPCRDocData part and the blobs of a single-sequence
// document record.
inline void GoldenDocBody(Golden& g, CPCRDocData& rec, const std::string& name, int32_t features, int32_t pairs,
                          bool hasProfiles) {
  g.str(name).str("ann").be32(kSampleCreated).be32(kSampleModified);
  g.str("seq.txt").be32(12).be32(features).be32(2).be32(9).be32(pairs).be16(4).boolean(hasProfiles);
  g.zeros(11 * 10 + 16 * 4 + 2);  // the parameter record: every field 0, tails empty
  for (CNeoBlobField* f : {&rec.fSequenceBlob, &rec.fFeaturesBlob, &rec.fPairsBlob, &rec.fGCProfileBlob,
                           &rec.fTmProfileBlob, &rec.fStatisticsBlob})
    GoldenBlob(g, *f);
  g.be16(1);
}

// Result records ---------------------------------------------------------------

inline void FillResult(CResultsData& r) {
  r.SetSequenceName(PStr("seq"));
  r.SetUserName(PStr("bob"));
  r.SetDate(kSampleCreated);
  r.SetForwardPrimer(PStr("ACGTACGTAC"));
  r.SetForwardPrimerStart(10);
  r.SetForwardPrimerStop(19);
  r.SetForwardPrimerTm(60);
  r.SetReversePrimer(PStr("GTTGCAAGGT"));
  r.SetReversePrimerStart(300);
  r.SetReversePrimerStop(281);
  r.SetReversePrimerTm(62);
  r.SetNumSteps(3);
  r.SetHotStart(true);
  r.SetNumCycles(35);
  r.SetDenatureTemp(94);
  r.SetDenatureTime(30);
  r.SetAnnealTemp(55);
  r.SetAnnealTime(45);
  r.SetExtendTemp(72);
  r.SetExtendTime(60);
  r.SetTemplateConc(10.5);
  r.SetPrimerConc(0.2);
  r.SetSaltConc(50.0);
  r.SetMagnesiumConc(1.5);
  r.SetYield(1);
  r.SetSourceDocumentID(7);
}

inline void GoldenResultBody(Golden& g, CResultsData& r) {
  g.str("seq").str("bob").be32(kSampleCreated);
  g.str("ACGTACGTAC").be32(10).be32(19).be32(60);
  g.str("GTTGCAAGGT").be32(300).be32(281).be32(62);
  g.be16(3).boolean(true).be16(35).be16(94).be16(30).be16(55).be16(45).be16(72).be16(60);
  g.real(10.5).real(0.2).real(50.0).real(1.5);
  g.boolean(r.HasComments());
  GoldenBlob(g, r.fCommentsBlob);
  g.boolean(r.HasPicture());
  GoldenBlob(g, r.fPictureBlob);
  g.be16(1).be32(7);
}

inline void FillKindResult(CResultsData& r) {
  FillResult(r);
  if (auto* t = dynamic_cast<CTaqManResultsData*>(&r)) {
    t->SetTaqManProbe(PStr("TTTGGGCCC"));
    t->SetTaqManProbeStart(100);
    t->SetTaqManProbeStop(108);
    t->SetTaqManProbeTm(65);
  }
  if (auto* n = dynamic_cast<CNestedPCRResultsData*>(&r)) {
    n->SetForwardInternalPrimer(PStr("CCCAAA"));
    n->SetForwardInternalPrimerStart(40);
    n->SetForwardInternalPrimerStop(45);
    n->SetForwardInternalPrimerTm(50);
    n->SetReverseInternalPrimer(PStr("GGGTTT"));
    n->SetReverseInternalPrimerStart(200);
    n->SetReverseInternalPrimerStop(195);
    n->SetReverseInternalPrimerTm(51);
  }
  if (auto* m = dynamic_cast<CMultiplexPCRResultsData*>(&r)) {
    m->SetNumAmplicons(3);
    for (int32_t i = 1; i <= 2; ++i) {
      m->SetMForwardPrimer(i, PStr("FWD" + std::to_string(i)));
      m->SetMForwardPrimerStart(i, 1000 * i);
      m->SetMForwardPrimerStop(i, 1000 * i + 19);
      m->SetMForwardPrimerTm(i, int16_t(57 + i));
      m->SetMReversePrimer(i, PStr("REV" + std::to_string(i)));
      m->SetMReversePrimerStart(i, 1000 * i + 400);
      m->SetMReversePrimerStop(i, 1000 * i + 381);
      m->SetMReversePrimerTm(i, int16_t(59 + i));
    }
  }
}

inline void GoldenKindResultBody(Golden& g, CResultsData& r) {
  GoldenResultBody(g, r);
  if (dynamic_cast<CTaqManResultsData*>(&r)) g.str("TTTGGGCCC").be32(100).be32(108).raw({0, 0, 0, 0x41});
  if (dynamic_cast<CNestedPCRResultsData*>(&r))
    g.str("CCCAAA").be32(40).be32(45).be32(50).str("GGGTTT").be32(200).be32(195).be32(51);
  if (dynamic_cast<CMultiplexPCRResultsData*>(&r)) {
    g.be16(3);
    for (int32_t i = 1; i <= 20; ++i) {
      if (i <= 2)
        g.str("FWD" + std::to_string(i)).be32(1000 * i).be32(1000 * i + 19).be32(57 + i)
            .str("REV" + std::to_string(i)).be32(1000 * i + 400).be32(1000 * i + 381).be32(59 + i);
      else
        g.str("").be32(0).be32(0).be32(0).str("").be32(0).be32(0).be32(0);
    }
  }
}
