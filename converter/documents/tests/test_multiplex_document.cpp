// The multiplex PCR document: its sequences (taken in one after the other,
// up to the limit its checks let through), the find request with one item
// per amplicon request, the 'MULT' block, a search through the request
// queue with its per-amplicon replies, its report, and an export imported
// into a new document equal in every stored value.
#include "converter/archive/AssayDocRecords.h"
#include "converter/archive/tests/ArchiveTestKit.h"
#include "converter/documents/DocumentFiles.h"
#include "converter/import/ImportDataSource.h"
#include "converter/documents/MultiplexDocument.h"
#include "converter/documents/tests/DesignDocumentFixture.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/documents/tests/GoldenFiles.h"
#include "converter/documents/tests/RequestTestKit.h"
#include "converter/model/base/TextBuffer.h"
#include "converter/model/results/MultiplexResults.h"
#include "converter/objectdb/app/NeoApp.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// The caller owns the result. A document of another class is deleted here and comes back as null,
// so a caller has to check the pointer before using it.
std::unique_ptr<TMultiplexPCRDocument> NewMultiplex(int32_t command = TMultiplexPCRDocument::kNewCommand) {
  TDocument* document = MakeDocumentForCommand(command, nullptr);
  auto* multiplex = dynamic_cast<TMultiplexPCRDocument*>(document);
  if (!multiplex) delete document;
  return std::unique_ptr<TMultiplexPCRDocument>(multiplex);
}

// What the import of one more file does: the document makes room (its
// first sequence, or a new one), then loads the source.
void TakeIn(TMultiplexPCRDocument& document, CMemoryDataSource& source) {
  Str255 name;
  source.GetSequenceName(name);
  // Revert has to run before the load, because it decides which sequence the source lands in. On a
  // new document that is the empty sequence already there, so the count stays 1; on later calls it
  // is a new last sequence, which also becomes the current one.
  document.Revert();
  document.LoadFromDataSource(source, name);
}

std::vector<uint8_t> Report(TDNAPCRDocument& document) {
  CTextBuffer buffer;
  document.WriteResultsReport(buffer);
  // The bytes are copied out because the buffer ends with this function.
  return std::vector<uint8_t>(buffer.GetBytes(), buffer.GetBytes() + buffer.GetLength());
}

// Every value the multiplex record keeps, as text: settings, amplicon
// count, parameters, each sequence with its name, bases, features and
// profiles, and every set's records.
std::string MultiplexSnapshot(TMultiplexPCRDocument& document) {
  CMultiplexPCRResults& r = document.MultiplexResults();
  std::ostringstream out;
  out << "settings " << document.GetThreePrimeEndPreference() << " " << document.GetMinAmpliconSpacing() << " "
      << document.GetMaxTmDiffBetweenSets() << "\namplicons " << r.GetNumAmplicons() << "\nstatus " << r.GetStatus();
  // The parameters are first copied into their stored form, so the dump covers exactly the kSize
  // bytes of a record and two documents can be compared byte for byte.
  CStoredPCRParamRecord params;
  params.SetFromRecord(*document.GetParamRecord());
  out << "\nparams " << Hex(params.Data(), CStoredPCRParamRecord::kSize);
  for (int32_t s = 0; s < r.GetSequenceCount(); ++s) {
    const CDNAObj& sequence = r.GetSequenceAt(s);
    Str255 text;
    sequence.GetFileName(text);
    out << "\nsequence " << s << " " << PStrToString(text) << " " << Hex(sequence.GetCodes(), size_t(sequence.GetLength()));
    std::vector<std::tuple<int32_t, int32_t, uint32_t>> features;  // in start order
    // Features and sets are numbered from 1, sequences from 0.
    for (int32_t i = 1; i <= sequence.GetFeatureCount(); ++i) {
      const TFeature* f = sequence.GetFeatureAt(i);
      features.emplace_back(f->GetStart(), f->GetStop(), f->GetKind());
    }
    // Sorting by start, then stop, then kind makes the text independent of the order in which a
    // document holds its features. Duplicates stay, so a feature lost or doubled on import still
    // shows.
    std::sort(features.begin(), features.end());
    for (const auto& [start, stop, kind] : features) out << "\n  feature " << kind << " " << start << " " << stop;
    for (const int16_t* profile : {sequence.GetTmProfile(), sequence.GetGCProfile()}) {
      out << "\n  profile";
      // A missing profile leaves the bare word "profile", which keeps it distinct from a profile
      // that is present but all zeros.
      for (int32_t i = 0; profile && i < sequence.GetLength(); ++i) out << " " << profile[i];
    }
  }
  out << "\nsets " << r.GetPairCount() << " selected " << r.GetSelectedPairIndex();
  for (int32_t i = 1; i <= r.GetPairCount(); ++i) {
    const CPrimerPair* set = r.GetListedPair(i);
    // The length is asked of each set rather than taken from a constant, and both documents are
    // written in the same record order, so equal sets give equal hex.
    std::vector<uint8_t> record(size_t(set->GetRecordLength()));
    set->ToRecord(record.data(), RecordOrder::kArchive);
    out << "\nset " << Hex(record.data(), record.size());
  }
  return out.str();
}

