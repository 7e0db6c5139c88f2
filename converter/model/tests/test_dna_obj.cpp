// The sequence object: buffer growth and edits, texts and codes, features
// kept in place by edits, targets, required regions, amplicon requests and
// the undo snapshot.
#include "converter/model/sequence/DNAObj.h"
#include "converter/model/base/TextHelpers.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Text(ConstStr255Param s) { return PStrToString(s); }

struct Sequence : CDNAObj {
  explicit Sequence(const std::string& bases = "") {
    IDNAObj();
    if (!bases.empty()) SetText(bases);
  }
  void SetText(const std::string& bases) {
    SetSequenceText(bases.data(), int32_t(bases.size()));
    SetInsertionPoint(0);
  }
  std::string Bases() const {
    std::vector<char> buffer(size_t(GetLength()) + 1);
    GetBasesText(GetLength(), 1, 0, buffer.data());
    return buffer.data();
  }
};

struct Snapshot {
  std::vector<std::string> features;  // class, range, id per feature in list order
  std::vector<TFeature*> targets, forward, reverse;
  std::vector<TFeature*> requestTargets;
  TFeature* forwardPrimer;
  TFeature* reversePrimer;
  bool operator==(const Snapshot&) const = default;
};

std::vector<TFeature*> Items(const TFeatureList* list) {
  std::vector<TFeature*> out;
  for (ArrayIndex i = 1; i <= list->GetSize(); ++i) out.push_back(list->FeatureAt(i));
  return out;
}

Snapshot Take(const CDNAObj& s) {
  Snapshot shot;
  for (TFeature* f : Items(s.GetFeatureList())) {
    shot.features.push_back(std::string(f->GetClassName()) + " " + std::to_string(f->GetStart()) + ".." +
                            std::to_string(f->GetStop()) + " #" + std::to_string(f->GetId()));
  }
  shot.targets = Items(s.GetTargetList());
  shot.forward = Items(s.GetRequiredForwardList());
  shot.reverse = Items(s.GetRequiredReverseList());
  for (int32_t i = 1; i <= s.CountAmpliconRequests(); ++i) shot.requestTargets.push_back(s.GetRequestAt(i)->GetTarget());
  shot.forwardPrimer = s.GetForwardPrimerFeature();
  shot.reversePrimer = s.GetReversePrimerFeature();
  return shot;
}

// ---------------------------------------------------------------------------
// Bases

TEST(DNAObj, StatusValues) {
  CStatus status;
  EXPECT_EQ(status.GetStatus(), CStatus::eNotReady);
  status.SetStatus(CStatus::eDoneCalculating);
  EXPECT_TRUE(status.IsDoneCalculating());
  EXPECT_TRUE(CStatus::IsValidStatus(4));
  EXPECT_FALSE(CStatus::IsValidStatus(5));
  EXPECT_FALSE(CStatus::IsValidStatus(-1));
}

TEST(DNAObj, BufferGrowsBy500AndKeepsASpareZeroByte) {
  Sequence s;
  EXPECT_EQ(s.GetCapacity(), 1000);
  EXPECT_EQ(Text(s.GetFileNameRef()), "No File Loaded");
  for (int i = 0; i < 999; ++i) s.AppendCode(1);
  EXPECT_EQ(s.GetCapacity(), 1000);
  s.AppendCode(8);
  EXPECT_EQ(s.GetCapacity(), 1500);
  EXPECT_EQ(s.GetLength(), 1000);
  EXPECT_EQ(s.GetBaseChar(1000), 'T');
  EXPECT_EQ(s.GetCodes()[1000], 0);

  s.AppendBases(reinterpret_cast<ConstStringPtr>("\x05" "a-x?u"));  // x is no IUPAC letter
  EXPECT_EQ(s.GetLength(), 1004);
  char tail[5];
  s.GetBasesText(4, 1001, 0, tail);
  EXPECT_STREQ(tail, "A-NT");
}

