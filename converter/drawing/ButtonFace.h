// The bevelled face of the icon and picture buttons: an outline with its
// four corner pixels left out, a face lit from the top left when the
// button is off and from the bottom right when it is on (hilited), a flat
// light face when it is dimmed, and a black-and-white face on screens of
// fewer than 16 colours. The button draws its icon or picture on top.
//
// Rectangles are in the port's coordinates (t, l, b, r); a line from P to
// Q covers both end points.
#pragma once

#include "platform/classlib/TView.h"
#include "platform/quickdraw/QuickDraw.h"

constexpr IDType k3DIconAdornerID = 0x33646961;  // '3dia'

class T3DIconAdorner : public TAdorner {
  CL_DECLARE_CLASS(T3DIconAdorner, TAdorner)

 public:
  T3DIconAdorner() { I3DIconAdorner(true); }
  virtual void I3DIconAdorner(bool initialize);
  // Paints the whole face of the adorned control (its extent), from its
  // dimmed and hilite states; `area` is not used.
  void Draw(TView* view, const VRect& area) override;
  // The face on rectangle R (the control's extent in port coordinates).
  void DrawFace(const Rect& R, bool dimmed, bool on);

  virtual void DrawColorFace(const Rect& R, bool on);
  virtual void Draw16ColorFace(const Rect& R, bool on);
  virtual void DrawPlainFace(const Rect& R, bool on);
  virtual void FrameFace(const Rect& R);
  virtual void DrawTopLeftEdges(const Rect& R);
  virtual void DrawBottomRightEdges(const Rect& R);
  virtual void DrawTopLeftCorner(const Rect& R, RGBColor first, RGBColor second);
  virtual void DrawBottomLeftCorner(const Rect& R, RGBColor first, RGBColor second);
  virtual void DrawTopRightCorner(const Rect& R, RGBColor first, RGBColor second);
  virtual void DrawBottomRightCorner(const Rect& R, RGBColor first, RGBColor second, bool on);

  // The colours of one face (all greys).
  struct FaceColors {
    uint16_t outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
    uint16_t topLeftCorner[2], sideCorner[2], bottomRightCorner[2];
    uint16_t face;
  };
  static const FaceColors kColorOff, kColorOn, k16ColorOff, k16ColorOn;

 private:
  void DrawShadedFace(const Rect& R, bool on, const FaceColors& c);
};