class MultiplexDocumentTest : public DesignDocumentTest {
 protected:
  void SetUp() override {
    DesignDocumentTest::SetUp();
    // The counter is global and outlives a test. Setting it back makes the first untitled name
    // "Multiplex #1" whatever tests ran before.
    gMultiplexUntitledCount = 1;
  }
};

TEST_F(MultiplexDocumentTest, SequencesComeInOneAfterTheOtherAndTheLimitLetsASeventeenthIn) {
  std::unique_ptr<TMultiplexPCRDocument> document = NewMultiplex();
  ASSERT_TRUE(document);
  Str255 text;
  ASSERT_TRUE(document->MakeUntitledName(text));
  EXPECT_EQ(PStrToString(text), "Multiplex #1");
  EXPECT_EQ(document->GetSequenceCount(), 1);
  EXPECT_EQ(document->GetCurrentSequence(), 0);
  EXPECT_EQ(document->GetOpenCommand(), 9896);
  // A new document already counts one sequence, though it has no bases yet, and still has room for
  // 15 files.
  EXPECT_EQ(document->GetMaxImportFiles(), 15);
  EXPECT_FALSE(document->GetAutoFind());
  EXPECT_EQ(document->GetThreePrimeEndPreference(), 1);
  EXPECT_EQ(document->GetMinAmpliconSpacing(), 8);
  EXPECT_EQ(document->GetMaxTmDiffBetweenSets(), 3);
  EXPECT_EQ(document->GetNotebookPages(), (std::vector<int16_t>{8002, 8004, 3007, 3005, 8008, 3009, 8006, 0}));

  CMemoryDataSource first("abcdefghijklmnopqrstuvwxy", DesignTemplate(80));
  TakeIn(*document, first);
  // The first source fills the sequence the document began with, so only the open command changes,
  // from 9896 to 9996.
  EXPECT_EQ(document->GetSequenceCount(), 1);
  EXPECT_EQ(document->GetOpenCommand(), 9996);
  document->GetExportName(text);
  // The 25-letter sequence name is cut to its first 18 letters, a to r, before the 10 characters
  // of " Multiplex" are added, 28 in all.
  EXPECT_EQ(PStrToString(text), "abcdefghijklmnopqr Multiplex");
  for (int16_t n = 2; n <= 16; ++n) {
    // Each template has its own length, 60 + n, so a later length check tells which source sits at
    // an index.
    CMemoryDataSource more("seq " + std::to_string(n), DesignTemplate(60 + n));
    TakeIn(*document, more);
    EXPECT_EQ(document->GetSequenceCount(), n);
    EXPECT_EQ(document->GetCurrentSequence(), n - 1);
  }
  app.RunPendingCommands();
  // Index 15 is the sixteenth sequence, loaded with n = 16 and therefore 76 bases long.
  document->GetSequenceName(int16_t(15), text);
  EXPECT_EQ(PStrToString(text), "seq 16");
  EXPECT_EQ(document->MultiplexResults().GetSequenceLength(15), 76);
  // Full by the file chooser's count, yet a dropped file is still taken.
  EXPECT_EQ(document->GetMaxImportFiles(), 0);
  // The answer is true here although sixteen sequences with bases are loaded, and turns false once
  // the seventeenth is in. It must not be read as a statement about the current sequence's bases.
  EXPECT_TRUE(document->IsSequenceEmpty());
  CMemoryDataSource dropped("dropped", DesignTemplate(50));
  TakeIn(*document, dropped);
  EXPECT_EQ(document->GetSequenceCount(), 17);
  EXPECT_FALSE(document->IsSequenceEmpty());
  document->SetCurrentSequence(2);
  EXPECT_EQ(document->GetCurrentSequence(), 2);
  // Index 2 holds the source made with n = 3, hence 60 + 3 = 63 bases. The PCR results follow the
  // current sequence.
  EXPECT_EQ(document->GetPCRResults()->GetSequenceObject()->GetLength(), 63);
  // A reset leaves the first sequence alone of them.
  document->ResetDocument();
  EXPECT_EQ(document->GetSequenceCount(), 1);
  EXPECT_EQ(document->GetMaxImportFiles(), 15);
}

