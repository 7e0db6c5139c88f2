// Common types and constants of the object database engine.
#pragma once

#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>

// A 32-bit signed object or class ID; 0 means none.
using NeoID = int32_t;
// A byte position in a database file; 0 (kNeoMinMark) means "no record".
using NeoMark = uint32_t;
// The four-character code of the property being transferred.
using NeoTag = OSType;

constexpr NeoMark kNeoMinMark = 0;
// Bytes reserved at the start of every database file for its header.
constexpr uint32_t kNeoDatabaseHeadSpace = 256;

// Tags handed to the stream operations (no stream of this system uses them).
// kNeoNullTag ('null') comes with the model's field-stream interface, which
// the records of the archive write through.
constexpr NeoTag kNeoObjectTag = 0x7F626A20;  // commit and read of a whole object

// Class IDs of the engine's own classes.
constexpr NeoID kNeoNullClassID = 0;
constexpr NeoID kNeoPersistID = 1;
constexpr NeoID kNeoClassID = 3;
constexpr NeoID kNeoSubclassID = 4;
constexpr NeoID kNeoFreeListID = 5;
constexpr NeoID kNeoInodeID = 6;
constexpr NeoID kNeoIDIndexID = 7;

// Format versions of database files.
constexpr int32_t kNeoFormat512 = 0x0200;
constexpr int32_t kNeoFormat768 = 0x0300;
constexpr int32_t kNeoFormat769 = 0x0301;
constexpr int32_t kNeoFormat770 = 0x0302;

// Stream types.
constexpr OSType kNeoFileStreamType = FourCharCode("file");
constexpr OSType kNeoStreamMAType = FourCharCode("sMA ");

// Access modes handed to the database's lock hook.
constexpr int16_t kNeoReadLock = 1;
constexpr int16_t kNeoWriteLock = 2;

// Engine checks: a condition that does not hold raises -32768.
// The condition is tested in line: engine checks sit on every tree step.
#define NEO_ASSERT(cond)                                                 \
  do {                                                                   \
    if (!static_cast<bool>(cond)) FailAssert(false, #cond);              \
  } while (0)

// Runs a clean-up step whose failure has nowhere to go: in a destructor, or
// while another failure is already on its way out. Its own failure is
// dropped; every caller says why nothing is lost by that.
template <class Step>
void NeoQuietly(Step&& step) noexcept {
  try {
    step();
  } catch (...) {
    // Dropped on purpose; see the caller.
  }
}

// Sets a variable for one scope and gives it back its previous value on
// every path.
template <class T>
class CNeoValueScope {
 public:
  CNeoValueScope(T& variable, T value) : fVariable(variable), fSaved(variable) { fVariable = value; }
  ~CNeoValueScope() { fVariable = fSaved; }
  CNeoValueScope(const CNeoValueScope&) = delete;
  CNeoValueScope& operator=(const CNeoValueScope&) = delete;

 private:
  T& fVariable;
  T fSaved;
};
