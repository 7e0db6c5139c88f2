// Resource Manager over ordinary files. A resource file holds typed,
// numbered (and optionally named) blocks of bytes in the classic
// resource-map layout below, as the whole contents of one ordinary file.
// Open resource files form a chain, most recently opened first; at its
// bottom lies the program's own resource file, a built-in table that the
// program fills at start-up (RegisterBuiltInResource) and that is never
// written.
//
// Layout of a resource file (every number big-endian; offsets in bytes):
//
//   header, at 0 (16 bytes, then 240 reserved zero bytes)
//     0  4  offset of the resource data (256)
//     4  4  offset of the resource map
//     8  4  length of the resource data
//    12  4  length of the resource map
//   resource data, at the data offset: for each resource
//     0  4  length n of the resource's bytes
//     4  n  the bytes
//   resource map, at the map offset
//     0 16  copy of the header
//    16  4  reserved (0)
//    20  2  reserved (0)
//    22  2  file attributes
//    24  2  offset from the map's start to the type list (28)
//    26  2  offset from the map's start to the name list
//    28     type list: 2 bytes number of types - 1 (0xFFFF: none), then
//           per type 8 bytes:
//             0  4  resource type
//             4  2  number of resources of the type - 1
//             6  2  offset from the type list's start to its reference list
//           reference lists, per resource 12 bytes:
//             0  2  resource id (signed)
//             2  2  offset from the name list's start to the name (0xFFFF: none)
//             4  1  attributes
//             5  3  offset from the data's start to the resource's length field
//             8  4  reserved (0)
//           name list: each name a length byte and its characters
//
// Written files keep the types in the order they were first added and the
// resources of a type in the order they were added; data and names follow
// the same order. On reading every offset, count and length is checked
// against the file; a file that breaks the layout does not open
// (mapReadErr).
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum : OSErr {
  resourceInMemory = -188,
  writingPastEnd = -189,
  inputOutOfBounds = -190,
  resNotFound = -192,
  resFNotFound = -193,
  addResFailed = -194,
  rmvResFailed = -196,
  resAttrErr = -198,
  mapReadErr = -199,
};

// Resource attributes.
enum : uint8_t {
  resChanged = 0x02,
  resPreload = 0x04,
  resProtected = 0x08,
  resLocked = 0x10,
  resPurgeable = 0x20,
  resSysHeap = 0x40,
};

// The reference number of the program's own (built-in) resource file.
constexpr int16_t kBuiltInResFile = 1;

using StringHandle = unsigned char**;

// Result of the last Resource Manager call.
OSErr ResError();

// Makes an empty resource file (dupFNErr when the file exists).
void FSpCreateResFile(const FSSpec* spec, OSType creator, OSType fileType, int16_t scriptTag = 0);
// Opens a resource file and makes it the current one; -1 on failure
// (ResError says why: fnfErr, mapReadErr, ...). A file already open is not
// opened twice: its reference number is answered and it becomes current.
int16_t FSpOpenResFile(const FSSpec* spec, int8_t permission);
// The file `fileName` in the folder `folder` (an FSSpec of a directory).
int16_t HOpenResFile(const FSSpec& folder, ConstStr255Param fileName, int8_t permission);
// Writes the file's changes (UpdateResFile), frees its resources' handles
// and takes it out of the chain. The built-in file is never closed.
void CloseResFile(int16_t refNum);
// Writes a changed file: its bytes go to a temporary file in the same
// folder that then replaces the file in one step.
void UpdateResFile(int16_t refNum);

int16_t CurResFile();
// Makes a file of the chain current; searches start there.
void UseResFile(int16_t refNum);

// With loading off, a resource found is answered as an empty handle
// (LoadResource fills it); on by default.
void SetResLoad(bool load);
void LoadResource(Handle resource);

// In the current file only.
Handle Get1Resource(ResType type, int16_t id);
Handle Get1NamedResource(ResType type, ConstStr255Param name);
int16_t Count1Resources(ResType type);
// 1-based, in the file's order.
Handle Get1IndResource(ResType type, int16_t index);
// From the current file down the chain.
Handle GetResource(ResType type, int16_t id);

void GetResInfo(Handle resource, int16_t* id, ResType* type, StringPtr name);
int16_t GetResAttrs(Handle resource);
// The file a resource handle belongs to; -1 (resNotFound) when none.
int16_t HomeResFile(Handle resource);

// Enters a handle as a resource of the current file (name may be null).
// The file takes the handle over; a handle that is already a resource
// fails (addResFailed), as does a read-only file.
void AddResource(Handle data, ResType type, int16_t id, ConstStr255Param name);
// Takes a resource out of its file; the handle stays, the caller's.
void RemoveResource(Handle resource);
// The handle stops being a resource (its file forgets it); the caller
// owns it.
void DetachResource(Handle resource);
// Frees a resource's handle; the resource stays in its file.
void ReleaseResource(Handle resource);
// Marks a resource whose handle changed, so that its file writes it.
void ChangedResource(Handle resource);
void WriteResource(Handle resource);

// String lists ('STR#': a 16-bit count, then each string as a length byte
// and its characters) and single strings ('STR ').
// Item `index` (1-based) of 'STR#' `listID` from the chain; empty when the
// list or item is missing.
void GetIndString(StringPtr text, int16_t listID, int16_t index);
StringHandle GetString(int16_t stringID);
// The text of 'STR ' `stringID`, empty when missing; a length byte past
// the resource's end reads only the bytes there are.
void GetStringText(StringPtr text, int16_t stringID);
// The bytes of a string list, and the strings of one.
std::vector<uint8_t> MakeStringList(const std::vector<std::string>& strings);
// False when the bytes do not hold a whole list.
bool ReadStringList(Handle list, std::vector<std::string>* strings);

// The program's own resources.
void RegisterBuiltInResource(ResType type, int16_t id, std::string_view name, std::vector<uint8_t> bytes);
void RemoveBuiltInResource(ResType type, int16_t id);
// Enters every resource of a resource file's bytes (the layout above) into
// the program's own resources, replacing those of the same type and id;
// mapReadErr, and nothing entered, when the bytes break the layout.
OSErr RegisterBuiltInResourceFile(const uint8_t* bytes, size_t size);

// System resource 'STR ' -16096, the owner name: the account's full name
// (the passwd entry's first comment field, as Mac Roman), empty when it has
// none. Answered by the built-in file unless the program registers its own.
constexpr int16_t kOwnerNameStringID = -16096;
