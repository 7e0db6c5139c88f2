/*
 * Checks how selects judge a candidate object. A select asks the candidate for one tagged
 * property, compares it with its key and answers 1 for below, 2 for a match, 4 for above and 0
 * when there is nothing to compare. Beside this answer, match fills a comparison cell, which can
 * differ from the answer once several terms are combined. Later tests cover who owns the terms of
 * a list, the spare ID select that is shared state between tests, and selects by object and by
 * class.
 */
#include "converter/objectdb/NeoSelect.h"
#include "converter/objectdb/tests/NeoTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr NeoTag kValueTag = FourCharCode("valu");

// A candidate with a long property 'valu' and a text property 'name'.
class CValueObject : public CNeoPersistMA {
 public:
  explicit CValueObject(int32_t value, const char* name = "") : fValue(value) { fName.setCString(name); }
  // Tags not handled here fall through to the base class, which is how the kNeoIDTag term further
  // down reaches fID.
  OSErr getValue(NeoTag tag, OSType type, void* value) const override {
    if (tag == kValueTag) return NeoConvertValue(&fValue, kNeoLongType, value, type);
    if (tag == kNeoNameTag) return NeoConvertValue(fName.getPString(), kNeoNativeStringType, value, type);
    return CNeoPersistMA::getValue(tag, type, value);
  }
  int32_t fValue;
  CNeoString fName;
};

int32_t Match(CNeoSelect& select, int32_t value, int32_t* comparison = nullptr) {
  CValueObject candidate(value);
  // Starts at a value no comparison yields, so a match that left the cell unwritten would show up
  // in the callers' checks.
  int32_t cell = -1;
  const int32_t answer = select.match(&candidate, -1, &cell);
  if (comparison) *comparison = cell;
  return answer;
}

TEST(SelectTest, RelationsDecideTheAnswerForEachComparison) {
  // The relation is a mask of accepted comparisons: 1 below, 2 equal, 4 above. Relation 6 with key
  // 5 accepts candidate 9 (4 is in 6) and answers 2, but rejects candidate 4 with 1. A rejected
  // equal value cannot answer 2, so it takes the side beyond the accepted range: 4 under relation
  // 1, 1 under relation 4.
  struct Case {
    int32_t relation, key, candidate, answer;
  } cases[] = {
      {2, 5, 4, 1},  {2, 5, 5, 2},  {2, 5, 9, 4},   // equal: the comparison itself
      {1, 5, 4, 2},  {1, 5, 5, 4},  {1, 5, 9, 4},   // less: rejects with 4
      {4, 5, 4, 1},  {4, 5, 5, 1},  {4, 5, 9, 2},   // greater: rejects with 1
      {6, 5, 4, 1},  {6, 5, 5, 2},  {6, 5, 9, 2},   // greater or equal
      {7, 5, 4, 2},  {7, 5, 5, 2},  {7, 5, 9, 2},   // everything
      {2, 0, 4, 2},  {2, 0, -7, 2},                 // key 0 matches every candidate
  };
  for (const Case& c : cases) {
    CNeoLongSelect select(kValueTag, c.key);
    select.setRelation(c.relation);
    int32_t comparison = 0;
    EXPECT_EQ(Match(select, c.candidate, &comparison), c.answer)
        << "relation " << c.relation << " key " << c.key << " candidate " << c.candidate;
    EXPECT_EQ(comparison, c.answer);
  }
}

TEST(SelectTest, TypedKeysCompareInTheirOwnOrder) {
  CNeoUnsignedLongSelect unsignedKey(kValueTag, 5);
  EXPECT_EQ(Match(unsignedKey, -1), 4);  // 0xFFFFFFFF lies above 5
  CNeoShortSelect shortKey(kValueTag, 5);
  EXPECT_EQ(Match(shortKey, 3), 1);
  CNeoDoubleSelect doubleKey(kValueTag, 2.5);
  EXPECT_EQ(Match(doubleKey, 3), 4);
  CNeoStringSelect textKey(kNeoNameTag, "beta");
  CValueObject alpha(0, "alpha"), beta(0, "beta");
  int32_t cell = 0;
  EXPECT_EQ(textKey.match(&alpha, -1, &cell), 1);
  EXPECT_EQ(textKey.match(&beta, -1, &cell), 2);
  // An empty name matches every candidate.
  CNeoNameSelect anyName(reinterpret_cast<ConstStr255Param>("\0"));
  EXPECT_EQ(anyName.match(&alpha, -1, &cell), 2);
  // The leading \4 is the Pascal length byte; the octal escape ends there because b is no octal
  // digit.
  CNeoNameSelect name(reinterpret_cast<ConstStr255Param>("\4beta"));
  EXPECT_EQ(name.match(&alpha, -1, &cell), 1);
  EXPECT_EQ(name.match(&beta, -1, &cell), 2);
  // A property that cannot be given in the select's type never matches.
  CNeoLongSelect notANumber(FourCharCode(">Ppr"), 7);
  EXPECT_EQ(notANumber.match(&alpha, -1, &cell), 0);
}

