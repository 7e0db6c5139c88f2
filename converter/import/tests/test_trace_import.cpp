/*
 * Tests the road from a trace file to imported bases: reading the clear range out of feature
 * records, turning it into placeholders, choosing the item the bases come from, and saving a trace
 * document again. Most inputs are built in memory from a list of items and written to a scratch
 * folder, so a test sets the byte order, tags and ranges itself. ReadClearRange is first checked
 * alone on raw bytes; the import tests then rely on the same ranges through ImportPath. The save
 * tests put a document on such a file and compare the items and the folder's file count after a
 * save, a failed write or a cancelled dialog.
 */
#include "converter/import/TraceFeatures.h"
#include "converter/import/tests/ImportTestKit.h"
#include "converter/import/trace/tests/TraceTestKit.h"

#include "platform/toolbox/FileAccess.h"
#include "platform/toolbox/FileTypeTable.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/StandardFile.h"

#include <filesystem>

namespace {

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

std::string RepeatBases(size_t n) {
  std::string bases;
  // The letters run through ACGT from the first base on, so 10 gives ACGTACGTAC and a lost or
  // shifted base shows in a comparison.
  for (size_t i = 0; i < n; ++i) bases += "ACGT"[i % 4];
  return bases;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The record count sits in the last two of the 18 bytes, high byte first: 500 is stored as 0x01
// 0xF4. The bytes before it are left 0.
Bytes Table(uint16_t records) {
  Bytes table(18, 0);
  table[16] = uint8_t(records >> 8);
  table[17] = uint8_t(records);
  return table;
}

class TraceImport : public ImportTest {
 protected:
  // The last argument is the number of 28-byte slots in the directory, so the file gets two slots
  // more than it has items. Order 4, the default, is big-endian.
  std::string WriteTrace(const std::string& name, const std::vector<HandItem>& items, int order = 4) {
    return Write(name, Text(HandWrittenTrace(order, items, int32_t(items.size()) + 2)));
  }
  std::string WriteImportTrace(const std::string& name, const std::string& bases, uint16_t records, const Bytes& feat) {
    return WriteTrace(name, ImportTraceItems(bases, records, feat));
  }
};

// ---- the 'Feat' records ----------------------------------------------------------------

TEST(TraceFeatures, RecordsMoveTheClearRange) {
  // One record of kind 2 with two range items. The second range is wider than the first, and the
  // expected result stays at the first, 30..400 (0x0190 is 400, 0x01F4 is 500). So a later, wider
  // range must not widen what an earlier one has narrowed.
  const Bytes twoRanges = {0xDC, 0, 0, 2, 0x9A, 0, 0,  // skip 3 from the peeked byte
                           0, 0, 0, 0, 30, 0, 0, 1, 0x90, 0, 0,  // range 30..400
                           0,                                    // skip 1
                           0, 0, 0, 0, 10, 0, 0, 1, 0xF4, 0, 0,  // range 10..500
                           0, 0,                                 // skip 2
                           0x8E};
  // The count is kept apart from the bytes, so a case can count fewer records than the bytes hold,
  // or more.
  struct Case {
    const char* name;
    uint16_t records;
    Bytes feat;
    CClearRange expected;
  };
  // The result starts from 1..32000 and each range narrows it. Kind 2 gives the part to keep; kind
  // 0 cuts the start, so 1..30 leaves 31 as the first base; kind 1 cuts the end, so 450..500
  // leaves 449 as the last. Where damaged bytes follow a good record, the good 7..70 must stand:
  // had the cut record with 20..40 been taken, the result would be 20..40. In the 0x8E length case
  // the 142 zero bytes must be skipped as well, since the first of them would otherwise use up the
  // second counted record.
  const std::vector<Case> cases = {
      {"one range item of kind 2", 1, FeatRangeRecord(2, 20, 480), {20, 480}},
      {"kind 0 at the start", 1, FeatRangeRecord(0, 1, 30), {31, 32000}},
      {"kind 1 at the end", 1, FeatRangeRecord(1, 450, 500), {1, 449}},
      {"two range items after 0x9A", 1, twoRanges, {30, 400}},
      {"a kind above 3 skips past 0x8E", 2,
       Concat({{0xDC, 0, 0, 7, 0x84, 1, 2, 0x8E}, FeatRangeRecord(2, 5, 60)}), {5, 60}},
      {"0x92 skips past 0x82", 1,
       {0xDC, 0, 0, 2, 0x84, 0, 0, 0, 40, 0, 0, 0, 90, 0, 0, 0x92, 9, 9, 0x82, 0x8E}, {40, 90}},
      {"0xD? then a length byte", 1,
       {0xDC, 0, 0, 2, 0x84, 0, 0, 0, 40, 0, 0, 0, 90, 0, 0, 0xD3, 2, 7, 7, 0, 0, 0}, {40, 90}},
      {"0xE? then a 16-bit length", 2,
       Concat({{0xDC, 0, 0, 2, 0x84, 0, 0, 0, 40, 0, 0, 0, 90, 0, 0, 0xE1, 0, 3, 7, 7, 7, 0, 0, 0},
               FeatRangeRecord(2, 50, 80)}),
       {50, 80}},
      {"a length byte of 0x8E ends the record", 2,
       Concat({{0xDC, 0, 0, 2, 0xD0, 0x8E}, Bytes(0x8E, 0), FeatRangeRecord(2, 3, 9)}), {3, 9}},
      {"a byte other than 0xDC is a record of its own", 2, Concat({{0x00}, FeatRangeRecord(2, 7, 70)}), {7, 70}},
      {"only the counted records are read", 1, Concat({FeatRangeRecord(2, 7, 70), FeatRangeRecord(2, 8, 60)}),
       {7, 70}},
      {"a record cut by the end adds nothing", 2,
       Concat({FeatRangeRecord(2, 7, 70), Bytes{0xDC, 0, 0, 2, 0x84, 0, 0, 0, 20, 0, 0, 0, 40}}), {7, 70}},
      {"a search for 0x82 that finds none", 2,
       Concat({FeatRangeRecord(2, 7, 70), Bytes{0xDC, 0, 0, 2, 0x84, 0, 0, 0, 20, 0, 0, 0, 40, 0, 0, 0x92, 1, 2}}),
       {7, 70}},
      {"a kind above 3 without 0x8E", 2, Concat({FeatRangeRecord(2, 7, 70), Bytes{0xDC, 0, 0, 9, 1, 2, 3}}),
       {7, 70}},
      {"more records counted than there are", 500, FeatRangeRecord(2, 7, 70), {7, 70}},
  };
  for (const Case& c : cases) {
    const Bytes table = Table(c.records);
    // The case name goes into the message because one loop runs them all, and a failure does not
    // stop the cases after it.
    EXPECT_EQ(ReadClearRange(table.data(), table.size(), c.feat.data(), c.feat.size()), c.expected) << c.name;
  }
  // A table shorter than 18 bytes counts no records.
  const Bytes shortTable(17, 0xFF);
  // This record would give 20..480 if it were read, so getting the default range shows that the
  // 0xFF bytes of the short table were not taken as a count.
  const Bytes feat = FeatRangeRecord(2, 20, 480);
  EXPECT_EQ(ReadClearRange(shortTable.data(), shortTable.size(), feat.data(), feat.size()), CClearRange{});
}

// ---- the import road ---------------------------------------------------------------------

TEST_F(TraceImport, ClearRangeBecomesIgnorePlaceholders) {
  // With 500 bases and the clear range 20..480 the placeholders of kind 9 are 1..20 and 480..500.
  // The boundary bases 20 and 480 belong to the placeholders as well as to the range.
  const std::string bases = RepeatBases(500);
  EXPECT_EQ(ImportPath(WriteImportTrace("range.nr1", bases, 1, FeatRangeRecord(2, 20, 480))),
            (Imported{std::nullopt, 1, "range.nr1", {Entry("", bases, {{9, 1, 20}, {9, 480, 500}})}}));
  // left >= right adds nothing.
  EXPECT_EQ(ImportPath(WriteImportTrace("crossed.nr1", bases, 1, FeatRangeRecord(2, 300, 200))).entries,
            (std::vector<ImportedEntry>{Entry("", bases)}));
}

TEST_F(TraceImport, LongSequenceWithoutRangesGetsTheEndFrom32000AndRangesAreClamped) {
  // No record is counted, so the range keeps its default 1..32000. The start at 1 gives no
  // placeholder, and the end gives 32000..40000 because the sequence runs past 32000.
  const std::string bases = RepeatBases(40000);
  Imported imported = ImportPath(WriteImportTrace("long.nr1", bases, 0, {}));
  ASSERT_EQ(imported.entries.size(), 1u);
  // Exactly one placeholder is expected: a second one at the start would mean that the default
  // left end of 1 was treated as a cut.
  EXPECT_EQ(imported.entries[0].placeholders, (std::vector<std::array<int32_t, 3>>{{9, 32000, 40000}}));
  // A range past a short sequence: each placeholder stays on the bases.
  imported = ImportPath(WriteImportTrace("short.nr1", "ACGTACGTAC", 1, FeatRangeRecord(2, 20, 480)));
  ASSERT_EQ(imported.entries.size(), 1u);
  // The part before 20 would be 1..20 and is cut to the ten bases there are. The part from 480 on
  // lies wholly past the end and adds nothing.
  EXPECT_EQ(imported.entries[0].placeholders, (std::vector<std::array<int32_t, 3>>{{9, 1, 10}}));
}

TEST_F(TraceImport, BasesAreFoldedAndFilteredToTheCodeTable) {
  // Lower case is folded to upper case, and U, the gap marks '-' and '.' and the '*' are dropped.
  // Of the twelve characters, eight remain: ACGT, NN and RY.
  const Imported imported = ImportPath(WriteImportTrace("case.nr1", "acgtU-NnRy.*", 0, {}));
  EXPECT_EQ(imported.code, 1);
  ASSERT_EQ(imported.entries.size(), 1u);
  EXPECT_EQ(imported.entries[0].bases, "ACGTNNRY");
}

TEST_F(TraceImport, SSEQIsReadForNRVIFilesAndCodeTwoWithoutRanges) {
  // Both tags present: an 'NRVI' file (".nrv") reads 'SSEQ', and gets no
  // range placeholders.
  std::vector<HandItem> items = ImportTraceItems(RepeatBases(100), 1, FeatRangeRecord(2, 20, 80));
  // These letters differ from the 100 bases under 'PBAS' in the same file, so the expected GGCC
  // shows which of the two items was read.
  items.push_back({FourCharCode("SSEQ"), 1, 2, 1, 4, Bytes{'g', 'g', 'c', 'c'}});
  EXPECT_EQ(ImportPath(WriteTrace("both.nrv", items)).entries, (std::vector<ImportedEntry>{Entry("", "GGCC")}));
  // Code 2: a file with only 'SSEQ', whatever its name.
  const Imported sseq = ImportPath(WriteTrace("only.nr1", {{FourCharCode("SSEQ"), 1, 2, 1, 6, Bytes{'a', 'c', 'g', 't', 'a', 'c'}}}));
  EXPECT_EQ(sseq.code, 2);
  EXPECT_EQ(sseq.entries, (std::vector<ImportedEntry>{Entry("", "ACGTAC")}));
}

TEST_F(TraceImport, TraceFileIsRecognisedByItsEntriesNotItsName) {
  // The name ends in .txt, so only the contents can lead to code 1. The range 2..3 would add
  // placeholders if the features were read, which the import below rules out.
  const std::string path = WriteImportTrace("x.txt", "ACGT", 1, FeatRangeRecord(2, 2, 3));
  EXPECT_EQ(PreReadFormatCode(MakeFSSpec(path)), 1);
  // Not of type 'NRV1': its features are not read.
  EXPECT_EQ(ImportPath(path).entries, (std::vector<ImportedEntry>{Entry("", "ACGT")}));
  // Without the bases' entry the length is 0.
  const std::string empty = WriteTrace("nobases.nr1", {{FourCharCode("XXXX"), 1, 1, 1, 2, Bytes{1, 2}}});
  // Code 10 here, not 1: a valid trace structure alone is not enough, the pre-reading also wants
  // bases in it.
  EXPECT_EQ(PreReadFormatCode(MakeFSSpec(empty)), 10);
}

TEST_F(TraceImport, EveryByteOrderImportsTheSameBases) {
  // The same name is used in each pass, so each file replaces the one before. The range 2..4 on
  // five bases gives the placeholders 1..2 and 4..5, which checks that the numbers in the feature
  // records are read alike in every order of the file around them.
  for (int order : {1, 2, 4}) {
    const std::string path =
        Write("o.nr1", Text(HandWrittenTrace(order, ImportTraceItems("ACGTT", 1, FeatRangeRecord(2, 2, 4)), 6)));
    EXPECT_EQ(ImportPath(path).entries, (std::vector<ImportedEntry>{Entry("", "ACGTT", {{9, 1, 2}, {9, 4, 5}})}))
        << order;
  }
}

// A dropped trace file of a name the program does not know is taken by
// its header, in each byte order, and imports its bases; a picture beside
// it is not taken.
TEST_F(TraceImport, ADroppedTraceFileOfAnyNameIsTakenByItsHeader) {
  for (int order : {1, 2, 4}) {
    const std::string path = Write("run.ab1", Text(HandWrittenTrace(order, ImportTraceItems("ACGTT", 0, {}), 6)));
    // The type is asked for before the import, and both must work on the same file: the first
    // decides whether a drop is taken, the second that its bases then arrive.
    EXPECT_EQ(DroppedFileTypeOf(MakeFSSpec(path)), kNRV1FileType) << order;
    EXPECT_EQ(ImportPath(path).entries, (std::vector<ImportedEntry>{Entry("", "ACGTT")})) << order;
  }
  // The length 16 is given because the PNG header holds zero bytes; without it the string would
  // end at the first of them, after eight bytes.
  const std::string picture = Write("picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  EXPECT_FALSE(IsImportableFileType(DroppedFileTypeOf(MakeFSSpec(picture))));
}

TEST_F(TraceImport, DamagedTraceFailsWithItsCodeOrImportsWhatItHolds) {
  // Six directory slots are asked for here, and the offset computed below depends on that number.
  // Change both together.
  Bytes bytes = HandWrittenTrace(4, ImportTraceItems("ACGT", 1, FeatRangeRecord(2, 2, 3)), 6);
  // The 'Feat' block (the third entry) pointing past the end: no features.
  const size_t directory = bytes.size() - 6 * 28;
  // The directory is the last part of the file, so slot 2 starts 56 bytes into it. Byte 20 of a
  // slot is the high byte of the block's big-endian offset, and 0x7F there puts the block about 2
  // GB into a file of a few hundred bytes or so.
  bytes[directory + 2 * 28 + 20] = 0x7F;
  const std::string path = Write("damaged.nr1", Text(bytes));
  const Imported imported = ImportPath(path);
  // The unreachable block makes the whole import fail with this code, although the bases
  // themselves are still in place.
  EXPECT_EQ(imported.error, std::optional<OSErr>(kTraceNoDataErr));
  // Neither the pre-reading nor the failed read may repair or otherwise alter the file.
  EXPECT_EQ(ReadFileBytes(path), bytes);
}

TEST_F(TraceImport, RemovedEntriesAreSkippedAndTheFileIsNeverWritten) {
  // A removed entry left in the directory (type 999): beside the bases, and
  // as the 'PBAS' entry of a file whose bases are under 'SSEQ' (so the
  // pre-reading gives code 2, and the find-and-exclude road, which reads
  // 'PBAS' of an 'NRV1' file, finds no bases). Neither the pre-reading nor
  // a read writes the file.
  const std::string bases = RepeatBases(40);
  const Bytes letters(bases.begin(), bases.end());
  // Built with no bases, because only the first three items are used below; the 'PBAS' and last
  // items come from each case.
  const std::vector<HandItem> features = ImportTraceItems("", 1, FeatRangeRecord(2, 5, 30));
  // Type kTraceRemovedType with size, count and data all empty: the slot still carries its tag, so
  // a search by tag alone would find it.
  auto removed = [](OSType tag) { return HandItem{tag, 1, kTraceRemovedType, 0, 0, {}}; };
  struct Case {
    const char* name;
    HandItem pbas, last;
    int16_t code;
    // What ReadTraceSequence is to give, which differs from the import in the second case: it
    // looks only under 'PBAS' for this file type, and that entry is removed.
    std::string excludeBases;
  };
  const std::vector<Case> cases = {
      {"removed.nr1", {FourCharCode("PBAS"), 1, 2, 1, 40, letters}, removed(FourCharCode("XTRA")), 1, bases},
      {"sseq.nr1", removed(FourCharCode("PBAS")), {FourCharCode("SSEQ"), 1, 2, 1, 40, letters}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = HandWrittenTrace(4, {features[0], features[1], features[2], c.pbas, c.last}, 6);
    const std::string path = Write(c.name, Text(bytes));
    // Both files import the same way, wherever the bases lie: 5..30 on 40 bases gives the
    // placeholders 1..5 and 30..40. Only the code differs.
    EXPECT_EQ(ImportPath(path), (Imported{std::nullopt, c.code, c.name, {Entry("", bases, {{9, 1, 5}, {9, 30, 40}})}}));
    EXPECT_EQ(Describe(*ReadTraceSequence(MakeFSSpec(path))), Entry("", c.excludeBases));
    EXPECT_EQ(ReadFileBytes(path), bytes);
  }
}

TEST_F(TraceImport, FindAndExcludeRoadCopiesTheBasesIntoASequenceEntry) {
  const std::string bases = RepeatBases(60);
  TObjectOwner<TTempDNADocument> sequence =
      ReadTraceSequence(MakeFSSpec(WriteImportTrace("exclude.nr1", bases, 1, FeatRangeRecord(2, 5, 50))));
  ASSERT_NE(sequence, nullptr);
  // The file has a clear range of 5..50, but the copied sequence carries the bases alone, without
  // placeholders.
  EXPECT_EQ(Describe(*sequence), Entry("", bases));
  // 'NRVI' reads 'SSEQ'; other types are refused.
  std::vector<HandItem> items = {{FourCharCode("SSEQ"), 1, 2, 1, 5, Bytes{'c', 'c', 'g', 'g', 'a'}}};
  EXPECT_EQ(Describe(*ReadTraceSequence(MakeFSSpec(WriteTrace("exclude.nrv", items)))), Entry("", "CCGGA"));
  try {
    ReadTraceSequence(MakeFSSpec(WriteTrace("exclude.txt", items)));
    // Reached only if no Failure was raised. Without this line, a call that wrongly succeeds would
    // pass the test in silence.
    ADD_FAILURE();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.GetError(), paramErr);
  }
}

// ---- the file object --------------------------------------------------------------------

TEST_F(TraceImport, EmptyWritableTraceFileGetsANewStructureAndReadOnlyStaysEmpty) {
  const std::string path = Write("new.nr1", "");
  {
    // One file object goes through a refused open, then a good open, writes and a close. The
    // refused open must therefore leave it closed and ready to be opened again.
    TObjectOwner<TUntypedNRVFFile> file(NewUntypedNRVFFile());
    file->Specify(MakeFSSpec(path));
    // The pre-reading opens for reading only: no structure, and the file
    // stays empty.
    EXPECT_EQ(file->OpenFile(fsRdPerm), OSErr(wrPermErr));
    EXPECT_FALSE(file->IsOpen());
    EXPECT_EQ(ReadFileBytes(path).size(), 0u);
    // Code 9 is the binary sequence format, the answer for an empty file of another name too.
    EXPECT_EQ(PreReadFormatCode(MakeFSSpec(path)), 9);
    EXPECT_EQ(ReadFileBytes(path).size(), 0u);

    ASSERT_EQ(file->OpenFile(fsRdWrPerm), noErr);
    EXPECT_NE(file->GetTraceHandle(), nullptr);
    // Raw reads and writes of a trace type do nothing.
    char buffer[16] = {};
    // The count goes in as the bytes wanted, 16, and comes back as the bytes read. Since raw reads
    // do nothing here, it must come back as 0 while the result is still noErr.
    int32_t count = sizeof buffer;
    EXPECT_EQ(file->ReadData(buffer, count), noErr);
    EXPECT_EQ(count, 0);
    count = 4;
    EXPECT_EQ(file->WriteData("abcd", count), noErr);
    file->WriteItemData(FourCharCode("PBAS"), 1, 2, 1, 3, 3, "acg");
    int32_t next = 0;
    // Entry number 1 of this tag has just been written, so the next free number is 2.
    file->GetNextEntryNumber(FourCharCode("PBAS"), next);
    EXPECT_EQ(next, 2);
    ASSERT_EQ(file->CloseFile(), noErr);
    EXPECT_EQ(file->GetTraceHandle(), nullptr);
  }
  // Read after the close, when the item written above has to be on disk.
  const Bytes written = ReadFileBytes(path);
  ASSERT_EQ(written.size(), 1024u);
  // The letters of NRVF backwards, as a four-character code looks in a file that stores the lowest
  // byte first. The new structure is thus not in the big-endian order most of the hand-written
  // files use.
  EXPECT_EQ(Text(Bytes(written.begin(), written.begin() + 4)), "FVRN");
  // The same path gave code 9 while it was empty; with a structure and three bases in it, it is
  // now a trace file.
  EXPECT_EQ(PreReadFormatCode(MakeFSSpec(path)), 1);
}

TEST_F(TraceImport, FileOperationsAnswerFalseForAbsentItemsAndRaiseOtherCodes) {
  TObjectOwner<TUntypedNRVFFile> file(NewUntypedNRVFFile());
  file->Specify(MakeFSSpec(Write("ops.nr1", "")));
  ASSERT_EQ(file->OpenFile(fsRdWrPerm), noErr);
  Handle h = nullptr;
  // A start value other than 0, so that the check below proves that the failing read sets the
  // count itself.
  int32_t count = 7;
  char buffer[8];
  EXPECT_FALSE(file->GetItem(FourCharCode("NONE"), 1, h));
  EXPECT_FALSE(file->ReadItemData(FourCharCode("NONE"), 1, 8, buffer, count));
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(file->HasEntry(FourCharCode("NONE"), 1));
  // An item of no elements is present all the same. Reading it answers true with a count of 0,
  // while an absent item answers false with a count of 0, so callers must go by the result and not
  // by the count.
  file->WriteItemData(FourCharCode("EMPT"), 1, 1, 1, 0, 0, nullptr);
  EXPECT_TRUE(file->ReadItemData(FourCharCode("EMPT"), 1, 8, buffer, count));
  EXPECT_EQ(count, 0);
  int16_t type = 5;
  // The results a caller does not want may be passed as null. The one asked for is cleared to 0
  // even though nothing was found, so the 5 must not survive.
  EXPECT_FALSE(file->GetEntryInfo(FourCharCode("NONE"), 1, &type, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(type, 0);
  try {
    // Unlike the questions above, removing an absent entry is an error and is raised as a Failure,
    // not answered with false.
    file->RemoveEntry(FourCharCode("NONE"), 1);
    ADD_FAILURE();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.GetError(), kTraceNotFoundErr);
  }
  EXPECT_EQ(file->CloseTraceData(), noErr);
  // A second close is not ignored: it reports that there is no open structure any more.
  EXPECT_EQ(file->CloseTraceData(), kTraceNoRecordErr);
}

TEST_F(TraceImport, ClassesAreRegisteredUnderTheirNames) {
  // The registration has to come before any lookup or creation by class name in this test.
  RegisterImportClasses();
  for (const char* name : {"TNRVFFile", "TUntypedNRVFFile", "TNRVFDocument", "TTempNRVFDocument", "TFixedFileHandler",
                           "TSimpleNRVFFileHandler", "TNRVFFileHandler", "TFileFormatter"})
    EXPECT_NE(FindClassInfo(name), nullptr) << name;
  TObjectOwner<TObject> made(NewObjectByClassName("TUntypedNRVFFile"));
  ASSERT_NE(made, nullptr);
  // The cast is unchecked, so it is right only because the name asked for is that of a TFile
  // class. An object made by name already has its file type, with no further set-up call.
  EXPECT_EQ(static_cast<TFile*>(made.get())->GetFileType(), kNRV1FileType);
  TObjectOwner<TObject> formatter(NewObjectByClassName("TFileFormatter"));
  EXPECT_TRUE(static_cast<TFileFormatter*>(formatter.get())->CanFormat());
  // The list of trace-file types after the start-up.
  EXPECT_TRUE(IsListedTraceFileType(kNRV1FileType));
  EXPECT_TRUE(IsListedTraceFileType(kNRVIFileType));
  EXPECT_FALSE(IsListedTraceFileType(kTextFileType));
}

}  // namespace

namespace {

// The trace file of the inspection tool's fixture folder is this hand-made
// file, byte for byte: 12 bases with a clear range from 3 to 10.
Bytes ToolFixtureTrace() {
  return HandWrittenTrace(4, ImportTraceItems("ACGTACGTACGT", 1, FeatRangeRecord(2, 3, 10)), 4);
}

// A change to the bytes that HandWrittenTrace or ImportTraceItems produce makes this test fail
// until the stored fixture is replaced to match.
TEST(TraceImportFixture, TheToolsTraceFixtureIsTheHandWrittenFile) {
  // The fixture folder by the full path the build gives.
  const std::string path = std::string(AMPLI_SEQIMPORT_FIXTURE_DIR) + "/tr/clear.nr1";
  EXPECT_EQ(ReadFileBytes(path), ToolFixtureTrace());
}

}  // namespace

namespace {

// ---- saving a trace document ------------------------------------------------------------

// Fails every write after the first `allowed`.
class FailWritesAfter : public FileFaultHook {
 public:
  explicit FailWritesAfter(int allowed) : fAllowed(allowed) {}
  // With 3 allowed, the counter passes three writes at 3, 2 and 1, and the fourth finds 0 and
  // fails. It then goes below zero, so later writes keep failing, as on a disk that stays full.
  // Flushes are let through.
  OSErr BeforeWrite(int16_t) override { return fAllowed-- > 0 ? OSErr(noErr) : OSErr(dskFulErr); }
  OSErr BeforeFlush(int16_t) override { return noErr; }

 private:
  int fAllowed;
};

// Puts a trace document on a scratch file and offers two ways to judge a save: the items a file
// holds, and the number of files in the folder, which shows whether a temporary file was left.
class TraceSave : public TraceImport {
 protected:
  // A trace document on a big-endian file of five items.
  TObjectOwner<TNRVFDocument> Document(const std::string& name) {
    const std::string path = Write(name, Text(HandWrittenTrace(4, SmallTraceItems(4), 7)));
    TObjectOwner<TNRVFDocument> document(new TNRVFDocument);
    // The file object is handed to the document as a plain pointer, and nothing here frees it. It
    // is told its path but not opened.
    TUntypedNRVFFile* file = NewUntypedNRVFFile();
    file->Specify(MakeFSSpec(path));
    document->IFileBasedDocument(file, kNRV1FileType, kNRV1FileType);
    return document;
  }
  // Every item of a trace file, in native order.
  std::vector<std::pair<OSType, Bytes>> Items(const std::string& path) {
    // The structure is opened on a scratch fork filled with the file's bytes, so listing the items
    // does not touch the saved file.
    ScratchFork fork("unused", ReadFileBytes(path), fsRdPerm);
    std::vector<std::pair<OSType, Bytes>> items;
    EXPECT_EQ(TraceOpen(fork.RefNum(), 0, &fork.Ref()), noErr);
    for (int32_t i = 0; i < TraceCountEntries(fork.Ref()); ++i) {
      const OSType tag = TraceEntryAt(fork.Ref(), i)->tag;
      // The item is looked up by its tag and number 1, not by its place in the directory, so this
      // suits only files whose items have distinct tags and the number 1.
      items.emplace_back(tag, ReadItemBytes(fork.Ref(), tag, 1));
    }
    return items;
  }
  // The names in the scratch folder.
  size_t CountFiles() {
    // Each test knows how many files it made, so a count above that means a save left something
    // behind.
    std::vector<std::string> names;
    const FSSpec folder = MakeFSSpec(dir.File(""));
    EXPECT_EQ(FSpListFolderFiles(&folder, &names), noErr);
    return names.size();
  }
};

TEST_F(TraceSave, SaveIntoANewFileKeepsEveryEntry) {
  TObjectOwner<TNRVFDocument> document = Document("source.nr1");
  const std::string target = dir.File("copy.nr1");
  document->SaveACopy(MakeFSSpec(target));
  const auto saved = Items(target);
  EXPECT_EQ(saved.size(), 5u);
  // The comparison covers tags, contents and order, since both lists follow their file's
  // directory.
  EXPECT_EQ(saved, Items(dir.File("source.nr1")));
  EXPECT_EQ(CountFiles(), 2u);
}

TEST_F(TraceSave, WriteFailureLeavesTheExistingFileAsItWas) {
  TObjectOwner<TNRVFDocument> document = Document("source.nr1");
  const std::string target = Write("existing.nr1", "the existing file");
  // The save is stopped at its first, second, fourth and seventh write. One document serves all
  // four passes, so a failed save must leave it able to save again.
  for (int allowed : {0, 1, 3, 6}) {
    FailWritesAfter hook(allowed);
    // The hook is a local object known to the file layer by address, so it must be taken off
    // before the pass ends. That is done after the handler, where both outcomes arrive.
    SetFileFaultHook(&hook);
    try {
      document->SaveACopy(MakeFSSpec(target));
      ADD_FAILURE() << allowed;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.GetError(), dskFulErr) << allowed;
    }
    SetFileFaultHook(nullptr);
    // The old contents survive even when some writes had already succeeded, so the destination
    // must not be touched until the new data is complete.
    EXPECT_EQ(Text(ReadFileBytes(target)), "the existing file") << allowed;
    // No new file is left behind.
    EXPECT_EQ(CountFiles(), 2u) << allowed;
  }
}

TEST_F(TraceSave, ReadOnlyDestinationIsLocked) {
  TObjectOwner<TNRVFDocument> document = Document("source.nr1");
  const std::string target = Write("locked.nr1", "locked");
  // Owner and group may read, nobody may write. The save has to fail on the missing write
  // permission, with the old contents kept and no extra file made.
  std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  try {
    document->SaveACopy(MakeFSSpec(target));
    ADD_FAILURE();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.GetError(), fLckdErr);
  }
  EXPECT_EQ(Text(ReadFileBytes(target)), "locked");
  EXPECT_EQ(CountFiles(), 2u);
  // A writable destination is replaced, keeping its permission bits.
  const std::string open = Write("open.nr1", "old");
  // An unusual set of bits, 0604, which a newly made file would hardly get by default, so the
  // check below can tell kept permissions from fresh ones.
  std::filesystem::permissions(open, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::others_read);
  document->SaveACopy(MakeFSSpec(open));
  EXPECT_EQ(Items(open).size(), 5u);
  // The mask leaves the nine read, write and execute bits and drops special ones such as
  // set-user-ID.
  EXPECT_EQ(std::filesystem::status(open).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::others_read);
}

TEST_F(TraceSave, SaveAsAsksForTheDestinationAndACancelRaisesTheCancel) {
  TObjectOwner<TNRVFDocument> document = Document("source.nr1");
  // The handler belongs to the document and is used for both saves, so a cancelled one must leave
  // it working.
  auto* handler = static_cast<TSimpleNRVFFileHandler*>(document->GetFileHandler());
  // An empty list of files is how the scripted dialog reports a cancel. The check inside makes
  // sure that a save dialog was asked for, not an open dialog.
  ScriptFileDialog([](const FileDialogRequest& request) {
    EXPECT_EQ(request.kind, FileDialogKind::kPutFile);
    return std::vector<FSSpec>{};
  });
  try {
    handler->SaveAs();
    ADD_FAILURE();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.GetError(), userCanceledErr);
  }
  const std::string target = dir.File("chosen.nr1");
  ScriptFileDialog([&](const FileDialogRequest&) { return std::vector<FSSpec>{MakeFSSpec(target)}; });
  handler->SaveAs();
  EXPECT_EQ(Items(target).size(), 5u);
  // The document's file is the chosen one from then on.
  EXPECT_EQ(document->GetFile()->GetFileSpec().path, target);
}

}  // namespace
