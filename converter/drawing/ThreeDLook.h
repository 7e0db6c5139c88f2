// The grey, bevelled look of the program's pages and controls, and what
// every piece of that drawing shares:
//
//   - the six greys and the menu colour (the background of pages and tabs);
//   - CDrawStateSaver: the port's colours, pen and text style kept across a
//     piece of drawing, which itself starts black on white;
//   - CDeviceLoop: one pass per screen the drawn rectangle meets, clipped to
//     that screen, with the screen's depth, so that a view across a deep and
//     a shallow screen gets each screen's variant;
//   - the background, bevel-line and frame adorners that view descriptions
//     attach by class.
//
// The colour variants are drawn on screens of 4 bits and more; below that,
// and for the bevels and frame while printing, the plain black-and-white
// variant.
#pragma once

#include "platform/classlib/TView.h"
#include "platform/quickdraw/QuickDraw.h"

#include <cstdint>

// A grey of three equal 16-bit channels.
constexpr RGBColor Grey(uint16_t level) { return RGBColor{level, level, level}; }
inline constexpr RGBColor kGreyEE = Grey(0xEEEE);
inline constexpr RGBColor kGreyDD = Grey(0xDDDD);
inline constexpr RGBColor kGreyCC = Grey(0xCCCC);
inline constexpr RGBColor kGreyBB = Grey(0xBBBB);
inline constexpr RGBColor kGreyAA = Grey(0xAAAA);
inline constexpr RGBColor kGrey88 = Grey(0x8888);
inline constexpr RGBColor kWhite = Grey(0xFFFF);
inline constexpr RGBColor kBlack = Grey(0x0000);

// The system's menu colour, each 8-bit channel times 256.
RGBColor GetMenuBackgroundColor();

// Foreground black, background white, pen 1 x 1 black patCopy.
void SetBlackOnWhite();

// Keeps the current port's fore and back colours, pen and text style from
// construction to destruction, and starts black on white.
class CDrawStateSaver {
 public:
  CDrawStateSaver();
  ~CDrawStateSaver();
  CDrawStateSaver(const CDrawStateSaver&) = delete;
  CDrawStateSaver& operator=(const CDrawStateSaver&) = delete;

 private:
  RGBColor fForeColor;
  RGBColor fBackColor;
  PenState fPenState;
  int16_t fFont = 0;
  uint8_t fFace = 0;
  int16_t fSize = 0;
};

// Visits every active screen that a rectangle of the current port meets:
//
//   CDeviceLoop loop(r);
//   int16_t depth;
//   while (loop.NextDepth(depth)) ... draw for `depth` ...
//
// Each pass clips the port to the rectangle's part on that screen, within
// the clip the port had and its visible region; the first screen's pass
// also takes the part that lies on no screen. The destructor gives the
// port its clip back. An empty rectangle visits nothing.
class CDeviceLoop {
 public:
  explicit CDeviceLoop(const Rect& localRect);
  ~CDeviceLoop();
  CDeviceLoop(const CDeviceLoop&) = delete;
  CDeviceLoop& operator=(const CDeviceLoop&) = delete;

  bool NextDepth(int16_t& depth);

 private:
  Rect fGlobalRect;
  GDHandle fDevice = nullptr;
  RgnHandle fSavedClip = nullptr;
  RgnHandle fOffScreen = nullptr;  // the rectangle's part on no screen
  bool fOffScreenDrawn = false;
};

// ---- adorners ----------------------------------------------------------------
constexpr IDType kWhiteBackgroundID = 0x77686261;   // 'whba'
constexpr IDType kGrayBackgroundID = 0x67726261;    // 'grba'
constexpr IDType kGrayRgnBackgroundID = 0x6772676E; // 'grgn'
constexpr IDType kNotebookAdornerID = 0x6E74626B;   // 'ntbk'
constexpr IDType k3DLineTopID = 0x33646C74;         // '3dlt'
constexpr IDType k3DLineBottomID = 0x33646C62;      // '3dlb'
constexpr IDType k3DLineLeftID = 0x33646C6C;        // '3dll'
constexpr IDType k3DLineRightID = 0x33646C72;       // '3dlr'
constexpr IDType k3DFrameID = 0x33646672;           // '3dfr'
// The page container inside a notebook view.
constexpr IDType kPageContainerID = 0x42415345;     // 'BASE'

// Erases the area white on screens deeper than 3 bits.
class TWhiteBackgroundAdorner : public TAdorner {
  CL_DECLARE_CLASS(TWhiteBackgroundAdorner, TAdorner)

