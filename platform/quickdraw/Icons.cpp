/*
 * Turns icon and cursor resources into decoded objects and puts them on the current port or the
 * display. Loaders read big-endian bytes, check sizes and bounds first, and hand the caller a heap
 * object to dispose of, except for 1-bit cursors, which stay in a cache here. The plot functions
 * build a 32-bit image with a mask, chosen by the port's depth, and pass it to DrawImage. Both
 * kinds of cursor end as a CursorImage sent through ShowCursorImage, which updates the one shared
 * cursor state and then the display if there is one.
 */
#include "platform/quickdraw/Icons.h"

#include "platform/display/Display.h"
#include "platform/quickdraw/PixelData.h"
#include "platform/quickdraw/Raster.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/Seams.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

using namespace qdraw;

struct MemberKind {
  ResType type;
  uint32_t selector;
  int32_t width, height, depth;
};

// The members of a suite, by size (large, small, mini) and depth.
const MemberKind kMembers[] = {
    {FourCharCode("ICN#"), kSelectorLarge1Bit, 32, 32, 1}, {FourCharCode("icl4"), kSelectorLarge4Bit, 32, 32, 4},
    {FourCharCode("icl8"), kSelectorLarge8Bit, 32, 32, 8}, {FourCharCode("ics#"), kSelectorSmall1Bit, 16, 16, 1},
    {FourCharCode("ics4"), kSelectorSmall4Bit, 16, 16, 4}, {FourCharCode("ics8"), kSelectorSmall8Bit, 16, 16, 8},
    {FourCharCode("icm#"), kSelectorMini1Bit, 16, 12, 1},  {FourCharCode("icm4"), kSelectorMini4Bit, 16, 12, 4},
    {FourCharCode("icm8"), kSelectorMini8Bit, 16, 12, 8},
};

// A 1-bit member holds two planes, image then mask, hence the doubling: 16 x 12 x 1 is 24 bytes a
// plane and 48 in all, while 32 x 32 x 4 is 512 with no mask of its own.
size_t MemberBytes(const MemberKind& k) {
  const size_t plane = size_t(k.width) * size_t(k.height) * size_t(k.depth) / 8;
  return k.depth == 1 ? 2 * plane : plane;
}

// Lightens (disabled) or darkens (selected) an image; below 4 bits a
// disabled image keeps every other pixel and a selected one is inverted.
void Transform(qdraw::Image* image, int16_t transform, int16_t depth) {
  // Disabled is a value in the low byte and selected a separate bit, so 0x4001 asks for both and
  // both steps below apply in turn.
  const bool disabled = (transform & 0xFF) == kTransformDisabled, selected = (transform & kTransformSelected) != 0;
  for (int32_t y = 0; y < image->height; ++y)
    for (int32_t x = 0; x < image->width; ++x) {
      uint32_t& p = image->pixels[size_t(y * image->width + x)];
      if (depth < 4) {
        if (selected) p ^= qdraw::kWhite;
        // Only the mask changes, so the dropped pixels let the background through; those with x +
        // y odd go, which makes a checkerboard.
        if (disabled && (x + y) % 2 && !image->mask.empty()) image->mask[size_t(y * image->width + x)] = 0;
        continue;
      }
      uint32_t out = 0;
      // Each 8-bit channel is worked alone so that no carry reaches its neighbour. A channel of 0
      // becomes 127 when disabled and 63 when also selected; 255 becomes 255, then 127. The top
      // byte of the pixel comes out zero.
      for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t c = p >> shift & 0xFF;
        if (disabled) c = (c + 0xFF) / 2;
        if (selected) c = c / 2;
        out |= c << shift;
      }
      p = out;
    }
}

// Places an icon of w x h in the rectangle by the alignment; with none, it
// fills the rectangle.
Rect Place(const Rect& r, int32_t w, int32_t h, int16_t alignment) {
  if (alignment == kAlignNone) return r;
  int32_t left = r.left, top = r.top;
  // The two axes are settled separately. Top, left and an axis with no alignment share the default
  // and keep the rectangle's own corner; in a rectangle 100 wide and 50 high, a centred 32 x 32
  // icon lands 34 across and 9 down.
  switch (alignment & 0x03) {
    case kAlignVerticalCenter:
      top = r.top + (r.bottom - r.top - h) / 2;
      break;
    case kAlignBottom:
      top = r.bottom - h;
      break;
    default:
      break;
  }
  switch (alignment & 0x0C) {
    case kAlignHorizontalCenter:
      left = r.left + (r.right - r.left - w) / 2;
      break;
    case kAlignRight:
      left = r.right - w;
      break;
    default:
      break;
  }
  return Rect{int16_t(top), int16_t(left), int16_t(top + h), int16_t(left + w)};
}

