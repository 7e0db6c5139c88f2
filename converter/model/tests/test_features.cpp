// Features: range rules of the kinds, how they follow edits, scripting
// properties, the stored record, the feature list and its iterator.
#include "converter/model/sequence/DNAObj.h"
#include "converter/model/sequence/Feature.h"
#include "converter/model/sequence/FeatureList.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HexBytes.h"

namespace {

// Drives the features of a sequence directly and compares them with worked tables. The first tests
// set a range, send a deletion or insertion through the feature and read back its start, stop and
// deleted flag. The scripting test goes through a real sequence, which hands out the ids, and a
// fake container that records who reported a change. The record test writes a feature to bytes and
// reads it back, and the last tests walk a list while it is being changed. Positions count from 1,
// and a range includes both its ends.
std::string Text(ConstStr255Param s) { return PStrToString(s); }

// Copies the descriptor's bytes by their count, whatever its type, so it gives readable text only
// for descriptors that hold characters.
std::string DescText(const AEDesc& d) { return std::string(d.data.begin(), d.data.end()); }

// Sets the start before the stop. A kind that derives one end from the other, such as a reading
// frame, depends on that order; the callers here use plain ranges.
template <class T>
std::unique_ptr<T> Make(int32_t start, int32_t stop) {
  auto f = std::make_unique<T>();
  f->SetStart(start);
  f->SetStop(stop);
  return f;
}

// The expected outcome of a deletion. When the feature is wholly removed, the ends cross over, so
// stop is start - 1.
struct Range {
  int32_t start, stop;
  bool deleted;
};

TEST(Feature, DeletionKeepsEveryBaseThatWasNotRemoved) {
  // Bases from + 1 .. to are removed.
  const struct {
    int32_t start, stop, from, to;
    // A start inside the removed bases moves to the first base behind the gap, from + 1, and a
    // stop inside them falls back to from. With (5, 8), 7..12 becomes 6..9: the start goes to 6
    // and the stop drops by the 3 removed bases. For 6..8 the same two rules give 6..5, an empty
    // range, and that is what counts as deleted.
    Range out;
  } cases[] = {
      {5, 10, 5, 8, {5, 7, false}},   // begins at `from`: base 5 stays
      {9, 12, 5, 8, {6, 9, false}},   // wholly after: shifted by 3
      {6, 8, 5, 8, {6, 5, true}},     // wholly removed
      {7, 12, 5, 8, {6, 9, false}},   // starts inside the removed bases
      {2, 6, 5, 8, {2, 5, false}},    // ends inside the removed bases
      {2, 4, 5, 8, {2, 4, false}},    // wholly before
      {2, 5, 5, 8, {2, 5, false}},    // ends at `from`
      {10, 10, 9, 10, {10, 9, true}}, // one base, removed (DeleteBackward at 10)
      {10, 12, 9, 10, {10, 11, false}},
  };
  for (const auto& c : cases) {
    auto f = Make<TUnderlineFeature>(c.start, c.stop);
    f->AdjustForDeletion(c.from, c.to);
    EXPECT_EQ(f->GetStart(), c.out.start) << c.start << ".." << c.stop;
    EXPECT_EQ(f->GetStop(), c.out.stop) << c.start << ".." << c.stop;
    EXPECT_EQ(f->IsDeleted(), c.out.deleted) << c.start << ".." << c.stop;
  }
}

// Deletion (5, 8) removes bases 6 .. 8. A site at base 5 keeps its base; a
// junction at 5 marked the join of bases 5 and 6, which is gone.
TEST(Feature, MarksFollowDeletionByTheirBase) {
  const struct {
    // For a row where a kind is deleted, the expected start is not read for that kind. In {5, 5,
    // false, true} it serves the site alone.
    int32_t at;
    int32_t start;
    bool siteDeleted, junctionDeleted;
  } cases[] = {{6, 6, true, true},   {9, 6, false, false}, {4, 4, false, false},
               {5, 5, false, true},  {8, 8, true, true}};
  for (const auto& c : cases) {
    TSiteFeature site;
    site.ChangeStart(c.at);
    // A site takes its stop from its start, so the 0 given here has no effect and the check below
    // still expects start + 1.
    site.ChangeStop(0);
    TJunctionFeature junction;
    junction.ChangeStart(c.at);
    // Both kinds get the same edit, so that one row shows where they differ. At 8 both go, since
    // base 8 itself is removed; at 4 both stay, since the junction joins bases 4 and 5, which both
    // survive.
    for (TFeature* f : {static_cast<TFeature*>(&site), static_cast<TFeature*>(&junction)}) {
      const bool deleted = f == &site ? c.siteDeleted : c.junctionDeleted;
      f->AdjustForDeletion(5, 8);
      EXPECT_EQ(f->IsDeleted(), deleted) << f->GetClassName() << " at " << c.at;
      if (!deleted) {
        EXPECT_EQ(f->GetStart(), c.start) << f->GetClassName() << " at " << c.at;
        EXPECT_EQ(f->GetStop(), c.start + 1) << f->GetClassName() << " at " << c.at;
      }
    }
  }
}

TEST(Feature, InsertionShiftsOrStretches) {
  const struct {
    // New bases go in behind base `at`. The start moves only when `at` is below it, while the stop
    // moves when `at` is at or below it. That is why at = 10 stretches 5..10 to 5..13, while at =
    // 4 shifts both ends to 8..13.
    int32_t start, stop, at, count, outStart, outStop;
  } cases[] = {
      {5, 10, 10, 3, 5, 13},  // right after the last base: stretched
      {5, 10, 4, 3, 8, 13},   // before the first base: shifted
      {5, 10, 7, 2, 5, 12},   // inside
      {5, 10, 11, 3, 5, 10},  // after: untouched
      {6, 7, 6, 1, 6, 8},     // a mark stretched at its start
      {6, 7, 7, 1, 6, 8},     // and at its stop
  };
  for (const auto& c : cases) {
    auto f = Make<TFeature>(c.start, c.stop);
    f->AdjustForInsertion(c.at, c.count);
    EXPECT_EQ(f->GetStart(), c.outStart);
    EXPECT_EQ(f->GetStop(), c.outStop);
  }
}

// A reading frame edited inside keeps whole codons, counted over the edits
// of one command (the keys of a run, the deletion and insertion of a
// paste over a selection), so that its range is the one a frame stored
// with it loads with. Other kinds take the bases as they come (above).
TEST(Feature, AnEditedReadingFrameKeepsWholeCodons) {
  // One step of a case. For 'i' the fields a and b are a position and a count, for 'd' they are
  // the two bounds of the deletion, and for 'c' they are not read.
  struct Edit {
    char what;  // 'i' insertion (at, count), 'd' deletion (from, to), 'c' a new command
    int32_t a, b;
  };
  const struct {
    const char* name;
    std::vector<Edit> edits;
    // Holds one entry for each edit, a new command included, because the stop is recorded after
    // every step.
    std::vector<int32_t> stops;  // after each edit
    int32_t start;
  } cases[] = {
      {"4 bases", {{'i', 100, 4}}, {165}, 76},
      {"2 bases", {{'i', 100, 2}}, {162}, 76},
      {"3 bases", {{'i', 100, 3}}, {165}, 76},
      {"4 keys", {{'i', 100, 1}, {'i', 100, 1}, {'i', 100, 1}, {'i', 100, 1}}, {162, 162, 165, 165}, 76},
      {"4 keys and a backspace", {{'i', 100, 4}, {'d', 103, 104}}, {165, 165}, 76},
      {"2 keys after the last base", {{'i', 162, 1}, {'i', 162, 1}}, {162, 162}, 76},
      {"2 bases out", {{'d', 100, 102}}, {159}, 76},
      {"2 bases replaced by 5", {{'d', 100, 102}, {'i', 100, 5}}, {159, 165}, 76},
      {"2 bases in two commands", {{'i', 100, 1}, {'c', 0, 0}, {'i', 100, 1}}, {162, 162, 162}, 76},
      {"bases before it", {{'i', 50, 4}}, {166}, 80},
      {"its first bases out", {{'d', 74, 80}}, {155}, 75},
  };
  for (const auto& c : cases) {
    // The frame 76..162 holds 87 bases, or 29 codons. Four bases more make 91, cut to 90, so the
    // stop is 165. Two bases fewer make 85, cut to 84, so the stop is 159.
    TOrfFeature frame;
    frame.ChangeStart(76);
    frame.ChangeStop(162);
    std::vector<int32_t> stops;
    for (const Edit& e : c.edits) {
      // The bases cut off by rounding must still be counted at the next edit. Removing 2 bases and
      // inserting 5 gives 87 - 2 + 5 = 90 and a stop of 165. Counting on from the rounded 84 would
      // give 89, cut to 87, and a stop of 162.
      if (e.what == 'i') frame.AdjustForInsertion(e.a, e.b);
      if (e.what == 'd') frame.AdjustForDeletion(e.a, e.b);
      // Ends the count of one command. After it, a second single base starts again from 87, so 88
      // is cut back to 87 and the stop stays at 162.
      if (e.what == 'c') frame.ForgetUncutBases();
      stops.push_back(frame.GetStop());
    }
    EXPECT_EQ(stops, c.stops) << c.name;
    EXPECT_EQ(frame.GetStart(), c.start) << c.name;
    EXPECT_FALSE(frame.IsDeleted()) << c.name;
    // Stored and loaded again, as the archive makes it.
    TOrfFeature loaded;
    // The start goes in first, because the stop is rounded from it. An equal stop shows that the
    // edited range already ends on a whole codon and loading cuts nothing more.
    loaded.ChangeStart(frame.GetStart());
    loaded.ChangeStop(frame.GetStop());
    EXPECT_EQ(loaded.GetStop(), frame.GetStop()) << c.name;
  }
  // Left with two bases, a frame holds no codon and goes.
  TOrfFeature frame;
  frame.ChangeStart(10);
  frame.ChangeStop(15);
  // Removes bases 11 to 14 and leaves 10..11. The feature still has bases, but too few for one
  // codon, so rounding leaves nothing.
  frame.AdjustForDeletion(10, 14);
  EXPECT_TRUE(frame.IsDeleted());
}

TEST(Feature, RangeRulesOfTheKinds) {
  TOrfFeature orf;
  orf.SetStart(1);
  orf.SetStop(20);
  // Bases 1 to 20 hold six whole codons, so the stop is 1 + 18 - 1 = 18.
  EXPECT_EQ(orf.GetStop(), 18);
  orf.SetStop(21);
  EXPECT_EQ(orf.GetStop(), 21);
  orf.SetStart(2);  // rounded again from the new start: 2 + 18 - 1
  EXPECT_EQ(orf.GetStop(), 19);
  TOrfFeature fresh;
  fresh.SetStart(4);  // no stop yet: nothing to round
  EXPECT_EQ(fresh.GetStop(), 0);

  TSiteFeature site;
  site.SetStart(30);
  site.SetStop(99);
  // The stop of a site is its start + 1, whatever value is passed in.
  EXPECT_EQ(site.GetStop(), 31);
  EXPECT_TRUE(site.Overlaps(30, 30));
  EXPECT_FALSE(site.Overlaps(31, 40));  // only its start counts

  TJunctionFeature junction;
  junction.ChangeStart(7);
  junction.ChangeStop(50);
  EXPECT_EQ(junction.GetStart(), 7);
  EXPECT_EQ(junction.GetStop(), 8);

  auto plain = Make<TFeature>(10, 20);
  // Touching at a single base is enough: 20 is the last base of one range and the first of the
  // other. The same holds at the low end with 10.
  EXPECT_TRUE(plain->Overlaps(20, 30));
  EXPECT_TRUE(plain->Overlaps(1, 10));
  EXPECT_FALSE(plain->Overlaps(21, 30));

  TRequiredForwardPrimerFeature region;
  region.SetStart(10);
  region.SetStop(11);
  // The end point form holds for two neighbouring bases, 10 and 11, and no longer once the range
  // spans three. The flag is worked out again after each change of the range, before it is read.
  region.UpdateEndForm();
  EXPECT_TRUE(region.IsEndPointForm());
  region.SetStop(12);
  region.UpdateEndForm();
  EXPECT_FALSE(region.IsEndPointForm());
}

TEST(Feature, KindsStartWithTheirClassValues) {
  const struct {
    // A plain pointer, so that different classes fit in one table. The loop takes each object over
    // in a unique_ptr, and its checks do not stop the test, so every row is reached and freed.
    TFeature* f;
    // The kind does not identify the class: the three primer display classes share 12.
    uint32_t kind;
    RGBColor color;
    bool affects, annotation, listed, dragDeletable;
  } cases[] = {
      {new TSiteFeature, 1, {0, 0, 65535}, false, true, true, false},
      {new TOrfFeature, 2, {65535, 0, 0}, false, true, true, true},
      {new TUnderlineFeature, 3, {61952, 2048, 33792}, false, true, true, true},
      {new TRequiredForwardPrimerFeature, 4, {512, 43776, 59904}, true, true, false, true},
      {new TRequiredReversePrimerFeature, 6, {512, 43776, 59904}, true, true, false, true},
      {new TColorFeature, 8, {0, 47872, 0}, true, true, false, true},
      {new TIgnoreFeature, 9, {65535, 0, 0}, true, true, true, true},
      {new TJunctionFeature, 10, {0, 0, 65535}, true, true, true, false},
      {new TPrimerFeature, 12, {65535, 0, 0}, false, false, true, true},
      {new TReversePrimerFeature, 12, {65535, 0, 0}, false, false, true, true},
      {new TTaqManFeature, 12, {33536, 48896, 22784}, false, false, true, true},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TFeature> owned(c.f);
    EXPECT_EQ(c.f->GetKind(), c.kind) << c.f->GetClassName();
    EXPECT_EQ(c.f->GetColor(), c.color) << c.f->GetClassName();
    EXPECT_EQ(c.f->AffectsSearch(), c.affects) << c.f->GetClassName();
    EXPECT_EQ(c.f->IsAnnotation(), c.annotation) << c.f->GetClassName();
    EXPECT_EQ(c.f->IsAutoListed(), c.listed) << c.f->GetClassName();
    EXPECT_EQ(c.f->IsDragDeletable(), c.dragDeletable) << c.f->GetClassName();
    EXPECT_EQ(Text(c.f->GetNameRef()), "Site") << c.f->GetClassName();
    EXPECT_FALSE(c.f->IsStored()) << c.f->GetClassName();
  }
  // A primer display feature is never reported deleted.
  TPrimerFeature primer;
  // The range 6..8 lies wholly inside the removed bases, the case in which an underline is
  // reported deleted.
  primer.SetStart(6);
  primer.SetStop(8);
  primer.AdjustForDeletion(5, 8);
  EXPECT_FALSE(primer.IsDeleted());
}

TEST(Feature, ClassesAreMadeByName) {
  for (const char* name : {"TFeature", "TSiteFeature", "TUnderlineFeature", "TColorFeature", "TOrfFeature",
                           "TASPOrfFeature", "TIgnoreFeature", "TRequiredForwardPrimerFeature",
                           "TRequiredReversePrimerFeature", "TJunctionFeature", "TPrimerFeature",
                           "TReversePrimerFeature", "TTaqManFeature", "TFeatureList", "TAmpliconRequest"}) {
    std::unique_ptr<TObject> object(NewObjectByClassName(name));
    // Stops the test when a name is unknown, because the next check calls a method on the object.
    ASSERT_NE(object, nullptr) << name;
    EXPECT_STREQ(object->GetClassName(), name);
  }
  EXPECT_TRUE(IsClassMemberOf("TReversePrimerFeature", "TFeature"));
  EXPECT_TRUE(IsClassMemberOf("TASPOrfFeature", "TOrfFeature"));
}

// A document stand-in that counts the changes scripts make.
struct FakeContainer : MFeatureContainer {
  struct Part : MScriptableObject {
    DescType GetObjectClass() const override { return FourCharCode("docu"); }
  } part;
  // Keeps one entry for each report, repeats included, so its size is the number of changes
  // announced.
  std::vector<TFeature*> changed;
  MScriptableObject* GetScriptingPart() override { return &part; }
  void FeaturesChanged(TFeature* feature) override { changed.push_back(feature); }
};

TEST(Feature, ScriptingProperties) {
  CDNAObj sequence;
  sequence.IDNAObj();  // ids 1 and 2 go to the primer display features
  const std::string bases(60, 'A');
  sequence.SetSequenceText(bases.data(), 60);
  // Uses up ids 3 to 11, so the junction made next gets 12, the number that appears in its object
  // name.
  for (int i = 0; i < 9; ++i) sequence.NextFeatureId();
  TFeature* junction = sequence.CreateFeature(kJunctionFeatureKind, 40, 0);
  ASSERT_EQ(junction->GetId(), 12);

  AEDesc d;
  ASSERT_EQ(junction->GetProperty(d, kFeatureObjectNameProperty), noErr);
  EXPECT_EQ(DescText(d), "Feature-12");
  ASSERT_EQ(junction->GetProperty(d, kFeatureKindProperty), noErr);
  EXPECT_EQ(d.descriptorType, typeChar);
  EXPECT_EQ(DescText(d), "");
  ASSERT_EQ(junction->GetProperty(d, kFeatureStartProperty), noErr);
  int32_t value = 0;
  ASSERT_EQ(AEGetLong(d, &value), noErr);
  EXPECT_EQ(value, 40);
  EXPECT_EQ(junction->GetProperty(d, FourCharCode("zzzz")), errAEEventNotHandled);

  const struct {
    uint32_t kind;
    const char* name;
  } kinds[] = {{1, "Site"}, {2, "Orf"}, {3, "Underline"}, {8, "Required"}, {9, "Ignore"}};
  for (const auto& k : kinds) {
    TFeature* f = sequence.CreateFeature(k.kind, 1, 10);
    if (k.kind == kTargetFeatureKind) sequence.AddFeature(f);  // a target is listed by its caller
    ASSERT_EQ(f->GetProperty(d, kFeatureKindProperty), noErr);
    EXPECT_EQ(DescText(d), k.name);
  }

  FakeContainer doc;
  TFeature* site = sequence.CreateFeature(kSiteFeatureKind, 5, 0);
  // From here on changes to the site are reported to doc, and its script container is the part
  // that doc hands out.
  site->SetContainer(&doc);
  EXPECT_EQ(site->GetScriptContainer(), &doc.part);
  AECreateLongDesc(9, &d);
  EXPECT_EQ(site->SetProperty(d, kFeatureStartProperty), noErr);
  EXPECT_EQ(site->GetStart(), 9);
  // The length byte stands in a literal of its own. Written as one literal, the hex escape would
  // run on into the E of Eco, which is also a hex digit.
  AECreateTextDesc(reinterpret_cast<ConstStringPtr>("\x03" "Eco"), &d);
  EXPECT_EQ(site->SetProperty(d, kFeatureNameProperty), noErr);
  EXPECT_EQ(Text(site->GetNameRef()), "Eco");
  // Here the number arrives as text and is coerced to 12. The stop remains 10, one past the start
  // of 9, yet the call succeeds and counts as a change.
  AECreateTextDesc(reinterpret_cast<ConstStringPtr>("\x02" "12"), &d);
  EXPECT_EQ(site->SetProperty(d, kFeatureStopProperty), noErr);  // a site ignores the stop it is given
  EXPECT_EQ(site->GetStop(), 10);
  EXPECT_EQ(site->SetProperty(d, kFeatureIndexProperty), errAEEventNotHandled);
  AECreateTextDesc(reinterpret_cast<ConstStringPtr>("\x03" "abc"), &d);
  EXPECT_EQ(site->SetProperty(d, kFeatureStartProperty), errAECoercionFail);
  // Three reports for the three accepted settings: start, name and stop. The read-only index and
  // the text that is no number return an error and add none.
  EXPECT_EQ(doc.changed, (std::vector<TFeature*>{site, site, site}));
  // A start or stop off the sequence is refused in words, and nobody told.
  const struct {
    DescType property;
    int32_t place;
    const char* words;
  } off[] = {{kFeatureStartProperty, 61, "The place 61 lies past the end of the sequence, whose last base is 60."},
             {kFeatureStopProperty, 1000, "The place 1,000 lies past the end of the sequence, whose last base is 60."},
             {kFeatureStartProperty, 0, "The place 0 lies before the first base of the sequence."}};
  for (const auto& o : off) {
    AECreateLongDesc(o.place, &d);
    try {
      // A place off the sequence is refused by throwing, unlike a failed coercion, which comes
      // back as an error code. Returning normally is therefore a failure of the test.
      site->SetProperty(d, o.property);
      ADD_FAILURE() << o.place;
    } catch (const CFailureInWords& f) {
      EXPECT_EQ(f.GetError(), paramErr);
      EXPECT_EQ(f.GetWords(), o.words);
    }
    EXPECT_EQ(site->GetStart(), 9);
  }
  EXPECT_EQ(doc.changed.size(), 3u);

  // Without a container, changes are made and nobody is told.
  AECreateLongDesc(3, &d);
  EXPECT_EQ(junction->GetScriptContainer(), nullptr);
  EXPECT_EQ(junction->SetProperty(d, kFeatureStartProperty), noErr);
  EXPECT_EQ(junction->GetStart(), 3);
}

TEST(Feature, StoredRecordGoldenBytes) {
  TFeature f;
  // Four different bytes, so that a wrong byte order would show. The stop of -2 does the same for
  // the sign, as FFFFFFFE.
  f.SetStart(0x01020304);
  f.SetStop(-2);
  f.SetColor({0x1112, 0x2122, 0x3132});
  f.SetName(reinterpret_cast<ConstStringPtr>("\x03" "Eco"));
  TStoredFeatureRecord record;
  f.GetStoredFields(record);
  record.id = -3;
  uint8_t out[TStoredFeatureRecord::kSize];
  // Fills the buffer with a value other than zero, so that any byte ToBytes leaves unwritten
  // differs from the zero padding expected after the name.
  std::memset(out, 0xAA, sizeof out);
  record.ToBytes(out);
  // In order: start and stop with 4 bytes each, the kind with 2, three colour parts with 2 each,
  // the id with 2, then the length byte and characters of the name. High bytes come first.
  std::vector<uint8_t> expected = HexBytes("01020304 FFFFFFFE 0001 1112 2122 3132 FFFD 03 45636F");
  expected.resize(TStoredFeatureRecord::kSize, 0);
  EXPECT_EQ(std::vector<uint8_t>(out, out + sizeof out), expected);

  // Read back: the kind is sign-extended, the rest comes back unchanged.
  out[8] = 0xFF;
  out[9] = 0xFE;
  TStoredFeatureRecord back;
  back.SetFromBytes(out, sizeof out);
  TFeature g;
  g.SetStoredFields(back);
  EXPECT_EQ(g.GetStart(), 0x01020304);
  EXPECT_EQ(g.GetStop(), -2);
  EXPECT_EQ(g.GetKind(), 0xFFFFFFFEu);
  EXPECT_EQ(g.GetColor(), (RGBColor{0x1112, 0x2122, 0x3132}));
  EXPECT_EQ(g.GetId(), -3);
  EXPECT_EQ(Text(g.GetNameRef()), "Eco");

  // A short block is refused.
  try {
    back.SetFromBytes(out, TStoredFeatureRecord::kSize - 1);
    FAIL() << "short record accepted";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.GetError(), eofErr);
  }
}

