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
// Drawn: clip (by its bounding rectangle), pen and text state, colours,
// lines, text, rectangles, rectangular regions, and images (BitsRect,
// PackBitsRect and their region forms at 1, 2, 4 and 8 bits with a colour
// table; DirectBitsRect and its region form at 16 and 32 bits, packed or
// not). Opcodes that carry nothing to draw are skipped by their lengths.
// Shapes not drawn (ovals, arcs, rounded rectangles, polygons, regions that
// are not rectangles) are framed at their bounds, and a version 1 picture
// as a whole is framed, as placeholders.
//
// Every length, count and offset is checked against the data before use;
// an image larger than 4096 x 4096 pixels is refused. Data that breaks the
// format (a read past the end, an opcode of unknown length, an image whose
// packed rows do not decode to their row bytes) is damaged: it is refused
// with pictDataErr, and DrawPicture draws only the framed placeholder.
#pragma once

#include "platform/quickdraw/QuickDraw.h"

#include <cstddef>

using PicHandle = Handle;

enum : OSErr { pictDataErr = -11000 };

constexpr size_t kPictureFileHeaderBytes = 512;

// 'PICT' resource `id`; null when missing.
PicHandle GetPicture(int16_t id);
// The frame of a picture; an empty rectangle when the data is too short.
Rect GetPictureFrame(PicHandle picture);
// noErr when the picture reads to its end; pictDataErr when damaged.
OSErr CheckPicture(PicHandle picture);
// A new picture from the contents of a picture file (its 512-byte header
// skipped); pictDataErr (and no picture) when damaged.
OSErr NewPictureFromFile(const void* data, size_t length, PicHandle* picture);
// A picture a user hands over: the bytes of picture data (pasted or
// dragged) or, `fromFile`, the contents of a picture file. A new picture
// when it reads to its end and its frame is neither empty nor inverted;
// pictDataErr (memFullErr) and no picture otherwise.
OSErr NewAttachablePicture(const void* data, size_t length, bool fromFile, PicHandle* picture);
// Draws the picture's frame mapped onto dstRect, inside the port's clip
// and visible regions; the port's pen, text, colours and clip are kept.
// QDError says pictDataErr for a damaged picture.
void DrawPicture(PicHandle picture, const Rect* dstRect);