TEST(DNAObj, InsertCodes) {
  const uint8_t g3[] = {4, 4, 4};
  Sequence s("ACGTA");  // capacity 505
  s.SetInsertionPoint(5);
  s.InsertCodes(g3, 3);  // at the end: appended
  EXPECT_EQ(s.Bases(), "ACGTAGGG");
  EXPECT_EQ(s.GetCapacity(), 505);

  s.SetInsertionPoint(2);
  s.InsertCode(8);  // room enough: moved up in place
  EXPECT_EQ(s.Bases(), "ACTGTAGGG");
  EXPECT_EQ(s.GetSelectionStart(), 2);  // the selection is the caller's business

  std::vector<uint8_t> many(600, 2);
  s.InsertCodes(many.data(), 600);  // 9 + 600 > 505
  EXPECT_EQ(s.GetCapacity(), 505 + 9 + 600 + 500);
  EXPECT_EQ(s.GetLength(), 609);
  EXPECT_EQ(s.Bases(), "AC" + std::string(600, 'C') + "TGTAGGG");

  // Codes that would fill the buffer exactly make it grow, so that the byte
  // after the last base stays inside it.
  Sequence t("ACGTA");
  std::vector<uint8_t> fill(500, 1);
  t.SetInsertionPoint(2);
  t.InsertCodes(fill.data(), 500);
  EXPECT_EQ(t.GetCapacity(), 505 + 5 + 500 + 500);
  EXPECT_EQ(t.GetCodes()[t.GetLength()], 0);
}

// Past its first steps of 500 bytes the buffer grows by half its size, so
// that bases appended at the end (typed, pasted, dropped, imported) are
// copied a bounded number of times each: 5,000,000 of them grow it some
// twenty times, where steps of 500 bytes grew it 10,000 times and took
// minutes for a few megabases. Appending them all at once, or inserting
// them at the end, gives the very buffer that appending one at a time
// gives.
TEST(DNAObj, AppendedBasesGrowTheBufferByHalfItsSize) {
  constexpr int32_t n = 5'000'000;
  std::vector<uint8_t> codes(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) codes[size_t(i)] = uint8_t(1 + i % 15);
  Sequence one;
  int growths = 0;
  for (uint8_t code : codes) {
    const int32_t before = one.GetCapacity();
    one.AppendCode(code);
    growths += one.GetCapacity() != before;
  }
  EXPECT_LE(growths, 24);
  EXPECT_GT(one.GetCapacity(), n);
  EXPECT_LE(one.GetCapacity(), n / 2 * 3 + 1);

  Sequence all, atTheEnd("ACGT");
  all.AppendCodes(codes.data(), n);
  atTheEnd.SetInsertionPoint(4);
  atTheEnd.InsertCodes(codes.data(), n);
  for (const Sequence* s : {&one, &all}) {
    ASSERT_EQ(s->GetLength(), n);
    EXPECT_EQ(s->GetCapacity(), one.GetCapacity());
    EXPECT_EQ(std::memcmp(s->GetCodes(), codes.data(), size_t(n)), 0);
    EXPECT_EQ(s->GetCodes()[n], 0);
  }
  ASSERT_EQ(atTheEnd.GetLength(), n + 4);
  EXPECT_EQ(std::memcmp(atTheEnd.GetCodes(), Sequence("ACGT").GetCodes(), 4), 0);
  EXPECT_EQ(std::memcmp(atTheEnd.GetCodes() + 4, codes.data(), size_t(n)), 0);
  EXPECT_EQ(atTheEnd.GetCodes()[n + 4], 0);
}

TEST(DNAObj, DeletionsAndSelection) {
  Sequence s("ACGTACGTACGTACGTACGT");
  s.SetSelection(5, 100);
  EXPECT_EQ(s.GetSelectionStart(), 5);
  EXPECT_EQ(s.GetSelectionEnd(), 20);
  s.SetInsertionPoint(0);
  s.DeleteBackward();
  EXPECT_EQ(s.GetLength(), 20);
  s.SetSelection(4, 4);
  s.DeleteSelection();
  EXPECT_EQ(s.GetLength(), 20);

  s.SetInsertionPoint(3);
  s.DeleteBackward();  // base 3 goes
  EXPECT_EQ(s.Bases(), "ACTACGTACGTACGTACGT");
  s.SetSelection(15, 19);  // to the end: nothing moves
  s.DeleteSelection();
  EXPECT_EQ(s.Bases(), "ACTACGTACGTACGT");
  s.SetSelection(1, 4);
  s.DeleteSelection();
  EXPECT_EQ(s.Bases(), "ACGTACGTACGT");
  EXPECT_EQ(s.GetCodes()[12], 0);
  s.SelectAll();
  EXPECT_EQ(s.GetSelectionLength(), 12);
  s.SetInsertionPoint(12);
  EXPECT_TRUE(s.IsInsertionAtEnd());
}

