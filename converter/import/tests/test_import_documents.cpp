// The import documents and their data source: the placeholder lists, the
// order introns are taken in, copying a sequence, reading by code, the
// class registrations.
#include "converter/import/tests/ImportTestKit.h"

#include "converter/import/FeaturePlaceHolder.h"
#include "converter/import/ImportFormats.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/base/TObject.h"
#include "platform/toolbox/Memory.h"

#include <malloc.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <string>

namespace {

class ImportDocuments : public ImportTest {};

TEST_F(ImportDocuments, IntronsAreTakenByStop) {
  TTempDNADocument document;
  CImportIntron intron;
  EXPECT_FALSE(document.TakeFirstIntron(intron)) << "no intron list";
  document.ITempDNADocument(nullptr, kDetectFormatCode);
  EXPECT_FALSE(document.TakeFirstIntron(intron)) << "an empty list";
  document.AddIntronPlaceHolder(500, 600);
  document.AddIntronPlaceHolder(100, 200);
  document.AddIntronPlaceHolder(300, 400);
  std::vector<std::array<int32_t, 2>> taken;
  while (document.TakeFirstIntron(intron)) taken.push_back({intron.first, intron.last});
  EXPECT_EQ(taken, (std::vector<std::array<int32_t, 2>>{{100, 200}, {300, 400}, {500, 600}}));
}

// Placeholders that do not lie on the sequence go, the rest stay in their
// order; in time linear in their number: four times the placeholders,
// half of them off the sequence, take about four times the processor time
// (best of three), where removing them one at a time took sixteen times.
TEST_F(ImportDocuments, PlaceholdersOffTheSequenceGoInTimeLinearInTheirNumber) {
  const auto startsOf = [](const TSortedList& list, bool onlyOdd) {
    std::vector<int32_t> starts;
    for (ArrayIndex i = 1; i <= list.GetSize(); ++i) {
      const int32_t start = static_cast<TFeaturePlaceHolder*>(list.At(i))->fStart;
      if (!onlyOdd || start % 2 == 1) starts.push_back(start);
    }
    return starts;
  };
  const auto dropped = [&](int32_t count) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
      TSortedList list;
      for (int32_t k = 0; k < count; ++k) {
        // Every other one (those of even starts) past a sequence of `count`
        // bases, or reversed.
        const int32_t start = 1 + k;
        list.Insert(MakePlaceHolder(kOpenReadingFrameKind, start, k % 4 == 1 ? count + 1 : k % 4 == 3 ? k : start + 1)
                        .release());
      }
      const std::vector<int32_t> onSequence = startsOf(list, true);
      const std::clock_t begin = std::clock();
      DropPlaceHoldersOutside(list, count);
      best = std::min(best, double(std::clock() - begin) / CLOCKS_PER_SEC);
      EXPECT_TRUE(startsOf(list, false) == onSequence) << count << " placeholders";
      EXPECT_EQ(int32_t(onSequence.size()), count / 2);
      list.FreeAll();
    }
    return best;
  };
  dropped(8);
  const double few = dropped(50000), many = dropped(200000);
  EXPECT_LT(many, 10 * few) << "50,000 placeholders: " << few << " s; 200,000: " << many << " s";
}

// A file's coding regions are kept in the order read, which is the order
// the design makes their features in: 20,000 of them, in no order of
// position, read from a GenBank file come out in the file's order.
TEST_F(ImportDocuments, TheFeaturesOfAFileAreKeptInTheOrderRead) {
  constexpr int32_t kRegions = 20000, kBases = 60000;
  std::string text = "LOCUS       many  60000 bp    DNA\nFEATURES             Location/Qualifiers\n";
  std::vector<int32_t> starts;
  for (int32_t k = 0; k < kRegions; ++k) {
    starts.push_back(1 + int32_t((int64_t(k) * 7919) % (kBases - 100)));
    text += "     CDS             " + std::to_string(starts.back()) + ".." + std::to_string(starts.back() + 89) + "\n";
  }
  text += "ORIGIN\n";
  for (int32_t at = 0; at < kBases; at += 60) text += "        1 acgtacgtac gtacgtacgt acgtacgtac gtacgtacgt acgtacgtac gtacgtacgt\n";
  text += "//\n";
  CImportedSequence imported = ImportSequenceFile(MakeFSSpec(Write("many.gb", text)));
  std::vector<int32_t> read;
  for (int32_t i = 1, n = imported.source->GetFeatureCount(); i <= n; ++i)
    read.push_back(imported.source->GetFeatureAt(int16_t(i)).start);
  EXPECT_TRUE(read == starts) << read.size() << " placeholders";
}