TEST_F(MultiplexDocumentTest, TheRequestHasOneItemPerAmpliconRequestAndTheLimitsOfThePreference) {
  std::unique_ptr<TMultiplexPCRDocument> document = NewMultiplex();
  CMemoryDataSource first("one", DesignTemplate(300));
  // The targets are 20-50, 120-150 and 220-250. Each makes an amplicon request of its own, while
  // the second sequence, which has no target, still makes one: 3 + 1 = 4.
  for (int32_t start : {20, 120, 220}) first.AddFeature(kTargetFeatureKind, start, start + 30);
  CMemoryDataSource second("two", DesignTemplate(200));
  TakeIn(*document, first);
  TakeIn(*document, second);
  TAppleEvent request;
  request.IAppleEvent(kPCRSEventClass, kFindMultiplexEvent, gTargetAddress, kAEQueueReply, kRequestTimeout);
  document->WriteFindRequest(request);
  // The count is read after the request has been written, as nothing in this test sets it by hand.
  EXPECT_EQ(document->MultiplexResults().GetNumAmplicons(), 4);
  const AEDescList lengths = request.ReadList(keySequenceLengths);
  const AEDescList sequences = request.ReadList(keySequences);
  const AEDescList regions = request.ReadList(keyRegionsList);
  ASSERT_EQ(CountListItems(lengths), 4);
  ASSERT_EQ(CountListItems(sequences), 4);
  ASSERT_EQ(CountListItems(regions), 4);
  // A sequence is sent again for each of its amplicon requests, so the 300 bases of the first
  // appear three times. The three lists run in parallel: item k of each belongs to the same
  // amplicon.
  const int32_t expectedLengths[] = {300, 300, 300, 200};
  const int16_t expectedSequence[] = {0, 0, 0, 1};
  for (int32_t k = 1; k <= 4; ++k) {
    EXPECT_EQ(ReadListLong(lengths, k), expectedLengths[k - 1]);
    EXPECT_EQ(ListItemSize(sequences, k, typeDNA), expectedLengths[k - 1]);
    uint8_t block[CSearchRegions::kSize];
    ReadListBlock(regions, k, typeSearchRegions, block, CSearchRegions::kSize);
    CSearchRegions r;
    r.SetFromBlock(block, CSearchRegions::kSize);
    // List items count from 1, but the sequence index inside the block counts from 0 and ties the
    // repeated copies to one sequence of the document.
    EXPECT_EQ(r.fSequenceIndex, expectedSequence[k - 1]) << k;
  }

  // 'MULT', in the machine's byte order: A, C, G, T limits, spacing, spread.
  const uint8_t golden[4][14] = {{4, 0, 0, 0, 4, 0, 1, 0, 9, 0, 0, 0, 7, 0},
                                 {1, 0, 0, 0, 4, 0, 4, 0, 9, 0, 0, 0, 7, 0},
                                 {4, 0, 4, 0, 0, 0, 1, 0, 9, 0, 0, 0, 7, 0},
                                 {1, 0, 4, 0, 0, 0, 4, 0, 9, 0, 0, 0, 7, 0}};
  // Both values differ from the defaults of 8 and 3, so a block filled from the defaults would not
  // match. The spacing takes four bytes from offset 8, the spread two bytes from offset 12.
  document->SetMinAmpliconSpacing(9);
  document->SetMaxTmDiffBetweenSets(7);
  // Choice 1 gives the limits A 4, C 0, G 4, T 1, and choice 4 gives A 1, C 4, G 0, T 4. A new
  // event for each choice keeps an earlier block from being read again.
  for (int16_t choice = 1; choice <= 4; ++choice) {
    document->SetThreePrimeEndPreference(choice);
    TAppleEvent extras;
    extras.IAppleEvent(kPCRSEventClass, kFindMultiplexEvent, gTargetAddress, kAEQueueReply, kRequestTimeout);
    document->WriteKindRequestExtras(extras);
    uint8_t block[CMultiplexLimits::kSize];
    extras.ReadBlock(keyMultiplexLimits, typeMultiplexLimits, block, CMultiplexLimits::kSize);
    std::vector<uint8_t> expected(golden[choice - 1], golden[choice - 1] + 14);
    // The table is written low byte first. On a big-endian machine the two-byte fields are swapped
    // here and the four-byte spacing is reversed below, so 9, 0, 0, 0 becomes 0, 0, 0, 9.
    if constexpr (std::endian::native == std::endian::big)
      for (size_t at : {0, 2, 4, 6, 12}) std::swap(expected[at], expected[at + 1]);
    if constexpr (std::endian::native == std::endian::big) std::reverse(expected.begin() + 8, expected.begin() + 12);
    EXPECT_EQ(std::vector<uint8_t>(block, block + 14), expected) << choice;
  }
}

