// Resource forks of files on Linux. A file's resource fork is the
// resource-fork entry (entry id 2) of an AppleDouble companion file named
// "._NAME" beside it: the form in which old Macintosh files reach Linux
// through archives and file shares. The entry's bytes are the classic
// resource-file layout of Resources.h. A file without a companion has no
// resources.
//
// AppleDouble companion (every number big-endian):
//    0   4  magic 0x00051607
//    4   4  version 0x00020000 (0x00010000 is taken too)
//    8  16  filler
//   24   2  number of entries n
//   26  12n entries: 0 4 entry id, 4 4 offset of its bytes, 8 4 their length
// Every offset and length is checked against the companion's size.
//
// The fork is opened for reading only: nothing here ever creates, changes
// or deletes a companion.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <vector>

constexpr uint32_t kAppleDoubleMagic = 0x00051607;
constexpr uint32_t kAppleDoubleVersion = 0x00020000;
constexpr uint32_t kResourceForkEntryID = 2;

// Where the companion lies: "._NAME" in the file's folder.
FSSpec ResourceForkCompanion(const FSSpec& spec);

// Opens the file's resource fork as a read-only resource file at the head
// of the chain and makes it current; -1 when there is none (ResError:
// fnfErr without a companion, resFNotFound without a resource-fork entry,
// mapReadErr for a damaged companion or fork).
int16_t FSpOpenResourceFork(const FSSpec* spec);

// A companion's bytes holding `resourceFork` as its one entry.
std::vector<uint8_t> MakeAppleDouble(const std::vector<uint8_t>& resourceFork);