// ---------------------------------------------------------------------------
// Feature list and iterator

std::vector<int32_t> Starts(TFeatureList& list) {
  std::vector<int32_t> starts;
  CFeatureIterator it(&list);
  // More is asked after each step and before the feature is used, because the step past the last
  // feature yields none.
  for (TFeature* f = it.FirstFeature(); it.More(); f = it.NextFeature()) starts.push_back(f->GetStart());
  return starts;
}

struct FeatureListTest : ::testing::Test {
  TFeatureList list;
  // The test owns the features and the list only points to them. Taking one out of the list must
  // not destroy it, or it would be freed twice.
  std::vector<std::unique_ptr<TFeature>> owned;
  TFeature* New(int32_t start) {
    owned.push_back(Make<TFeature>(start, start + 2));
    return owned.back().get();
  }
};

TEST_F(FeatureListTest, OrdersByStart) {
  for (int32_t s : {7, 3, 5}) list.Insert(New(s));
  EXPECT_EQ(Starts(list), (std::vector<int32_t>{3, 5, 7}));
  TFeature* second5 = New(5);
  list.Insert(second5);
  EXPECT_EQ(Starts(list), (std::vector<int32_t>{3, 5, 5, 7}));
  // Positions count from 1. A feature with an equal start goes behind those already there, so the
  // new 5 is third.
  EXPECT_EQ(list.FeatureAt(3), second5);

  // Changes the start behind the list's back, from 3 to 9. ReSort then brings the order 9, 5, 5, 7
  // back to 5, 5, 7, 9.
  list.FeatureAt(1)->SetStart(9);
  list.ReSort();
  EXPECT_EQ(Starts(list), (std::vector<int32_t>{5, 5, 7, 9}));
}

