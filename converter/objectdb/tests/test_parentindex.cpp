/*
 * Tests the indexes that keep stored child objects ordered by parent, and within a parent by ID or
 * by name. Most cases add objects through the shared offspring fixture, build the expected order
 * in plain containers, and compare it with a full walk and with keyed lookups. The checks are
 * repeated after a reopen, so that the order must hold in the file as well as in memory. Later
 * cases fix the sizes and bytes of the records and read index entries that have no object behind
 * them.
 */
#include "converter/objectdb/tests/NeoOffspringSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class ParentIndexTest : public OffspringFixture {
 protected:
  // No test names this member. It is built after the base fixture and destroyed before it, so its
  // effect lasts for the whole of each test body.
  ChildClasses classes;
};

TEST_F(ParentIndexTest, OrdersByParentThenIDAndFindsChildrenByParent) {
  std::map<NeoID, std::vector<NeoID>> byParent;  // parent 0 (no parent) included
  for (int i = 0; i < 150; ++i) {
    // 7 leaves 1 modulo 6, so this equals i % 6: the parents run 0, 1, ... 5 in turn and each gets
    // 150 / 6 = 25 children.
    const NeoID parent = (i * 7) % 6;
    byParent[parent].push_back(addChild(parent));
  }
  // The map yields its parents in ascending order and each vector keeps the order of adding, so
  // this list is sorted by parent and ID as long as new objects get ascending IDs.
  std::vector<std::pair<NeoID, NeoID>> expected;
  for (auto& [parent, ids] : byParent)
    for (NeoID id : ids) expected.emplace_back(parent, id);
  for (bool reopened : {false, true}) {
    SCOPED_TRACE(reopened);
    if (reopened) reopen();
    std::vector<std::pair<NeoID, NeoID>> walked;
    walkByParent(kChildID, [&](CNeoPersist* object) {
      walked.emplace_back(static_cast<CNeoOffspring*>(object)->getParentID(), object->fID);
    });
    EXPECT_EQ(walked, expected);
    // Parent 6 has no children: byParent[6] makes an empty vector, and the index must answer with
    // an empty list too.
    for (NeoID parent = 0; parent <= 6; ++parent) EXPECT_EQ(childrenOf(kChildID, parent), byParent[parent]) << parent;
  }
  // A new parent moves the object in the index and keeps the class's count.
  const NeoID moved = byParent[2][3];
  // The lookup comes with a reference, which is given back before the index is asked again.
  CNeoPersist* found = CNeoDatabase::findByID(db.get(), kChildID, moved, false);
  ASSERT_NE(found, nullptr);
  static_cast<CNeoOffspring*>(found)->setParentID(9);
  found->decRefCnt();
  EXPECT_EQ(childrenOf(kChildID, 9), std::vector<NeoID>{moved});
  // byParent is not updated when the object moves, so the sizes still tell the old state: 25
  // children before, 24 now.
  EXPECT_EQ(childrenOf(kChildID, 2).size(), byParent[2].size() - 1);
  EXPECT_EQ(db->getObjectCount(kChildID, false), 150);
  reopen();
  EXPECT_EQ(childrenOf(kChildID, 9), std::vector<NeoID>{moved});
  // Setting the property goes the same way.
  found = CNeoDatabase::findByID(db.get(), kChildID, moved, false);
  const int16_t parent = 4;
  // The value is handed over as 16 bits although parent IDs are wider, so the property has to
  // convert it on the way to the index.
  EXPECT_EQ(found->setValue(kNeoParentTag, kNeoShortType, &parent), noErr);
  found->decRefCnt();
  EXPECT_TRUE(childrenOf(kChildID, 9).empty());
  EXPECT_EQ(childrenOf(kChildID, 4).size(), byParent[4].size() + 1);
}