// With no port the answer is 32, so callers take the full-colour path.
int16_t PortDepth() {
  GrafPtr port = qdraw::Port();
  return port ? port->portBits.pixelSize : 32;
}

}  // namespace

// The suite keeps its own copy of the bytes, so plotting does not go back to the resources. A
// suite in which no selected member exists is still returned with noErr; PlotIconSuite then
// reports noMaskFoundErr.
OSErr GetIconSuite(IconSuiteRef* suite, int16_t resID, uint32_t selector) {
  *suite = nullptr;
  auto s = std::make_unique<IconSuite>();
  for (const MemberKind& k : kMembers) {
    if (!(selector & k.selector)) continue;
    Handle h = GetResource(k.type, resID);
    if (!h) continue;
    // The exact size is what lets PlotIconSuite index rows and mask plane without further checks.
    // Returning here frees the members loaded so far, and the caller's suite stays null.
    if (size_t(GetHandleSize(h)) != MemberBytes(k)) return iconDataErr;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
    s->members[k.type].assign(p, p + GetHandleSize(h));
  }
  *suite = s.release();
  return noErr;
}

// The flag is ignored: the suite owns only copied bytes, which go with it, and the resource
// handles are left alone. A null suite does nothing.
OSErr DisposeIconSuite(IconSuiteRef suite, bool) {
  delete suite;
  return noErr;
}

OSErr PlotIconSuite(const Rect* rect, int16_t alignment, int16_t transform, IconSuiteRef suite) {
  if (!suite) return paramErr;
  qdraw::Record("PlotIconSuite", {rect->top, rect->left, rect->bottom, rect->right, alignment, transform});
  // The size: nearest the rectangle's smaller side, among those with a mask.
  const int32_t want = std::min(rect->right - rect->left, rect->bottom - rect->top);
  const MemberKind* mask = nullptr;
  for (const MemberKind& k : kMembers) {
    if (k.depth != 1 || !suite->members.count(k.type)) continue;
    // The strict comparison keeps the earlier entry on a tie, so kMembers must list larger sizes
    // first. A wanted side of 24 is 8 away from both 32 and 16, and 32 stays.
    if (!mask || std::abs(k.height - want) < std::abs(mask->height - want)) mask = &k;
  }
  if (!mask) return noMaskFoundErr;
  const int16_t depth = PortDepth();
  // Starting from the 1-bit member means there is an image to draw even when no colour member
  // fits, as on a 2-bit port.
  const MemberKind* image = mask;
  for (const MemberKind& k : kMembers)
    if (k.width == mask->width && k.height == mask->height && k.depth > image->depth && k.depth <= depth &&
        suite->members.count(k.type))
      image = &k;
  // Both lookups succeed because each member was picked only after it was found in the suite.
  const std::vector<uint8_t>& m = suite->members.at(mask->type);
  const std::vector<uint8_t>& im = suite->members.at(image->type);
  qdraw::Image img;
  img.width = mask->width;
  img.height = mask->height;
  img.pixels.resize(size_t(img.width * img.height));
  img.mask.resize(img.pixels.size());
  // The mask begins one plane into the '#' member: 4 bytes a row and 128 bytes in for 32 x 32, 2
  // and 24 for 16 x 12.
  const int32_t rowBytes1 = img.width / 8, plane = rowBytes1 * img.height;
  const int32_t rowBytes = img.width * image->depth / 8;
  for (int32_t y = 0; y < img.height; ++y)
    for (int32_t x = 0; x < img.width; ++x) {
      const size_t i = size_t(y * img.width + x);
      img.mask[i] = BitAt(m.data() + plane, rowBytes1, x, y);
      img.pixels[i] = image->depth == 1 ? (BitAt(im.data(), rowBytes1, x, y) ? qdraw::kBlack : qdraw::kWhite)
                                        : qdraw::StandardColor(int16_t(image->depth),
                                                               IndexAt(im.data() + y * rowBytes, image->depth, x));
    }
  // The depth passed is the port's, not the member's, so a 1-bit icon on an 8-bit port is
  // lightened or darkened rather than dotted or inverted.
  Transform(&img, transform, depth);
  qdraw::DrawImage(img, Place(*rect, img.width, img.height, alignment), srcCopy);
  return noErr;
}

