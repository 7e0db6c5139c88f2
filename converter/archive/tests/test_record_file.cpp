// A record of every class written through the object database into a
// file, the file closed, reopened and read: the bytes at each record's mark
// and of its blobs equal golden bytes worked out from the layouts, every
// stored field reads back equal, the loaders rebuild what was stored, and
// every record of the file passes its check.
#include "converter/archive/tests/RecordSamples.h"

#include "converter/objectdb/NeoIterator.h"

namespace {

// Writes sample records to an archive file and checks them after reopening, once as raw bytes and
// once through the loaders. The byte test commits first, since blob positions are known only then,
// builds the expected bytes from the live records, closes the file and compares the image with
// them. The loader tests start from empty results objects, so whatever those hold afterwards came
// from the record or from the bases handed over. Two further tests cover removal and the longest
// string a record can store. Records are reference counted, and IDs are noted before a reference
// is dropped.
constexpr NeoID kSingleSequenceDocs[] = {kPCRDocDataID,  kTaqManDBDataID,           kTaqManMGBDBDataID,
                                         kNestedPCRDBDataID, kRTPCRDBDataID,        kASPDBDataID,
                                         kSequencingPrimerDBDataID, kCycleSequencingPrimerDBDataID};
// The test makes these records through their metaclasses and casts them unchecked to CResultsData,
// so an ID added here must belong to a class derived from it.
constexpr NeoID kResultClasses[] = {kResultsDataID,      kTaqManResultsDataID,      kTaqManMGBResultsDataID,
                                    kNestedPCRResultsDataID, kRTPCRResultsDataID,   kASPResultsDataID,
                                    kSequencingPrimerResultsDataID, kCycleSequencingPrimerResultsDataID,
                                    kMultiplexPCRResultsDataID};

// Multiplex results over two sequences (12 and 5 bases), two amplicons a
// set, one set, profiles on both sequences and a feature on each.
void FillMultiplexResults(CMultiplexPCRResults& r) {
  r.IMultiplexPCRResults();
  r.SetNumAmplicons(2);
  static const uint8_t kCodes0[12] = {1, 2, 4, 8, 1, 2, 4, 8, 15, 15, 1, 2};
  static const uint8_t kCodes1[5] = {8, 8, 4, 4, 2};
  r.SetSequenceCodes(kCodes0, 12);
  r.SetFileName(PStr("first"));
  CDNAObj* second = r.AddSequence();
  second->SetSequenceCodes(kCodes1, 5);
  second->SetFileName(PStr("second"));
  // Makes the first sequence current again, so the feature and profiles set through r below belong
  // to the 12-base sequence. The second sequence gets its own through the pointer AddSequence
  // returned.
  r.SetCurrentSequence(0);
  TFeature* f0 = r.CreateFeature(kIgnoreFeatureKind, 3, 7);
  f0->SetName(PStr("ig"));
  f0->SetColor({1, 2, 3});
  TFeature* f1 = second->CreateFeature(kUnderlineFeatureKind, 1, 4);
  f1->SetName(PStr("un"));
  f1->SetColor({1, 2, 3});
  // A profile has one value per base, so its length must follow the sequence: 12 values here and 5
  // for the second.
  r.SetGCProfile(SampleProfile(12, 40).data());
  r.SetTmProfile(SampleProfile(12, 60).data());
  second->SetGCProfile(SampleProfile(5, 30).data());
  second->SetTmProfile(SampleProfile(5, 70).data());
  r.AddPair(SampleMultiplexSet());
}

// Holds what the comparison needs once the records are released and the file is closed. It keeps
// values and no pointer to a record, because the record is found again by class and ID.
struct Written {
  NeoID classID;
  NeoID id;
  std::vector<uint8_t> body;                  // golden record body
  std::map<std::string, std::vector<uint8_t>> blobs;  // golden blobs by field
  std::vector<std::string> fields;            // stored values written
};

// Maps blob names to the fields inside p, so the pointers are good only while p is held. The casts
// are not exclusive: an allele-specific or multiplex record is also a CPCRDocData and adds its own
// blobs to the six common ones, giving 7 and 9. A plain COVDocData gets an empty map. The names
// must match the keys used in Written::blobs.
std::map<std::string, CNeoBlobField*> BlobFieldsOf(CNeoPersist* p) {
  std::map<std::string, CNeoBlobField*> out;
  if (auto* r = dynamic_cast<CPCRDocData*>(p)) {
    out = {{"sequence", &r->fSequenceBlob}, {"features", &r->fFeaturesBlob}, {"pairs", &r->fPairsBlob},
           {"gc", &r->fGCProfileBlob},      {"tm", &r->fTmProfileBlob},      {"statistics", &r->fStatisticsBlob}};
  }
  if (auto* r = dynamic_cast<CASPDBData*>(p)) out["alignment"] = &r->fAlignmentBlob;
  if (auto* r = dynamic_cast<CMultiplexPCRDBData*>(p)) {
    out["lengths"] = &r->fSequenceLengthsBlob;
    out["bases"] = &r->fExtraBasesBlob;
    out["names"] = &r->fExtraNamesBlob;
  }
  if (auto* r = dynamic_cast<CResultsData*>(p)) out = {{"comments", &r->fCommentsBlob}, {"picture", &r->fPictureBlob}};
  return out;
}

class RecordFile : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureArchiveSchema();
    // The golden bodies expect "ann" right after the document name, so the global must be set
    // before a record is filled.
    PStrFromBytes(gUserName, "ann");
  }
  TempDir dir;
};

