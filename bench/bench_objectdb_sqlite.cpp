// The same workloads as bench_objectdb_classes.cpp on SQLite, as the
// baseline a run compares with: one transaction per commit, journal_mode
// DELETE, synchronous FULL, prepared statements, each object an INTEGER
// PRIMARY KEY row holding a blob of the object's stored size.
#include "bench/ProcessStatus.h"
#include "bench/SqliteBench.h"
#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoPersistMA.h"
#include "converter/objectdb/NeoStream.h"
#include "platform/toolbox/tests/TempDir.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The stored size of the benchmark's record (the object header and a long).
int32_t RecordSize() {
  CNeoFormatScope format(NeoDefaultFormat());
  CNeoPersistMA probe;
  return probe.getFileLength() + 4;
}

void SqliteFill(const std::string& path, int32_t n) {
  std::remove(path.c_str());
  Sqlite s(path);
  s.exec("CREATE TABLE objects(id INTEGER PRIMARY KEY, data BLOB)");
  const std::vector<uint8_t> blob(size_t(RecordSize()), 0x5A);
  sqlite3_stmt* insert = s.prepare("INSERT INTO objects(id, data) VALUES(?, ?)");
  s.exec("BEGIN");
  for (int32_t i = 1; i <= n; ++i) {
    sqlite3_bind_int(insert, 1, i);
    sqlite3_bind_blob(insert, 2, blob.data(), int(blob.size()), SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
    sqlite3_reset(insert);
  }
  s.exec("COMMIT");
  sqlite3_finalize(insert);
}

// The counters of bench_objectdb_classes.cpp.
void Report(benchmark::State& state, int32_t n, const ProcessFigures& figures, const std::string& path) {
  state.counters["record bytes"] = double(RecordSize()) * n;
  state.counters["file bytes"] = double(std::filesystem::file_size(path));
  figures.Report(state);
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_SqliteAddCommit(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  TempDir dir;
  const std::string path = dir.File("objects.sqlite");
  ProcessFigures figures;
  for (auto _ : state) {
    figures.Begin(state);
    SqliteFill(path, n);
    figures.End(state);
  }
  Report(state, n, figures, path);
}
BENCHMARK(BM_SqliteAddCommit)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_SqliteReopenFindAll(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  TempDir dir;
  const std::string path = dir.File("objects.sqlite");
  SqliteFill(path, n);
  ProcessFigures figures;
  for (auto _ : state) {
    figures.Begin(state);
    Sqlite s(path);
    sqlite3_stmt* find = s.prepare("SELECT data FROM objects WHERE id = ?");
    int32_t found = 0;
    // One read transaction: the file is locked and checked once, not at
    // every find.
    s.exec("BEGIN");
    for (int32_t id = 1; id <= n; ++id) {
      sqlite3_bind_int(find, 1, id);
      if (sqlite3_step(find) == SQLITE_ROW && sqlite3_column_bytes(find, 0) > 0) ++found;
      sqlite3_reset(find);
    }
    s.exec("COMMIT");
    sqlite3_finalize(find);
    if (found != n) state.SkipWithError("a row was not found");
    figures.End(state);
  }
  Report(state, n, figures, path);
}
BENCHMARK(BM_SqliteReopenFindAll)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_SqliteScan(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  TempDir dir;
  const std::string path = dir.File("objects.sqlite");
  SqliteFill(path, n);
  Sqlite s(path);
  ProcessFigures figures;
  for (auto _ : state) {
    figures.Begin(state);
    sqlite3_stmt* scan = s.prepare("SELECT id, data FROM objects");
    int32_t seen = 0;
    while (sqlite3_step(scan) == SQLITE_ROW) seen += sqlite3_column_bytes(scan, 1) > 0;
    sqlite3_finalize(scan);
    if (seen != n) state.SkipWithError("the scan missed rows");
    figures.End(state);
  }
  Report(state, n, figures, path);
}
BENCHMARK(BM_SqliteScan)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
