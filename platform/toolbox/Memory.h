// Memory Manager: relocatable blocks (handles) and pointers with sizes.
// `FreeMem` and `MaxBlock` report configurable figures so that code which
// sizes caches from them behaves the same on every machine and in tests.
#pragma once

#include "platform/toolbox/MacTypes.h"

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
void SetFreeMemFigure(int32_t bytes);  // what FreeMem and MaxBlock report

// A grow-zone procedure asked for `needed` bytes when an allocation fails;
// it answers the number of bytes it freed.
using GrowZoneProcPtr = int32_t (*)(Size needed);
void SetGrowZone(GrowZoneProcPtr proc);
GrowZoneProcPtr GetGrowZone();

// Test hook: the n-th following allocation (1 = the next) fails as if the
// heap were full; 0 turns it off.
void SetAllocationFailureCountdown(int32_t n);