TEST_F(RecordFile, EveryClassRoundTripsThroughAFileWithGoldenBytes) {
  ArchiveFile file(dir.File("archive.pcr"));
  file.Create();
  std::vector<Written> written;
  // The references are kept past the commit because the golden bodies need each record's ID and
  // the extents of its blobs, which are read from the live objects.
  std::vector<CNeoPersist*> held;

  // Class 20: the header fields only.
  {
    auto* rec = static_cast<COVDocData*>(COVDocData::getOne());
    FillDocHeader(*rec, "Plain");
    file.db().addObject(rec);
    held.push_back(rec);
  }
  // The single-sequence document records.
  std::map<NeoID, DocSample> samples;
  std::vector<uint8_t> multiplexFeatures;
  int32_t multiplexStored = 0;
  for (NeoID id : kSingleSequenceDocs) {
    DocSample sample = MakeDocSample(id);
    samples[id] = sample;
    file.db().addObject(sample.record);
    held.push_back(sample.record);
  }
  // The multiplex document record.
  {
    auto* rec = static_cast<CMultiplexPCRDBData*>(CMultiplexPCRDBData::getOne());
    FillDocHeader(*rec, "Multiplex");
    rec->SetDNAFileName(PStr("first"));
    rec->SetLength(12);
    rec->SetDocStatus(CStatus::eDoneCalculating);
    rec->SetThreePrimeEndPreference(2);
    rec->SetMinAmpliconSpacing(20);
    rec->SetMaxTmDiffBetweenSets(5);
    rec->SetNumAmplicons(2);
    rec->SetNumSequences(2);
    CMultiplexPCRResults r;
    FillMultiplexResults(r);
    // The record takes the bases of the first sequence directly. Those of the second, its name and
    // both lengths reach the record through the two Store calls, so they need a fully filled
    // results object.
    rec->SetSequence(r.GetCodes(), 12);
    rec->StoreFeatures(r);
    rec->StorePairs(r);
    Golden features;
    int32_t listedFeatures = 0;
    for (int16_t s = 0; s < 2; ++s) {
      // Appends the stored features of one sequence, each with the sequence index as two extra
      // bytes, and adds them to the running count multiplexStored, which the record body needs
      // later.
      GoldenFeatures(features, r.GetSequenceAt(s), Golden().be16(s).bytes, multiplexStored);
      listedFeatures += r.GetSequenceAt(s).GetFeatureCount();
    }
    // The blob has room for every listed feature, though not all are stored. The elements left
    // over are zeros at the end, so the golden blob gets one zeroed element for each feature
    // listed but not stored.
    features.zeros(size_t(listedFeatures - multiplexStored) * kMultiplexFeatureElementSize);
    multiplexFeatures = features.bytes;
    file.db().addObject(rec);
    held.push_back(rec);
  }
  // The result records.
  for (NeoID id : kResultClasses) {
    auto* rec = static_cast<CResultsData*>(CNeoMetaClass::getMetaClass(id)->getOne());
    FillKindResult(*rec);
    rec->SetComments(HandleOf("Worked.\rWell."));
    rec->SetPicture(HandleOf("PICT"));
    file.db().addObject(rec);
    held.push_back(rec);
  }
  file.db().commit(false);

  // Golden bytes from the layouts, with the blob extents the records got.
  for (CNeoPersist* p : held) {
    Written w{p->getClassID(), p->fID, {}, {}, StoredFieldValues(p)};
    Golden g;
    // The order of the branches matters. The plain class is picked by its exact ID, and the
    // multiplex cast comes before the CPCRDocData cast, which would also accept a multiplex record
    // and give it the wrong body.
    if (p->getClassID() == kOVDocDataID) {
      g.str("Plain").str("ann").be32(kSampleCreated).be32(kSampleModified);
    } else if (auto* m = dynamic_cast<CMultiplexPCRDBData*>(p)) {
      // The CPCRDocData part names "first" and no target.
      Golden doc;
      doc.str("Multiplex").str("ann").be32(kSampleCreated).be32(kSampleModified);
      doc.str("first").be32(12).be32(multiplexStored).be32(-1).be32(-1).be32(1).be16(4).boolean(true);
      doc.zeros(11 * 10 + 16 * 4 + 2);
      // The blob extents stand in the body in this fixed order; a swap would leave the length
      // right and the bytes wrong.
      for (CNeoBlobField* f : {&m->fSequenceBlob, &m->fFeaturesBlob, &m->fPairsBlob, &m->fGCProfileBlob,
                               &m->fTmProfileBlob, &m->fStatisticsBlob})
        GoldenBlob(doc, *f);
      doc.be16(0);
      // The multiplex settings follow in the order they were set above: preference 2, spacing 20,
      // difference 5, then 2 amplicons and 2 sequences. The spacing takes four bytes and the
      // others two, 12 in all.
      doc.be16(2).be32(20).be16(5).be16(2).be16(2);
      GoldenBlob(doc, m->fSequenceLengthsBlob);
      GoldenBlob(doc, m->fExtraBasesBlob);
      GoldenBlob(doc, m->fExtraNamesBlob);
      g = doc;
      w.blobs["features"] = multiplexFeatures;
      w.blobs["sequence"] = {1, 2, 4, 8, 1, 2, 4, 8, 15, 15, 1, 2};
      w.blobs["pairs"] = GoldenMultiplexPairs();
      // The lengths cover both sequences, while the bases and names blobs cover only those after
      // the first, whose bases are in the sequence blob and whose name is in the body.
      w.blobs["lengths"] = Golden().be32(12).be32(5).bytes;
      w.blobs["bases"] = {8, 8, 4, 4, 2};
      // A name takes a fixed 256 bytes: one length byte, the 6 characters of "second" and 249
      // zeros.
      w.blobs["names"] = Golden().str("second").zeros(256 - 7).bytes;
      // The profiles of all sequences lie in one blob in sequence order, 12 values and then 5,
      // with no gap between them.
      w.blobs["gc"] = Golden().append(GoldenProfile(12, 40, true)).append(GoldenProfile(5, 30, true)).bytes;
      w.blobs["tm"] = Golden().append(GoldenProfile(12, 60, true)).append(GoldenProfile(5, 70, true)).bytes;
      // No statistics were set on the results. The empty entry still has to be there, because the
      // check below looks up each blob by name and then demands length 0.
      w.blobs["statistics"] = {};
    } else if (auto* d = dynamic_cast<CPCRDocData*>(p)) {
      GoldenDocBody(g, *d, "Doc " + std::to_string(w.classID), samples[w.classID].storedFeatures, 1, true);
      if (auto* asp = dynamic_cast<CASPDBData*>(p)) {
        GoldenBlob(g, asp->fAlignmentBlob);
        w.blobs["alignment"] = Golden().text("alignment").bytes;
      }
      w.blobs["sequence"] = {1, 2, 4, 8, 1, 2, 4, 8, 15, 15, 1, 2};
      w.blobs["features"] = samples[w.classID].features;
      w.blobs["pairs"] = GoldenPairs(w.classID);
      w.blobs["gc"] = GoldenProfile(12, 40, false);
      w.blobs["tm"] = GoldenProfile(12, 60, false);
      Golden stats;
      // The statistics are 22 four-byte values from 1000 to 1021, low byte first, unlike the
      // big-endian numbers of the record body.
      for (int i = 0; i < 22; ++i) stats.le32(1000 + i);
      w.blobs["statistics"] = stats.bytes;
    } else {
      auto* r = dynamic_cast<CResultsData*>(p);
      GoldenKindResultBody(g, *r);
      w.blobs["comments"] = Golden().text("Worked.\rWell.").bytes;
      w.blobs["picture"] = Golden().text("PICT").bytes;
    }
    w.body = g.bytes;
    written.push_back(std::move(w));
  }
  // The feature ids of the golden elements are the ones the features got.
  for (CNeoPersist* p : held) p->decRefCnt();
  file.Close();

  // The image is read between closing and reopening, so it shows what was written out, and the
  // marks of the reopened records index straight into it.
  const std::vector<uint8_t> image = ReadFileBytes(file.fPath);
  file.Open();
  for (const Written& w : written) {
    SCOPED_TRACE(w.classID);
    CNeoPersist* p = CNeoDatabase::findByID(&file.db(), w.classID, w.id, false);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getClassID(), w.classID);
    EXPECT_EQ(StoredFieldValues(p), w.fields);
    // The record body after the 6-byte persistent header.
    ASSERT_LE(size_t(p->fMark) + 6 + w.body.size(), image.size());
    std::vector<uint8_t> body(image.begin() + p->fMark + 6, image.begin() + p->fMark + 6 + w.body.size());
    // Feature ids are whatever the sequences gave: take them from the file.
    EXPECT_EQ(body, w.body) << FirstDifference(body, w.body);
    for (auto& [name, field] : BlobFieldsOf(p)) {
      SCOPED_TRACE(name);
      auto expected = w.blobs.find(name);
      ASSERT_NE(expected, w.blobs.end());
      ASSERT_EQ(size_t(field->getLength()), expected->second.size());
      // An empty blob has no bytes in the file, so its mark is not used.
      if (expected->second.empty()) continue;
      std::vector<uint8_t> bytes(image.begin() + field->getMark(), image.begin() + field->getMark() + field->getLength());
      if (name == "features") {
        // The id slot (16-17) of each stored element is the feature's own.
        const size_t step = w.classID == kMultiplexPCRDBDataID ? 276 : 274;
        // Clears the ID slot so that it matches the zeros in the golden elements. In a multiplex
        // blob with elements of 276 bytes this clears bytes 16 and 17, then 292 and 293, and so
        // on; the loop condition keeps to whole elements.
        for (size_t at = 0; at + step <= bytes.size(); at += step) bytes[at + 16] = bytes[at + 17] = 0;
      }
      EXPECT_EQ(bytes, expected->second) << FirstDifference(bytes, expected->second);
    }
    p->decRefCnt();
  }

  // Every record of the file passes its check, and so do the classes.
  CNeoMetaClass::verifyAll(true);
  int32_t verified = 0;
  // Goes through the class IDs by number and uses each metaclass without a null check, so the
  // whole range has to be registered. Classes that are neither documents nor results are skipped.
  for (NeoID id = kOVDocDataID; id <= kTaqManMGBResultsDataID; ++id) {
    CNeoMetaClass* meta = CNeoMetaClass::getMetaClass(id);
    if (!meta->isA(kOVDocDataID) && !meta->isA(kResultsDataID)) continue;
    // The third argument is false, so each class yields its own records without those of its
    // subclasses. Otherwise a record would be counted again under its base class.
    std::unique_ptr<CNeoIndexIterator> it(file.db().makeIterator(id, nullptr, false, true));
    for (CNeoPersist* p = it->currentObject(); p; p = it->nextObject()) {
      EXPECT_EQ(FailureOf([&] { p->verify(0); }), 0) << id;
      ++verified;
      p->decRefCnt();
    }
  }
  // One plain document, 8 single-sequence documents, 1 multiplex document and 9 results make 19. A
  // class added to the lists above changes this number.
  EXPECT_EQ(verified, 19);
  file.Close();
}

