#include "converter/objectdb/tests/NeoDatabaseFixture.h"
#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoInode.h"
#include "platform/toolbox/ByteOrder.h"

#include <random>
#include <set>

namespace {

using Extents = std::vector<std::pair<NeoMark, int32_t>>;

// Reads a key tree and the free-space list straight from the file's bytes
// and checks their structure; answers the keys in order.
class FileChecker {
 public:
  explicit FileChecker(const std::string& path) : fBytes(ReadFileBytes(path)) {}

  std::vector<int32_t> keys(NeoMark root) {
    std::vector<int32_t> out;
    if (root) walk(root, true, 0, out, false);
    return out;
  }
  Extents freeExtents() {
    std::vector<int32_t> flat;
    const NeoMark root = bytes::GetBE32(fBytes.data() + 4);
    if (root) walk(root, true, 0, flat, true);
    Extents out;
    for (size_t i = 0; i + 1 < flat.size(); i += 2) out.emplace_back(NeoMark(flat[i]), flat[i + 1]);
    return out;
  }
  // Records of the walked nodes, [mark, mark + 136 or 264).
  Extents fRecords;

 private:
  void walk(NeoMark mark, bool root, int depth, std::vector<int32_t>& out, bool freeList) {
    ASSERT_LT(depth, 20);
    ASSERT_TRUE(mark >= 256 && mark % 8 == 0);
    const bool leaf = (fBytes.at(mark) & 0x80) != 0;
    EXPECT_EQ((fBytes.at(mark) & 0x40) != 0, root);
    const int32_t length = leaf && freeList ? 264 : 136;
    ASSERT_LE(size_t(mark) + size_t(length), fBytes.size());
    fRecords.emplace_back(mark, length);
    const int count = bytes::GetBE16(fBytes.data() + mark + 6);
    ASSERT_LE(count, 32);
    ASSERT_TRUE(count > 0 || (leaf && root));
    const uint8_t* at = fBytes.data() + mark + 8;
    for (int i = 0; i < count; ++i) {
      if (!leaf) {
        walk(bytes::GetBE32(at + 4 * i), false, depth + 1, out, freeList);
      } else if (freeList) {
        out.push_back(int32_t(bytes::GetBE32(at + 8 * i)));
        out.push_back(int32_t(bytes::GetBE32(at + 8 * i + 4)));
      } else {
        out.push_back(int32_t(bytes::GetBE32(at + 4 * i)));
      }
    }
  }
  std::vector<uint8_t> fBytes;
};

class NodeFileTest : public DatabaseFixture {
 protected:
  void TearDown() override {
    tree.drop();
    DatabaseFixture::TearDown();
  }
  void commit() {
    run([&] {
      // The file is grown to the database's length first, as the database's
      // own commit does before it writes its trees.
      db->getStream(false)->setLength(db->getLength(), true);
      CNeoSysClassScope kind(kKeyLeafID);
      if (tree.fRoot) tree.fRoot->commit(db->getStream(false), false, false, true);
    });
    db->commit(false);
  }
  NeoMark rootMark() const { return tree.fRoot ? tree.fRoot->fMark : 0; }
  // Reopens the file and loads the tree's root from `mark`.
  void reopen(NeoMark mark) {
    tree.drop();
    close();
    open(false);
    if (mark) {
      tree.fRoot = run([&] { return CNeoNode::loadNode(kKeyLeafID, mark, &tree, kKeyLeafID); });
    }
  }

