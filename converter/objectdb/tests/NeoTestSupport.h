// Helpers shared by the database engine's tests.
#pragma once

#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoRegister.h"
#include "converter/objectdb/NeoPersistMA.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Moves whole files between disk and byte vectors, overwrites bytes in place, turns a thrown
// Failure into a comparable error code, and registers the engine's classes on demand. The file
// helpers report no stream errors: a file that cannot be opened reads as an empty vector.
inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

inline void PatchFileBytes(const std::string& path, size_t offset, const std::vector<uint8_t>& data) {
  // Opening with both in and out, without trunc, keeps the bytes around the patch; the file must
  // already exist.
  std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(std::streamoff(offset));
  f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// The error a call fails with, or 0 when it succeeds.
template <class F>
OSErr FailureOf(F&& f) {
  try {
    // Only Failure is caught, so exceptions of other types pass through to the caller.
    f();
  } catch (const Failure& failure) {
    return failure.GetError();
  }
  return 0;
}

inline void EnsureEngineClasses() {
  // The base class ID stands for the whole set, so repeated calls register nothing twice.
  if (!CNeoMetaClass::IsValidID(kNeoPersistID)) NeoRegisterClasses();
}

// A persistent class whose record has a chosen length.
class CSizedObject : public CNeoPersistMA {
 public:
  explicit CSizedObject(int32_t length) : fLengthOnFile(length) {}
  // Read at each call, so changing the field later changes the reported length.
  int32_t getFileLength() const override { return fLengthOnFile; }
  int32_t fLengthOnFile;
};
