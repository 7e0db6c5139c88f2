// The kit's controls under their own class names, so that view
// descriptions ask for them and the 3-D adorners give them their grey
// surroundings. Most change nothing of the class library's controls; the
// pop-up TKTWPopup makes its Toolbox pop-up control itself and keeps it
// out of the window's control list, the small icon draws transparently,
// and the resizable frame follows its superview's size and redraws its
// moved bottom and right border lines.
//
// Register3DControlClasses gives the kit's 26 classes to the class
// registry, in a fixed order, so that view descriptions can make them.
#pragma once

#include "platform/classlib/Controls.h"
#include "platform/classlib/TEditText.h"
#include "platform/managers/Windows.h"

#include <string>
#include <vector>

class T3DCheckBox : public TCheckBox {
  CL_DECLARE_CLASS(T3DCheckBox, TCheckBox)

 public:
  T3DCheckBox() = default;
};

class T3DRadio : public TRadio {
  CL_DECLARE_CLASS(T3DRadio, TRadio)

 public:
  T3DRadio() = default;
};

class T3DButton : public TButton {
  CL_DECLARE_CLASS(T3DButton, TButton)

 public:
  T3DButton() = default;
};

class T3DPopup : public TPopup {
  CL_DECLARE_CLASS(T3DPopup, TPopup)

 public:
  T3DPopup() = default;
};

// The kit's entry fields erase their text's rectangle before they draw
// the text, whatever the fields below them in the class library do.
class T3DEditText : public TEditText {
  CL_DECLARE_CLASS(T3DEditText, TEditText)

 public:
  T3DEditText() = default;
  void DoPostCreate(TDocument* document) override;
};

// The base of the pages' number fields (EntryFields.h).
class T3DNumberText : public TNumberText {
  CL_DECLARE_CLASS(T3DNumberText, TNumberText)

 public:
  T3DNumberText() = default;
  void DoPostCreate(TDocument* document) override;
};

// A cluster of controls (radio buttons in a labelled group).
class T3DCluster : public TView {
  CL_DECLARE_CLASS(T3DCluster, TView)

 public:
  T3DCluster() = default;
};

class T3DStaticText : public TStaticText {
  CL_DECLARE_CLASS(T3DStaticText, TStaticText)

 public:
  T3DStaticText() = default;
};

// A pop-up whose Toolbox control is made in the window's port and taken
// out of the window's control list, so that the window's Control Manager
// neither owns nor draws it.
class TKTWPopup : public TPopup {
  CL_DECLARE_CLASS(TKTWPopup, TPopup)

 public:
  TKTWPopup() = default;
  ~TKTWPopup() override;
  // Pop-up definition 1008 with the window's font (1016), +4 with a menu
  // of resource names (1020), +1 when the width is fixed.
  int16_t GetProcID() const;
  // Makes the Toolbox control (when the pop-up has a window); the control
  // is not in the window's control list.
  void CreateToolboxControl();
  ControlHandle GetToolboxControl() const { return fControl; }

  bool fFixedWidth = false;
  bool fAddResourceMenu = false;
  int16_t fMenuID = 0;

 private:
  ControlHandle fControl = nullptr;
};

// Draws its 'SICN' (the resource id is the view's text) with source-or:
// white pixels of the icon leave the background. A click sends its event
// number, as any control's.
class T3DSmallIcon : public TControl {
  CL_DECLARE_CLASS(T3DSmallIcon, TControl)

 public:
  T3DSmallIcon() = default;
  void Draw(const VRect& area) override;
};

class TResizeableFrameView : public TView {
  CL_DECLARE_CLASS(TResizeableFrameView, TView)

 public:
  TResizeableFrameView() = default;
  // The bottom (vertical) and right (horizontal) edges move with the
  // superview's size in the directions whose size rule is relative to it
  // (kSizeRelSuperView); the line that was the last row or column of the
  // smaller frame is redrawn.
  void Resize(const VRect& oldSuperExtent, const VRect& newSuperExtent, bool invalidate) override;
  // Draws the frame's border.
  void Draw(const VRect& area) override;
};

// The 26 classes of the kit, in the order they are registered.
const std::vector<std::string>& ThreeDControlClassOrder();
// Registers each of them with its creation function, in that order.
void Register3DControlClasses();
