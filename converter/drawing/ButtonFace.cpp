/*
 * Paints a button's bevelled face in layers, from the outline inwards. Draw passes the adorned
 * control's extent and states to DrawFace, which draws the outline and then picks a face for each
 * screen depth the button covers. The two shaded faces share one routine and differ just in their
 * table of greys. Later layers overwrite pixels of earlier ones, so the order of the calls
 * matters.
 */
#include "converter/drawing/ButtonFace.h"

#include "converter/drawing/ThreeDLook.h"
#include "platform/classlib/Controls.h"

namespace {

// A line to its own start covers that one point, so a 1 by 1 pen sets a single pixel.
void Dot(int16_t h, int16_t v) {
  MoveTo(h, v);
  LineTo(h, v);
}

void DotIn(const RGBColor& color, int16_t h, int16_t v) {
  RGBForeColor(&color);
  Dot(h, v);
}

}  // namespace

// The inner ring is 0xFFFF at the top left against 0x8888 at the bottom right; kColorOn turns this
// round with 0x5555 against 0xAAAA.
const T3DIconAdorner::FaceColors T3DIconAdorner::kColorOff = {
    0xDDDD, 0x7777, 0xFFFF, 0x8888, {0xFFFF, 0xFFFF}, {0xCCCC, 0xCCCC}, {0x5555, 0x4444}, 0xDDDD};
const T3DIconAdorner::FaceColors T3DIconAdorner::kColorOn = {
    0x4444, 0xCCCC, 0x5555, 0xAAAA, {0x4444, 0x2222}, {0x8888, 0x7777}, {0xDDDD, 0xCCCC}, 0x8888};
const T3DIconAdorner::FaceColors T3DIconAdorner::k16ColorOff = {
    0xC000, 0x8000, 0xFFFF, 0x8000, {0xFFFF, 0xFFFF}, {0xC000, 0xC000}, {0x2000, 0x2000}, 0xC000};
const T3DIconAdorner::FaceColors T3DIconAdorner::k16ColorOn = {
    0x2000, 0xC000, 0x2000, 0xC000, {0x2000, 0x2000}, {0x8000, 0x8000}, {0xC000, 0xC000}, 0x8000};

void T3DIconAdorner::I3DIconAdorner(bool) { IAdorner(k3DIconAdornerID); }

void T3DIconAdorner::Draw(TView* view, const VRect&) {
  auto* control = dynamic_cast<TControl*>(view);
  if (!control) return;
  DrawFace(view->ViewToQDRect(view->GetExtent()), control->IsDimmed(), control->IsHilited());
}

void T3DIconAdorner::DrawFace(const Rect& area, bool dimmed, bool on) {
  CDrawStateSaver saver;
  Rect R = area;
  RGBForeColor(dimmed ? &kGrey88 : &kBlack);
  FrameFace(R);
  InsetRect(&R, 1, 1);
  if (dimmed) {
    RGBForeColor(&kGreyDD);
    PaintRect(&R);
    // The black outline on shallow screens lies outside R: the loop runs on
    // the outline's rectangle, or its clip would hide the outline.
    Rect outline = R;
    InsetRect(&outline, -1, -1);
    CDeviceLoop loop(outline);
    int16_t depth;
    while (loop.NextDepth(depth)) {
      // Deeper screens keep the grey outline drawn before the loop.
      if (depth > 3) continue;
      SetBlackOnWhite();
      FrameFace(outline);
    }
    return;
  }
  CDeviceLoop loop(R);
  int16_t depth;
  while (loop.NextDepth(depth)) {
    if (depth >= 8) DrawColorFace(R, on);
    else if (depth == 4) Draw16ColorFace(R, on);
    else if (depth < 4) DrawPlainFace(R, on);
  }
}

void T3DIconAdorner::DrawColorFace(const Rect& R, bool on) { DrawShadedFace(R, on, on ? kColorOn : kColorOff); }

void T3DIconAdorner::Draw16ColorFace(const Rect& R, bool on) {
  DrawShadedFace(R, on, on ? k16ColorOn : k16ColorOff);
}