TEST(DNAObj, CopySelection) {
  Sequence s("ACGTA");
  EXPECT_EQ(s.CopySelectionCodes(), nullptr);
  s.SetSelection(1, 4);
  auto codes = s.CopySelectionCodes();
  EXPECT_EQ(codes[0], 2);
  EXPECT_EQ(codes[1], 4);
  EXPECT_EQ(codes[2], 8);
  auto text = s.CopySelectionText();
  EXPECT_EQ(std::string(text.get(), 3), "CGT");
}

TEST(DNAObj, Texts) {
  Sequence s("ACGTACGTACGT");
  char buffer[64];
  s.GetBasesText(10, 1, 3, buffer);
  EXPECT_STREQ(buffer, "ACG TAC GTA C");
  s.GetBasesText(10, 5, 10, buffer);
  EXPECT_STREQ(buffer, "ACGTAC GT");
  s.GetBasesText(3, 12, 0, buffer);  // cut at the length
  EXPECT_STREQ(buffer, "T");

  using TextOp = void (CDNAObj::*)(int32_t, int32_t, int32_t, char*) const;
  const struct {
    TextOp op;
    const char* out;
  } rows[] = {
      {&CDNAObj::GetBasesText, "ACGTM"},          {&CDNAObj::GetLowerBasesText, "acgtm"},
      {&CDNAObj::GetComplementText, "TGCAK"},     {&CDNAObj::GetLowerComplementText, "tgcak"},
      {&CDNAObj::GetRNAText, "ACGUM"},            {&CDNAObj::GetLowerRNAText, "acgum"},
      {&CDNAObj::GetRNAComplementText, "UGCAK"},  {&CDNAObj::GetLowerRNAComplementText, "ugcak"},
  };
  Sequence m("ACGTM");
  for (const auto& r : rows) {
    (m.*r.op)(5, 1, 0, buffer);
    EXPECT_STREQ(buffer, r.out);
  }

  Sequence a("AACG");
  a.GetReverseComplementText(4, 4, 0, buffer);
  EXPECT_STREQ(buffer, "CGTT");
  a.GetReverseComplementText(9, 4, 2, buffer);  // down to base 1 only; blanks after 4 and 2
  EXPECT_STREQ(buffer, "C GT T");

  Sequence empty;
  empty.GetBasesText(5, 1, 3, buffer);
  EXPECT_STREQ(buffer, "");
}

TEST(DNAObj, OctamerCodes) {
  const struct {
    const char* bases;
    int32_t forward1, reverse8;
  } cases[] = {
      {"ACGTACGT", 6939, 6939},
      {"TTTTTTTT", 65535, 0},
      {"AAAAAAAC", 1, 49151},
      // The ambiguous N contributes -1 at its place: first when read
      // upward, last when read down the complementary strand.
      {"NAAAAAAA", -16384, 65531},
  };
  for (const auto& c : cases) {
    Sequence s(c.bases);
    EXPECT_EQ(s.GetOctamerCode(1), c.forward1) << c.bases;
    EXPECT_EQ(s.GetReverseOctamerCode(8), c.reverse8) << c.bases;
  }
  // Positions outside the sequence count as ambiguous instead of being read.
  Sequence shortOne("ACG");
  EXPECT_EQ(shortOne.GetOctamerCode(1), 6 * 1024 - 341);
  EXPECT_EQ(shortOne.GetReverseOctamerCode(3), 0x1B * 1024 - 341);  // complements C, G, T
}

// ---------------------------------------------------------------------------
// Features on the sequence

