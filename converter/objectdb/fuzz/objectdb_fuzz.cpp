// Fuzz target: the input bytes are written to a scratch file, which is
// opened read-only and walked whole (every class, every object by iterator
// and by ID, every blob byte, the length index and the free-space list).
// Any outcome but reading or a Failure is a finding, and so is a walk past
// its step budget or an engine state (tables, globals, cache figure) left
// changed.
#include "converter/objectdb/tests/NeoRobustSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
SampleClasses* gClasses = nullptr;
std::string gPath;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gClasses = new SampleClasses;
  (void)NeoDefaultFormat();
  const char* tmp = std::getenv("TMPDIR");
  gPath = std::string(tmp && *tmp ? tmp : "/tmp") + "/objectdb-fuzz-" + std::to_string(::getpid()) + ".ovx";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(gPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  const int32_t cacheUsed = CNeoCache::FCacheUsed;
  try {
    WalkDatabaseWhole(gPath);
  } catch (const Failure&) {
  } catch (const NeoStepBudgetExceeded& e) {
    std::fprintf(stderr, "walk ran past its step budget (%lld steps)\n", static_cast<long long>(e.steps));
    std::abort();
  }
  if (gNeoDatabase || CNeoPersist::FReferTableIndex || CNeoPersist::FBusyTableIndex ||
      CNeoMetaClass::FSysClassID || CNeoMetaClass::FObjClassID || CNeoCache::FCacheUsed != cacheUsed) {
    std::fprintf(stderr, "engine state not restored\n");
    std::abort();
  }
  return 0;
}