TEST(SelectTest, AndKeepsTheKeyTermsComparisonAndOrStopsAtAMatch) {
  // Key term equal, filter term rejects: the answer is the filter's, the
  // comparison the key term's.
  CNeoAndSelect both(new CNeoLongSelect(kValueTag, 5));
  both.addTerm(new CNeoLongSelect(kNeoIDTag, 9), -1);
  int32_t comparison = 0;
  EXPECT_EQ(Match(both, 5, &comparison), 1);  // fID 0 lies below 9
  EXPECT_EQ(comparison, 2);

  CNeoOrSelect either(new CNeoLongSelect(kValueTag, 3));
  either.addTerm(new CNeoLongSelect(kValueTag, 8), -1);
  // The first term compares 8 with 3 and gives 4, the second matches and gives 2.
  EXPECT_EQ(Match(either, 8, &comparison), 2);
  EXPECT_EQ(comparison, 4);  // the first term's answer
  EXPECT_EQ(Match(either, 5), 1);  // the last answer: 5 below 8
  CNeoOrSelect none;
  EXPECT_EQ(Match(none, 5), 0);
}

TEST(SelectTest, RangeAcceptsItsBoundsAndNothingOutside) {
  CNeoRangeSelect range(new CNeoLongSelect(kValueTag, 3), new CNeoLongSelect(kValueTag, 7));
  for (int32_t value : {3, 5, 7}) EXPECT_EQ(Match(range, value), 2) << value;
  // Only the lack of a match is fixed here, not which side is reported.
  EXPECT_NE(Match(range, 2), 2);
  EXPECT_NE(Match(range, 8), 2);
}

TEST(SelectTest, TermsAreInsertedInPlaceAndAFifthFails) {
  auto* a = new CNeoLongSelect(kValueTag, 1);
  auto* b = new CNeoLongSelect(kValueTag, 2);
  auto* c = new CNeoLongSelect(kValueTag, 3);
  CNeoComplexSelect list(a);
  list.addTerm(b, -1);
  // The answer is the number of terms now held; inserting at 1 pushes b to index 2.
  EXPECT_EQ(list.addTerm(c, 1), 3);
  EXPECT_EQ(list.getTerm(0), a);
  EXPECT_EQ(list.getTerm(1), c);
  EXPECT_EQ(list.getTerm(2), b);
  list.addTerm(new CNeoLongSelect(kValueTag, 4), 7);  // out of range appends
  auto* fifth = new CNeoLongSelect(kValueTag, 5);
  EXPECT_EQ(FailureOf([&] { list.addTerm(fifth, -1); }), kAssertionFailed);
  // A refused term stays with the caller, whereas accepted terms belong to the list.
  delete fifth;
  EXPECT_EQ(FailureOf([&] { list.getTerm(4); }), kAssertionFailed);
  list.removeTerm(1);  // handed back to the caller
  delete c;
  EXPECT_EQ(list.getTerm(1), b);
  CNeoComplexSelect empty;
  EXPECT_EQ(FailureOf([&] { empty.removeTerm(-1); }), 0);
  EXPECT_EQ(FailureOf([&] { empty.removeTerm(0); }), kAssertionFailed);
}

TEST(SelectTest, TheSpareIDSelectServesOneSelectAtATime) {
  // The spare is static, so an ID select still alive from an earlier test would spoil the checks
  // below.
  ASSERT_FALSE(CNeoIDSelect::isSpareInUse());
  auto* first = new CNeoIDSelect(4);
  EXPECT_TRUE(CNeoIDSelect::isSpareInUse());
  auto* second = new CNeoIDSelect(5);
  EXPECT_NE(first, second);
  CValueObject candidate(0);
  candidate.fID = 5;
  int32_t cell = 0;
  EXPECT_EQ(second->match(&candidate, -1, &cell), 2);
  delete first;
  EXPECT_FALSE(CNeoIDSelect::isSpareInUse());
  delete second;
  // Deleting the second select, which never held the spare, must leave its state alone.
  EXPECT_FALSE(CNeoIDSelect::isSpareInUse());
}

TEST(SelectTest, ObjectAndClassSelects) {
  auto* held = new CValueObject(1);
  CValueObject other(2);
  CNeoObjectSelect object(held);
  int32_t cell = 0;
  EXPECT_EQ(object.match(held, -1, &cell), 2);
  EXPECT_NE(object.match(&other, -1, &cell), 2);
  CNeoPersist* again = object.getObject();
  // One reference is the select's, the other was added by getObject and has to be given back.
  EXPECT_EQ(held->fRefCnt, 2);
  again->decRefCnt();
  object.setObject(nullptr);  // releases the held object
  EXPECT_EQ(FailureOf([&] { object.match(nullptr, -1, &cell); }), kAssertionFailed);

  EnsureEngineClasses();
  CNeoClassSelect persist(kNeoPersistID, false);
  EXPECT_EQ(persist.match(&other, -1, &cell), 2);
  CNeoClassSelect freeList(kNeoFreeListID, true);
  // A class mismatch answers 0, neither below nor above.
  EXPECT_EQ(freeList.match(&other, -1, &cell), 0);
}

}  // namespace