 public:
  TWhiteBackgroundAdorner() { IWhiteBackgroundAdorner(true); }
  virtual void IWhiteBackgroundAdorner(bool initialize);
  void Draw(TView* view, const VRect& area) override;
};

// Erases the area in the menu colour on screens of 4 bits and more, when
// not printing.
class TGrayBackgroundAdorner : public TAdorner {
  CL_DECLARE_CLASS(TGrayBackgroundAdorner, TAdorner)

 public:
  TGrayBackgroundAdorner() { IGrayBackgroundAdorner(true); }
  virtual void IGrayBackgroundAdorner(bool initialize);
  void Draw(TView* view, const VRect& area) override;
};

class T3DGrayBackgroundAdorner : public TGrayBackgroundAdorner {
  CL_DECLARE_CLASS(T3DGrayBackgroundAdorner, TGrayBackgroundAdorner)

 public:
  T3DGrayBackgroundAdorner() { I3DGrayBackgroundAdorner(true); }
  virtual void I3DGrayBackgroundAdorner(bool initialize) { IGrayBackgroundAdorner(initialize); }
};

// Erases the view less its subviews: menu colour, or white on screens
// below 4 bits.
class TGrayRgnBackgroundAdorner : public TAdorner {
  CL_DECLARE_CLASS(TGrayRgnBackgroundAdorner, TAdorner)

 public:
  TGrayRgnBackgroundAdorner() { IGrayRgnBackgroundAdorner(true); }
  virtual void IGrayRgnBackgroundAdorner(bool initialize);
  void Draw(TView* view, const VRect& area) override;
};

// Erases the notebook view less its page container ('BASE'): menu colour,
// or white on screens below 4 bits.
class TNotebookAdorner : public TGrayBackgroundAdorner {
  CL_DECLARE_CLASS(TNotebookAdorner, TGrayBackgroundAdorner)

 public:
  TNotebookAdorner() { INotebookAdorner(true); }
  virtual void INotebookAdorner(bool initialize);
  void Draw(TView* view, const VRect& area) override;
};

// Etched lines along one edge of the view's extent: a 0xAAAA line and a
// white one beside it (on the row below or the column right of the extent
// for the bottom and right edges); one black line in the plain variant.
class T3DLineTopAdorner : public TAdorner {
  CL_DECLARE_CLASS(T3DLineTopAdorner, TAdorner)

 public:
  T3DLineTopAdorner() { I3DLineTopAdorner(true); }
  virtual void I3DLineTopAdorner(bool initialize);
  void Draw(TView* view, const VRect& area) override;
};

class T3DLineBottomAdorner : public TAdorner {
  CL_DECLARE_CLASS(T3DLineBottomAdorner, TAdorner)

 public:
  T3DLineBottomAdorner() { I3DLineBottomAdorner(true); }
  virtual void I3DLineBottomAdorner(bool initialize);
  void Draw(TView* view, const VRect& area) override;
};

class T3DLineLeftAdorner : public TAdorner {
  CL_DECLARE_CLASS(T3DLineLeftAdorner, TAdorner)

 public:
  T3DLineLeftAdorner() { I3DLineLeftAdorner(true); }
  virtual void I3DLineLeftAdorner(bool initialize);
  void Draw(TView* view, const VRect& area) override;
};

class T3DLineRightAdorner : public TAdorner {
  CL_DECLARE_CLASS(T3DLineRightAdorner, TAdorner)

 public:
  T3DLineRightAdorner() { I3DLineRightAdorner(true); }
  virtual void I3DLineRightAdorner(bool initialize);
  void Draw(TView* view, const VRect& area) override;
};

// A sunken frame: 0xAAAA top and left edges on the outermost row and
// column, a black frame one pixel inside, white bottom and right edges on
// the last row and column inside; a black frame inset by 1 when plain.
class T3DFrameAdorner : public TAdorner {
  CL_DECLARE_CLASS(T3DFrameAdorner, TAdorner)

 public:
  T3DFrameAdorner() { I3DFrameAdorner(true); }
  virtual void I3DFrameAdorner(bool initialize);
  void Draw(TView* view, const VRect& area) override;
};

// Marks a cell by its identifier; draws nothing.
class TCellEmbossedAdorner : public TAdorner {
  CL_DECLARE_CLASS(TCellEmbossedAdorner, TAdorner)

 public:
  TCellEmbossedAdorner() = default;
  virtual void ICellEmbossedAdorner(IDType identifier, bool initialize);
};
