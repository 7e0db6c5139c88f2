// The archive benchmarks' work on SQLite, the baseline a run compares with:
// one row per record (INTEGER PRIMARY KEY, a blob of the record's stored
// bytes as the archive writes them), one transaction, the default rollback
// journal (DELETE), synchronous FULL, a prepared statement. The open reads
// every row in key order and checks its bytes.
#include "bench/ArchiveBench.h"
#include "bench/SqliteBench.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

namespace {

void SqliteSave(const std::string& path, const std::vector<std::vector<uint8_t>>& rows) {
  std::remove(path.c_str());
  Sqlite s(path);
  s.exec("CREATE TABLE records(id INTEGER PRIMARY KEY, data BLOB)");
  sqlite3_stmt* insert = s.prepare("INSERT INTO records(id, data) VALUES(?, ?)");
  s.exec("BEGIN");
  for (size_t i = 0; i < rows.size(); ++i) {
    sqlite3_bind_int(insert, 1, int(i + 1));
    sqlite3_bind_blob(insert, 2, rows[i].data(), int(rows[i].size()), SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
    sqlite3_reset(insert);
  }
  s.exec("COMMIT");
  sqlite3_finalize(insert);
}

// Reads every row in key order; answers how many hold their record's bytes.
int32_t SqliteOpenAndCheck(const std::string& path, const std::vector<std::vector<uint8_t>>& rows) {
  Sqlite s(path);
  sqlite3_stmt* scan = s.prepare("SELECT id, data FROM records ORDER BY id");
  int32_t good = 0;
  while (sqlite3_step(scan) == SQLITE_ROW) {
    const int64_t id = sqlite3_column_int64(scan, 0);
    const void* data = sqlite3_column_blob(scan, 1);
    const size_t size = size_t(sqlite3_column_bytes(scan, 1));
    if (id >= 1 && size_t(id) <= rows.size() && rows[size_t(id - 1)].size() == size &&
        std::memcmp(rows[size_t(id - 1)].data(), data, size) == 0)
      ++good;
  }
  sqlite3_finalize(scan);
  return good;
}

void BM_SqliteSaveAndCommit(benchmark::State& state) {
  ArchiveBench bench;
  const int32_t n = int32_t(state.range(0));
  const auto rows = ArchiveRecordBytes(bench.dir.File("records.scratch"), n);
  const std::string path = bench.dir.File("records.sqlite");
  ProcessFigures figures;
  for (auto _ : state) {
    figures.Begin(state);
    SqliteSave(path, rows);
    figures.End(state);
  }
  figures.Report(state);
  size_t bytes = 0;
  for (const auto& row : rows) bytes += row.size();
  state.counters["records"] = double(n);
  state.counters["record bytes"] = double(bytes);
  state.counters["records/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["file bytes"] = double(ReadFileBytes(path).size());
}

void BM_SqliteOpenAndReadAll(benchmark::State& state) {
  ArchiveBench bench;
  const int32_t n = int32_t(state.range(0));
  const auto rows = ArchiveRecordBytes(bench.dir.File("records.scratch"), n);
  const std::string path = bench.dir.File("records.sqlite");
  SqliteSave(path, rows);
  int32_t good = 0;
  ProcessFigures figures;
  for (auto _ : state) {
    figures.Begin(state);
    good = SqliteOpenAndCheck(path, rows);
    figures.End(state);
  }
  if (good != n) state.SkipWithError("a row went missing or changed");
  figures.Report(state);
  state.counters["records"] = double(good);
  state.counters["records/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_SqliteSaveAndCommit)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteOpenAndReadAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