TEST(DNAObj, PrimerFeaturesAndIds) {
  Sequence s("ACGTACGTAC");
  EXPECT_EQ(s.GetFeatureCount(), 2);
  TFeature* forward = s.GetForwardPrimerFeature();
  TFeature* reverse = s.GetReversePrimerFeature();
  EXPECT_EQ(forward->GetId(), 1);
  EXPECT_EQ(reverse->GetId(), 2);
  EXPECT_TRUE(forward->IsStored());
  EXPECT_EQ(forward->GetStart(), -1);
  s.SetReversePrimerRange(80, 60);
  EXPECT_EQ(reverse->GetStart(), 60);
  EXPECT_EQ(reverse->GetStop(), 80);
  s.SetPrimerFeaturesHighlighted(false);
  EXPECT_EQ(forward->GetColor(), kFeatureBlue);
  EXPECT_EQ(reverse->GetColor(), kFeatureBlue);
  s.SetPrimerFeaturesHighlighted(true);
  EXPECT_EQ(reverse->GetColor(), kFeatureRed);

  EXPECT_EQ(s.CreateFeature(11, 1, 2), nullptr);
  TFeature* site = s.CreateFeature(kSiteFeatureKind, 4, 9);
  EXPECT_EQ(site->GetId(), 3);
  EXPECT_EQ(site->GetStop(), 5);
  EXPECT_EQ(s.GetSelectedFeature(), site);

  s.SetFileName(reinterpret_cast<ConstStringPtr>("\x05" "pUC19"));
  s.Clear();
  EXPECT_EQ(Text(s.GetFileNameRef()), "pUC19");
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_EQ(s.GetSelectedFeature(), nullptr);
  EXPECT_EQ(s.GetFeatureCount(), 2);
  EXPECT_EQ(s.GetForwardPrimerFeature()->GetId(), 4);  // the count goes on
}

TEST(DNAObj, EditsKeepFeaturesInPlace) {
  Sequence s(std::string(40, 'A'));
  TFeature* orf = s.CreateFeature(kOrfFeatureKind, 5, 10);    // 5..10
  TFeature* inside = s.CreateFeature(kUnderlineFeatureKind, 6, 8);
  TFeature* after = s.CreateFeature(kIgnoreFeatureKind, 9, 12);
  TFeature* site = s.CreateFeature(kSiteFeatureKind, 7, 0);
  s.SetSelectedFeature(inside);
  s.SetSelection(5, 8);
  s.DeleteSelection();
  s.AdjustFeaturesForDeletion(5, 8);
  EXPECT_EQ(orf->GetStart(), 5);
  EXPECT_EQ(orf->GetStop(), 7);
  EXPECT_EQ(after->GetStart(), 6);
  EXPECT_EQ(after->GetStop(), 9);
  EXPECT_EQ(s.GetFeatureCount(), 4);  // the inside underline and the site went
  EXPECT_EQ(s.GetSelectedFeature(), nullptr);
  (void)site;

  s.AdjustFeaturesForInsertion(4, 3);
  EXPECT_EQ(orf->GetStart(), 8);
  EXPECT_EQ(after->GetStart(), 9);

  // An intron cut out: its neighbours meet at a junction.
  s.CutAndMarkJunction(20, 30);
  EXPECT_EQ(s.GetLength(), 27);
  TFeature* junction = s.GetSelectedFeature();
  ASSERT_NE(junction, nullptr);
  EXPECT_EQ(junction->GetKind(), kJunctionFeatureKind);
  EXPECT_EQ(junction->GetStart(), 20);
  EXPECT_EQ(junction->GetStop(), 21);

  // A second cut at the same place leaves one junction there.
  const int32_t features = s.GetFeatureCount();
  s.CutAndMarkJunction(20, 22);
  EXPECT_EQ(s.GetLength(), 25);
  EXPECT_EQ(s.GetFeatureCount(), features);
  int32_t junctions = 0;
  for (int32_t i = 1; i <= s.GetFeatureCount(); ++i) junctions += s.GetFeatureAt(i)->GetKind() == kJunctionFeatureKind;
  EXPECT_EQ(junctions, 1);
  EXPECT_EQ(s.GetSelectedFeature()->GetStart(), 20);
}

TEST(DNAObj, AnnotationsAndSearchHits) {
  Sequence s(std::string(30, 'C'));
  s.CreateFeature(kSiteFeatureKind, 3, 0)->MarkAsSearchHit();
  s.CreateFeature(kUnderlineFeatureKind, 5, 9);
  EXPECT_EQ(s.CountAnnotations(), 2);
  s.RemoveSearchHits();
  EXPECT_EQ(s.CountAnnotations(), 1);
  EXPECT_FALSE(s.ClearAnnotations());  // an underline does not affect the search
  s.CreateFeature(kIgnoreFeatureKind, 5, 9);
  s.SetTarget(10, 20);
  EXPECT_TRUE(s.ClearAnnotations());
  EXPECT_EQ(s.GetFeatureCount(), 2);  // only the primer display features stay
  EXPECT_EQ(s.CountTargets(), 0);
  EXPECT_EQ(s.CountAmpliconRequests(), 0);
}

