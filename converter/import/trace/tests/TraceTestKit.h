// Test kit of the trace-file library: a scratch data fork open for reading
// and writing, its bytes, and trace files written byte by byte in a given
// byte order (independently of the library's own coding).
#pragma once

#include "converter/import/trace/TraceFile.h"
#include "converter/import/trace/tests/HandWrittenTrace.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  return Bytes(text.begin(), text.end());
}

inline void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// One open data fork in a scratch folder.
class ScratchFork {
 public:
  explicit ScratchFork(const std::string& name, const Bytes& contents = {}, int8_t permission = fsRdWrPerm)
      : fPath(fDir.File(name)) {
    WriteFileBytes(fPath, contents);
    const FSSpec spec = MakeFSSpec(fPath);
    EXPECT_EQ(FSpOpenDF(&spec, permission, &fRefNum), noErr);
  }
  ScratchFork(const ScratchFork&) = delete;
  ScratchFork& operator=(const ScratchFork&) = delete;
  ~ScratchFork() {
    if (fRef) (void)TraceClose(&fRef);
    (void)FSClose(fRefNum);
  }
  int16_t RefNum() const { return fRefNum; }
  TraceRef& Ref() { return fRef; }
  Bytes Contents() const { return ReadFileBytes(fPath); }
  const std::string& Path() const { return fPath; }

 private:
  TempDir fDir;
  std::string fPath;
  int16_t fRefNum = 0;
  TraceRef fRef = nullptr;
};

// Restores the library-wide write-through flag.
class WriteThroughScope {
 public:
  explicit WriteThroughScope(bool on) : fWas(TraceGetWriteThrough()) { TraceSetWriteThrough(on); }
  WriteThroughScope(const WriteThroughScope&) = delete;
  WriteThroughScope& operator=(const WriteThroughScope&) = delete;
  ~WriteThroughScope() { TraceSetWriteThrough(fWas); }

 private:
  bool fWas;
};

inline Bytes ReadItemBytes(TraceRef ref, OSType tag, int32_t number, OSErr* error = nullptr) {
  Bytes out(4096);
  int32_t count = 0;
  const OSErr err = TraceReadItem(ref, tag, number, int32_t(out.size()), out.data(), &count);
  if (error) *error = err;
  out.resize(err == noErr ? size_t(count) : 0);
  return out;
}