TEST_F(ParentIndexTest, NamesFollowTheInternationalSortOrder) {
  // Mac Roman: 0x8E is e-acute, 0xAE is AE.
  const std::vector<std::string> names = {"beta", "alpha",  "Alpha", "\x8E" "clair", "Eclair", "zeta",
                                          "",     "\xAE" "sop", "Zulu", "eclair",        "gamma"};
  std::map<std::string, NeoID> ids;
  for (const std::string& name : names) ids[name] = addNamed(3, name);
  // The same name under another parent: lookups must tell the two apart, and parent 1 must come
  // before parent 3 in the walk.
  const NeoID other = addNamed(1, "eclair");
  std::vector<std::string> expected = names;
  // The expectation is sorted with IUCompString itself, so the literal comparisons further down
  // pin the order independently of that function.
  std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    return IUCompString(PString(a), PString(b)) < 0;
  });
  ASSERT_EQ(expected.front(), "");  // the unnamed object first: an empty name is a name
  for (bool reopened : {false, true}) {
    SCOPED_TRACE(reopened);
    if (reopened) reopen();
    std::vector<std::pair<NeoID, std::string>> walked;
    walkByParent(kNamedID, [&](CNeoPersist* object) {
      auto* named = static_cast<CNeoNamedOffspring*>(object);
      walked.emplace_back(named->getParentID(), NameOf(named->fName.getPString()));
    });
    ASSERT_EQ(walked.size(), names.size() + 1);
    EXPECT_EQ(walked.front(), (std::pair<NeoID, std::string>{1, "eclair"}));
    std::vector<std::string> underThree;
    // Starts at 1 because the first entry walked is the one under parent 1.
    for (size_t i = 1; i < walked.size(); ++i) underThree.push_back(walked[i].second);
    EXPECT_EQ(underThree, expected);
    // A missing name gives end(), which would still pass as the right-hand side of a less-than
    // check; the comparison with the expected list is what catches it.
    auto at = [&](const std::string& name) { return std::find(underThree.begin(), underThree.end(), name); };
    EXPECT_LT(at("Alpha"), at("alpha"));             // case breaks ties, upper first
    EXPECT_LT(at("\xAE" "sop"), at("beta"));         // AE sorts with A
    EXPECT_LT(at("\x8E" "clair"), at("gamma"));      // e-acute with e, not after z
    EXPECT_LT(at("eclair"), at("\x8E" "clair"));     // diacritics break ties

    // Answers 0 when nothing is found, and gives back the reference of what was found.
    auto findNamed = [&](NeoID parent, const std::string& name) -> NeoID {
      CNeoPersist* object = CNeoNamedOffspring::findByParentAndName(db.get(), kNamedID, parent, PString(name));
      const NeoID id = object ? object->fID : 0;
      if (object) object->decRefCnt();
      return id;
    };
    EXPECT_EQ(findNamed(3, "eclair"), ids["eclair"]);
    EXPECT_EQ(findNamed(3, "\x8E" "clair"), ids["\x8E" "clair"]);
    EXPECT_EQ(findNamed(1, "eclair"), other);
    // Case breaks ties in the order, so a name that differs only in case is a different key and is
    // not found.
    EXPECT_EQ(findNamed(3, "ECLAIR"), 0);
    EXPECT_EQ(findNamed(3, ""), ids[""]);
    EXPECT_EQ(findNamed(2, "eclair"), 0);
    // Without a parent the name has to be unique to give a definite answer, and "Zulu" occurs
    // once.
    CNeoPersist* byName = CNeoNamedOffspring::findByName(nullptr, kNamedID, PString("Zulu"));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->fID, ids["Zulu"]);
    byName->decRefCnt();
  }
  // Renaming a stored object moves it.
  CNeoPersist* object = CNeoDatabase::findByID(db.get(), kNamedID, ids["zeta"], false);
  static_cast<CNeoNamedOffspring*>(object)->setName(PString("aardvark"));
  object->decRefCnt();
  object = CNeoNamedOffspring::findByParentAndName(db.get(), kNamedID, 3, PString("aardvark"));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->fID, ids["zeta"]);
  object->decRefCnt();
  EXPECT_EQ(CNeoNamedOffspring::findByParentAndName(db.get(), kNamedID, 3, PString("zeta")), nullptr);
}

