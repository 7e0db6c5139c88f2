// Pictures: version 2 picture data from resources, the scrap or files,
// read safely and drawn into the current port.
//
// A picture is a handle of bytes, big-endian:
//    0  2  size (the low 16 bits of the length; not trusted)
//    2  8  frame: top, left, bottom, right
//   10     0x0011 0x02FF (version 2), then opcodes: each a 16-bit number,
//          its data, and a pad byte when the data's length is odd; the
//          header opcode 0x0C00 (24 bytes) follows the version; 0x00FF ends.
// A picture file holds 512 bytes of its own before the picture.
//
// The shape opcodes: 0x0030 rectangles, 0x0040 rounded rectangles (in the
// oval size of opcode 0x000B: a point, height then width), 0x0050 ovals,
// 0x0060 arcs, 0x0070 polygons, 0x0080 regions; the low three bits are
// the verb (0 frame, 1 paint, 2 erase, 3 invert, 4 fill with the fill
// pattern of opcode 0x000A; 5 to 7 reserved, read and not drawn), bit 3
// the same-shape form. Data: a rectangle (8), for arcs then the start and
// arc angles (2 + 2, also in the same form, whose rectangle is the last
// rectangle of any of the four kinds); a polygon or a region as below; no
// data for the same polygon and region, which are the last ones read
// (nothing before any).
//   polygon: 2 size (10 + 4 a point), 8 bounds, the points (v, h); drawn
//            through its points, closed for painting
//   region:  2 size (even; 10 for the rectangle of its bounds), 8 bounds,
//            then scan lines in increasing rows: the row, the columns
//            where the region changes from the row above (an even number,
//            increasing), 0x7FFF; then 0x7FFF, the last word of the size
// Regions are drawn within their bounds; clip regions (opcode 0x0001) and
// the masks of images clip by their bounds.
//
// Drawn: clip, pen and text state, colours, lines, text, the shapes with
// the shape calls of QuickDraw.h in the picture's pen size, patterns and
// modes, and images (BitsRect, PackBitsRect and their region forms at 1,
// 2, 4 and 8 bits with a colour table; DirectBitsRect and its region form
// at 16 and 32 bits, packed or not). Opcodes that carry nothing to draw
// are skipped by their lengths. A version 1 picture as a whole is framed,
// as a placeholder.
//
// Every length, count and offset is checked against the data before use;
// an image larger than 4096 x 4096 pixels is refused. Data that breaks the
// format (a read past the end, an opcode of unknown length, an image whose
// packed rows do not decode to their row bytes, a polygon or region whose
// data breaks the layout above) is damaged: it is refused with
// pictDataErr, and DrawPicture draws only the framed placeholder.
//
// Shapes are built only over the part of the port they can reach. One
// drawing of a picture has a budget of work, in units of about the time
// one pixel takes to invert: every opcode is charged as it is read, and
// every drawing before it is done, by what it costs where the port shows
// it (measured: bench/bench_pictures): the pixels it paints, by how its
// pattern and mode visit them (inverted or combined, copied pixel by
// pixel, or filled with one colour) and the boxes of its area (a line's
// and a curve's rows, a polygon's spans, a region's bands); a line's
// steps by its pen's rows; an arc's wedge's rows; a polygon's points and,
// painted, every row each edge crosses; a region's words; a text's glyphs
// by their size, made the first time the picture shows them; an image's
// pixels and its destination's; a clip by the port's own. Where the
// budget runs out the drawing stops, the picture drawn as far as that, so
// that a picture of any length and content draws in about the time of one
// at the budget (about a second). PictureWork counts the same work
// without drawing, so that a picture handed over by a person
// (NewAttachablePicture) is refused when it would not draw whole at its
// frame. DrawPicture checks a picture as far as the same budget reaches,
// which is past where its drawing stops (damage beyond is not seen);
// CheckPicture checks it whole. The image of a pixel pattern is checked,
// not built: the pattern draws with its 1-bit form. The paint watcher
// hears once of all a picture's drawing may reach (the port's visible
// area), not of each of its shapes.
#pragma once

#include "platform/quickdraw/QuickDraw.h"

#include <cstddef>

using PicHandle = Handle;

enum : OSErr {
  pictDataErr = -11000,
  // A picture whose drawing would pass the drawing budget, refused where
  // it is handed over.
  pictTooLargeErr = -11001
};

// The work one drawing of a picture may do, in units of about the time one
// pixel takes to invert (a few nanoseconds): about a second.
constexpr uint64_t kPictureWorkBudget = uint64_t(1) << 28;

constexpr size_t kPictureFileHeaderBytes = 512;

// 'PICT' resource `id`; null when missing.
PicHandle GetPicture(int16_t id);
// The frame of a picture; an empty rectangle when the data is too short.
Rect GetPictureFrame(PicHandle picture);
// noErr when the picture reads to its end; pictDataErr when damaged.
OSErr CheckPicture(PicHandle picture);
// The work drawing the picture into dstRect would do in a port that shows
// all of dstRect, counted as far as `limit` (more than `limit` when it
// passes it); for a damaged picture, as far as it reads clean. Nothing is
// drawn.
uint64_t PictureWork(PicHandle picture, const Rect& dstRect, uint64_t limit);
// A new picture from the contents of a picture file (its 512-byte header
// skipped); pictDataErr (and no picture) when damaged.
OSErr NewPictureFromFile(const void* data, size_t length, PicHandle* picture);
// A picture a user hands over: the bytes of picture data (pasted or
// dragged) or, `fromFile`, the contents of a picture file. A new picture
// when it reads to its end, its frame is neither empty nor inverted and,
// drawn at its frame, it draws whole within the drawing budget;
// pictDataErr (pictTooLargeErr, memFullErr) and no picture otherwise.
OSErr NewAttachablePicture(const void* data, size_t length, bool fromFile, PicHandle* picture);
// Draws the picture's frame mapped onto dstRect, inside the port's clip
// and visible regions; the port's pen, text, colours and clip are kept.
// QDError says pictDataErr for a damaged picture.
void DrawPicture(PicHandle picture, const Rect* dstRect);
