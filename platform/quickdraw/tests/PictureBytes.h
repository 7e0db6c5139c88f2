// Version 2 picture data written by hand, opcode by opcode, for the picture
// tests and the picture fuzzer's seed corpus.
#pragma once

#include "platform/quickdraw/QuickDraw.h"
#include "platform/toolbox/MacTypes.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

class PictureBytes {
 public:
  // Size, frame, version opcode and header opcode.
  explicit PictureBytes(Rect frame) {
    U16(0);
    R(frame);
    U16(0x0011), U16(0x02FF);
    U16(0x0C00), U32(0xFFFE0000), U32(0x00480000), U32(0x00480000), R(frame), U32(0);
  }
  PictureBytes& Op(uint16_t op) {
    if (fBytes.size() & 1) fBytes.push_back(0);
    return U16(op);
  }
  PictureBytes& U8(uint32_t v) {
    fBytes.push_back(uint8_t(v));
    return *this;
  }
  PictureBytes& U16(uint32_t v) { return U8(v >> 8), U8(v); }
  PictureBytes& U32(uint32_t v) { return U16(v >> 16), U16(v & 0xFFFF); }
  PictureBytes& R(const Rect& r) { return U16(uint16_t(r.top)), U16(uint16_t(r.left)), U16(uint16_t(r.bottom)), U16(uint16_t(r.right)); }
  PictureBytes& Bytes(const std::vector<uint8_t>& b) {
    fBytes.insert(fBytes.end(), b.begin(), b.end());
    return *this;
  }
  PictureBytes& Rgb(uint32_t pixel) {
    return U16((pixel >> 16 & 0xFF) * 0x101), U16((pixel >> 8 & 0xFF) * 0x101), U16((pixel & 0xFF) * 0x101);
  }
  // A pixel map record after its row bytes (bounds on).
  PictureBytes& PixMapFields(const Rect& bounds, int16_t packType, int16_t pixelSize, int16_t cmpCount) {
    R(bounds), U16(0), U16(uint16_t(packType)), U32(0), U32(0x480000), U32(0x480000);
    U16(pixelSize > 8 ? 16 : 0), U16(uint16_t(pixelSize)), U16(uint16_t(cmpCount)), U16(pixelSize > 8 ? 8 : uint16_t(pixelSize));
    return U32(0), U32(0), U32(0);
  }
  // A pattern's 8 bytes.
  PictureBytes& Pat(const Pattern& pat) {
    for (uint8_t b : pat.pat) U8(b);
    return *this;
  }
  // A polygon: its size (10 + 4 a point), the rectangle holding the
  // points, then each point (v, h).
  PictureBytes& Poly(const std::vector<Point>& points) {
    Rect box{0, 0, 0, 0};
    for (size_t i = 0; i < points.size(); ++i) {
      const Point& p = points[i];
      if (i == 0) box = Rect{p.v, p.h, p.v, p.h};
      box = Rect{std::min(box.top, p.v), std::min(box.left, p.h), std::max(box.bottom, p.v), std::max(box.right, p.h)};
    }
    U16(uint32_t(10 + 4 * points.size())), R(box);
    for (const Point& p : points) U16(uint16_t(p.v)), U16(uint16_t(p.h));
    return *this;
  }
  // A region: its size, its bounds and, unless it is that rectangle, its
  // scan lines (a row, the columns where the region changes from the row
  // above, 0x7FFF) and 0x7FFF.
  struct ScanLine {
    int16_t v;
    std::vector<int16_t> h;
  };
  PictureBytes& Region(const Rect& bounds, const std::vector<ScanLine>& lines) {
    size_t words = lines.empty() ? 0 : 1;
    for (const ScanLine& l : lines) words += 2 + l.h.size();
    U16(uint32_t(10 + 2 * words)), R(bounds);
    for (const ScanLine& l : lines) {
      U16(uint16_t(l.v));
      for (int16_t h : l.h) U16(uint16_t(h));
      U16(0x7FFF);
    }
    if (!lines.empty()) U16(0x7FFF);
    return *this;
  }
  // Ends the picture and fills in its size.
  std::vector<uint8_t> End() {
    Op(0x00FF);
    fBytes[0] = uint8_t(fBytes.size() >> 8);
    fBytes[1] = uint8_t(fBytes.size());
    return fBytes;
  }

 private:
  std::vector<uint8_t> fBytes;
};