// ---------------------------------------------------------------------------
// Targets, required regions, requests

TEST(DNAObj, TargetsAndRequests) {
  Sequence s(std::string(100, 'G'));
  int32_t a, b;
  s.SetTarget(-1, -1);  // no target: nothing
  EXPECT_EQ(s.CountTargets(), 0);
  s.SetTarget(10, 50);
  EXPECT_EQ(s.CountTargets(), 1);
  EXPECT_EQ(s.CountAmpliconRequests(), 1);
  s.SetTarget(20, 60);
  EXPECT_EQ(s.CountTargets(), 1);
  EXPECT_EQ(s.CountAmpliconRequests(), 1);
  s.GetTargetRange(a, b, 1);
  EXPECT_EQ(a, 20);
  EXPECT_EQ(b, 60);
  s.GetTargetRange(a, b, 2);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
  TColorFeature* first = s.GetRequestAt(1)->GetTarget();
  s.GetRequestAt(1)->GetTargetRange(a, b);
  EXPECT_EQ(a, 20);

  // A second target over the maximum replaces the first in the list and in
  // request 1; the old one stays a listed feature.
  auto* second = new TColorFeature(&s);
  second->SetStart(70);
  second->SetStop(80);
  s.AddFeature(second);
  EXPECT_EQ(s.CountTargets(), 1);
  EXPECT_EQ(s.GetTargetList()->FeatureAt(1), second);
  EXPECT_EQ(s.CountAmpliconRequests(), 1);
  EXPECT_EQ(s.GetRequestAt(1)->GetTarget(), second);
  EXPECT_NE(s.GetFeatureList()->GetIdentityItemNo(first), 0);

  s.SetTarget(-1, 90);
  EXPECT_EQ(second->GetStart(), -1);
  EXPECT_EQ(second->GetStop(), 90);

  s.RemoveFeature(second);
  EXPECT_EQ(s.CountAmpliconRequests(), 0);
  second->Free();

  // Several targets (multiplex): one request each.
  Sequence m(std::string(100, 'G'));
  m.SetMaxTargets(1000);
  m.SetTarget(10, 20);
  m.SetTarget(30, 40);
  EXPECT_EQ(m.CountTargets(), 2);
  EXPECT_EQ(m.CountAmpliconRequests(), 2);
  EXPECT_TRUE(m.GetRequestAt(2)->HasTarget(m.GetTargetList()->FeatureAt(2)));
}

TEST(DNAObj, DeletionOverAWholeTargetFreesItsRequest) {
  Sequence s(std::string(100, 'G'));
  s.SetTarget(30, 40);
  s.SetSelection(20, 50);
  s.DeleteSelection();
  s.AdjustFeaturesForDeletion(20, 50);
  EXPECT_EQ(s.CountTargets(), 0);
  EXPECT_EQ(s.CountAmpliconRequests(), 0);
}

TEST(DNAObj, RequiredRegions) {
  Sequence s(std::string(100, 'T'));
  int32_t a, b;
  s.SetRequiredForwardPrimer(-1, -1, 1);
  EXPECT_EQ(s.CountRequiredForward(), 0);
  s.SetRequiredForwardPrimer(10, 11, 1);
  ASSERT_EQ(s.CountRequiredForward(), 1);
  auto* region = static_cast<TRequiredForwardPrimerFeature*>(s.GetRequiredForwardList()->FeatureAt(1));
  EXPECT_TRUE(region->IsEndPointForm());
  s.SetRequiredForwardPrimer(10, 12, 1);
  EXPECT_FALSE(region->IsEndPointForm());
  s.SetRequiredForwardPrimer(-1, -1, 1);
  s.GetRequiredForwardRange(a, b, 1);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
  s.GetRequiredReverseRange(a, b, 1);
  EXPECT_EQ(a, -1);

  EXPECT_EQ(s.SetSpecialFeature(kRequiredReverseFeatureKind, 80, 90), nullptr);
  s.GetRequiredReverseRange(a, b, 1);
  EXPECT_EQ(a, 80);
  EXPECT_EQ(b, 90);
  TFeature* site = s.SetSpecialFeature(kSiteFeatureKind, 5, 0);
  ASSERT_NE(site, nullptr);
  EXPECT_EQ(site->GetStop(), 6);

  // A request that names a region lets go of it when the region goes.
  s.SetTarget(40, 50);
  TFeature* reverse = s.GetRequiredReverseList()->FeatureAt(1);
  s.GetRequestAt(1)->SetRequiredReverse(reverse);
  s.RemoveFeature(reverse);
  reverse->Free();
  EXPECT_EQ(s.CountRequiredReverse(), 0);
  EXPECT_EQ(s.GetRequestAt(1)->GetRequiredReverse(), nullptr);
}