// --- colour icons ------------------------------------------------------------

namespace {

// A pixel map record as a 'cicn' or 'crsr' holds it: 4 unused bytes, the
// row bytes, then the fields.
PixMapFields ReadIconPixMap(DataReader& r) {
  PixMapFields f;
  r.skip(4);
  // The top two bits are cleared, since they are flags and would inflate the row length.
  f.rowBytes = r.u16() & 0x3FFF;
  ReadPixMapAfterRowBytes(r, &f);
  return f;
}

// The 256 limit bounds what a resource can make the loader allocate, and the last test requires a
// row to hold its pixels: 20 pixels of 4 bits need at least 10 row bytes. The product is taken in
// 64 bits so that it cannot overflow.
bool SaneImage(const Rect& b, int32_t rowBytes, int32_t depth) {
  const int32_t w = b.right - b.left, h = b.bottom - b.top;
  return w > 0 && h > 0 && w <= 256 && h <= 256 && int64_t(rowBytes) * 8 >= int64_t(w) * depth;
}

}  // namespace

CIconHandle GetCIcon(int16_t id) {
  Handle h = GetResource(FourCharCode("cicn"), id);
  if (!h) {
    qdraw::SetQDError(resNotFound);
    return nullptr;
  }
  DataReader r(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)));
  const PixMapFields pm = ReadIconPixMap(r);
  r.skip(4);
  const int32_t maskRowBytes = r.u16();
  const Rect maskBounds = r.rect();
  r.skip(4);
  const int32_t bwRowBytes = r.u16();
  const Rect bwBounds = r.rect();
  r.skip(4);
  const int32_t w = pm.bounds.right - pm.bounds.left, ht = pm.bounds.bottom - pm.bounds.top;
  const bool depthOk = IndexedDepth(pm.pixelSize);
  // One width and height drive the pixel loop for all three images, so mask and 1-bit image must
  // match the pixel map in size, though their origins may differ. Row bytes of 0 mean no 1-bit
  // image, and its bounds are then not looked at.
  if (!r.ok() || !depthOk || !SaneImage(pm.bounds, pm.rowBytes, pm.pixelSize) ||
      !SaneImage(maskBounds, maskRowBytes, 1) || maskBounds.right - maskBounds.left != w ||
      maskBounds.bottom - maskBounds.top != ht ||
      (bwRowBytes != 0 && (!SaneImage(bwBounds, bwRowBytes, 1) || bwBounds.right - bwBounds.left != w ||
                           bwBounds.bottom - bwBounds.top != ht))) {
    qdraw::SetQDError(iconDataErr);
    return nullptr;
  }
  auto icon = std::make_unique<CIcon>();
  icon->width = w;
  icon->height = ht;
  // The row pointers are only noted while the reader moves on; nothing is read through them until
  // r.ok() has shown that every block lies within the resource.
  const uint8_t* maskRows = r.here();
  r.skip(size_t(maskRowBytes) * size_t(ht));
  const uint8_t* bwRows = r.here();
  r.skip(size_t(bwRowBytes) * size_t(ht));
  std::vector<uint32_t> table;
  // The colour table has no fixed length, so the pixel rows can be located only after it has been
  // read.
  const bool tableOk = ReadColorTable(r, &table);
  const uint8_t* pixelRows = r.here();
  r.skip(size_t(pm.rowBytes) * size_t(ht));
  if (!tableOk || !r.ok()) {
    qdraw::SetQDError(iconDataErr);
    return nullptr;
  }
  icon->colorPixels.resize(size_t(w * ht));
  icon->maskPixels.resize(size_t(w * ht));
  if (bwRowBytes) icon->bwPixels.resize(size_t(w * ht));
  for (int32_t y = 0; y < ht; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const size_t i = size_t(y * w + x);
      icon->maskPixels[i] = BitAt(maskRows, maskRowBytes, x, y);
      if (bwRowBytes) icon->bwPixels[i] = BitAt(bwRows, bwRowBytes, x, y);
      icon->colorPixels[i] = table[IndexAt(pixelRows + y * pm.rowBytes, pm.pixelSize, x)];
    }
  // Success clears the error, so a caller testing QDError does not see one left by an earlier
  // call.
  qdraw::SetQDError(noErr);
  return icon.release();
}