// What the loaders rebuild from a record read back: the bases, the
// features, the pairs of the record's kind (the optimal list refilled for
// plain and allele-specific pairs only), the profiles and the statistics.
TEST_F(RecordFile, LoadersRebuildWhatWasStored) {
  ArchiveFile file(dir.File("archive.pcr"));
  file.Create();
  std::map<NeoID, NeoID> ids;
  for (NeoID id : kSingleSequenceDocs) {
    DocSample sample = MakeDocSample(id);
    file.db().addObject(sample.record);
    ids[id] = sample.record->fID;
    sample.record->decRefCnt();
  }
  file.db().commit(false);
  file.Close();
  file.Open();
  const CSearchStatistics statistics = SampleStatistics();
  for (auto [classID, id] : ids) {
    SCOPED_TRACE(classID);
    auto* rec = static_cast<CPCRDocData*>(CNeoDatabase::findByID(&file.db(), classID, id, false));
    ASSERT_TRUE(rec);
    CPCRResults r;
    r.IPCRResults();
    std::vector<uint8_t> bases(size_t(rec->GetLength()));
    rec->GetSequence(bases.data(), rec->GetLength());
    EXPECT_EQ(bases, (std::vector<uint8_t>{1, 2, 4, 8, 1, 2, 4, 8, 15, 15, 1, 2}));
    r.SetSequenceCodes(bases.data(), int32_t(bases.size()));
    rec->LoadFeatures(r);
    rec->LoadPairs(r);

    // The list may hold features of other kinds, so the ignore features are counted rather than
    // expected at a fixed place. Features are numbered from 1, while the pair lists below start at
    // 0.
    int32_t ignores = 0;
    for (int32_t i = 1; i <= r.GetFeatureCount(); ++i) {
      const TFeature* f = r.GetFeatureAt(i);
      if (f->GetKind() != kIgnoreFeatureKind) continue;
      ++ignores;
      EXPECT_EQ(f->GetStart(), 3);
      EXPECT_EQ(f->GetStop(), 7);
      EXPECT_EQ(PStrToString(f->GetNameRef()), "ig");
    }
    EXPECT_EQ(ignores, 1);

    ASSERT_EQ(r.GetAllPairs()->GetCount(), 1);
    std::unique_ptr<CPrimerPair> expected(SamplePairOfClass(classID));
    const CPrimerPair* pair = r.GetAllPairs()->GetAt(0);
    // The lengths must agree before the bytes are compared: want takes its size from got, so a
    // longer expected record would not fit its buffer.
    ASSERT_EQ(pair->GetRecordLength(), expected->GetRecordLength());
    std::vector<uint8_t> got(size_t(pair->GetRecordLength())), want(got.size());
    pair->ToRecord(got.data(), RecordOrder::kHost);
    expected->ToRecord(want.data(), RecordOrder::kHost);
    EXPECT_EQ(got, want);
    // Every kind refills the optimal list from the stored optimal flags.
    ASSERT_TRUE(pair->IsOptimal());
    ASSERT_EQ(r.GetOptimalPairs()->GetCount(), 1);
    // Compares pointers, not contents: the optimal list refers to the very object in the list of
    // all pairs. This is expected for each of the eight classes.
    EXPECT_EQ(r.GetOptimalPairs()->GetAt(0), pair);
    if (classID == kTaqManMGBDBDataID) {
      EXPECT_NE(dynamic_cast<const CTaqManSet*>(pair), nullptr);
    }

    EXPECT_EQ(rec->GetSelectedPrimerPair(), 1);
    // No kind is stored: the class gives it (10114 for class 49).
    auto* fresh = static_cast<COVDocData*>(CNeoMetaClass::getMetaClass(classID)->getOne());
    EXPECT_EQ(rec->GetDocType(), fresh->GetDocType());
    fresh->decRefCnt();
    // Stops the test if a profile or the statistics were not loaded, since the lines below read 12
    // values through each profile pointer and dereference the statistics.
    ASSERT_TRUE(r.GetGCProfile() && r.GetTmProfile() && r.GetStatistics());
    EXPECT_EQ(std::vector<int16_t>(r.GetGCProfile(), r.GetGCProfile() + 12), SampleProfile(12, 40));
    EXPECT_EQ(std::vector<int16_t>(r.GetTmProfile(), r.GetTmProfile() + 12), SampleProfile(12, 60));
    EXPECT_EQ(*r.GetStatistics(), statistics);
    if (auto* asp = dynamic_cast<CASPDBData*>(rec)) {
      EXPECT_EQ(HandleBytes(asp->GetAlignmentData()), Golden().text("alignment").bytes);
    }
    rec->decRefCnt();
  }
  file.Close();
}

