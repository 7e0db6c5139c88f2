/*
 * Draws and measures Mac Roman text in the current port's font, size, style and mode, with
 * FreeType supplying one-bit glyphs. Measuring and drawing start from CurrentStyle, which finds
 * the strike for the port's text fields; strikes are cached for the program's life, and GlyphFor
 * fills them character by character as they are met. Both take their advances from WidthOf's rule,
 * so a measured width matches the pen's movement. Draw assembles the line in a bitmap and paints
 * it with the same call as a one-bit CopyBits. The setters just store into the port, so they must
 * come before the calls they are to affect.
 */
#include "platform/quickdraw/Text.h"

#include "platform/quickdraw/Raster.h"
#include "platform/toolbox/TextUtils.h"

#include <ft2build.h>
#include <freetype/freetype.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>

// The folders of the font packages, fixed when the program is built.
#ifndef AMPLI_FONT_DIR_MISC
#error "AMPLI_FONT_DIR_MISC must name the folder of the misc-fixed fonts"
#endif
#ifndef AMPLI_FONT_DIR_DEJAVU
#error "AMPLI_FONT_DIR_DEJAVU must name the folder of the DejaVu fonts"
#endif

namespace {

// One glyph as 1-bit rows, placed relative to the pen on the baseline.
struct Glyph {
  int32_t left = 0;   // first column, from the pen
  int32_t top = 0;    // first row, upwards from the baseline
  int32_t width = 0;  // columns
  int32_t rows = 0;
  int32_t pitch = 0;  // bytes a row
  int32_t advance = 0;
  // Rows from the top down, pitch bytes each, with the leftmost pixel in a byte's highest bit.
  std::vector<uint8_t> bits;
};

// A face at one size: its file's strike and the glyphs met so far.
struct Strike {
  // Null when the font could not be opened; GlyphFor then makes empty glyphs.
  FT_Face face = nullptr;
  FontInfo info;
  // Null until the character is first met. An entry is not replaced once made, so references from
  // GlyphFor stay valid.
  std::array<std::unique_ptr<Glyph>, 256> glyphs;
  ~Strike() {
    if (face) FT_Done_Face(face);
  }
};

// Starts FreeType on the first call and keeps the result, null after a failure, so a failed start
// is not tried again.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  return library;
}

// Size 0 is 12; sizes above 127 draw at 127, which keeps glyphs and the
// strike cache bounded whatever size a picture or caller asks for.
constexpr int16_t kMaxTextSize = 127;
int16_t PlainSize(int16_t size) { return size <= 0 ? 12 : std::min(size, kMaxTextSize); }

// The file and pixel size that draw a font number at a size.
std::string FontFile(int16_t font, int16_t size) {
  // StrikeFor has already reduced monaco sizes to 10 or kMaxTextSize: a request for 9 arrives as
  // 10 and opens 6x10, one for 12 arrives as 127 and opens 7x13.
  if (font == monaco) return std::string(AMPLI_FONT_DIR_MISC) + (size <= 10 ? "/6x10.pcf.gz" : "/7x13.pcf.gz");
  if (font == systemFont) return std::string(AMPLI_FONT_DIR_DEJAVU) + "/DejaVuSans-Bold.ttf";
  return std::string(AMPLI_FONT_DIR_DEJAVU) + "/DejaVuSans.ttf";
}

// Folding unknown numbers into geneva before the cache lookup makes them share its strikes instead
// of opening the same file again.
int16_t KnownFont(int16_t font) {
  if (font == monaco || font == systemFont) return font;
  return geneva;  // the application font and any other number
}

