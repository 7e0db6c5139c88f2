// Icons: icon suites (the members of one resource id in three sizes and
// three depths), colour icons ('cicn') and cursors ('CURS', 'crsr').
//
// Every icon and cursor comes from a resource file, which is outside
// input: each is read with its sizes and offsets checked against its bytes,
// and a damaged one is refused (iconDataErr) instead of drawn.
//
// Icon suite members (16-bit rows; a '#' member is the image then its mask):
//   'ICN#' 32 x 32 x 1, 256 bytes   'icl4' 32 x 32 x 4, 512   'icl8' 32 x 32 x 8, 1024
//   'ics#' 16 x 16 x 1,  64 bytes   'ics4' 16 x 16 x 4, 128   'ics8' 16 x 16 x 8, 256
//   'icm#' 16 x 12 x 1,  48 bytes   'icm4' 16 x 12 x 4,  96   'icm8' 16 x 12 x 8, 192
// Colour members index the standard 16- and 256-colour tables.
#pragma once

#include "platform/quickdraw/QuickDraw.h"

#include <map>
#include <vector>

enum : OSErr {
  noMaskFoundErr = -1000,
  iconDataErr = -1001,  // a damaged icon or cursor resource
};

// Selectors: which members GetIconSuite loads.
enum : uint32_t {
  kSelectorLarge1Bit = 0x00000001,
  kSelectorLarge4Bit = 0x00000002,
  kSelectorLarge8Bit = 0x00000004,
  kSelectorSmall1Bit = 0x00000100,
  kSelectorSmall4Bit = 0x00000200,
  kSelectorSmall8Bit = 0x00000400,
  kSelectorMini1Bit = 0x00010000,
  kSelectorMini4Bit = 0x00020000,
  kSelectorMini8Bit = 0x00040000,
  kSelectorAllLargeData = 0x000000FF,
  kSelectorAllSmallData = 0x0000FF00,
  kSelectorAllMiniData = 0x00FF0000,
  kSelectorAllAvailableData = 0xFFFFFFFF,
};

// Alignment of an icon in a larger rectangle: the low two bits place it
// vertically (0 not aligned, 1 centre, 2 top, 3 bottom), the next two
// horizontally (0 not aligned, 4 centre, 8 left, 12 right). With no
// alignment at all the icon is stretched to fill the rectangle.
enum : int16_t {
  kAlignNone = 0x00,
  kAlignVerticalCenter = 0x01,
  kAlignTop = 0x02,
  kAlignBottom = 0x03,
  kAlignHorizontalCenter = 0x04,
  kAlignAbsoluteCenter = 0x05,
  kAlignLeft = 0x08,
  kAlignRight = 0x0C,
};

// Transforms: disabled (lightened, or dotted below 4 bits) and selected
// (darkened, or inverted below 4 bits).
enum : int16_t { kTransformNone = 0x0000, kTransformDisabled = 0x0001, kTransformSelected = 0x4000 };

struct IconSuite {
  // Member type -> its checked bytes.
  std::map<ResType, std::vector<uint8_t>> members;
};
using IconSuiteRef = IconSuite*;

// Loads the selected members of resource id `resID` from the resource
// chain; members that do not exist are left out. iconDataErr (and no suite)
// when a member has the wrong size.
OSErr GetIconSuite(IconSuiteRef* suite, int16_t resID, uint32_t selector);
OSErr DisposeIconSuite(IconSuiteRef suite, bool disposeData);
// Draws the member that suits the rectangle and the port's depth: the
// size nearest the rectangle's smaller side (larger first when equally
// near), the deepest colour member the port shows (8 bits at 8 and more,
// 4 at 4), else the 1-bit image; always through the size's mask.
// noMaskFoundErr when the suite has no 1-bit member.
OSErr PlotIconSuite(const Rect* rect, int16_t alignment, int16_t transform, IconSuiteRef suite);
// The index, in the standard table of `depth` (4 or 8) bits, of the colour
// nearest a 0x00RRGGBB pixel: what a colour member stores for that pixel.
uint8_t StandardColorIndex(uint32_t pixel, int16_t depth);

// A colour icon: a pixel map of 1 to 8 bits with its colour table, a mask
// and a 1-bit image for screens of few colours.
struct CIcon {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> colorPixels;  // 0x00RRGGBB
  std::vector<uint8_t> maskPixels;    // 1 inside the mask
  std::vector<uint8_t> bwPixels;      // 1 black; empty when the icon has none
};
using CIconHandle = CIcon*;

// Null (and QDError iconDataErr or resNotFound) when missing or damaged.
//
// Layout of a 'cicn' (big-endian):
//    0  50  pixel map: 4 unused, 2 row bytes (high bits flags), 8 bounds,
//           2 version, 2 pack type, 4 pack size, 4+4 resolution, 2 pixel
//           type, 2 pixel size (1, 2, 4 or 8), 2 components, 2 component
//           size, 4 plane bytes, 4 table, 4 reserved
//   50  14  mask bitmap: 4 unused, 2 row bytes, 8 bounds
//   64  14  1-bit image bitmap: the same (row bytes 0: none)
//   78   4  unused
//   82      mask rows, then image rows, then the colour table (4 seed,
//           2 flags, 2 entries - 1, then per entry 2 value and 2+2+2 RGB),
//           then the pixel rows
CIconHandle GetCIcon(int16_t id);
void PlotCIcon(const Rect* rect, CIconHandle icon);
void DisposeCIcon(CIconHandle icon);

// --- cursors ----------------------------------------------------------------
struct Cursor {
  uint16_t data[16] = {0};
  uint16_t mask[16] = {0};
  Point hotSpot;
};
using CursPtr = Cursor*;
using CursHandle = Cursor**;

// A colour cursor: 16 x 16 pixels with its mask and hot spot.
struct CCrsr {
  Cursor bw;
  uint32_t pixels[256] = {0};
};
using CCrsrHandle = CCrsr*;

// The standard arrow.
const Cursor& ArrowCursor();
void InitCursor();
void SetCursor(const Cursor* cursor);
// 'CURS' resource `id` (68 bytes: 32 image, 32 mask, hot spot v, h);
// null when missing or damaged. The handle stays valid for the program.
CursHandle GetCursor(int16_t id);
// 'crsr' resource `id`; null when missing or damaged.
//
// Layout of a 'crsr' (big-endian): 2 type (0x8001), 4 offset of the pixel
// map, 4 offset of the pixel rows, 10 unused, 32 1-bit image, 32 mask,
// 4 hot spot (v, h), 8 unused; the pixel map as in a 'cicn', its table
// field the offset of the colour table.
CCrsrHandle GetCCursor(int16_t id);
void SetCCursor(CCrsrHandle cursor);
void DisposeCCursor(CCrsrHandle cursor);

// The cursor the display shows: 16 x 16 pixels, 0 where transparent, else
// 0xFF000000 | RGB (inverting pixels of a 1-bit cursor show black).
struct CursorImage {
  uint32_t pixels[256] = {0};
  Point hotSpot;
};
const CursorImage& CurrentCursorImage();