// The count of an entry's feature items is 16 bits: a design takes the
// first 32,767 of them, in the order read, from either data source (the
// readers' and the one in memory), and each says how many the entry held.
TEST_F(ImportDocuments, AnEntryGivesADesignItsFirst32767FeatureItems) {
  struct Row {
    int32_t read;
    int16_t count;
  } rows[] = {{32766, 32766}, {32767, 32767}, {32768, 32767}, {40000, 32767}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.read);
    MTempDataSource readers;
    CMemoryDataSource memory;
    for (int32_t k = 1; k <= row.read; ++k) {
      readers.AddPlaceHolder(kOpenReadingFrameKind, k, k + 2);
      memory.AddFeature(kOpenReadingFrameKind, k, k + 2);
    }
    const MTempDataSource* sources[] = {&readers, &memory};
    for (const MTempDataSource* source : sources) {
      EXPECT_EQ(source->GetFeatureCount(), row.count);
      EXPECT_EQ(source->GetFeatureItemsRead(), row.read);
      EXPECT_EQ(source->GetFeatureAt(1).start, 1);
      EXPECT_EQ(source->GetFeatureAt(row.count).start, row.count) << "the last one given is the last one taken";
      EXPECT_THROW(source->GetFeatureAt(0), Failure);
    }
  }
}

TEST_F(ImportDocuments, NewDocumentIsEmptyAndReadsNothingForOtherCodes) {
  for (const int16_t code : {int16_t(0), int16_t(11), int16_t(-2)}) {
    SCOPED_TRACE(code);
    const Imported read = Read("f.fa", ">a,\nACGT\n>b,\nGG\n", code);
    EXPECT_EQ(read.error, std::nullopt);
    EXPECT_EQ(read.entries, std::vector{Entry("", "")});
  }
  TTempDNADocument document;
  document.ITempDNADocument(new TFile, kFASTAFormat);
  EXPECT_EQ(document.GetFileType(), kImportDocumentType);
  EXPECT_EQ(document.GetFormatCode(), kFASTAFormat);
  EXPECT_FALSE(document.GetIGFlag());
  EXPECT_NE(document.FindFeatureList(), nullptr);
  EXPECT_NE(document.FindIntronList(), nullptr);
}

TEST_F(ImportDocuments, IGFlagIsSetOnEveryEntryOfTheFile) {
  Write("x.ig", ";c\na\nAC1\n;c\nb\nGT1\n");
  TObjectOwner<TTempDNADocument> document(new TTempDNADocument);
  auto* file = new TFile;
  file->Specify(MakeFSSpec(dir.File("x.ig")));
  document->ITempDNADocument(file, kIGFormat);
  document->ReadFromFile(false);
  EXPECT_TRUE(document->GetIGFlag());
  ASSERT_EQ(gImportFiles->GetSize(), 1);
  auto* further = dynamic_cast<TFurtherEntry*>(static_cast<TObject*>(gImportFiles->At(1)));
  ASSERT_NE(further, nullptr);
  EXPECT_TRUE(further->GetIGFlag());
}

// The resident set's figure of /proc/self/status (VmRSS, VmHWM) in bytes.
int64_t StatusBytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key + ":", 0) == 0) return int64_t(std::stoll(line.substr(key.size() + 1))) * 1024;
  return 0;
}

