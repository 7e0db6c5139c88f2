// Memory Manager: relocatable blocks (handles) and pointers with sizes.
// `FreeMem` reports the memory the process can really use once the
// program's start-up asks for it (UseMeasuredFreeMem); until then, and
// whenever a test sets one, it reports a configured figure, so that tests
// behave the same on every machine. `MaxBlock` reports the configured
// figure. Both answer at most the largest 32-bit figure; `FreeMem64`
// answers the same memory in 64 bits, for the figures that may pass it.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <string>

Handle NewHandle(Size size);
Handle NewHandleClear(Size size);
void DisposeHandle(Handle h);
Size GetHandleSize(Handle h);
// Resizes, keeping the contents up to the smaller size; sets MemError.
void SetHandleSize(Handle h, Size newSize);
void HLock(Handle h);
void HUnlock(Handle h);
void HPurge(Handle h);
void HNoPurge(Handle h);
OSErr HandToHand(Handle* h);

Ptr NewPtr(Size size);
Ptr NewPtrClear(Size size);
void DisposePtr(Ptr p);
Size GetPtrSize(Ptr p);

void BlockMove(const void* src, void* dst, Size count);
void BlockMoveData(const void* src, void* dst, Size count);

// Result of the last Memory Manager call.
OSErr MemError();

int32_t FreeMem();
int32_t MaxBlock();
// FreeMem's memory without its 32-bit bound: MeasureUsableBytes once the
// start-up has FreeMem measure, else the configured figure whole.
int64_t FreeMem64();
// What FreeMem, FreeMem64 and MaxBlock report from now on (FreeMem no
// longer measures); FreeMem and MaxBlock answer it up to the largest 32-bit
// figure.
void SetFreeMemFigure(int64_t bytes);
// The program's start-up: FreeMem answers MeasureUsableMemory from now on,
// unless a figure was set (a test's figure stays).
void UseMeasuredFreeMem();
// The memory this process can use now, in bytes: the machine's available
// memory (MemAvailable), bounded by the room left under the process's
// address-space and data limits and under the memory limit of its control
// group and each group above it (cgroup v2 and v1). Read from /proc and the
// control groups' files under `root` ("" for the system's own); with
// nothing readable, the largest 64-bit figure.
int64_t MeasureUsableBytes(const std::string& root = "");
// The same, up to the largest 32-bit figure.
int32_t MeasureUsableMemory(const std::string& root = "");

// A grow-zone procedure asked for `needed` bytes when an allocation fails;
// it answers the number of bytes it freed.
using GrowZoneProcPtr = int32_t (*)(Size needed);
void SetGrowZone(GrowZoneProcPtr proc);
GrowZoneProcPtr GetGrowZone();

// Test hook: the n-th following allocation (1 = the next) fails as if the
// heap were full; 0 turns it off.
void SetAllocationFailureCountdown(int32_t n);
// What is left of the countdown: 0 once the refusal came (or with none).
int32_t GetAllocationFailureCountdown();
