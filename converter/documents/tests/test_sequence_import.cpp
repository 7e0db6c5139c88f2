// Loading a design document's sequence from an import data source: the
// memory check, the name, bases and feature items, the target over a
// repeat motif and the lock; damaged sources refused before anything
// changes; the RT-PCR document cutting introns out as junctions.
#include "converter/documents/AssayDocuments.h"
#include "converter/import/ImportDataSource.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/model/base/TextHelpers.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/Feature.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/TApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>

namespace {

std::vector<uint8_t> Codes(const CDNAObj& sequence) {
  return std::vector<uint8_t>(sequence.GetCodes(), sequence.GetCodes() + sequence.GetLength());
}

std::vector<uint8_t> Codes(const std::string& letters) {
  std::vector<uint8_t> codes;
  for (const char c : letters) codes.push_back(GetIUPACIndex(static_cast<unsigned char>(c)));
  return codes;
}

TDNAPCRDocument* MakeRTPCRDocumentForTest() {
  auto* document = new TRTPCRDocument;
  document->IRTPCRDocument();
  return document;
}

// (kind, start, stop) of every feature, in start order.
std::vector<std::tuple<uint32_t, int32_t, int32_t>> Features(const CDNAObj& sequence) {
  std::vector<std::tuple<uint32_t, int32_t, int32_t>> out;
  for (int32_t i = 1; i <= sequence.GetFeatureCount(); ++i) {
    const TFeature* f = sequence.GetFeatureAt(i);
    if (f->GetStart() < 0) continue;  // the display features wait for a selected pair
    out.emplace_back(f->GetKind(), f->GetStart(), f->GetStop());
  }
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return std::get<1>(a) < std::get<1>(b); });
  return out;
}

int32_t TargetStart(const CDNAObj& sequence) {
  int32_t start = 0, stop = 0;
  sequence.GetTargetRange(start, stop, 1);
  return start;
}

class SequenceImport : public ::testing::Test {
 protected:
  void TearDown() override { SetFreeMemFigure(kPlentyOfMemory); }
  static constexpr int32_t kPlentyOfMemory = 64 * 1024 * 1024;
  TApplication app{FourCharCode("OVtx"), FourCharCode("OVdc")};
};

TEST_F(SequenceImport, TheSourceGivesNameBasesFeaturesAndARepeatTargetAndTheSequenceIsLocked) {
  std::unique_ptr<TDNAPCRDocument> document(NewDNAPCRDocument());
  const std::string bases = DesignTemplate(200) + "CACACACACACACACA" + DesignTemplate(100);
  CMemoryDataSource source("clone 7", bases);
  source.AddFeature(kIgnoreFeatureKind, 10, 15);
  source.AddFeature(kTargetFeatureKind, 50, 60);
  source.SetRepeatMotif("CA");
  Str255 name;
  PStrFromBytes(name, "clone 7");
  document->LoadFromDataSource(source, name);
  CPCRResults& r = *document->GetPCRResults();
  EXPECT_EQ(Codes(r), Codes(bases));
  r.GetFileName(name);
  EXPECT_EQ(PStrToString(name), "clone 7");
  EXPECT_TRUE(r.IsLocked());
  // The item's target was replaced by the target over the eight copies of
  // the motif (a plain document holds one target).
  EXPECT_EQ(Features(r).front(), std::make_tuple(uint32_t(kIgnoreFeatureKind), 10, 15));
  int32_t start = 0, stop = 0;
  r.GetTargetRange(start, stop, 1);
  EXPECT_EQ(start, 201);
  EXPECT_EQ(stop, 216);
}

TEST_F(SequenceImport, TenThousandBasesNeed340000FreeBytes) {
  CMemoryDataSource source("long", DesignTemplate(10000));
  Str255 name = {0};
  for (const auto& [free, loads] : {std::pair{339999, false}, {340000, true}}) {
    std::unique_ptr<TDNAPCRDocument> document(NewDNAPCRDocument());
    SetFreeMemFigure(free);
    if (loads) {
      document->LoadFromDataSource(source, name);
      EXPECT_EQ(document->GetPCRResults()->GetLength(), 10000);
      continue;
    }
    try {
      document->LoadFromDataSource(source, name);
      ADD_FAILURE() << free;
    } catch (const Failure& f) {
      EXPECT_EQ(f.GetError(), memFullErr);
      EXPECT_EQ(document->GetPCRResults()->GetLength(), 0);
    }
  }
}