TEST_F(FeatureListTest, InsertLastKeepsRegistrationOrder) {
  list.InsertLast(New(9));
  list.InsertLast(New(2));
  EXPECT_EQ(Starts(list), (std::vector<int32_t>{9, 2}));
  // Removes by position, not by start: 9 goes although 2 is lower.
  list.DeleteFirst();
  EXPECT_EQ(Starts(list), (std::vector<int32_t>{2}));
}

TEST_F(FeatureListTest, WalkSurvivesRemovalOfTheCurrentFeature) {
  for (int32_t s : {3, 5, 7}) list.Insert(New(s));
  std::vector<int32_t> seen;
  CFeatureIterator it(&list);
  for (TFeature* f = it.FirstFeature(); it.More(); f = it.NextFeature()) {
    seen.push_back(f->GetStart());
    if (f->GetStart() == 5) {
      // Closes the gap under the walk, so 7 moves from position 3 to 2. The iterator must step
      // back to position 1, or its next step would pass over 7.
      list.Delete(f);
      EXPECT_EQ(it.CurrentFeature(), list.FeatureAt(1));  // stands behind the gap
    }
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{3, 5, 7}));
  EXPECT_EQ(Starts(list), (std::vector<int32_t>{3, 7}));

  // Removing everything while standing on the first one ends the walk.
  CFeatureIterator all(&list);
  int visits = 0;
  for (all.FirstFeature(); all.More(); all.NextFeature()) {
    ++visits;
    list.DeleteAll();
  }
  EXPECT_EQ(visits, 1);
}

TEST(FeatureIterator, MissingSequenceOrListWalksNothing) {
  // The cast picks the constructor, since a bare nullptr would fit both the sequence and the list.
  CFeatureIterator bySequence(static_cast<const CDNAObj*>(nullptr));
  EXPECT_EQ(bySequence.FirstFeature(), nullptr);
  EXPECT_FALSE(bySequence.More());
  EXPECT_EQ(bySequence.NextFeature(), nullptr);
  CFeatureIterator byList(static_cast<TFeatureList*>(nullptr));
  EXPECT_EQ(byList.FirstFeature(), nullptr);
  EXPECT_FALSE(byList.More());
}

}  // namespace
