// The index classes of the archive schema as the schema registration needs
// them: the factory and the key manager of each of the eleven archive index
// classes (24 to 29, 31 to 34, 36).
//
// ArchiveIndexClasses.cpp serves every one of them with a leaf that orders
// its records by object ID alone (entries {ID, 0}, the length index's node
// layout under the class's own id). That keeps the schema whole and every
// record enterable, findable and removable; the keyed leaves of the archive
// indexes replace it there, without a change to the registration.
#pragma once

#include "converter/objectdb/NeoMetaClass.h"

NeoGetOneProc ArchiveIndexFactory(NeoID indexClassID);
NeoKeyManager ArchiveIndexKeyManager(NeoID indexClassID);
