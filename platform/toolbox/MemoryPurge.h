// Purgeable handles of the Memory Manager (Memory.h). A purgeable handle's
// data may be taken away when memory is wanted: the handle stays, empty
// (*h is null, its size 0), until ReallocateHandle gives it data again. A
// new handle is not purgeable; HPurge and HNoPurge (Memory.h) mark it.
#pragma once

#include "platform/toolbox/MacTypes.h"

bool HIsPurgeable(Handle h);
// Frees the data of a handle, which stays, empty.
void EmptyHandle(Handle h);
// New data of `size` bytes for a handle (its old data, if any, is freed);
// the handle is then unpurgeable.
void ReallocateHandle(Handle h, Size size);
// Purges every purgeable handle (the whole heap is wanted): tests reach the
// "data was purged, read again" paths of their callers through it.
void PurgeMem(Size needed);