TEST(DNAObj, UndoByTwoSwapsRestoresEverything) {
  Sequence s(std::string(100, 'A'));
  s.SetTarget(30, 40);
  s.SetRequiredForwardPrimer(10, 20, 1);
  s.SetRequiredReversePrimer(60, 70, 1);
  s.GetRequestAt(1)->SetRequiredForward(s.GetRequiredForwardList()->FeatureAt(1));
  s.CreateFeature(kUnderlineFeatureKind, 32, 36);
  s.SetForwardPrimerRange(11, 20);
  const Snapshot before = Take(s);
  const int32_t counter = s.GetFeatureCounter();

  // The edit: bases 26..45 go, and the target and underline with them.
  s.SaveFeatureState();
  EXPECT_EQ(s.GetSnapshotCount(), s.GetFeatureCount());
  s.SetSelection(25, 45);
  s.DeleteSelection();
  s.AdjustFeaturesForDeletion(25, 45);
  EXPECT_EQ(s.CountTargets(), 0);
  EXPECT_EQ(s.CountAmpliconRequests(), 0);
  const Snapshot edited = Take(s);

  // Undo: the copies come back with their target registered and named by a
  // request of its own.
  s.SwapFeatureState();
  const Snapshot undone = Take(s);
  EXPECT_EQ(undone.features, before.features);
  ASSERT_EQ(s.CountTargets(), 1);
  ASSERT_EQ(s.CountAmpliconRequests(), 1);
  EXPECT_EQ(s.GetRequestAt(1)->GetTarget(), s.GetTargetList()->FeatureAt(1));
  EXPECT_EQ(s.GetRequestAt(1)->GetRequiredForward(), s.GetRequiredForwardList()->FeatureAt(1));
  EXPECT_NE(s.GetRequestAt(1)->GetTarget(), before.targets[0]);  // a copy
  EXPECT_EQ(s.GetForwardPrimerFeature()->GetStart(), 11);
  EXPECT_EQ(s.GetFeatureCounter(), counter);

  // Redo, then undo and redo again: each pair of swaps restores the state.
  s.SwapFeatureState();
  EXPECT_EQ(Take(s), edited);
  s.SwapFeatureState();
  EXPECT_EQ(Take(s), undone);
  s.SwapFeatureState();
  EXPECT_EQ(Take(s), edited);

  // Without an edit, two swaps give back the very same objects.
  Sequence t(std::string(50, 'C'));
  t.SetTarget(5, 9);
  t.CreateFeature(kSiteFeatureKind, 20, 0);
  const Snapshot original = Take(t);
  t.SaveFeatureState();
  t.SwapFeatureState();
  t.SwapFeatureState();
  EXPECT_EQ(Take(t), original);

  // Ids keep growing after an undo.
  t.SwapFeatureState();
  TFeature* made = t.CreateFeature(kSiteFeatureKind, 30, 0);
  for (TFeature* f : Items(t.GetFeatureList())) {
    if (f != made) {
      EXPECT_NE(f->GetId(), made->GetId());
    }
  }
  // A new snapshot frees the old one; the selected feature does not dangle.
  t.SetSelectedFeature(t.GetSnapshotFeatures()->FeatureAt(1));
  t.SaveFeatureState();
  EXPECT_EQ(t.GetSelectedFeature(), nullptr);
}

// ---------------------------------------------------------------------------
// Many features made at once