TEST_F(RecordFile, MultiplexLoadersRebuildEverySequence) {
  ArchiveFile file(dir.File("archive.pcr"));
  file.Create();
  auto* rec = static_cast<CMultiplexPCRDBData*>(CMultiplexPCRDBData::getOne());
  FillDocHeader(*rec, "Multiplex");
  rec->SetDNAFileName(PStr("first"));
  rec->SetLength(12);
  rec->SetThreePrimeEndPreference(1);
  rec->SetMinAmpliconSpacing(1);
  rec->SetNumAmplicons(2);
  rec->SetNumSequences(2);
  {
    // The results object is gone before the record is added to the file, so the record must have
    // taken what it needs during the Store calls.
    CMultiplexPCRResults r;
    FillMultiplexResults(r);
    rec->SetSequence(r.GetCodes(), 12);
    rec->StoreFeatures(r);
    rec->StorePairs(r);
  }
  file.db().addObject(rec);
  const NeoID id = rec->fID;
  rec->decRefCnt();
  file.db().commit(false);
  file.Close();
  file.Open();
  rec = static_cast<CMultiplexPCRDBData*>(CNeoDatabase::findByID(&file.db(), kMultiplexPCRDBDataID, id, false));
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->GetSequenceLength(0), 12);
  EXPECT_EQ(rec->GetSequenceLength(1), 5);
  // The lengths blob holds two four-byte values, 8 bytes in total. The length of sequence 2 would
  // start at byte 8, so the read runs off the end and fails with eofErr.
  EXPECT_EQ(FailureOf([&] { rec->GetSequenceLength(2); }), eofErr);

  CMultiplexPCRResults r;
  r.IMultiplexPCRResults();
  r.SetNumAmplicons(2);
  std::vector<uint8_t> bases(12);
  rec->GetSequence(bases.data(), 12);
  // Only the first sequence's bases are handed over. The loaders have to add the second with its
  // bases, name, profiles and features, which the count of 2 below confirms.
  r.SetSequenceCodes(bases.data(), 12);
  rec->LoadPairs(r);
  rec->LoadFeatures(r);
  ASSERT_EQ(r.GetSequenceCount(), 2);
  EXPECT_EQ(std::vector<uint8_t>(r.GetSequenceBases(1), r.GetSequenceBases(1) + 5),
            (std::vector<uint8_t>{8, 8, 4, 4, 2}));
  Str255 name;
  r.GetSequenceFileName(1, name);
  EXPECT_EQ(PStrToString(name), "second");
  ASSERT_EQ(r.GetAllPairs()->GetCount(), 1);
  ASSERT_TRUE(r.GetAllPairs()->GetAt(0)->IsOptimal());
  EXPECT_EQ(r.GetOptimalPairs()->GetCount(), 1);
  const auto* set = dynamic_cast<const CMultiplexPrimerSet*>(r.GetAllPairs()->GetAt(0));
  ASSERT_TRUE(set);
  // Pairs in a set count from 0, so this is the second amplicon, which lies on the second
  // sequence.
  EXPECT_EQ(set->GetPair(1)->GetSequenceIndex(), 1);
  EXPECT_EQ(set->GetPair(1)->GetForwardStart(), 2);
  EXPECT_EQ(std::vector<int16_t>(r.GetSequenceAt(1).GetGCProfile(), r.GetSequenceAt(1).GetGCProfile() + 5),
            SampleProfile(5, 30));
  EXPECT_EQ(std::vector<int16_t>(r.GetTmProfile(), r.GetTmProfile() + 12), SampleProfile(12, 60));
  const TFeature* underline = nullptr;
  // The loaders may place the feature anywhere in the list, so it is searched for by kind; the
  // pointer stays null when none is found, and the assertion stops the test before it is used.
  for (int32_t i = 1; i <= r.GetSequenceAt(1).GetFeatureCount(); ++i)
    if (r.GetSequenceAt(1).GetFeatureAt(i)->GetKind() == kUnderlineFeatureKind) underline = r.GetSequenceAt(1).GetFeatureAt(i);
  ASSERT_TRUE(underline);
  EXPECT_EQ(PStrToString(underline->GetNameRef()), "un");
  rec->decRefCnt();
  file.Close();
}