  CKeyTree tree{true};
};

// Seeded random insertions and removals against std::set, in a file: the
// tree is verified after every step, and after every commit the file's
// records are read back and checked.
TEST_F(NodeFileTest, RandomInsertionsAndRemovalsKeepTheFileSound) {
  std::mt19937 random(9876);
  std::set<int32_t> model;
  for (int step = 1; step <= 10000; ++step) {
    const int32_t key = int32_t(random() % 3000) + 1;
    const bool grow = ((step / 2500) % 2) == 0;
    if ((random() % 100) < (grow ? 75u : 20u)) {
      if (model.insert(key).second) run([&] { tree.insert(key); });
    } else if (!model.empty()) {
      auto it = model.lower_bound(key);
      if (it == model.end()) it = model.begin();
      ASSERT_TRUE(run([&] { return tree.remove(*it); }));
      model.erase(it);
    }
    ASSERT_NO_THROW(run([&] { tree.verify(); })) << "step " << step;
    if (step % 250 == 0) {
      commit();
      FileChecker file(path);
      ASSERT_EQ(file.keys(rootMark()), std::vector<int32_t>(model.begin(), model.end())) << step;
      Extents all = file.freeExtents();
      for (size_t i = 1; i < all.size(); ++i)
        ASSERT_LT(uint64_t(all[i - 1].first) + uint64_t(all[i - 1].second), all[i].first);
      all.insert(all.end(), file.fRecords.begin(), file.fRecords.end());
      std::sort(all.begin(), all.end());
      for (size_t i = 1; i < all.size(); ++i)  // no free extent overlaps a live record
        ASSERT_LE(uint64_t(all[i - 1].first) + uint64_t(all[i - 1].second), all[i].first) << step;
    }
    if (step % 2000 == 0) {
      const NeoMark mark = rootMark();
      reopen(mark);
      ASSERT_EQ(run([&] { return tree.keys(); }), std::vector<int32_t>(model.begin(), model.end()));
    }
  }
}

TEST_F(NodeFileTest, AnInnerNodeTakes136BytesAnd264UnderVersion512) {
  CNeoInode node;
  EXPECT_EQ(NeoFileLengthUnder(node, NeoGetFormat(kNeoFormat770, 0)), 136);
  EXPECT_EQ(NeoFileLengthUnder(node, NeoGetFormat(kNeoFormat512, 0)), 264);
}

// Damaged node records fail with -32768: counts beyond capacity, children
// that point at their own node or an ancestor, marks past the end.
TEST_F(NodeFileTest, DamagedNodeRecordsFailCleanly) {
  for (int32_t key = 1; key <= 400; ++key) run([&] { tree.insert(key); });
  commit();
  const NeoMark root = rootMark();
  ASSERT_FALSE(tree.fRoot->fLeaf);
  const NeoMark child = static_cast<CNeoInode*>(tree.fRoot)->fEntry[1].fMark;
  tree.drop();
  close();
  const std::vector<uint8_t> good = ReadFileBytes(path);
  auto put32 = [](uint32_t v) {
    std::vector<uint8_t> b(4);
    bytes::PutBE32(b.data(), v);
    return b;
  };
  struct Case {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"root count 33", root + 6, {0, 33}},
      {"root count 0", root + 6, {0, 0}},
      {"leaf count 200", child + 6, {0, 200}},
      {"child is its parent", root + 8 + 4, put32(root)},
      {"child mark past the end", root + 8 + 4, put32(uint32_t(good.size()))},
      {"child mark inside the header", root + 8 + 4, put32(8)},
      {"child mark not a multiple of 8", root + 8 + 4, put32(child + 4)},
      {"negative count", child + 6, {0xFF, 0xFE}},
  };
  for (const Case& c : cases) {
    WriteFileBytes(path, good);
    PatchFileBytes(path, c.at, c.bytes);
    reopen(0);
    const OSErr err = FailureOf([&] {
      tree.fRoot = run([&] { return CNeoNode::loadNode(kKeyLeafID, root, &tree, kKeyLeafID); });
      run([&] { tree.keys(); });
    });
    EXPECT_EQ(err, kAssertionFailed) << c.what;
  }
  // The undamaged file reads back whole.
  WriteFileBytes(path, good);
  reopen(root);
  EXPECT_EQ(run([&] { return tree.keys().size(); }), 400u);
}

}  // namespace