// Does not return null: a font that fails to open still gets a strike, without a face. Nothing is
// erased from the map, so callers may keep the pointer.
Strike* StrikeFor(int16_t font, int16_t size) {
  static std::map<std::pair<int16_t, int16_t>, std::unique_ptr<Strike>> strikes;
  font = KnownFont(font);
  size = PlainSize(size);
  // A bitmap face has one size: the sizes drawn from one file share its
  // strike, which is read once.
  if (font == monaco) size = size <= 10 ? 10 : kMaxTextSize;
  auto& slot = strikes[{font, size}];
  if (slot) return slot.get();
  auto s = std::make_unique<Strike>();
  // The failed strike is stored too, so the file is not tried again at each call. Its null face
  // keeps the destructor from releasing anything.
  if (!Library() || FT_New_Face(Library(), FontFile(font, size).c_str(), 0, &s->face) != 0) {
    s->face = nullptr;
    slot = std::move(s);
    return slot.get();
  }
  FT_Face f = s->face;
  if (FT_IS_SCALABLE(f))
    FT_Set_Pixel_Sizes(f, 0, FT_UInt(size));
  else
    FT_Select_Size(f, 0);
  const FT_Size_Metrics& m = f->size->metrics;
  // FreeType's metrics are in 64ths of a pixel, and adding 63 before the shift rounds up: 705
  // becomes 768 >> 6 = 12. The descender is negative below the baseline, hence the sign change.
  s->info.ascent = int16_t((m.ascender + 63) >> 6);
  s->info.descent = int16_t((-m.descender + 63) >> 6);
  // Ascent and descent are each rounded up, so together they can exceed the rounded line height;
  // the leading then stays at 0.
  s->info.leading = int16_t(std::max<long>(0, ((m.height + 63) >> 6) - s->info.ascent - s->info.descent));
  s->info.widMax = int16_t((m.max_advance + 63) >> 6);
  slot = std::move(s);
  return slot.get();
}

