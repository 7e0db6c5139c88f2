// The processors this process may run on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The processors of the calling thread's affinity mask (what taskset and
// the process's cpuset allow), bounded by the CPU limit of its control
// groups (v2 cpu.max "quota period", v1 cpu.cfs_quota_us over
// cpu.cfs_period_us, of its group and every group above), each limit
// rounded up to whole processors; at least 1. The machine's count of
// processors (std::thread::hardware_concurrency) is none of these: it
// stays 8 on a machine of 8 under taskset -c 0,1. root stands for "/" in
// the control-group files (empty: the system's own).
int32_t CountUsableProcessors(const std::string& root = "");

// UsableProcessors answers CountUsableProcessors(), or what a replaced
// source answers (a benchmark that times a search on one processor
// without binding the process to one); null puts the measurement back.
int32_t UsableProcessors();
void SetUsableProcessorsSource(std::function<int32_t()> source);
