// Fuzz target: the input is a database file and a journal beside it: a
// 4-byte count (most significant byte first) of the journal's bytes, which
// end the input, then the file's bytes (an input shorter than 4 bytes is a
// file alone). The file is opened read-only and walked whole (every class,
// every object by iterator and by ID, every blob byte, the length index and
// the free-space list), then opened for writing, which judges the journal
// and may roll it back, and walked again. Any outcome but reading or a
// Failure is a finding, and so is a walk past its step budget or an engine
// state (tables, globals, cache figure) left changed.
#include "converter/objectdb/tests/NeoRobustSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
SampleClasses* gClasses = nullptr;
std::string gPath;

void Put(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

void Walk(int8_t permission) {
  try {
    WalkDatabaseWhole(gPath, permission);
  } catch (const Failure&) {
  } catch (const NeoStepBudgetExceeded& e) {
    std::fprintf(stderr, "walk ran past its step budget (%lld steps)\n", static_cast<long long>(e.steps));
    std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gClasses = new SampleClasses;
  (void)NeoDefaultFormat();
  // The scratch file lives in memory where it can (a commit's rollback and
  // a journal's deletion make the file and its folder durable, which on a
  // disk would cost more than the rest of a run).
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder = tmp && *tmp ? tmp : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  gPath = folder + "/objectdb-fuzz-" + std::to_string(::getpid()) + ".ovx";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t journal = 0;
  if (size >= 4) {
    journal = (size_t(data[0]) << 24) | (size_t(data[1]) << 16) | (size_t(data[2]) << 8) | data[3];
    journal = std::min(journal, size - 4);
    data += 4;
    size -= 4;
  }
  Put(gPath, data, size - journal);
  std::remove((gPath + "-journal~").c_str());
  if (journal)
    Put(gPath + "-journal", data + size - journal, journal);
  else
    std::remove((gPath + "-journal").c_str());
  const int32_t cacheUsed = CNeoCache::FCacheUsed;
  Walk(fsRdPerm);
  Walk(fsRdWrPerm);
  if (gNeoDatabase || CNeoPersist::FReferTableIndex || CNeoPersist::FBusyTableIndex ||
      CNeoMetaClass::FSysClassID || CNeoMetaClass::FObjClassID || CNeoCache::FCacheUsed != cacheUsed) {
    std::fprintf(stderr, "engine state not restored\n");
    std::abort();
  }
  return 0;
}