// Renders a character on first use and caches it. A glyph that cannot be loaded is cached empty
// with advance 0, so it draws nothing and takes no width.
const Glyph& GlyphFor(Strike* s, uint8_t ch) {
  if (s->glyphs[ch]) return *s->glyphs[ch];
  Glyph g;
  if (s->face) {
    // A character the face lacks gives index 0, which loads the face's missing-glyph shape.
    const FT_UInt index = FT_Get_Char_Index(s->face, FT_ULong(MacRomanToUnicode(ch)));
    if (FT_Load_Glyph(s->face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
      FT_GlyphSlot slot = s->face->glyph;
      if (slot->format != FT_GLYPH_FORMAT_BITMAP) FT_Render_Glyph(slot, FT_RENDER_MODE_MONO);
      const FT_Bitmap& bm = slot->bitmap;
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      g.width = int32_t(bm.width);
      g.rows = int32_t(bm.rows);
      g.pitch = (g.width + 7) / 8;
      // Rounds to the nearest pixel: 416 64ths (6.5 pixels) gives 448 >> 6 = 7.
      g.advance = int32_t((slot->advance.x + 32) >> 6);
      g.bits.assign(size_t(g.pitch) * size_t(g.rows), 0);
      for (int32_t y = 0; y < g.rows; ++y)
        for (int32_t x = 0; x < g.width; ++x) {
          // In a monochrome bitmap column 10 is bit 0x20 of the row's second byte; otherwise a
          // pixel is one byte and counts as set from 128.
          bool on;
          if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
            on = (bm.buffer[y * bm.pitch + (x >> 3)] >> (7 - (x & 7))) & 1;
          else
            on = bm.buffer[y * bm.pitch + x] >= 128;
          if (on) g.bits[size_t(y * g.pitch + (x >> 3))] |= uint8_t(0x80 >> (x & 7));
        }
    }
  }
  s->glyphs[ch] = std::make_unique<Glyph>(std::move(g));
  return *s->glyphs[ch];
}

struct TextStyle {
  Strike* strike;
  uint8_t face;
};

// Without a port, text can still be measured, as plain system font at 12.
TextStyle CurrentStyle() {
  GrafPtr port = qdraw::Port();
  if (!port) return TextStyle{StrikeFor(systemFont, 12), normal};
  return TextStyle{StrikeFor(port->txFont, port->txSize), port->txFace};
}

// Bold adds one pixel a character, the same step Draw takes for its overstruck column.
int32_t WidthOf(const TextStyle& st, const uint8_t* text, int32_t count) {
  int32_t w = 0;
  for (int32_t i = 0; i < count; ++i) w += GlyphFor(st.strike, text[i]).advance + ((st.face & bold) ? 1 : 0);
  return w;
}

// Builds the text's image as one 1-bit map over its line (the width of the
// text, ascent above and descent below the baseline, plus room for
// slanted and overstruck columns) and draws it through the port's mode.
void Draw(const uint8_t* text, int32_t count) {
  GrafPtr port = qdraw::Port();
  if (!port || count <= 0) return;
  const TextStyle st = CurrentStyle();
  const FontInfo& fi = st.strike->info;
  const int32_t width = WidthOf(st, text, count);
  const Point pen = port->pnLoc;
  qdraw::Record("DrawText", {pen.h, pen.v, width, port->txMode});
  // The pen moves even while a region is recorded, though text adds no outline to it. The move
  // stops at the coordinate limit: 32700 plus a width of 100 gives 32767.
  port->pnLoc.h = int16_t(std::clamp<int32_t>(pen.h + width, -32768, 32767));
  if (qdraw::RecordingRegion()) return;
  // A descent of at least 2 guarantees that the underline's row, ascent + 1, exists in the map.
  const int32_t ascent = fi.ascent, descent = std::max<int32_t>(fi.descent, 2);
  const int32_t slant = (st.face & italic) ? (ascent + 1) / 2 : 0;
  // The margins hold columns that reach outside the advance width. With width 50 and ascent 11,
  // slant is 6, extraLeft 14 and mapW 86, so a row takes 11 bytes.
  const int32_t extraLeft = slant + 8, mapW = width + extraLeft + slant + 16, mapH = ascent + descent;
  const int32_t rowBytes = (mapW + 7) / 8;
  std::vector<uint8_t> map(size_t(rowBytes) * size_t(mapH), 0);
  auto set = [&](int32_t x, int32_t y) {
    if (x >= 0 && x < mapW && y >= 0 && y < mapH) map[size_t(y * rowBytes + (x >> 3))] |= uint8_t(0x80 >> (x & 7));
  };
  // Ors `bits` into row y of the map with its first pixel at column x.
  auto orByte = [&](int32_t x, int32_t y, uint8_t bits) {
    if (!bits || y < 0 || y >= mapH || x < 0) return;
    const size_t at = size_t(y * rowBytes + (x >> 3));
    // A byte that is not aligned straddles two map bytes: at x = 13, off is 5, so its top three
    // bits end byte 1 and the other five start byte 2.
    const int32_t off = x & 7;
    if ((x >> 3) < rowBytes) map[at] |= uint8_t(bits >> off);
    if (off && (x >> 3) + 1 < rowBytes) map[at + 1] |= uint8_t(bits << (8 - off));
  };
  int32_t x = extraLeft;
  for (int32_t i = 0; i < count; ++i) {
    const Glyph& g = GlyphFor(st.strike, text[i]);
    for (int32_t gy = 0; gy < g.rows; ++gy) {
      // Row `ascent` is the first below the baseline. With ascent 11 and top 8 a glyph starts at
      // row 3, where italic shifts it right by (11 - 3) / 2 = 4; rows well below the baseline
      // shift left.
      const int32_t y = ascent - g.top + gy;  // row in the map
      const int32_t shift = slant ? (ascent - y) / 2 : 0;
      for (int32_t b = 0; b < g.pitch; ++b) {
        const uint8_t bits = g.bits[size_t(gy * g.pitch + b)];
        orByte(x + g.left + shift + 8 * b, y, bits);
        if (st.face & bold) orByte(x + g.left + shift + 8 * b + 1, y, bits);
      }
    }
    x += g.advance + ((st.face & bold) ? 1 : 0);
  }
  if (st.face & underline)
    for (int32_t ux = extraLeft; ux < extraLeft + width; ++ux) set(ux, ascent + 1);
  BitMap bm;
  bm.baseAddr = map.data();
  bm.rowBytes = int16_t(rowBytes);
  bm.bounds = Rect{0, 0, int16_t(mapH), int16_t(mapW)};
  // The map's pixels land at the pen, less its left margin and the ascent.
  const int32_t left = pen.h - extraLeft, top = pen.v - ascent;
  qdraw::BitSource src;
  src.bits = &bm;
  src.dstLeft = left;
  src.dstTop = top;
  // cols[i] is the source column for destination column dstLeft + i, as in PrepareCopy, so these
  // identity lists draw the map unscaled.
  for (int32_t i = 0; i < mapW; ++i) src.cols.push_back(i);
  for (int32_t i = 0; i < mapH; ++i) src.rows.push_back(i);
  // In srcCopy the area begins at the pen and is just `width` wide, so columns reaching into the
  // margins are not painted.
  pixman_region32_t area, visible;
  // srcCopy fills the text's whole line; the other modes touch only what
  // the map covers.
  if (port->txMode == srcCopy)
    pixman_region32_init_rect(&area, pen.h, top, uint32_t(width), uint32_t(mapH));
  else
    pixman_region32_init_rect(&area, left, top, uint32_t(mapW), uint32_t(mapH));
  // Initialised before VisibleArea may fail, so both regions can be released below on either path.
  pixman_region32_init(&visible);
  if (qdraw::VisibleArea(port, &visible) && pixman_region32_intersect(&area, &area, &visible))
    qdraw::PaintBits(qdraw::SurfaceOf(port->portBits), &area, port->txMode, qdraw::PortColors(port), src);
  else
    qdraw::SetQDError(memFullErr);
  pixman_region32_fini(&area);
  pixman_region32_fini(&visible);
}

struct NamedFont {
  const char* name;
  int16_t number;
};
// Names are in lower case because GetFNum lowers its input before comparing.
constexpr NamedFont kFontNames[] = {{"chicago", systemFont}, {"geneva", geneva}, {"monaco", monaco}};

}  // namespace