// There is no alignment or transform here: the icon is scaled to the rectangle. The image works on
// copies, so the icon is unchanged and can be plotted again.
void PlotCIcon(const Rect* rect, CIconHandle icon) {
  if (!icon) return;
  qdraw::Record("PlotCIcon", qdraw::RectArgs(*rect));
  qdraw::Image img;
  img.width = icon->width;
  img.height = icon->height;
  img.mask = icon->maskPixels;
  // Screens of fewer than 4 bits show the 1-bit image when there is one.
  if (PortDepth() < 4 && !icon->bwPixels.empty()) {
    img.pixels.resize(icon->bwPixels.size());
    for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = icon->bwPixels[i] ? qdraw::kBlack : qdraw::kWhite;
  } else {
    img.pixels = icon->colorPixels;
  }
  qdraw::DrawImage(img, *rect, srcCopy);
}

void DisposeCIcon(CIconHandle icon) { delete icon; }

// --- cursors ----------------------------------------------------------------

namespace {

// The arrow: a black arrow with a white outline, hot spot at its tip.
Cursor MakeArrow() {
  static const char* const kArrow[16] = {
      "O...............", "OO..............", "OXO.............", "OXXO............",
      "OXXXO...........", "OXXXXO..........", "OXXXXXO.........", "OXXXXXXO........",
      "OXXXXXXXO.......", "OXXXXXOOOO......", "OXXOXXO.........", "OXO.OXXO........",
      "OO..OXXO........", "O....OXXO.......", ".....OXXO.......", "......OO........",
  };
  Cursor c;
  for (int v = 0; v < 16; ++v)
    for (int h = 0; h < 16; ++h) {
      const char p = kArrow[v][h];
      // Column 0 is the highest bit of a row. An 'O' sets mask and data and an 'X' the mask alone,
      // so the row starting "OXO" gives mask 0xE000 and data 0xA000; ImageOf shows data bits black
      // and the rest of the mask white.
      if (p == 'O' || p == 'X') c.mask[v] |= uint16_t(0x8000 >> h);
      if (p == 'O') c.data[v] |= uint16_t(0x8000 >> h);
    }
  c.hotSpot = Point{0, 0};
  return c;
}

// Pixels in neither data nor mask keep the value 0, which means transparent; the 0xFF top byte is
// what tells opaque black from that.
CursorImage ImageOf(const Cursor& c) {
  CursorImage img;
  for (int v = 0; v < 16; ++v)
    for (int h = 0; h < 16; ++h) {
      const bool on = (c.data[v] >> (15 - h)) & 1, masked = (c.mask[v] >> (15 - h)) & 1;
      // Data without mask inverts the screen; it shows black.
      if (masked || on) img.pixels[v * 16 + h] = 0xFF000000u | (on ? qdraw::kBlack : qdraw::kWhite);
    }
  img.hotSpot = c.hotSpot;
  return img;
}

// Reads 68 bytes without testing them, so the caller must check r.ok() before using the result.
Cursor ReadBWCursor(DataReader& r) {
  Cursor c;
  for (uint16_t& row : c.data) row = r.u16();
  for (uint16_t& row : c.mask) row = r.u16();
  c.hotSpot = r.point();
  return c;
}

bool HotSpotInside(const Point& p) { return p.h >= 0 && p.h < 16 && p.v >= 0 && p.v < 16; }

}  // namespace

// The pixel is first rounded to a standard colour, then the table is searched for that exact
// colour. The lowest index wins if a colour occurs twice, and 0 is returned if none matches.
uint8_t StandardColorIndex(uint32_t pixel, int16_t depth) {
  const uint32_t nearest = qdraw::Quantise(pixel, depth);
  const uint32_t count = depth <= 4 ? 16 : 256;
  for (uint32_t i = 0; i < count; ++i) {
    if (qdraw::StandardColor(depth, i) == nearest) return uint8_t(i);
  }
  return 0;
}

// Built on first use, so CursorState can rely on it however early it is called.
const Cursor& ArrowCursor() {
  static const Cursor arrow = MakeArrow();
  return arrow;
}

namespace {
// The cursor shown; the arrow until the program sets another.
CursorImage& CursorState() {
  // This first value is not sent to a display; a display hears of a cursor only through
  // ShowCursorImage.
  static CursorImage image = ImageOf(ArrowCursor());
  return image;
}

// Seam: the arrow.
const SeamReset kCursorSeam(kQuickDrawSeams, [] { InitCursor(); });

// The cursor becomes the one shown, on the display too.
void ShowCursorImage(const CursorImage& image) {
  // The state is stored even with no display, so CurrentCursorImage stays right either way.
  CursorState() = image;
  if (DisplayBackEnd* display = CurrentDisplay()) {
    DisplayCursor shown;
    std::copy(std::begin(image.pixels), std::end(image.pixels), shown.pixels);
    shown.hotSpot = image.hotSpot;
    display->SetCursor(shown);
  }
}
}  // namespace

