// Every test of this program starts with the object database engine as a
// new process has it: no persistent class registered and the engine's
// reference and busy tables allocated. A converter started and ended by an
// earlier test (its application registers the classes and frees the tables
// when it goes) or records written by one (their classes stay registered)
// would otherwise decide what the next test finds.
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoPersist.h"
#include "converter/objectdb/app/NeoApp.h"
#include "platform/toolbox/Memory.h"

#include <gtest/gtest.h>

namespace {

CNeoPersist** NewTable(int32_t entries) {
  return reinterpret_cast<CNeoPersist**>(NewPtrClear(Size(entries * int32_t(sizeof(CNeoPersist*)))));
}

class FreshEngineFixture : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    if (gNeoApp) return;  // an application left running owns the engine
    CNeoMetaClass::releaseAll();
    if (!CNeoPersist::FReferTable) {
      CNeoPersist::FReferTable = NewTable(kNeoReferTableSize);
      CNeoPersist::FReferTableIndex = 0;
    }
    if (!CNeoPersist::FBusyTable) {
      CNeoPersist::FBusyTable = NewTable(kNeoBusyTableSize);
      CNeoPersist::FBusyTableIndex = 0;
    }
  }
};

const bool kInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshEngineFixture);
  return true;
}();

}  // namespace