// The features of a source are made in time linear in their number (but
// for one sort): four times the features (coding regions a file lists,
// many of one start) cost about four and a half times the processor time,
// where a sort of the list after each feature cost sixteen times as much.
// The best of three loads of each size is compared, in processor time, so
// that other programs on the machine count little.
TEST_F(SequenceImport, ManyFeaturesLoadInTimeLinearInTheirNumber) {
  const std::string bases = DesignTemplate(64000);
  const auto load = [&](int32_t features) {
    CMemoryDataSource source("genome", bases);
    for (int32_t k = 0; k < features; ++k) {
      const int32_t start = 1 + (k * 7919) % 60000 / 4 * 4;
      source.AddFeature(kOrfFeatureKind, start, start + 300);
    }
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
      std::unique_ptr<TDNAPCRDocument> document(NewDNAPCRDocument());
      Str255 name = {0};
      const std::clock_t start = std::clock();
      document->LoadFromDataSource(source, name);
      best = std::min(best, double(std::clock() - start) / CLOCKS_PER_SEC);
      EXPECT_EQ(document->GetPCRResults()->GetFeatureCount(), features + 2);
    }
    return best;
  };
  const double few = load(8000), many = load(32000);
  EXPECT_LT(many, 10 * few) << "8,000 features: " << few << " s; 32,000: " << many << " s";
}