TEST_F(ImportDocuments, ManyShortEntriesCostTheirBasesAndASmallRecordEach) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "under AddressSanitizer every block comes with its red zones";
#endif
  // 20,000 FASTA entries of four bases: the peak of the resident set while
  // the file is read and its entries are held stays within two bytes a base
  // and 200 bytes an entry (a block made for the whole rest of the file, or
  // for a megabyte, held a page an entry or more; a document an entry held
  // about 300 bytes).
  constexpr int kEntries = 20000;
  std::string text;
  for (int i = 0; i < kEntries; ++i) text += ">e" + std::to_string(i) + ",\nACGT\n";
  const std::string path = Write("many.fa", text);
  // A first import of a few entries runs the road once, so that the pages
  // of code and the buffers it touches the first time are not counted.
  ImportSequenceFile(MakeFSSpec(Write("few.fa", ">a,\nACGT\n>b,\nACGT\n")));
  EmptyFurtherEntries();
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";  // the high-water mark from here
  const int64_t before = StatusBytes("VmRSS");
  CImportedSequence imported = ImportSequenceFile(MakeFSSpec(path));
  const int64_t growth = StatusBytes("VmHWM") - before;
  ASSERT_EQ(gImportFiles->GetSize(), kEntries - 1);
  EXPECT_EQ(Describe(*static_cast<TFurtherEntry*>(gImportFiles->Last())), Entry("e" + std::to_string(kEntries - 1), "ACGT"));
  EXPECT_LE(growth / kEntries, 2 * 4 + 200) << growth << " bytes";
}

Size gLargestRequest = 0;
int32_t NoteRequest(Size needed) {
  gLargestRequest = std::max(gLargestRequest, needed);
  return 0;
}

TEST_F(ImportDocuments, EachEntrysBlockIsMadeForItsOwnBases) {
  // Each allocation of the Memory Manager in turn fails while a file of 30
  // four-base entries is read, and the grow-zone procedure hears what it
  // asked for: nothing above an entry's four bases (a block made for the
  // rest of the file asked for kilobytes an entry).
  std::string text;
  for (int i = 0; i < 30; ++i) text += ">e" + std::to_string(i) + ",\nACGT\n";
  const std::string path = Write("f.fa", text);
  gLargestRequest = 0;
  SetGrowZone(NoteRequest);
  for (int32_t n = 1; n < 1000; ++n) {
    SetAllocationFailureCountdown(n);
    const Imported imported = ImportPath(path);
    SetAllocationFailureCountdown(0);
    if (!imported.error) {
      EXPECT_EQ(imported.entries.size(), 30u);
      break;
    }
  }
  SetGrowZone(nullptr);
  EXPECT_EQ(gLargestRequest, 4);
}

TEST_F(ImportDocuments, FurtherEntriesAreNoDocumentsOfTheApplication) {
  // Only the document read stays in the application's list of documents:
  // freeing the entries of a file of many, or walking the documents, meets
  // none of them.
  TApplication app(0, 0);
  const std::string path = Write("f.fa", ">a,\nAC\n>b,\nGT\n>c,\nTT\n");
  {
    CImportedSequence imported = ImportSequenceFile(MakeFSSpec(path));
    EXPECT_EQ(gImportFiles->GetSize(), 2);
    EXPECT_EQ(app.GetDocumentCount(), 1);
    EmptyFurtherEntries();
  }
  EXPECT_EQ(app.GetDocumentCount(), 0);
}

TEST_F(ImportDocuments, CopySequenceTakesBasesAndNameOnly) {
  const std::string path = Write("s.txt", "*seq: one\n*target: (CAG)\nAC[GT]A\n");
  CImportedSequence source = ImportSequenceFile(MakeFSSpec(path));
  TTempDNADocument copy;
  copy.ITempDNADocument(nullptr, kDetectFormatCode);
  copy.CopySequenceFrom(*source.source);
  EXPECT_EQ(Describe(copy), Entry("one", "ACGTA"));
  EXPECT_EQ(Describe(*source.source), Entry("one", "ACGTA", {{8, 3, 4}}, {}, "CAG"));
}

TEST_F(ImportDocuments, ClassesAreRegisteredWithNameAndSize) {
  RegisterImportClasses();
  const std::vector<std::pair<const char*, size_t>> classes = {
      {"TFeaturePlaceHolder", sizeof(TFeaturePlaceHolder)},
      {"TIntronList", sizeof(TIntronList)},
      {"TTempDNADocument", sizeof(TTempDNADocument)},
      {"TPreflightTempDNADocument", sizeof(TPreflightTempDNADocument)},
  };
  for (const auto& [name, size] : classes) {
    const ClassInfo* info = FindClassInfo(name);
    ASSERT_NE(info, nullptr) << name;
    EXPECT_EQ(info->instanceSize, int32_t(size)) << name;
  }
  TObjectOwner<TObject> made(NewObjectByClassName("TIntronList"));
  EXPECT_TRUE(made->IsMemberClass("TSortedList"));
}

}  // namespace
