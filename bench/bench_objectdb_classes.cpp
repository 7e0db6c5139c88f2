// Object database through its class table: adding and committing objects,
// reopening and finding each by ID, and walking a class with an iterator
// (also within the cache budget the program's start-up sets).
// Each reports the peak resident memory of its runs (and its growth over
// a run), the read and write calls, the records' stored bytes and the
// file's size.
#include "bench/ProcessStatus.h"
#include "converter/objectdb/NeoClass.h"
#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoIterator.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoRegister.h"
#include "converter/objectdb/NeoStream.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/tests/TempDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr NeoID kBenchClassID = 20;

// A small record: the object header and one long.
class CBenchRecord : public CNeoPersistMA {
 public:
  explicit CBenchRecord(int32_t value = 0) : fValue(value) {}
  static CNeoPersist* getOne() { return new CBenchRecord; }
  NeoID getClassID() const override { return kBenchClassID; }
  int32_t getFileLength() const override { return CNeoPersistMA::getFileLength() + 4; }
  void readObject(CNeoStream& stream, NeoTag tag) override {
    CNeoPersistMA::readObject(stream, tag);
    fValue = stream.readLong(kNeoNullTag);
  }
  void writeObject(CNeoStream& stream, NeoTag tag) override {
    CNeoPersistMA::writeObject(stream, tag);
    stream.writeLong(fValue, kNeoNullTag);
  }
  int32_t fValue;
};

void EnsureBenchClasses() {
  if (!CNeoMetaClass::IsValidID(kNeoPersistID)) NeoRegisterClasses();
  if (!CNeoMetaClass::IsValidID(kBenchClassID))
    new CNeoMetaClass(kBenchClassID, kNeoPersistID, "CBenchRecord", &CBenchRecord::getOne, nullptr);
}

// Budgets: adding keeps every new object in memory until the commit; reading
// works within a budget far below the file's objects, purging as it goes:
// the 2,000 KiB that SQLite's default page cache takes in the runs beside it.
constexpr int32_t kWriteBudget = 16 << 20;
// The write budget for n new objects (about 64 bytes of cache each).
int32_t WriteBudget(int32_t n) { return std::max(kWriteBudget, n * 96); }
constexpr int32_t kReadBudget = 2000 * 1024;

struct BenchFile {
  TempDir dir;
  std::string path = dir.File("classes.ovx");
};

std::unique_ptr<CNeoDatabase> Open(const std::string& path, bool create, int8_t permission) {
  auto db = std::make_unique<CNeoDatabase>();
  db->setFileSpec(MakeFSSpec(path));
  if (create) db->createFile();
  db->open(permission);
  return db;
}

void Fill(const std::string& path, int32_t n) {
  auto db = Open(path, true, fsRdWrPerm);
  for (int32_t i = 0; i < n; ++i) {
    auto* record = new CBenchRecord(i);
    db->addObject(record);
    record->decRefCnt();
  }
  db->commit(false);
  db->close(false);
}

class PeakCache {
 public:
  void sample() { fPeak = std::max(fPeak, CNeoCache::FCacheUsed); }
  int32_t fPeak = 0;
};

// Sets the cache budget for one benchmark and restores the previous one.
class BudgetScope {
 public:
  BudgetScope() : fSaved(CNeoCache::FCacheSize) {}
  ~BudgetScope() { CNeoCache::FCacheSize = fSaved; }
  void set(int32_t budget) { CNeoCache::FCacheSize = budget; }

 private:
  int32_t fSaved;
};

// The stored bytes of n benchmark records (each record's own bytes, as the
// SQLite baseline stores them).
double RecordBytes(int32_t n) {
  CNeoFormatScope format(NeoDefaultFormat());
  return double(CBenchRecord().getFileLength()) * n;
}

void Report(benchmark::State& state, const PeakCache& peak, int32_t budget, int32_t n, const ProcessFigures& figures,
            const std::string& path) {
  state.counters["peakCacheMB"] = peak.fPeak / 1048576.0;
  state.counters["budgetMB"] = budget / 1048576.0;
  state.counters["record bytes"] = RecordBytes(n);
  state.counters["file bytes"] = double(std::filesystem::file_size(path));
  figures.Report(state);
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_AddCommit(benchmark::State& state) {
  EnsureBenchClasses();
  BudgetScope budget;
  const int32_t n = int32_t(state.range(0));
  budget.set(WriteBudget(n));
  BenchFile file;
  PeakCache peak;
  ProcessFigures figures;
  for (auto _ : state) {
    figures.Begin(state);
    auto db = Open(file.path, true, fsRdWrPerm);
    for (int32_t i = 0; i < n; ++i) {
      auto* record = new CBenchRecord(i);
      db->addObject(record);
      record->decRefCnt();
    }
    peak.sample();
    db->commit(false);
    db->close(false);
    figures.End(state);
  }
  Report(state, peak, WriteBudget(n), n, figures, file.path);
}
BENCHMARK(BM_AddCommit)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ReopenFindAll(benchmark::State& state) {
  EnsureBenchClasses();
  BudgetScope budget;
  const int32_t n = int32_t(state.range(0));
  BenchFile file;
  budget.set(WriteBudget(n));
  Fill(file.path, n);
  budget.set(kReadBudget);
  PeakCache peak;
  ProcessFigures figures;
  for (auto _ : state) {
    figures.Begin(state);
    auto db = Open(file.path, false, fsRdPerm);
    int32_t found = 0;
    for (NeoID id = 1; id <= n; ++id) {
      CNeoPersist* object = CNeoDatabase::findByID(db.get(), kBenchClassID, id, false);
      if (object && object->fID == id) ++found;
      if (object) object->decRefCnt();
      peak.sample();
    }
    if (found != n) state.SkipWithError("an object was not found");
    db->close(false);
    figures.End(state);
  }
  Report(state, peak, kReadBudget, n, figures, file.path);
}
BENCHMARK(BM_ReopenFindAll)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Fills a file with n objects, sets the budget `readBudget` answers, then
// walks the class.
template <class ReadBudget>
void WalkAll(benchmark::State& state, ReadBudget readBudget) {
  EnsureBenchClasses();
  BudgetScope budget;
  const int32_t n = int32_t(state.range(0));
  BenchFile file;
  budget.set(WriteBudget(n));
  Fill(file.path, n);
  const int32_t walkBudget = readBudget();
  budget.set(walkBudget);
  auto db = Open(file.path, false, fsRdPerm);
  PeakCache peak;
  ProcessFigures figures;
  for (auto _ : state) {
    figures.Begin(state);
    int32_t seen = 0;
    std::unique_ptr<CNeoIndexIterator> it(db->makeIterator(kBenchClassID, nullptr, false, true));
    for (CNeoPersist* object = it->currentObject(); object; object = it->nextObject()) {
      ++seen;
      object->decRefCnt();
      peak.sample();
    }
    if (seen != n) state.SkipWithError("the walk missed objects");
    figures.End(state);
  }
  db->close(false);
  Report(state, peak, walkBudget, n, figures, file.path);
}

void BM_IterateAll(benchmark::State& state) {
  WalkAll(state, [] { return kReadBudget; });
}
BENCHMARK(BM_IterateAll)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The walk within the budget the program's start-up sets from the memory
// this process can use (FreeMem measured, as the program measures it).
void BM_IterateAllAtStartupBudget(benchmark::State& state) {
  WalkAll(state, [] {
    UseMeasuredFreeMem();
    CNeoCache::initCacheSize();
    return CNeoCache::FCacheSize;
  });
}
BENCHMARK(BM_IterateAllAtStartupBudget)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
