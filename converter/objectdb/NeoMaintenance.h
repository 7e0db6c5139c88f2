// Class-table callbacks of CNeoDatabase::rebuildIndexes.
#pragma once

#include "converter/objectdb/NeoTypes.h"

#include <cstdint>

class CNeoClass;

// For the class entry at offset: stores its class ID as the last visited
// (data is a NeoID), holds the node (one reference) and gives every index
// description whose stored owner differs from the registered one the
// registered owner, marking both owners' trees invalid. Answers 0.
intptr_t NeoCheckIndexesProc(CNeoClass* node, int32_t offset, NeoID word, void* data);
// Drops the reference NeoCheckIndexesProc took; stops after the last
// visited class (at once when none was visited).
intptr_t NeoReleaseClassProc(CNeoClass* node, int32_t offset, NeoID word, void* data);