// A picture of `strips` painted polygons (red, PaintPoly), each filling
// its own strip of the frame's columns (the frame's width shared out
// among them), of `points` points each (the last one the rest of `total`
// when it is given): the strip's corners, then its top left corner and a
// point of its bottom row in turn, so that every edge but the strip's top
// and bottom crosses every row of the frame and each edge to the bottom
// row is undone by the edge back up (even-odd: the strip is filled).
inline std::vector<uint8_t> StripPolygons(const Rect& frame, int strips, int points, int total = 0) {
  if (total == 0) total = strips * points;
  PictureBytes p(frame);
  p.Op(0x001A).Rgb(0xFF0000);
  const int width = (frame.right - frame.left) / strips;
  for (int k = 0; k < strips && total > 0; ++k) {
    const int16_t left = int16_t(frame.left + k * width), right = int16_t(left + width);
    const int16_t top = frame.top, bottom = frame.bottom;
    std::vector<Point> poly = {Point{top, left}, Point{top, right}, Point{bottom, right}, Point{bottom, left}};
    const int count = std::min(points, total);
    for (int i = 0; int(poly.size()) < count; ++i)
      poly.push_back(i % 2 ? Point{bottom, int16_t(left + i / 2 % width)} : Point{top, left});
    total -= count;
    p.Op(0x0071).Poly(poly);
  }
  return p.End();
}

// A picture of every kind of opcode the reader draws, 20 x 20: a clip, a
// red painted rectangle, a line, text, an 8-bit packed image and a 32-bit
// direct image of 4 x 4, a painted oval and opcodes that are skipped by
// their lengths.
inline std::vector<uint8_t> SamplePicture() {
  const Rect frame{0, 0, 20, 20};
  PictureBytes p(frame);
  p.Op(0x0001).U16(10).R(frame);
  p.Op(0x001E);
  p.Op(0x001A).Rgb(0xFF0000);
  p.Op(0x0031).R(Rect{1, 1, 5, 5});  // paint (1,1)-(5,5) red
  p.Op(0x001A).Rgb(0x000000);
  p.Op(0x0020).U16(6).U16(0).U16(6).U16(9);  // line (0,6)-(9,6)
  p.Op(0x0003).U16(4).Op(0x000D).U16(9);
  p.Op(0x0028).U16(19).U16(1).U8(2).Bytes({'H', 'i'});
  // PackBitsRect: 8 bits, 8 x 4 (row bytes 8: packed rows), colours 0 green
  // and 1 blue; left half green, right half blue; drawn at (12,0)-(20,4).
  p.Op(0x0098).U16(0x8000 | 8).PixMapFields(Rect{0, 0, 4, 8}, 0, 8, 1);
  p.U32(0).U16(0x8000).U16(1).U16(0).Rgb(0x00FF00).U16(1).Rgb(0x0000FF);
  p.R(Rect{0, 0, 4, 8}).R(Rect{0, 12, 4, 20}).U16(0);
  for (int y = 0; y < 4; ++y) p.U8(4).U8(0xFD).U8(0).U8(0xFD).U8(1);
  // DirectBitsRect: 32 bits, 8 x 2, packed planes (pack type 4), all
  // yellow; drawn at (12,10)-(20,12).
  p.Op(0x009A).U32(0xFF).U16(0x8000 | 32).PixMapFields(Rect{0, 0, 2, 8}, 4, 32, 3);
  p.R(Rect{0, 0, 2, 8}).R(Rect{10, 12, 12, 20}).U16(0);
  for (int y = 0; y < 2; ++y) p.U8(6).U8(0xF9).U8(0xFF).U8(0xF9).U8(0xFF).U8(0xF9).U8(0x00);
  p.Op(0x0051).R(Rect{14, 2, 18, 8});  // an oval, painted
  p.Op(0x00A1).U16(100).U16(3).Bytes({1, 2, 3});
  p.Op(0x8100).U32(2).U16(0);
  p.Op(0x0C01).Bytes(std::vector<uint8_t>(24, 0));
  p.Op(0x00B5);
  return p.End();
}

// A picture of every shape opcode, 40 x 40: with a 2 x 2 pen, a grey pen
// pattern and a light grey fill pattern, a framed rounded rectangle, a
// painted oval, a filled arc, a painted polygon inverted again through the
// same-polygon opcode, and a framed region with a hole erased through the
// same-region opcode.
inline std::vector<uint8_t> ShapesPicture() {
  const Rect frame{0, 0, 40, 40};
  PictureBytes p(frame);
  p.Op(0x0007).U16(2).U16(2);
  p.Op(0x0009).Bytes({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55});
  p.Op(0x000A).Bytes({0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22});
  p.Op(0x000B).U16(8).U16(12);
  p.Op(0x0040).R(Rect{1, 1, 20, 39});
  p.Op(0x0051).R(Rect{4, 4, 16, 20});
  p.Op(0x0064).R(Rect{4, 20, 18, 38}).U16(45).U16(0xFF4C);  // 45 degrees through -180
  p.Op(0x0071).Poly({Point{22, 2}, Point{22, 18}, Point{38, 10}, Point{30, 2}});
  p.Op(0x007B);
  p.Op(0x0080).Region(Rect{22, 20, 38, 38}, {{22, {20, 38}}, {26, {26, 32}}, {32, {26, 32}}, {38, {20, 38}}});
  p.Op(0x008A);
  return p.End();
}
