// What the archive benchmarks and their SQLite baseline share: the archive
// of n document records saved and committed, the bytes each record is
// stored as, and the process's system calls and peak memory over a run.
#pragma once

#include "bench/ProcessStatus.h"
#include "converter/archive/tests/ArchiveTestKit.h"
#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoStream.h"
#include "converter/objectdb/tests/NeoTestSupport.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/tests/TempDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

// The document record i of an archive (the nine kinds in turn, keys drawn
// from `random`), with one reference for the caller.
inline CPCRDocData* NextArchiveRecord(int32_t i, std::mt19937& random) {
  return MakeDocumentRecord(DocumentKinds()[size_t(i) % DocumentKinds().size()].first, random());
}

// Writes an archive of n records at the host's folder/Archive.PCR.
inline void SaveArchive(int32_t n) {
  auto document = std::make_unique<TSortedParent>();
  document->CreateDatabaseFile(9997, FourCharCode("PCR "));
  document->OpenDatabase(document->getDatabase());
  std::mt19937 random(5);
  for (int32_t i = 0; i < n; ++i) {
    CPCRDocData* record = NextArchiveRecord(i, random);
    document->AddRecord(record);
    record->decRefCnt();
  }
  document->CommitChanges();
  document->Close();
}

struct ArchiveBench {
  ArchiveBench() : host(dir.File("")) {
    EnsureArchiveSchema();
    host.fFolder.pop_back();  // no trailing '/'
  }
  TempDir dir;
  TestHost host;
  BudgetScope budget{64 * 1024 * 1024};
};

// The bytes of the n records of SaveArchive as the archive's file stream
// writes them (the stored header and fields, without the rest of each
// record's reserved space): each is written through a file stream into a
// scratch file and read back.
inline std::vector<std::vector<uint8_t>> ArchiveRecordBytes(const std::string& scratch, int32_t n) {
  CNeoFileStream stream(nullptr);
  OpenScratchStream(stream, scratch, 8192);
  constexpr uint32_t kAt = kNeoDatabaseHeadSpace;
  std::vector<std::vector<uint8_t>> rows;
  std::mt19937 random(5);
  for (int32_t i = 0; i < n; ++i) {
    CPCRDocData* record = NextArchiveRecord(i, random);
    record->fMark = kAt;
    record->writeObject(stream, kNeoObjectTag);
    const uint32_t end = stream.getMark();
    stream.flush(false);
    record->fMark = 0;
    record->decRefCnt();
    std::vector<uint8_t> bytes(end - kAt);
    stream.setMark(kAt);
    stream.readRaw(bytes.data(), int32_t(bytes.size()));
    rows.push_back(std::move(bytes));
  }
  stream.close();
  return rows;
}