TEST_F(ParentIndexTest, LongNamesFitTheLeafRecord) {
  std::vector<NeoID> ids;
  for (int i = 0; i < 70; ++i) {
    // 255 characters are the most a length byte can tell. The names agree in their first 250
    // characters and differ in the next two: "Aa" for i = 0, "Bb" for 27, "Cr" for 69.
    std::string name(255, 'n');
    name[250] = char('A' + i / 26);
    name[251] = char('a' + i % 26);
    ids.push_back(addNamed(5, name));
  }
  reopen();
  std::vector<NeoID> walked;
  walkByParent(kNamedID, [&](CNeoPersist* object) {
    EXPECT_EQ(static_cast<CNeoNamedOffspring*>(object)->fName.getLength(), 255);
    EXPECT_NO_THROW(object->verify(0));
    walked.push_back(object->fID);
  });
  EXPECT_EQ(walked, ids);  // the names ascend as the objects were added
  EXPECT_EQ(childrenOf(kNamedID, 5), ids);

  CNeoFormat noVersions(0, kNeoFormat770, true, false, 16, 8);
  CNeoParentNNameIndex nameLeaf;
  CNeoParentIndex parentLeaf;
  // The sizes fit 8 leading bytes and 32 entries: 8 + 32 * (4 + 4) = 264 with ID and parent, and 8
  // + 32 * (4 + 4 + 256) = 8456 with a name as well. Without versions each record is 4 bytes
  // shorter.
  EXPECT_EQ(NeoFileLengthUnder(nameLeaf, db->getFormat()), 8456);
  EXPECT_EQ(NeoFileLengthUnder(nameLeaf, &noVersions), 8452);
  EXPECT_EQ(NeoFileLengthUnder(parentLeaf, db->getFormat()), 264);
  EXPECT_EQ(NeoFileLengthUnder(parentLeaf, &noVersions), 260);
}

TEST_F(ParentIndexTest, OffspringRecordsAndEntryValues) {
  auto* named = new CNamedChild(0x01020304, PString("Kit"));
  db->addObject(named);
  db->commit(false);
  // 6 header bytes, 4 for the parent ID and 256 for the name, whose full room is taken however
  // short it is; the plain child below has 6 + 4 = 10.
  EXPECT_EQ(NeoFileLengthUnder(*named, db->getFormat()), 266);
  CChild plain(7);
  EXPECT_EQ(NeoFileLengthUnder(plain, db->getFormat()), 10);
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  // The comparison reads offsets 2 to 13: 4 bytes of version, 4 of parent ID, the length byte and
  // three letters. The parent ID has four different bytes, so a wrong byte order would show.
  ASSERT_GE(bytes.size(), named->fMark + 14u);
  // Flags word, version 1, parent ID, then the name with its length byte.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + named->fMark + 2, bytes.begin() + named->fMark + 14),
            (std::vector<uint8_t>{0, 0, 0, 1, 1, 2, 3, 4, 3, 'K', 'i', 't'}));

  int32_t parent = 0;
  Str255 text = {0};
  EXPECT_EQ(named->getValue(kNeoParentTag, kNeoLongType, &parent), noErr);
  EXPECT_EQ(parent, 0x01020304);
  EXPECT_EQ(named->getValue(kNeoNameTag, kNeoNativeStringType, text), noErr);
  EXPECT_EQ(NameOf(text), "Kit");
  named->decRefCnt();

  // Entries answer their fields without their objects.
  CNeoParentNNameIndex leaf;
  // The entry is filled in by hand, and the count has to cover it, since an index at or past
  // fCount is refused, as the last check on this leaf shows.
  leaf.fCount = 1;
  leaf.fEntry[0].fID = 12;
  leaf.fEntry[0].fParentID = 40;
  leaf.fEntry[0].fName.assign(PString("name"));
  int16_t shortValue = 0;
  EXPECT_EQ(leaf.getEntryValue(0, kNeoParentTag, kNeoShortType, &shortValue), noErr);
  EXPECT_EQ(shortValue, 40);
  EXPECT_EQ(leaf.getEntryValue(0, kNeoIDTag, kNeoShortType, &shortValue), noErr);
  EXPECT_EQ(shortValue, 12);
  EXPECT_EQ(leaf.getEntryValue(0, kNeoNameTag, kNeoNativeStringType, text), noErr);
  EXPECT_EQ(NameOf(text), "name");
  EXPECT_EQ(FailureOf([&] { leaf.getEntryValue(1, kNeoParentTag, kNeoLongType, &parent); }), kAssertionFailed);

  // The keys: (parent, name) accessors.
  CNeoParentNNameSelect key(3, PString("x"));
  // Both fields start with other values, so the results below can only come from the setters.
  key.setParentID(8);
  key.setName(PString("yz"));
  key.getName(text);
  EXPECT_EQ(key.getParentID(), 8);
  EXPECT_EQ(NameOf(text), "yz");
}

}  // namespace
