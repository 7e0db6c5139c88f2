// Object database: B-tree insertion, commit, reopening and search.
#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoFreeList.h"
#include "converter/objectdb/tests/NeoTreeSupport.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/tests/TempDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>

namespace {

// Inserts n keys (in a seeded random order) into one tree of a new file,
// commits, reopens the file and finds every key.
void BM_NodeInsertFind(benchmark::State& state) {
  EnsureKeyLeafClass();
  CNeoCache::FCacheSize = 256 * 1024 * 1024;
  const int32_t n = int32_t(state.range(0));
  std::vector<int32_t> keys(static_cast<size_t>(n));
  // Keys are 1 to n without duplicates, and the fixed seed gives every run of the same n the same
  // insertion order.
  std::iota(keys.begin(), keys.end(), 1);
  std::shuffle(keys.begin(), keys.end(), std::mt19937(42));
  TempDir dir;
  const std::string path = dir.File("bench.ovx");
  for (auto _ : state) {
    // Outlives the first database: its root is dropped there, then loaded again through the second
    // one.
    CKeyTree tree(true);
    NeoMark rootMark = 0;
    {
      CNeoDatabase db;
      db.setFileSpec(MakeFSSpec(path));
      db.createFile();
      db.open(fsRdWrPerm);
      db.guarded(kNeoWriteLock, [&] {
        for (int32_t key : keys) tree.insert(key);
        db.getStream(false)->setLength(db.getLength(), true);
        CNeoSysClassScope kind(kKeyLeafID);
        tree.fRoot->commit(db.getStream(false), false, false, true);
      });
      db.commit(false);
      // Must be read before drop() lets the root go; this mark is all the second half has to
      // locate the tree in the reopened file.
      rootMark = tree.fRoot->fMark;
      tree.drop();
      db.close(false);
    }
    CNeoDatabase db;
    db.setFileSpec(MakeFSSpec(path));
    db.open(fsRdPerm);
    int64_t found = 0;
    db.guarded(kNeoReadLock, [&] {
      // Searches start from this root, read by its mark, so they depend on what the commit wrote.
      tree.fRoot = CNeoNode::loadNode(kKeyLeafID, rootMark, &tree, kKeyLeafID);
      for (int32_t key : keys) {
        int16_t offset = 0;
        if (tree.find(key, &offset)) ++found;
      }
    });
    // As keys are distinct, 999 hits for n = 1000 means one is missing.
    if (found != n) state.SkipWithError("a key was not found");
    tree.drop();
    db.close(false);
  }
  // One item is a key both inserted and found: 5 iterations of 1000 keys count 5000.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_NodeInsertFind)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