TEST_F(SequenceImport, DamagedSourcesAreRefusedBeforeAnythingChanges) {
  struct Case {
    const char* label;
    std::function<void(CMemoryDataSource&)> damage;
  };
  const Case cases[] = {
      {"feature past the end", [](CMemoryDataSource& s) { s.AddFeature(kSiteFeatureKind, 5, 41); }},
      {"negative start", [](CMemoryDataSource& s) { s.AddFeature(kSiteFeatureKind, -1, 4); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<TDNAPCRDocument> document(NewDNAPCRDocument());
    CMemoryDataSource source("bad", DesignTemplate(40));
    c.damage(source);
    Str255 name;
    PStrFromBytes(name, "bad");
    try {
      document->LoadFromDataSource(source, name);
      ADD_FAILURE();
    } catch (const Failure& f) {
      EXPECT_EQ(f.GetError(), paramErr);
    }
    EXPECT_EQ(document->GetPCRResults()->GetLength(), 0);
    EXPECT_TRUE(Features(*document->GetPCRResults()).empty());
  }
}

// The letters of `bases` at the positions that lie in no intron.
std::string Exons(const std::string& bases, const std::vector<CImportIntron>& introns) {
  std::string kept;
  for (int32_t p = 1; p <= int32_t(bases.size()); ++p) {
    bool cut = false;
    for (const CImportIntron& intron : introns) cut = cut || (intron.first <= p && p <= intron.last);
    if (!cut) kept += bases[size_t(p - 1)];
  }
  return kept;
}

// Every intron is cut at the place the file gives it in the entry (a later
// one is not read as a place in what the earlier cuts left); introns that
// overlap or touch are one cut; a junction marks each place where two
// exons meet; the features lie at their places in what is left, one whose
// every base was cut left out. Each source holds 300 bases and the
// excluded regions 40..99 (across the first intron), 55..60 (inside it)
// and 200..210.
TEST_F(SequenceImport, RTPCRCutsEachIntronAtItsPlaceInTheEntry) {
  using Placed = std::vector<std::tuple<uint32_t, int32_t, int32_t>>;
  constexpr uint32_t J = kJunctionFeatureKind, I = kIgnoreFeatureKind;
  struct Case {
    const char* what;
    std::vector<CImportIntron> introns;  // by ascending stop, as a file's list gives them
    Placed features;
  } cases[] = {
      {"one", {{51, 70}}, {{I, 40, 79}, {J, 50, 51}, {I, 180, 190}}},
      {"two", {{51, 70}, {101, 130}}, {{I, 40, 79}, {J, 50, 51}, {J, 80, 81}, {I, 150, 160}}},
      {"three", {{11, 20}, {51, 70}, {101, 130}}, {{J, 10, 11}, {I, 30, 69}, {J, 40, 41}, {J, 70, 71}, {I, 140, 150}}},
      {"one reaching the last base", {{51, 70}, {281, 300}}, {{I, 40, 79}, {J, 50, 51}, {I, 180, 190}}},
      {"one from the first base", {{1, 10}, {51, 70}}, {{I, 30, 69}, {J, 40, 41}, {I, 170, 180}}},
      {"two that touch", {{51, 70}, {71, 80}}, {{I, 40, 69}, {J, 50, 51}, {I, 170, 180}}},
      {"two that overlap", {{51, 75}, {71, 80}}, {{I, 40, 69}, {J, 50, 51}, {I, 170, 180}}},
      {"one inside another", {{60, 65}, {51, 80}}, {{I, 40, 69}, {J, 50, 51}, {I, 170, 180}}},
  };
  const std::string bases = DesignTemplate(300);
  Str255 name;
  PStrFromBytes(name, "transcript");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TDNAPCRDocument> rt(MakeRTPCRDocumentForTest());
    CMemoryDataSource source("transcript", bases);
    source.AddFeature(kIgnoreFeatureKind, 200, 210);
    source.AddFeature(kIgnoreFeatureKind, 40, 99);
    source.AddFeature(kIgnoreFeatureKind, 55, 60);
    for (const CImportIntron& intron : c.introns) source.AddIntron(intron.first, intron.last);
    rt->LoadFromDataSource(source, name);
    const CPCRResults& r = *rt->GetPCRResults();
    EXPECT_EQ(Codes(r), Codes(Exons(bases, c.introns)));
    EXPECT_EQ(Features(r), c.features);
    EXPECT_TRUE(r.IsLocked());
  }
}

TEST_F(SequenceImport, RTPCRWithoutIntronsLoadsAsTheBaseAndRefusesIntronsOffTheSequence) {
  const std::string bases = DesignTemplate(120) + "GTGTGTGTGTGTGTGT" + DesignTemplate(60);
  Str255 name;
  PStrFromBytes(name, "plain");
  std::unique_ptr<TDNAPCRDocument> rt(MakeRTPCRDocumentForTest());
  std::unique_ptr<TDNAPCRDocument> base(NewDNAPCRDocument());
  for (TDNAPCRDocument* document : {rt.get(), base.get()}) {
    CMemoryDataSource source("plain", bases);
    source.AddFeature(kIgnoreFeatureKind, 3, 9);
    source.SetRepeatMotif("GT");
    document->LoadFromDataSource(source, name);
  }
  const CPCRResults& a = *rt->GetPCRResults();
  const CPCRResults& b = *base->GetPCRResults();
  EXPECT_EQ(Codes(a), Codes(b));
  EXPECT_EQ(Features(a), Features(b));
  EXPECT_EQ(TargetStart(a), TargetStart(b));
  EXPECT_EQ(a.IsLocked(), b.IsLocked());

  // A refused intron, alone or after one that fits, leaves the document as
  // it was: its untitled file name, no bases, no cut, no feature, no
  // target, unlocked, no change.
  // (The entry holds 196 bases; a second intron lies in the entry's own
  // positions, and introns that leave no base are refused too.)
  const std::vector<std::vector<CImportIntron>> refused = {
      {{0, 5}}, {{10, 9}}, {{190, 197}}, {{11, 30}, {190, 197}}, {{11, 30}, {5, 4}}, {{1, 100}, {90, 196}}};
  for (const std::vector<CImportIntron>& introns : refused) {
    SCOPED_TRACE(testing::Message() << introns.back().first << " " << introns.back().last);
    std::unique_ptr<TDNAPCRDocument> document(MakeRTPCRDocumentForTest());
    CMemoryDataSource source("short", DesignTemplate(196));
    source.AddFeature(kIgnoreFeatureKind, 3, 9);
    source.SetRepeatMotif("GT");
    for (const CImportIntron& intron : introns) source.AddIntron(intron.first, intron.last);
    const int32_t changes = document->GetChangeCount();
    Str255 before;
    document->GetPCRResults()->GetFileName(before);
    try {
      document->LoadFromDataSource(source, name);
      ADD_FAILURE();
    } catch (const Failure& f) {
      EXPECT_EQ(f.GetError(), paramErr);
    }
    const CPCRResults& r = *document->GetPCRResults();
    Str255 kept;
    r.GetFileName(kept);
    EXPECT_EQ(PStrToString(kept), PStrToString(before));
    EXPECT_EQ(r.GetLength(), 0);
    EXPECT_TRUE(Features(r).empty());
    EXPECT_EQ(TargetStart(r), -1);
    EXPECT_FALSE(r.IsLocked());
    EXPECT_EQ(document->GetChangeCount(), changes);
  }
}

}  // namespace
