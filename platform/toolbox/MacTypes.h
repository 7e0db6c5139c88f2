// Basic Toolbox-style types and result codes shared by every layer.
#pragma once

#include <cstdint>
#include <string>

using OSErr = int16_t;
using OSStatus = int32_t;
using OSType = uint32_t;
using ResType = uint32_t;
using Boolean = bool;
using Size = int32_t;
using Ptr = char*;
using Handle = char**;
using StringPtr = unsigned char*;
using ConstStringPtr = const unsigned char*;
using Str255 = unsigned char[256];
using Str63 = unsigned char[64];
using Str31 = unsigned char[32];
using ConstStr255Param = const unsigned char*;

// Result codes of the Toolbox services used by this system.
enum : OSErr {
  noErr = 0,
  paramErr = -50,
  eofErr = -39,
  posErr = -40,
  fnfErr = -43,
  dupFNErr = -48,
  opWrErr = -49,
  rfNumErr = -51,
  permErr = -54,
  tmfoErr = -42,
  ioErr = -36,
  dskFulErr = -34,
  wPrErr = -44,
  fLckdErr = -45,
  fBsyErr = -47,
  vLckdErr = -46,
  wrPermErr = -61,
  bdNamErr = -37,
  dirNFErr = -120,
  memFullErr = -108,
  nilHandleErr = -109,
  memWZErr = -111,
  userCanceledErr = -128,
  notAFileErr = -1302,  // the path names a folder, device, FIFO or socket, not a file
  errAECoercionFail = -1700,
  errAEDescNotFound = -1701,
  errAEWrongDataType = -1703,
  errAENotAEDesc = -1704,
  errAEBadListItem = -1705,
  errAEEventNotHandled = -1708,
};

struct Point {
  int16_t v = 0;
  int16_t h = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  int16_t top = 0;
  int16_t left = 0;
  int16_t bottom = 0;
  int16_t right = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct RGBColor {
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
  friend bool operator==(const RGBColor&, const RGBColor&) = default;
};

// A four-character code as written in the source: 'OVEX'.
constexpr OSType FourCharCode(const char (&s)[5]) {
  return (OSType(uint8_t(s[0])) << 24) | (OSType(uint8_t(s[1])) << 16) |
         (OSType(uint8_t(s[2])) << 8) | OSType(uint8_t(s[3]));
}

// A file system specifier. The system names files by a POSIX path; `name` is
// the leaf name as a length-prefixed Mac Roman string for code that shows it.
struct FSSpec {
  int16_t vRefNum = 0;
  int32_t parID = 0;
  Str255 name = {0};
  std::string path;
};

struct FInfo {
  OSType fdType = 0;
  OSType fdCreator = 0;
  uint16_t fdFlags = 0;
};

// Tag passed with every stored field that has no property of its own; the
// model's field streams and the database's streams share it.
constexpr OSType kNeoNullTag = 0x6E756C6C;  // 'null'