// The number is stored as given; StrikeFor substitutes a known font at each use, and likewise a
// size of 0 stays 0 in the port.
void TextFont(int16_t font) {
  if (GrafPtr port = qdraw::Port()) port->txFont = font;
}
void TextSize(int16_t size) {
  if (GrafPtr port = qdraw::Port()) port->txSize = size;
}
void TextFace(uint8_t face) {
  if (GrafPtr port = qdraw::Port()) port->txFace = face;
}
void TextMode(int16_t mode) {
  if (GrafPtr port = qdraw::Port()) port->txMode = mode;
}

// Takes a Pascal string, whose first byte is its length. Case is ignored, and an unknown name
// gives 0.
void GetFNum(ConstStr255Param name, int16_t* fontNum) {
  std::string n(reinterpret_cast<const char*>(name + 1), name[0]);
  for (char& c : n) c = char(std::tolower(uint8_t(c)));
  *fontNum = 0;
  for (const NamedFont& f : kFontNames)
    if (n == f.name) *fontNum = f.number;
}

// The application font reports geneva, the font KnownFont draws it with. Other unlisted numbers
// give an empty string.
void GetFontName(int16_t fontNum, Str255 name) {
  name[0] = 0;
  if (fontNum == applFont) fontNum = geneva;
  for (const NamedFont& f : kFontNames)
    if (f.number == fontNum) {
      name[0] = uint8_t(std::strlen(f.name));
      std::memcpy(name + 1, f.name, name[0]);
    }
}

void GetFontInfo(FontInfo* info) {
  const TextStyle st = CurrentStyle();
  *info = st.strike->info;
  // Changes the caller's copy only; the cached strike serves every style.
  if (st.face & bold) ++info->widMax;
}

int16_t CharWidth(int16_t ch) {
  const uint8_t c = uint8_t(ch);
  return int16_t(WidthOf(CurrentStyle(), &c, 1));
}

int16_t StringWidth(ConstStr255Param text) { return int16_t(WidthOf(CurrentStyle(), text + 1, text[0])); }