void InitCursor() { SetCursor(&ArrowCursor()); }

void SetCursor(const Cursor* cursor) {
  if (cursor) ShowCursorImage(ImageOf(*cursor));
}

const CursorImage& CurrentCursorImage() { return CursorState(); }

CursHandle GetCursor(int16_t id) {
  // Decoded cursors live for the program, as resource cursors do.
  struct Entry {
    Cursor cursor;
    Cursor* master = nullptr;
  };
  // Each entry has its own allocation because master points into it and callers hold the address
  // of master; neither may move as the map grows.
  static std::map<int16_t, std::unique_ptr<Entry>> cursors;
  Handle h = GetResource(FourCharCode("CURS"), id);
  if (!h) return nullptr;
  DataReader r(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)));
  const Cursor c = ReadBWCursor(r);
  // The check comes before the cache is touched, so a damaged resource leaves a cursor decoded
  // earlier under this id as it was.
  if (!r.ok() || !HotSpotInside(c.hotSpot)) {
    qdraw::SetQDError(iconDataErr);
    return nullptr;
  }
  auto& entry = cursors[id];
  if (!entry) entry = std::make_unique<Entry>();
  // Asking again for an id decodes it afresh into the same entry, so handles given out before see
  // the new contents and any change made through them is overwritten.
  entry->cursor = c;
  entry->master = &entry->cursor;
  return &entry->master;
}

CCrsrHandle GetCCursor(int16_t id) {
  Handle h = GetResource(FourCharCode("crsr"), id);
  if (!h) return nullptr;
  DataReader r(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)));
  auto fail = [] {
    qdraw::SetQDError(iconDataErr);
    return nullptr;
  };
  const uint16_t type = r.u16();
  const uint32_t mapOffset = r.u32(), dataOffset = r.u32();
  r.skip(10);
  auto cursor = std::make_unique<CCrsr>();
  cursor->bw = ReadBWCursor(r);
  if (!r.ok() || type != 0x8001 || !HotSpotInside(cursor->bw.hotSpot)) return fail();
  r.seek(mapOffset);
  const PixMapFields pm = ReadIconPixMap(r);
  const bool depthOk = IndexedDepth(pm.pixelSize);
  // Exactly 16 x 16 is required because the pixel array has a fixed 256 entries.
  if (!r.ok() || !depthOk || pm.bounds.bottom - pm.bounds.top != 16 || pm.bounds.right - pm.bounds.left != 16 ||
      !SaneImage(pm.bounds, pm.rowBytes, pm.pixelSize))
    return fail();
  std::vector<uint32_t> table;
  // For a cursor the table field is an offset from the start of the resource, not from the pixel
  // map.
  r.seek(pm.table);
  if (!ReadColorTable(r, &table)) return fail();
  r.seek(dataOffset);
  const uint8_t* rows = r.here();
  // Skipping the rows serves only to prove, through r.ok(), that all 16 are present before the
  // loop reads them.
  r.skip(size_t(pm.rowBytes) * 16);
  if (!r.ok()) return fail();
  for (int v = 0; v < 16; ++v)
    for (int x = 0; x < 16; ++x) cursor->pixels[v * 16 + x] = table[IndexAt(rows + v * pm.rowBytes, pm.pixelSize, x)];
  return cursor.release();
}

// Only the mask decides what is opaque; the 1-bit image is not used, so no pixel takes the
// inverting case. The pixels are copied, so the caller keeps the cursor and may dispose of it
// while it is shown.
void SetCCursor(CCrsrHandle cursor) {
  if (!cursor) return;
  CursorImage img;
  for (int v = 0; v < 16; ++v)
    for (int h = 0; h < 16; ++h)
      if ((cursor->bw.mask[v] >> (15 - h)) & 1) img.pixels[v * 16 + h] = 0xFF000000u | cursor->pixels[v * 16 + h];
  img.hotSpot = cursor->bw.hotSpot;
  ShowCursorImage(img);
}

void DisposeCCursor(CCrsrHandle cursor) { delete cursor; }
