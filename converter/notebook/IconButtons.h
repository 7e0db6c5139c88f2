// Controls that show an icon family or a picture as a clickable button:
//
//   TIconSuite     plots an icon family (event 1100)
//   T3DIconButton  the same on the bevelled 3-D face, push, toggle or latch
//                  (event 1102)
//   T3DPictButton  a picture on the 3-D face (event 10): darkened while
//                  hilited, lightened while dimmed
//
// Made from view descriptions, the resource id is the view's text; the
// initializers make them in code. A click is tracked while the button is
// held: hilited while the mouse is inside; released outside, nothing
// changes and no event is sent; released inside, the mode decides the new
// state (push: off, toggle: the opposite of before, latch: on) and the
// button sends its event number.
#pragma once

#include "converter/drawing/ButtonFace.h"
#include "platform/classlib/Controls.h"
#include "platform/quickdraw/Icons.h"
#include "platform/quickdraw/Pictures.h"

enum ButtonMode : int16_t { kPushButtonMode = 1, kToggleButtonMode = 2, kLatchButtonMode = 3 };

constexpr EventNumber mIconSuiteHit = 1100;
constexpr EventNumber mIconButtonHit = 1102;
constexpr EventNumber mPictButtonHit = 10;

class TIconSuite : public TControl {
  CL_DECLARE_CLASS(TIconSuite, TControl)

 public:
  TIconSuite() = default;
  // Views are not copied (a copy would share the icon family and the
  // subviews): cloning one fails.
  TIconSuite(const TIconSuite&) = delete;
  TIconSuite& operator=(const TIconSuite&) = delete;
  ~TIconSuite() override;

  void IIconSuite(TView* superView, IDType identifier, const Rect& frame, int16_t resourceID, int16_t alignment,
                  uint32_t selector);
  void DoPostCreate(TDocument* document) override;

  // Nothing for id -1; otherwise the family replaces the present one (a
  // failure to load it keeps the present one and goes on to the caller).
  virtual void SetIconSuite(int16_t resourceID, uint32_t selector, bool redraw);
  virtual void SetIconSuiteHandle(IconSuiteRef suite, bool redraw);
  virtual void FreeIconSuite();
  virtual void SetAlignment(int16_t alignment, bool redraw);
  // Where the icon is plotted (view coordinates): the whole control.
  virtual VRect GetIconRect() const;
  virtual void DrawIcon(int16_t transform);

  int16_t GetResourceID() const { return fResourceID; }
  int16_t GetAlignment() const { return fAlignment; }
  uint32_t GetSelector() const { return fSelector; }
  IconSuiteRef GetSuite() const { return fSuite; }

  void Draw(const VRect& area) override;
  void DimState(bool dimmed, bool redraw) override;
  void HiliteState(bool hilited, bool redraw) override;
  virtual bool IsOn() const { return IsHilited(); }

 protected:
  // What a change of the dimmed or hilite state draws.
  virtual void DrawDimmed();
  virtual void DrawHilited();

 private:
  int16_t fResourceID = -1;
  int16_t fAlignment = 0;
  IconSuiteRef fSuite = nullptr;
  uint32_t fSelector = kSelectorAllAvailableData;
};

class T3DIconButton : public TIconSuite {
  CL_DECLARE_CLASS(T3DIconButton, TIconSuite)

 public:
  T3DIconButton() = default;
  T3DIconButton(const T3DIconButton&) = delete;
  T3DIconButton& operator=(const T3DIconButton&) = delete;

  // iconSize 12, 16 or 32 chooses the members loaded (mini, small, large).
  void I3DIconButton(TView* superView, IDType identifier, const Rect& frame, int16_t resourceID, int16_t iconSize,
                     ButtonMode mode, bool initialState);
  void DoPostCreate(TDocument* document) override;
  virtual void MakeFaceAdorner();
  virtual void SetIconFamily(int16_t resourceID, bool redraw);
  void SetIconSuite(int16_t resourceID, uint32_t selector, bool redraw) override;
  void SetIconSuiteHandle(IconSuiteRef suite, bool redraw) override;
  // A square of the icon size centred in the control.
  VRect GetIconRect() const override;
  void SetMode(ButtonMode mode) { fMode = mode; }
  ButtonMode GetMode() const { return fMode; }
  int16_t GetIconSize() const { return fIconSize; }
  T3DIconAdorner* GetFaceAdorner() const { return fFaceAdorner; }

  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;

 protected:
  void DrawHilited() override;

 private:
  T3DIconAdorner* fFaceAdorner = nullptr;  // attached: the view owns it
  ButtonMode fMode = kPushButtonMode;
  bool fSavedState = false;
  int16_t fIconSize = 32;
};

class T3DPictButton : public TControl {
  CL_DECLARE_CLASS(T3DPictButton, TControl)

 public:
  T3DPictButton() { fEventNumber = mPictButtonHit; }
  T3DPictButton(const T3DPictButton&) = delete;
  T3DPictButton& operator=(const T3DPictButton&) = delete;
  ~T3DPictButton() override;

  void I3DPictButton(TView* superView, IDType identifier, const Rect& frame, int16_t pictureID, ButtonMode mode,
                     bool initialState);
  void DoPostCreate(TDocument* document) override;
  virtual void MakeFaceAdorner();
  // Nothing for id -1; otherwise the picture replaces the present one.
  virtual void SetPicture(int16_t pictureID, bool redraw);
  virtual void FreePicture();
  // The picture's frame centred in the control, or the whole control when
  // it does not fit; false without a picture.
  virtual bool GetPictureRect(VRect& rect) const;
  virtual void DrawPicture();
  void SetMode(ButtonMode mode) { fMode = mode; }
  ButtonMode GetMode() const { return fMode; }
  int16_t GetPictureID() const { return fResourceID; }
  T3DIconAdorner* GetFaceAdorner() const { return fFaceAdorner; }
  virtual bool IsOn() const { return IsHilited(); }

  void Draw(const VRect& area) override;
  void DimState(bool dimmed, bool redraw) override;
  void HiliteState(bool hilited, bool redraw) override;
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;

 private:
  void DrawDimmed();
  int16_t fResourceID = -1;
  PicHandle fPicture = nullptr;
  T3DIconAdorner* fFaceAdorner = nullptr;
  ButtonMode fMode = kPushButtonMode;
  bool fSavedState = false;
};

// The selector of an icon size: 12 mini, 16 small, 32 large members.
uint32_t SelectorForIconSize(int16_t iconSize);