TEST_F(MultiplexDocumentTest, ASearchThroughTheQueueReportsAndComesBackFromItsExport) {
  RequestBench bench;
  std::unique_ptr<TMultiplexPCRDocument> document = NewMultiplex();
  PStrFromBytes(gExportFileName, "");
  Str255 title;
  PStrFromBytes(title, "plex");
  document->SetTitle(title);
  EXPECT_EQ(Report(*document), GoldenFile("report_multiplex_none.txt", Report(*document)));

  // The golden report depends on these templates, their features and the two limits set below.
  // Changing any of them calls for a new golden file.
  CMemoryDataSource first("first gene", RandomTemplate(31, 500));
  first.AddFeature(kTargetFeatureKind, 200, 240);
  CMemoryDataSource second("second gene", RandomTemplate(32, 700));
  // An ignored region is not a target, so this sequence still makes a single amplicon request, and
  // the search has two in all.
  second.AddFeature(kIgnoreFeatureKind, 20, 40);
  TakeIn(*document, first);
  TakeIn(*document, second);
  document->SetMinAmpliconSpacing(10);
  document->SetMaxTmDiffBetweenSets(5);
  document->FindPrimers();
  CMultiplexPCRResults& results = document->MultiplexResults();
  // The condition looks at the document's own results through a reference, so it sees the status
  // change as replies come in. The sets are read only after this and after the pending commands
  // have run.
  ASSERT_TRUE(bench.DriveUntil({document.get()}, [&] { return results.GetStatus() == CStatus::eDoneCalculating; }));
  bench.fApp.RunPendingCommands();
  ASSERT_EQ(results.GetNumAmplicons(), 2);
  // Two sets are the least this test can work with, because the second one is selected before the
  // export.
  ASSERT_GE(results.GetPairCount(), 2);
  const CMultiplexPrimerSet* set = results.GetSet(1);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->GetCount(), 2);
  // Per-amplicon statistics, one profile per sequence.
  EXPECT_GT(results.GetAmpliconStatistics(0).fPrimersTested, 0);
  EXPECT_GT(results.GetAmpliconStatistics(1).fPrimersTested, 0);
  EXPECT_TRUE(results.GetSequenceAt(0).GetTmProfile());
  EXPECT_TRUE(results.GetSequenceAt(1).GetGCProfile());
  // The golden was written by this code (AMPLI_WRITE_GOLDEN set) from this
  // search and read against the report's wording and the sets it lists;
  // its first line is worked out again from the results' count.
  const std::vector<uint8_t> report = Report(*document);
  EXPECT_EQ(report, GoldenFile("report_multiplex.txt", report));
  const std::string firstLine = std::to_string(results.GetPairCount()) + " Multiplex Primer Pairs sets found for the document plex";
  // Taking the smaller of the two lengths keeps a report shorter than the line from being read
  // past its end; the comparison then simply fails.
  EXPECT_EQ(std::string(report.begin(), report.begin() + std::min(report.size(), firstLine.size())), firstLine);

  // The snapshot includes the selected index, so the imported copy has to bring this choice back
  // too.
  results.SelectPair(2);
  document->DoExport();
  // The file is named after the first sequence, not after the document's title "plex".
  const std::string path = host.fFolder + "/first gene Primers.ovx";
  ASSERT_TRUE(std::filesystem::exists(path));
  std::unique_ptr<TExportDocument> exportDocument(
      TExportDocument::MakeExportDocument(MakeFileFor(path, kExportFileType), true));
  // The row has to be selected first, since the document type asked for next is that of the
  // selected row.
  exportDocument->SetSelectedRow(1);
  EXPECT_EQ(exportDocument->GetSelectedDocumentType(), TMultiplexPCRDocument::kStoredCommand);
  std::unique_ptr<TMultiplexPCRDocument> copy = NewMultiplex(TMultiplexPCRDocument::kStoredCommand);
  ASSERT_TRUE(copy);
  copy->ImportFromExportDocument(exportDocument.get());
  exportDocument->Close();
  // The export is closed by now, so the copy has to hold these values itself.
  EXPECT_EQ(MultiplexSnapshot(*copy), MultiplexSnapshot(*document));
  EXPECT_EQ(copy->GetSequenceCount(), 2);
}

}  // namespace