TEST_F(RecordFile, RemovedRecordsLeaveTheirClassesAndIndexes) {
  NeoID docID = 0, resultID = 0;
  {
    // The inner scope ends this ArchiveFile before another one opens the same path. The first
    // commit puts both records in the file, so the removal has to undo entries already written and
    // not just pending ones.
    ArchiveFile file(dir.File("archive.pcr"));
    file.Create();
    DocSample sample = MakeDocSample(kCycleSequencingPrimerDBDataID);
    auto* result = static_cast<CResultsData*>(CTaqManResultsData::getOne());
    FillKindResult(*result);
    result->SetComments(HandleOf("gone"));
    file.db().addObject(sample.record);
    file.db().addObject(result);
    docID = sample.record->fID;
    resultID = result->fID;
    file.db().commit(false);
    // The count is asked of the base classes with subclasses included, so the cycle sequencing
    // document counts as a document and the TaqMan result as a result.
    EXPECT_EQ(file.db().getObjectCount(kOVDocDataID, true), 1);
    EXPECT_EQ(file.db().getObjectCount(kResultsDataID, true), 1);
    file.db().removeObject(sample.record);
    file.db().removeObject(result);
    sample.record->decRefCnt();
    result->decRefCnt();
    file.db().commit(false);
  }
  ArchiveFile file(dir.File("archive.pcr"));
  file.Open();
  EXPECT_EQ(file.db().getObjectCount(kOVDocDataID, true), 0);
  EXPECT_EQ(file.db().getObjectCount(kResultsDataID, true), 0);
  EXPECT_FALSE(CNeoDatabase::findByID(&file.db(), kCycleSequencingPrimerDBDataID, docID, false));
  EXPECT_FALSE(CNeoDatabase::findByID(&file.db(), kTaqManResultsDataID, resultID, false));
}

TEST_F(RecordFile, AStoredStringOf255CharactersFailsTheWrite) {
  ArchiveFile file(dir.File("archive.pcr"));
  file.Create();
  for (size_t length : {254u, 255u}) {
    auto* rec = static_cast<COVDocData*>(COVDocData::getOne());
    FillDocHeader(*rec, "x");
    // The record is added under a short name first and then renamed and marked changed, so the
    // long string meets its check in commit and not in addObject. 254 characters pass, where
    // FailureOf gives 0, and 255 fail.
    file.db().addObject(rec);
    rec->SetDocumentName(PStr(std::string(length, 'n')));
    rec->setDirty(kNeoChanged);
    EXPECT_EQ(FailureOf([&] { file.db().commit(false); }), length == 254 ? 0 : kAssertionFailed) << length;
    rec->decRefCnt();
    if (length == 255) break;
  }
}

}  // namespace