void T3DIconAdorner::DrawShadedFace(const Rect& R, bool on, const FaceColors& c) {
  RGBColor color = Grey(c.outerTopLeft);
  RGBForeColor(&color);
  DrawTopLeftEdges(R);
  color = Grey(c.outerBottomRight);
  RGBForeColor(&color);
  DrawBottomRightEdges(R);
  Rect R2 = R;
  InsetRect(&R2, 1, 1);
  color = Grey(c.innerTopLeft);
  RGBForeColor(&color);
  DrawTopLeftEdges(R2);
  color = Grey(c.innerBottomRight);
  RGBForeColor(&color);
  DrawBottomRightEdges(R2);
  // The corners follow both rings because each recolours one pixel of the outer ring and its
  // diagonal neighbour on the inner ring.
  DrawTopLeftCorner(R, Grey(c.topLeftCorner[0]), Grey(c.topLeftCorner[1]));
  DrawTopRightCorner(R, Grey(c.sideCorner[0]), Grey(c.sideCorner[1]));
  DrawBottomLeftCorner(R, Grey(c.sideCorner[0]), Grey(c.sideCorner[1]));
  DrawBottomRightCorner(R, Grey(c.bottomRightCorner[0]), Grey(c.bottomRightCorner[1]), on);
  Rect face = R2;
  // Two pixels in from R, the fill leaves rings and corners alone: a 20 by 20 control gets a face
  // of 14 by 14 pixels.
  InsetRect(&face, 1, 1);
  color = Grey(c.face);
  RGBForeColor(&color);
  PaintRect(&face);
}

void T3DIconAdorner::DrawPlainFace(const Rect& R, bool on) {
  PenPat(&qd.white);
  ForeColor(whiteColor);
  PaintRect(&R);
  PenPat(&qd.gray);
  ForeColor(blackColor);
  DrawBottomRightEdges(R);
  Rect inner = R;
  InsetRect(&inner, 1, 1);
  DrawBottomRightEdges(inner);
  // The inversion covers R alone, so the outline around it stays black.
  if (on) InvertRect(&R);
}

void T3DIconAdorner::FrameFace(const Rect& R) {
  // With R from 0 to 10, each side runs from 1 to 8 and the corner pixels at 0 and 9 stay
  // untouched.
  MoveTo(R.left, R.bottom - 2);
  LineTo(R.left, R.top + 1);
  MoveTo(R.left + 1, R.top);
  LineTo(R.right - 2, R.top);
  MoveTo(R.left + 1, R.bottom - 1);
  LineTo(R.right - 2, R.bottom - 1);
  MoveTo(R.right - 1, R.bottom - 2);
  LineTo(R.right - 1, R.top + 1);
}

void T3DIconAdorner::DrawTopLeftEdges(const Rect& R) {
  MoveTo(R.left, R.bottom - 2);
  LineTo(R.left, R.top);
  LineTo(R.right - 2, R.top);
}

// The bottom left and top right pixels belong to this half of the ring; DrawTopLeftEdges stops one
// short of them.
void T3DIconAdorner::DrawBottomRightEdges(const Rect& R) {
  MoveTo(R.left, R.bottom - 1);
  LineTo(R.right - 1, R.bottom - 1);
  LineTo(R.right - 1, R.top);
}

void T3DIconAdorner::DrawTopLeftCorner(const Rect& R, RGBColor first, RGBColor second) {
  DotIn(second, R.left, R.top);
  DotIn(first, R.left + 1, R.top + 1);
}

void T3DIconAdorner::DrawTopRightCorner(const Rect& R, RGBColor first, RGBColor second) {
  DotIn(first, R.right - 1, R.top);
  DotIn(second, R.right - 2, R.top + 1);
}

void T3DIconAdorner::DrawBottomLeftCorner(const Rect& R, RGBColor first, RGBColor second) {
  DotIn(first, R.left, R.bottom - 1);
  DotIn(second, R.left + 1, R.bottom - 2);
}

// The pair swaps places with the state: off, kColorOff puts 0x4444 outside and 0x5555 inside; on,
// kColorOn puts 0xDDDD outside and 0xCCCC inside.
void T3DIconAdorner::DrawBottomRightCorner(const Rect& R, RGBColor first, RGBColor second, bool on) {
  if (on) {
    DotIn(first, R.right - 1, R.bottom - 1);
    DotIn(second, R.right - 2, R.bottom - 2);
  } else {
    DotIn(second, R.right - 1, R.bottom - 1);
    DotIn(first, R.right - 2, R.bottom - 2);
  }
}