namespace {

// A primer answer to a multiplex request of two amplicons on two sequences
// (30 and 20 bases): `sets` set records, the profile items, the statistics
// items.
AppleEvent MultiplexAnswer(int32_t serial, const std::vector<std::vector<uint8_t>>& sets,
                           const std::vector<int32_t>& profileBytes, int32_t statisticsItems) {
  TAppleEvent answer;
  AEAddressDesc self;
  AECreateCurrentProcessAddress(&self);
  answer.IAppleEvent(kPCRSEventClass, kReturnPrimersEvent, self, kAENoReply, kRequestTimeout);
  // The serial ties an answer to a search, so callers pass the document's current one.
  answer.WriteLong(keySearchSerial, serial);
  AEDescList pairs = NewList(), tm = NewList(), gc = NewList(), statistics = NewList();
  for (const auto& set : sets) AppendListPtr(pairs, typePairRecord, set.data(), Size(set.size()));
  for (const int32_t bytes : profileBytes) {
    // With every byte 1, a two-byte value reads 0x0101 in either byte order. The sizes are in
    // bytes: 60 makes a profile of 30 values.
    const std::vector<uint8_t> values(size_t(bytes), 1);
    AppendListPtr(tm, typeShortArray, values.data(), bytes);
    AppendListPtr(gc, typeShortArray, values.data(), bytes);
  }
  uint8_t block[CSearchStatistics::kSize] = {};
  block[3] = 7;  // first counter, whatever the byte order: nonzero
  for (int32_t i = 0; i < statisticsItems; ++i)
    AppendListPtr(statistics, typeSearchStatistics, block, CSearchStatistics::kSize);
  answer.WriteDesc(keyPairList, pairs);
  answer.WriteDesc(keyStatisticsList, statistics);
  answer.WriteDesc(keyTmProfiles, tm);
  answer.WriteDesc(keyGCProfiles, gc);
  return answer.Event();
}

TEST_F(MultiplexDocumentTest, RepliesAreReadPerAmpliconAndPerSequenceAndDamagedOnesFailCleanly) {
  std::unique_ptr<TMultiplexPCRDocument> document = NewMultiplex();
  CMemoryDataSource first("one", DesignTemplate(30));
  CMemoryDataSource second("two", DesignTemplate(20));
  TakeIn(*document, first);
  TakeIn(*document, second);
  CMultiplexPCRResults& results = document->MultiplexResults();
  // No request is written in this test, so the amplicon count that the replies are read against is
  // set by hand.
  results.SetNumAmplicons(2);
  // A set of one pair on each sequence.
  const CPrimerPair plain;
  CMultiplexPrimerPair onFirst(plain, 0, 0), onSecond(plain, 1, 1);
  CMultiplexPrimerSet sample(2);
  sample.InsertByAmpliconIndex(&onFirst);
  sample.InsertByAmpliconIndex(&onSecond);
  std::vector<uint8_t> set(size_t(sample.GetRecordLength()));
  // The answer carries the set in the machine's own byte order, unlike the archive order used for
  // the snapshot.
  sample.ToRecord(set.data(), RecordOrder::kHost);

  // More statistics items than amplicons and more profiles than sequences:
  // only those with a place are read.
  document->NextSearchSerial();
  // Profiles of 60 and 40 bytes fit the 30 and 20 bases exactly; the third profile and the third
  // statistics item have no place. The same set sent twice counts as two, so equal sets are not
  // merged.
  document->ReceivePrimers(MultiplexAnswer(document->GetSearchSerial(), {set, set}, {60, 40, 40}, 3));
  app.RunPendingCommands();
  EXPECT_EQ(results.GetPairCount(), 2);
  EXPECT_EQ(results.GetSet(1)->GetCount(), 2);
  EXPECT_NE(results.GetAmpliconStatistics(0).fPrimersTested, 0);
  EXPECT_NE(results.GetAmpliconStatistics(1).fPrimersTested, 0);
  ASSERT_TRUE(results.GetSequenceAt(1).GetTmProfile());
  // Index 19 is the last of the 20 values, which shows the profile was read to its end.
  EXPECT_EQ(results.GetSequenceAt(1).GetTmProfile()[19], 0x0101);

  struct Case {
    const char* label;
    std::vector<std::vector<uint8_t>> sets;
    std::vector<int32_t> profiles;
  };
  // The first case cuts the two-pair record down to its first 60 bytes. The second sends 38 bytes,
  // 19 values for a sequence of 20 bases, one too few.
  const Case cases[] = {
      {"a set of one amplicon", {std::vector<uint8_t>(set.begin(), set.begin() + 60)}, {60, 40}},
      {"a profile shorter than its sequence", {set}, {60, 38}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case takes a new serial before its answer is built, so the answer belongs to the
    // current search and its contents are what gets judged.
    document->NextSearchSerial();
    try {
      document->ReceivePrimers(MultiplexAnswer(document->GetSearchSerial(), c.sets, c.profiles, 2));
      // This is reached only if the damaged answer was accepted without a Failure.
      ADD_FAILURE();
    } catch (const Failure& f) {
      EXPECT_EQ(f.GetError(), errAEWrongDataType);
    }
  }
}

}  // namespace
