// Corruption sweep: seeded mutations of intact sample databases (byte
// flips and runs, telling values, truncations, copied structures and
// marks), aimed at the header, the class table, index nodes, the free-space
// list, records and blob data as the engine locates them. Every mutated
// file is opened and walked whole; it either reads or fails with a Failure,
// and afterwards the engine's globals, its refer and busy tables and its
// cache figures are as they were. A watchdog ends the process when one
// mutation runs past its time budget; the walk itself stops a loop by its
// step budget. AMPLI_SWEEP_MUTATIONS sets the number of mutations (default
// 10000), spread over the shards below.
#include "converter/objectdb/tests/NeoRobustSupport.h"
#include "converter/objectdb/tests/NeoTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int kShards = 10;
constexpr int64_t kDefaultMutations = 10000;
// Wall-clock budget of one open and walk; intact walks take well under a
// second even under the sanitizers.
constexpr auto kMutationBudget = std::chrono::seconds(60);

int64_t SweepMutations() {
  if (const char* text = std::getenv("AMPLI_SWEEP_MUTATIONS")) {
    const long long n = std::atoll(text);
    if (n > 0) return n;
  }
  return kDefaultMutations;
}

// Ends the process, naming the seed, when one mutation runs too long.
class Watchdog {
 public:
  Watchdog()
      : fThread([this] {
          std::unique_lock lock(fMutex);
          while (!fStop) {
            if (fArmed && std::chrono::steady_clock::now() - fStart > kMutationBudget) {
              std::fprintf(stderr, "hang: mutation seed %llu ran past its time budget\n",
                           static_cast<unsigned long long>(fSeed));
              std::fflush(stderr);
              std::_Exit(3);
            }
            fWake.wait_for(lock, std::chrono::milliseconds(200));
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(fMutex);
      fStop = true;
    }
    fWake.notify_all();
    fThread.join();
  }
  void arm(uint64_t seed) {
    std::lock_guard lock(fMutex);
    fSeed = seed;
    fStart = std::chrono::steady_clock::now();
    fArmed = true;
  }
  void disarm() {
    std::lock_guard lock(fMutex);
    fArmed = false;
  }

 private:
  std::mutex fMutex;
  std::condition_variable fWake;
  bool fStop = false;
  bool fArmed = false;
  uint64_t fSeed = 0;
  std::chrono::steady_clock::time_point fStart;
  std::thread fThread;
};

// One intact database of the sweep, its bytes and its regions.
struct BaseFile {
  const char* name;
  int32_t records;
  int32_t blobs;
  int32_t format;
  std::vector<uint8_t> bytes;
  std::vector<NeoRegion> regions;
};

class CorruptionSweep : public ::testing::TestWithParam<int> {
 protected:
  // The sample classes go with each test (the class table is emptied
  // around every test): the files are built under classes of their own.
  static void SetUpTestSuite() {
    SampleClasses building;
    dir = new TempDir;
    // The large file has multi-level trees; the small ones are walked
    // faster and carry the older record layouts.
    bases = new std::vector<BaseFile>{{"large", 3000, 60, 0, {}, {}},
                                      {"small", 150, 12, 0, {}, {}},
                                      {"format768", 120, 8, kNeoFormat768, {}, {}},
                                      {"format512", 120, 8, kNeoFormat512, {}, {}}};
    for (BaseFile& base : *bases) {
      const std::string path = dir->File(std::string(base.name) + ".ovx");
      BuildRobustDatabase(path, base.records, base.blobs, base.format);
      base.bytes = ReadFileBytes(path);
      base.regions = LocateRegions(path);
    }
  }
  static void TearDownTestSuite() {
    delete bases;
    delete dir;
    bases = nullptr;
    dir = nullptr;
  }
  SampleClasses sampleClasses;
  static TempDir* dir;
  static std::vector<BaseFile>* bases;
};
TempDir* CorruptionSweep::dir = nullptr;
std::vector<BaseFile>* CorruptionSweep::bases = nullptr;

TEST_F(CorruptionSweep, IntactFilesWalkWholeAndFindEveryObjectByID) {
  for (const BaseFile& base : *bases) {
    SCOPED_TRACE(base.name);
    const std::string path = dir->File("intact.ovx");
    WriteFileBytes(path, base.bytes);
    NeoWalkSummary walk;
    ASSERT_EQ(FailureOf([&] { walk = WalkDatabaseWhole(path); }), 0);
    EXPECT_EQ(walk.idMismatches, 0);
    std::vector<NeoID> classes{kNeoPersistID, kNeoBlobID, kSampleID};
    if (base.format == 0) classes.push_back(kSampleSubID);
    EXPECT_EQ(walk.classes, classes);
    EXPECT_GT(walk.contents.freeExtents, 0);
    const size_t removed = size_t(base.records / 7) + size_t(base.blobs / 3);
    EXPECT_GE(walk.contents.objects.size() + removed + 2, size_t(base.records + base.blobs));
    // Every kind of structure was found.
    for (int kind = 0; kind < int(NeoRegionKind::kCount); ++kind)
      EXPECT_TRUE(std::any_of(base.regions.begin(), base.regions.end(),
                              [&](const NeoRegion& r) { return int(r.kind) == kind; }))
          << "kind " << kind;
    NeoWalkSummary written;
    ASSERT_EQ(FailureOf([&] { written = WalkDatabaseWhole(path, fsRdWrPerm); }), 0);
    EXPECT_EQ(written, walk);
  }
}

TEST_P(CorruptionSweep, MutatedFilesReadOrFailCleanly) {
  const int shard = GetParam();
  const int64_t total = SweepMutations();
  const int64_t first = total * shard / kShards;
  const int64_t last = total * (shard + 1) / kShards;
  const std::string path = dir->File("mutated-" + std::to_string(shard) + ".ovx");
  Watchdog watchdog;

  const int32_t cacheUsed = CNeoCache::FCacheUsed;
  int64_t read = 0, failed = 0;
  std::map<OSErr, int64_t> errors;
  for (int64_t n = first; n < last; ++n) {
    const uint64_t seed = uint64_t(n);
    // Mostly the large file; every base gets its share.
    const BaseFile& base = (*bases)[n % 4 == 3 ? size_t(1 + (n / 4) % 3) : 0];
    std::vector<uint8_t> bytes = base.bytes;
    const std::string what = MutateDatabase(bytes, base.regions, seed);
    WriteFileBytes(path, bytes);
    const int8_t permission = n % 5 == 4 ? fsRdWrPerm : fsRdPerm;

    watchdog.arm(seed);
    bool ok = false;
    try {
      WalkDatabaseWhole(path, permission);
      ok = true;
    } catch (const Failure& failure) {
      ++errors[failure.GetError()];
    } catch (const NeoStepBudgetExceeded& e) {
      ADD_FAILURE() << "seed " << seed << " (" << base.name << ": " << what << "): walk ran past its step budget ("
                    << e.steps << " steps)";
    } catch (const std::exception& e) {
      ADD_FAILURE() << "seed " << seed << " (" << base.name << ": " << what << "): not a Failure: " << e.what();
    }
    watchdog.disarm();
    (ok ? read : failed) += 1;

    // The engine's state is as before.
    const bool clean = gNeoDatabase == nullptr && CNeoPersist::FReferTableIndex == 0 &&
                       CNeoPersist::FBusyTableIndex == 0 && CNeoMetaClass::FSysClassID == 0 &&
                       CNeoMetaClass::FObjClassID == 0 && CNeoCache::FCacheUsed == cacheUsed;
    if (!clean) {
      ADD_FAILURE() << "seed " << seed << " (" << base.name << ": " << what << "): engine state not restored: db "
                    << gNeoDatabase << " refer " << CNeoPersist::FReferTableIndex << " busy "
                    << CNeoPersist::FBusyTableIndex << " sys " << CNeoMetaClass::FSysClassID << " obj "
                    << CNeoMetaClass::FObjClassID << " cache " << CNeoCache::FCacheUsed - cacheUsed;
      gNeoDatabase = nullptr;
      CNeoPersist::unwindTables(0);
      CNeoMetaClass::FSysClassID = 0;
      CNeoMetaClass::FObjClassID = 0;
      return;
    }
  }
  std::string summary;
  for (const auto& [error, count] : errors) summary += " " + std::to_string(error) + ":" + std::to_string(count);
  std::printf("shard %d: %lld mutations, %lld read, %lld failed cleanly (errors%s)\n", shard,
              static_cast<long long>(last - first), static_cast<long long>(read), static_cast<long long>(failed),
              summary.c_str());
}

INSTANTIATE_TEST_SUITE_P(Shards, CorruptionSweep, ::testing::Range(0, kShards));

}  // namespace