int16_t TextWidth(const void* text, int16_t firstByte, int16_t byteCount) {
  if (byteCount <= 0) return 0;
  return int16_t(
      std::clamp<int32_t>(WidthOf(CurrentStyle(), static_cast<const uint8_t*>(text) + firstByte, byteCount), 0, 32767));
}

// Shortens the text in place until it fits with an ellipsis. When even the ellipsis is too wide it
// returns truncErr and leaves the text alone.
int16_t TruncString(int16_t width, Str255 text, int16_t truncWhere) {
  const TextStyle st = CurrentStyle();
  const int32_t length = text[0];
  if (WidthOf(st, text + 1, length) <= width) return notTruncated;
  const uint8_t ellipsis = 0xC9;
  const int32_t room = width - WidthOf(st, &ellipsis, 1);
  if (room < 0) return truncErr;
  // The most characters that fit with the ellipsis: a head, and for the
  // middle form a tail of about the same width.
  std::vector<uint8_t> kept;
  if (truncWhere == truncMiddle) {
    // Each step takes a character for the narrower side, the head on a tie. With eight equally
    // wide characters ABCDEFGH and room for five, the order is A, H, B, G, C, leaving ABC, the
    // ellipsis and GH.
    int32_t head = 0, tail = 0, used = 0;
    while (head + tail < length) {
      const bool front = WidthOf(st, text + 1, head) <= WidthOf(st, text + 1 + length - tail, tail);
      const uint8_t c = front ? text[1 + head] : text[length - tail];
      const int32_t w = WidthOf(st, &c, 1);
      if (used + w > room) break;
      used += w;
      (front ? head : tail) += 1;
    }
    kept.assign(text + 1, text + 1 + head);
    kept.push_back(ellipsis);
    kept.insert(kept.end(), text + 1 + length - tail, text + 1 + length);
  } else {
    // Any truncWhere other than truncMiddle cuts at the end.
    int32_t head = 0, used = 0;
    while (head < length && used + WidthOf(st, text + 1 + head, 1) <= room) used += WidthOf(st, text + 1 + head++, 1);
    kept.assign(text + 1, text + 1 + head);
    kept.push_back(ellipsis);
  }
  // The full text was wider than `width`, so at least one character was dropped, and the ellipsis
  // takes its place without outgrowing the string.
  text[0] = uint8_t(kept.size());
  std::memcpy(text + 1, kept.data(), kept.size());
  return truncated;
}

// Returns start and length pairs into `text`, not copies. Empty text gives no lines, and a closing
// return adds no empty line after it.
std::vector<TextLine> WrapText(std::string_view text, int16_t width) {
  const TextStyle st = CurrentStyle();
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  std::vector<TextLine> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    size_t lastBlank = std::string_view::npos;
    while (end < text.size() && text[end] != '\r' && WidthOf(st, bytes + at, int32_t(end + 1 - at)) <= width) {
      if (text[end] == ' ') lastBlank = end;
      ++end;
    }
    // True when the width ended the line, not a return or the end of the text. With room for four
    // equal characters, "aa bbb" stops at index 4, goes back to the blank at 2 and gives "aa",
    // then "bbb".
    const bool passes = end < text.size() && text[end] != '\r';
    if (passes && lastBlank != std::string_view::npos) end = lastBlank;
    // Takes one character even if it is too wide; otherwise `at` would stand still and the loop
    // would not end.
    if (end == at && passes) ++end;
    lines.push_back({at, end - at});
    at = end;
    // Drops just the one return or blank at the break, so two returns in a row give an empty line.
    if (at < text.size() && (text[at] == '\r' || text[at] == ' ')) ++at;
  }
  return lines;
}

void DrawChar(int16_t ch) {
  const uint8_t c = uint8_t(ch);
  Draw(&c, 1);
}

void DrawString(ConstStr255Param text) { Draw(text + 1, text[0]); }

// Draw itself ignores a count of zero or less, so none is checked here.
void DrawText(const void* text, int16_t firstByte, int16_t byteCount) {
  Draw(static_cast<const uint8_t*>(text) + firstByte, byteCount);
}
