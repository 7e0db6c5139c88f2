// The index classes of the archive schema as the schema registration needs
// them: the factory and the key manager of each of the eleven archive index
// classes (24 to 29, 31 to 34, 36).
//
// The leaves and their keys are in ArchiveIndexes.h.
#pragma once

#include "converter/objectdb/NeoMetaClass.h"

NeoGetOneProc ArchiveIndexFactory(NeoID indexClassID);
NeoKeyManager ArchiveIndexKeyManager(NeoID indexClassID);
