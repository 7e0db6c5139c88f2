// The list cursor, the owning lists, the pair and the hash table with its
// growth, texts and misuse reports.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/krnLib/Containers.h"
#include "core/krnLib/tests/KrnTestKit.h"

namespace {

using krntest::stderrOf;

// "C H T items": the cursor's node index (L off left or empty, R off right),
// atHead and atTail, then the items from head to tail.
std::string state(LinkedList<MString>& list) {
  return krntest::listState(list, [](const MString& s) { return std::string(s.c_str()); });
}

TEST(Containers, LinkerIdentity) {
  LinkedList<MString> list;
  EXPECT_STREQ(list.className(), "Linker");
  // The comparison is by address, so callers must pass the pointer that className() returned.
  EXPECT_TRUE(list.isA(list.className()));
  std::string copy = "Linker";
  EXPECT_FALSE(list.isA(copy.c_str()));  // the same text elsewhere is not the name
}

TEST(Containers, CursorTable) {
  LinkedList<MString> list;
  list.insertAtEnd(MString("a"));
  // Appending leaves the cursor off right, even in a list that was empty. Stepping further right
  // changes nothing, and prev() then lands on the tail.
  EXPECT_TRUE(list.offRight());
  list.next();
  EXPECT_TRUE(list.offRight());
  list.prev();
  EXPECT_EQ(state(list), "0 1 1 a");
  list.insertAtEnd(MString("b"));
  list.insertAtEnd(MString("c"));
  EXPECT_EQ(state(list), "R 0 0 a b c");
  list.toTail();
  // unlink() takes the node out and hands its item to the caller, who must delete it. As the tail
  // had no successor, the cursor ends off right.
  MString* tail = list.unlink();
  ASSERT_NE(tail, nullptr);
  EXPECT_STREQ(tail->c_str(), "c");
  delete tail;
  EXPECT_TRUE(list.offRight());
  list.prev();
  EXPECT_EQ(state(list), "1 0 1 a b");  // previous was the new tail
  // The cursor stays on its item, not on its index: "b" was node 1 and becomes node 2 when "x"
  // goes in before it.
  list.insertLeft(MString("x"));
  EXPECT_EQ(state(list), "2 0 1 a x b");
  // Inserting to the right does not move the cursor either, but "b" is no longer the tail, so the
  // last flag drops to 0.
  list.insertRight(MString("y"));
  EXPECT_EQ(state(list), "2 0 0 a x b y");
  list.toHead();
  list.prev();
  EXPECT_TRUE(list.offLeft());
  list.insertRight(MString("h"));  // off left: in front of the head
  EXPECT_EQ(state(list), "L 0 0 h a x b y");
  list.next();
  list.replace(MString("H"));
  EXPECT_EQ(state(list), "0 1 0 H a x b y");
  // remove() disposes of the item and moves the cursor to the successor, here "a", which becomes
  // the new head.
  list.remove();
  EXPECT_EQ(state(list), "0 1 0 a x b y");
  EXPECT_EQ(list.count(), 4);
  list.clear();
  EXPECT_TRUE(list.isEmpty());
  // An empty list counts as off both ends at once, so a loop that tests either end stops
  // immediately.
  EXPECT_TRUE(list.offLeft() && list.offRight());
}

// The cases share one list and run in order. The first four need the cursor off right, where the
// second insertAtEnd() left it; the last moves it off left for its own check, so a new case that
// relies on off right belongs before it.
TEST(Containers, MisuseIsReportedAndLeavesTheListIntact) {
  LinkedList<MString> list;
  list.insertAtEnd(MString("a"));
  list.insertAtEnd(MString("b"));  // cursor off right
  struct {
    std::function<void()> run;
    std::vector<std::string> reports;
  } cases[] = {
      {[&] { list.insertRight(MString("z")); }, {"insertRight: offRight in non-empty list"}},
      {[&] { list.replace(MString("z")); }, {"Replace: Cursor points to 0"}},
      {[&] { EXPECT_EQ(list.item(), nullptr); }, {"Item: Attempted access through null pointer."}},
      {[&] { EXPECT_EQ(list.unlink(), nullptr); },
       {"Unlink: Unlink with NULL node pointer.", "unlinkNode: Unlink with NULL node."}},
      {[&] {
         list.toHead();
         list.prev();
         list.insertLeft(MString("z"));
       },
       {"insertLeft: offLeft in a non-empty list"}},
  };
  for (auto& c : cases) {
    std::string err = stderrOf(c.run);
    // rfind with position 0 can only match at the start, so the report must be the first thing
    // written.
    EXPECT_EQ(err.rfind("Assertion failed: file \"", 0), 0u) << err;
    for (const std::string& r : c.reports) EXPECT_NE(err.find("\n" + r + "\n"), std::string::npos) << err;
    EXPECT_EQ(list.count(), 2);
  }
}

TEST(Containers, OwningListCopiesAndCompares) {
  LinkedList<MString> a;
  MString keep("one");
  a.insertAtEnd(keep);
  // The reference and the pointer overload both copy the text. After keep changes, the list still
  // holds "one" twice, which the failed search for "changed" confirms further down.
  a.insertAtEnd(&keep);
  keep = "changed";
  a.insertAtEnd(MString("two"));
  LinkedList<MString> b = a.deepCopy();
  EXPECT_TRUE(a == b);
  // same() asks whether both are one and the same list, whereas == compares the items. A deep copy
  // is equal but not the same.
  EXPECT_FALSE(a.same(b));
  EXPECT_TRUE(b.atHead());
  LinkedList<MString> c;
  c.insertAtEnd(MString("zzz"));
  // Assignment first drops the old "zzz", then copies the items of a, so later changes to c do not
  // reach a.
  c = a;
  EXPECT_TRUE(c == a);
  c.deepCopy(c);  // the same list: nothing happens
  EXPECT_EQ(c.count(), 3);
  EXPECT_TRUE(c.member(MString("two")));
  // A successful member() leaves the cursor on the item it found, so item() can fetch it directly.
  // A failed search, as below, leaves the cursor at the head where it was.
  EXPECT_STREQ(c.item()->c_str(), "two");
  c.toHead();
  EXPECT_FALSE(c.member(MString("changed")));
  EXPECT_TRUE(c.atHead());
  c.toTail();
  c.replace(MString("other"));
  EXPECT_TRUE(c != a);
}

// The pair owns the two new strings, and a pLinkedList given the pair takes the pair itself over
// without copying it.
HashCntr* pair(const char* k, const char* d) { return new HashCntr(new MString(k), new MString(d)); }

TEST(Containers, PairListsAndListDiff) {
  pLinkedList<HashCntr> a, b, out;
  a.insertAtEnd(pair("k1", "d1"));
  a.insertAtEnd(pair("k2", "d2"));
  a.insertAtEnd(pair("k3", "d3"));
  b.insertAtEnd(pair("k2", "d2"));
  b.insertAtEnd(pair("k3", "other"));
  // Moves the pairs of a that have no equal in b over to out. "k1" is absent from b and "k3" has
  // other data there, so both go; "k2" matches in key and data and stays in a. All three cursors
  // finish at the head.
  out.listDiff(a, b);
  EXPECT_EQ(a.count(), 1);
  EXPECT_STREQ(a.item()->key()->c_str(), "k2");
  ASSERT_EQ(out.count(), 2);
  EXPECT_STREQ(out.item()->key()->c_str(), "k1");
  EXPECT_TRUE(out.atHead() && a.atHead() && b.atHead());
  HashCntr probe(new MString("k3"), new MString("d3"));
  // The probe is a different object with equal key and data, so the search goes by content. It
  // stops on "k3", the second of two pairs, hence atTail().
  EXPECT_TRUE(out.member(probe));
  EXPECT_TRUE(out.atTail());

  pLinkedList<HashCntr> all, empty, moved;
  all.insertAtEnd(pair("x", "1"));
  all.insertAtEnd(pair("y", "2"));
  // With nothing to compare against, every pair moves and the source list is left empty.
  moved.listDiff(all, empty);
  EXPECT_TRUE(all.isEmpty());
  EXPECT_EQ(moved.count(), 2);

  pLinkedList<HashCntr> same;
  same.insertAtEnd(pair("x", "1"));
  same.insertAtEnd(pair("y", "2"));
  EXPECT_TRUE(same == moved);
  std::ostringstream text;
  text << *moved.item();
  EXPECT_EQ(text.str(), "x\n1");

  // A refused insert or replace takes the pair all the same (it is deleted).
  moved.toTail();
  // Stepping past the tail puts the cursor off right, the position in which both insertRight() and
  // replace() refuse.
  moved.next();
  std::string err = krntest::stderrOf([&] {
    moved.insertRight(pair("z", "z"));
    moved.replace(pair("z", "z"));
  });
  EXPECT_NE(err.find("insertRight: offRight in non-empty list"), std::string::npos);
  EXPECT_EQ(moved.count(), 2);
}

TEST(Containers, NextPrime) {
  // The result is the smallest prime not below n, and 2 for anything less. The inputs 9, 25, 49
  // and 121 are squares of primes, which a divisor search that stops just short of the square root
  // would wrongly accept.
  struct {
    int n, want;
  } cases[] = {{-5, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 3}, {8, 11}, {9, 11}, {25, 29}, {49, 53}, {64, 67}, {121, 127}};
  for (const auto& c : cases) EXPECT_EQ(nextPrime(c.n), c.want) << c.n;
}

TEST(Containers, TableSizesAndStatus) {
  // A requested size is raised to the next prime, so 25 gives 29 and 50 gives 53. Zero stands for
  // the default of 29, not for nextPrime(0), which is 2.
  for (auto [size, buckets] : {std::pair{0, 29}, {25, 29}, {50, 53}}) {
    StringTable t(size);
    EXPECT_EQ(t.bucketCount(), buckets) << size;
    EXPECT_EQ(t.status(), kHashOk);
  }
  StringTable t;
  EXPECT_EQ(t.bucketCount(), 29);
  EXPECT_EQ(t.currentKeys(), nullptr);
  EXPECT_EQ(t.keySize(), 0);
  t.insertElement("k", new MString("d"));
  EXPECT_EQ(t.status(), kHashOk);
  MString* second = new MString("second");
  // A second insert under the same key is refused: the first data stays in place, and the table
  // does not take over the new object, so the caller has to delete it.
  t.insertElement("k", second);
  EXPECT_EQ(t.status(), kHashDuplicate);
  delete second;  // still the caller's
  EXPECT_STREQ(t.item("k")->c_str(), "d");
  EXPECT_EQ(t.status(), kHashFound);
  EXPECT_EQ(t.item("none"), nullptr);
  EXPECT_EQ(t.status(), kHashNotFound);
  EXPECT_TRUE(t.keyExists("k"));
  EXPECT_EQ(t.status(), kHashNotFound);  // keyExists leaves the status
  t.replaceData("k", new MString("new"));
  EXPECT_EQ(t.status(), kHashReplaced);
  EXPECT_STREQ(t.item("k")->c_str(), "new");
  MString* orphan = new MString("x");
  // Replacing needs an existing key. With "none" absent, ownership stays here just as after a
  // duplicate insert.
  t.replaceData("none", orphan);
  EXPECT_EQ(t.status(), kHashNotFound);
  delete orphan;
  t.deleteElement("k");
  EXPECT_EQ(t.status(), kHashDeleted);
  t.deleteElement("k");
  EXPECT_EQ(t.status(), kHashNotFound);
  EXPECT_TRUE(t.empty());
}

std::string statsOf(const StringTable& t, const char* title, int indent) {
  std::ostringstream out;
  t.stats(title, indent, out);
  return out.str();
}

// Returns the number printed after the label, or -1 if the label is missing. std::stoi skips the
// blanks before the digits and stops at the line end.
int statLine(const std::string& stats, const std::string& label) {
  size_t at = stats.find(label);
  return at == std::string::npos ? -1 : std::stoi(stats.substr(at + label.size()));
}

TEST(Containers, GrowthPointsFromTheDefaultTable) {
  StringTable t;
  std::vector<std::pair<int, int>> grewAt;
  for (int i = 1; i <= 90; ++i) {
    int before = t.bucketCount();
    t.insertElement(MString(("key" + std::to_string(i)).c_str()), new MString("d"));
    std::string stats = statsOf(t, "", 0);
    int size = statLine(stats, "Table size:    ");
    if (size != before) grewAt.push_back({i, size});
    EXPECT_EQ(statLine(stats, "Table entries: "), i);
  }
  // The figures fit growth at the first insert that takes the count above 80 percent of the
  // buckets, to the next prime from one and a half times the size. For 29 buckets the mark is
  // 23.2, so entry 24 triggers it, and 43 is already prime; for 43 the mark is 34.4, so entry 35
  // leads from 64 to 67.
  std::vector<std::pair<int, int>> want = {{24, 43}, {35, 67}, {54, 101}, {81, 151}};
  EXPECT_EQ(grewAt, want);
  EXPECT_EQ(statLine(statsOf(t, "", 0), "Resize count:  "), 4);
  // Growing changes the bucket of many keys, so each one is looked up again to show that none was
  // lost.
  for (int i = 1; i <= 90; ++i) EXPECT_NE(t.item(MString(("key" + std::to_string(i)).c_str())), nullptr);
  // wipeOut() removes the entries but keeps the grown bucket array and the resize count. Only
  // newTable() returns to the default size and counts from zero again.
  t.wipeOut();
  EXPECT_EQ(t.length(), 0);
  EXPECT_EQ(t.bucketCount(), 151);
  EXPECT_EQ(t.resizeCount(), 4);
  t.newTable(0);
  EXPECT_EQ(t.bucketCount(), 29);
  EXPECT_EQ(t.resizeCount(), 0);
}

TEST(Containers, KeysComeBucketByBucket) {
  StringTable t;
  // Of 29 buckets, "B" (66) falls in bucket 8, "a" (97) and "~" (126) in 10.
  t.insertElement("a", new MString("1"));
  t.insertElement("~", new MString("2"));
  t.insertElement("B", new MString("3"));
  MString* keys = t.currentKeys();
  ASSERT_NE(keys, nullptr);
  ASSERT_EQ(t.keySize(), 3);
  // The order follows the bucket index, not the inserts: 66 modulo 29 is 8, while 97 and 126 both
  // leave 10. Inside bucket 10 the chain keeps insertion order, so "a" precedes "~".
  EXPECT_STREQ(keys[0].c_str(), "B");
  EXPECT_STREQ(keys[1].c_str(), "a");
  EXPECT_STREQ(keys[2].c_str(), "~");
}

TEST(Containers, StatsAndDumpTexts) {
  StringTable t;
  t.insertElement("a", new MString("1"));
  t.insertElement("~", new MString("2"));
  t.insertElement("B", new MString("3"));
  // The rule is shortened by the indent so that the line always ends at column 75: 2 blanks and 73
  // dashes here, 75 dashes in the dump without indent.
  const std::string rule73(73, '-');
  EXPECT_EQ(statsOf(t, "Messages", 2),
            "\n"
            "  Object type: MHashTable\n"
            "  " + rule73 + "\n"
            "  Messages\n"
            "  Table entries: 3\n"
            "  Table size:    29\n"
            "  Collisions:    1\n"
            "  Longest chain: 2\n"
            "  Resize count:  0\n"
            "\n");
  std::ostringstream dump;
  t.dump("", 0, dump);
  const std::string rule60(60, '-');
  // The dump repeats the statistics and then lists only buckets that hold something, each with its
  // index, a rule of 60 dashes and the key and data on separate lines. The pair sharing bucket 10
  // accounts for the one collision and the chain of 2.
  EXPECT_EQ(dump.str(),
            "\n"
            "Object type: MHashTable\n" + std::string(75, '-') + "\n"
            "Table entries: 3\n"
            "Table size:    29\n"
            "Collisions:    1\n"
            "Longest chain: 2\n"
            "Resize count:  0\n"
            "\n"
            "Hash Table Index(hash code): 8\n" + rule60 + "\n"
            "B\n3\n"
            "Hash Table Index(hash code): 10\n" + rule60 + "\n"
            "a\n1\n"
            "~\n2\n"
            "\n");
}

TEST(Containers, EmptyKeysAreReportedAndKept) {
  StringTable t;
  std::string err = stderrOf([&] { t.insertElement("", new MString("empty")); });
  EXPECT_NE(err.find("\nInsert with empty key value.\n"), std::string::npos);
  EXPECT_TRUE(t.keyExists(""));
  err = stderrOf([&] {
    MString* d = new MString("x");
    // The empty key is present from the insert above, so the table takes d over and it must not be
    // deleted here.
    t.replaceData("", d);
  });
  EXPECT_NE(err.find("\nReplace with empty key value.\n"), std::string::npos);
  err = stderrOf([&] { t.deleteElement(""); });
  EXPECT_NE(err.find("\nDelete with empty key.\n"), std::string::npos);
  EXPECT_TRUE(t.empty());
}

TEST(Containers, TableEquality) {
  StringTable a, b, c(50);
  for (StringTable* t : {&a, &b, &c}) t->insertElement("k", new MString("v"));
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a.same(a));
  // Tables a and b are equal because their keys and data match by content, though each holds its
  // own strings; same() is true only for the very same table.
  EXPECT_FALSE(a.same(b));
  EXPECT_TRUE(a != c);  // bucket counts differ
  b.replaceData("k", new MString("w"));
  EXPECT_TRUE(a != b);
}

}  // namespace
