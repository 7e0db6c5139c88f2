// The process's own figures from /proc/self/status and /proc/self/io, for
// the benchmarks' memory and system-call counters, and the time a step
// takes.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>

// The wall-clock milliseconds `step` takes.
template <class Step>
double Milliseconds(Step&& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); -1 when absent.
inline int64_t StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::stoll(line.substr(prefix.size())) * 1024;
  return -1;
}

// A field of /proc/self/io ("syscr": read calls, "syscw": write calls,
// "rchar", "wchar"); -1 when absent.
inline int64_t IoCount(const char* field) {
  std::ifstream io("/proc/self/io");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(io, line))
    if (line.rfind(prefix, 0) == 0) return std::stoll(line.substr(prefix.size()));
  return -1;
}

// The process's read and write system calls (from /proc/self/io) and the
// growth of its peak resident set over each run of a benchmark, reported
// as counters per run (the growth: the largest of any run).
class ProcessFigures {
 public:
  void Begin(benchmark::State& state) {
    state.PauseTiming();
    malloc_trim(0);
    // Writing 5 resets the high-water mark to the resident set now.
    std::ofstream("/proc/self/clear_refs") << "5";
    fRss = StatusBytes("VmRSS");
    fReads = IoCount("syscr");
    fWrites = IoCount("syscw");
    state.ResumeTiming();
  }
  void End(benchmark::State& state) {
    state.PauseTiming();
    fReadCalls += IoCount("syscr") - fReads;
    fWriteCalls += IoCount("syscw") - fWrites;
    const int64_t peak = StatusBytes("VmHWM");
    fPeak = std::max(fPeak, peak);
    fGrowth = std::max(fGrowth, peak - fRss);
    ++fRuns;
    state.ResumeTiming();
  }
  void Report(benchmark::State& state) const {
    const double runs = double(std::max<int64_t>(fRuns, 1));
    state.counters["read calls"] = double(fReadCalls) / runs;
    state.counters["write calls"] = double(fWriteCalls) / runs;
    state.counters["peak RSS"] = double(fPeak);
    state.counters["peak RSS growth"] = double(fGrowth);
  }

 private:
  int64_t fRss = 0, fReads = 0, fWrites = 0;
  int64_t fReadCalls = 0, fWriteCalls = 0, fPeak = 0, fGrowth = 0, fRuns = 0;
};