// Every feature of the list, the targets, the required regions and the
// requests' targets described by class, range, id and name, and the
// selected feature's id: what two sequences made alike must share.
std::vector<std::string> Described(const CDNAObj& s) {
  const auto describe = [](const TFeature* f) {
    return f ? std::string(f->GetClassName()) + " " + std::to_string(f->GetStart()) + ".." +
                   std::to_string(f->GetStop()) + " #" + std::to_string(f->GetId()) + " " +
                   PStrToString(f->GetNameRef())
             : std::string("none");
  };
  std::vector<std::string> out;
  for (const TFeatureList* list : {s.GetFeatureList(), s.GetTargetList(), s.GetRequiredForwardList(),
                                   s.GetRequiredReverseList()}) {
    for (TFeature* f : Items(list)) out.push_back(describe(f));
    out.push_back("|");
  }
  for (int32_t i = 1; i <= s.CountAmpliconRequests(); ++i) out.push_back(describe(s.GetRequestAt(i)->GetTarget()));
  out.push_back("selected " + describe(s.GetSelectedFeature()));
  out.push_back("counter " + std::to_string(s.GetFeatureCounter()));
  return out;
}

using FeatureItems = std::vector<CDNAObj::CFeatureItem>;

// Seeded items of every kind SetSpecialFeature takes (and one it makes
// nothing of), their starts drawn from few values, 0 among them, so that
// many share a start; every third names its feature (as a stored
// feature's element does).
FeatureItems SeededItems(uint32_t seed, int32_t count, int32_t length) {
  static const unsigned char kNames[][8] = {"\005EcoRI", "\004exon", ""};
  static constexpr uint32_t kKinds[] = {kSiteFeatureKind,   kOrfFeatureKind,      kUnderlineFeatureKind,
                                        kIgnoreFeatureKind, kJunctionFeatureKind, kTargetFeatureKind,
                                        kRequiredForwardFeatureKind, kRequiredReverseFeatureKind, 7};
  std::mt19937 random(seed);
  FeatureItems items;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t kind = kKinds[random() % std::size(kKinds)];
    const int32_t start = int32_t(random() % 12) * 5;
    const int32_t stop = std::min(length, start + int32_t(random() % 40));
    items.push_back({kind, start, stop, i % 3 == 2 ? nullptr : kNames[random() % std::size(kNames)]});
  }
  return items;
}

// What SetSpecialFeatures does for one item, as a caller does it: the
// feature made, then renamed when the item names it.
void MakeOneByOne(CDNAObj& s, const CDNAObj::CFeatureItem& item) {
  TFeature* made = s.SetSpecialFeature(item.kind, item.start, item.stop);
  if (made && item.name) made->Rename(item.name);
}

// SetSpecialFeatures leaves the sequence as the literal calls one by one
// do, each of which sorts the list: the order of features of equal starts
// included (a feature made later comes before those of its start made
// earlier, but one made at start 0, and the targets and required regions,
// come after them), with features made before among them. Items that move
// a target or region in place leave the list out of order until the next
// feature made, as the calls do; so does a list out of order beforehand.
TEST(DNAObj, FeaturesMadeAtOnceComeOutAsMadeOneByOne) {
  for (uint32_t seed = 1; seed <= 120; ++seed) {
    std::mt19937 random(seed);
    const FeatureItems before = SeededItems(seed + 1000, int32_t(random() % 20), 300);
    const FeatureItems items = SeededItems(seed, int32_t(seed % 4 == 0 ? random() % 400 : random() % 30), 300);
    const int32_t from = int32_t(random() % 12) * 5, to = int32_t(random() % 12) * 5;
    Sequence oneByOne(std::string(300, 'A')), atOnce(std::string(300, 'A'));
    for (Sequence* s : {&oneByOne, &atOnce}) {
      // Room for many targets in every other run; else each target after
      // the first moves it.
      if (seed % 2 == 0) s->SetMaxTargets(1000);
      for (const auto& item : before) MakeOneByOne(*s, item);
      // A list left out of order in every third run: the required region
      // moved from among the features of one start to another's.
      if (seed % 3 == 0) {
        s->SetRequiredForwardPrimer(from, from + 10, 1);
        s->SetRequiredForwardPrimer(to, to + 5, 1);
      }
    }
    for (const auto& item : items) MakeOneByOne(oneByOne, item);
    atOnce.SetSpecialFeatures(items);
    ASSERT_EQ(Described(atOnce), Described(oneByOne)) << "seed " << seed;
  }
  // The kinds' maximum counts of one: one target and one region of each
  // direction, the repeated starts of a file's coding regions among the
  // rest.
  const FeatureItems file = {{kOrfFeatureKind, 40, 99},
                             {kTargetFeatureKind, 40, 60},
                             {kOrfFeatureKind, 40, 70},
                             {kOrfFeatureKind, 10, 99},
                             {kRequiredForwardFeatureKind, 10, 20},
                             {kIgnoreFeatureKind, 0, 5},
                             {kRequiredReverseFeatureKind, 80, 99},
                             {kOrfFeatureKind, 40, 45},
                             {kIgnoreFeatureKind, 0, 9}};
  Sequence oneByOne(std::string(100, 'C')), atOnce(std::string(100, 'C'));
  for (const auto& item : file) oneByOne.SetSpecialFeature(item.kind, item.start, item.stop);
  atOnce.SetSpecialFeatures(file);
  EXPECT_EQ(Described(atOnce), Described(oneByOne));
  // The latest coding region of start 40 first, the target after them.
  std::vector<int32_t> stopsAt40;
  for (TFeature* f : Items(atOnce.GetFeatureList()))
    if (f->GetStart() == 40) stopsAt40.push_back(f->GetStop());
  EXPECT_EQ(stopsAt40, (std::vector<int32_t>{45, 69, 99, 60}));
  // Afterwards each feature made sorts the list again.
  TFeature* site = atOnce.CreateFeature(kSiteFeatureKind, 40, 0);
  const std::vector<TFeature*> listed = Items(atOnce.GetFeatureList());
  EXPECT_EQ(*std::find_if(listed.begin(), listed.end(), [](TFeature* f) { return f->GetStart() == 40; }), site);
}

// A feature made by CreateFeature lands where the literal steps put it: the
// feature made and listed, its range set, then the whole list sorted again
// (SortFeatures), in a list in order of start or out of it (a region moved
// in place), listed or not (a target or region, listed by its caller).
TEST(DNAObj, AFeatureMadeLandsWhereSortingTheWholeListPutsIt) {
  static constexpr uint32_t kKinds[] = {kSiteFeatureKind,   kOrfFeatureKind,      kUnderlineFeatureKind,
                                        kIgnoreFeatureKind, kJunctionFeatureKind, kTargetFeatureKind,
                                        kRequiredForwardFeatureKind};
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    std::mt19937 random(seed);
    Sequence made(std::string(300, 'A')), literal(std::string(300, 'A'));
    for (Sequence* s : {&made, &literal}) {
      s->SetMaxTargets(1000);
      for (const auto& item : SeededItems(seed + 2000, int32_t(seed % 40), 300))
        s->SetSpecialFeature(item.kind, item.start, item.stop);
      if (seed % 3 == 0) s->SetRequiredForwardPrimer(int32_t(seed % 12) * 5, 100, 1);
    }
    for (int k = 0; k < 8; ++k) {
      const uint32_t kind = kKinds[random() % std::size(kKinds)];
      const int32_t start = int32_t(random() % 12) * 5, stop = start + int32_t(random() % 30);
      TFeature* one = made.CreateFeature(kind, start, stop);
      TFeature* other = nullptr;
      switch (kind) {
        case kTargetFeatureKind: other = new TColorFeature(&literal); break;
        case kRequiredForwardFeatureKind: other = new TRequiredForwardPrimerFeature(&literal); break;
        default:
          other = static_cast<TFeature*>(NewObjectByClassName(one->GetClassName()));
          other->AttachToSequence(&literal);
          break;
      }
      other->ChangeStart(start);
      other->ChangeStop(stop);
      literal.SortFeatures();
      literal.SetSelectedFeature(other);
      if (!one->IsAutoListed()) {
        made.AddFeature(one);
        literal.AddFeature(other);
      }
      ASSERT_EQ(Described(made), Described(literal)) << "seed " << seed << ", feature " << k;
    }
  }
}

TEST(DNAObj, Profiles) {
  Sequence s("ACGT");
  EXPECT_EQ(s.GetTmProfile(), nullptr);
  const int16_t tm[] = {50, 51, 52, 53};
  s.SetTmProfile(tm);
  ASSERT_NE(s.GetTmProfile(), nullptr);
  EXPECT_EQ(s.GetTmProfile()[3], 53);
  EXPECT_TRUE(s.GetShowTmProfile());
  EXPECT_FALSE(s.GetShowGCProfile());
  s.ToggleLocked();
  EXPECT_TRUE(s.IsLocked());
  s.Clear();
  EXPECT_EQ(s.GetTmProfile(), nullptr);
  EXPECT_TRUE(s.IsLocked());
}

}  // namespace
