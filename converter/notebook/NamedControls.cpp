/*
 * Adds the few behaviours that set the kit's controls apart from the class library's, then
 * registers the whole kit. The entry fields set a flag once they are created; the pop-up makes its
 * Toolbox control on request, keeps it in one field and disposes of it with itself. The small icon
 * and the resizable frame work while drawing and resizing. Registration walks a single table of
 * names and functions, and the published list of names is read from that same table, so the two
 * orders cannot differ.
 */
#include "converter/notebook/NamedControls.h"

#include "converter/drawing/ButtonFace.h"
#include "converter/drawing/DrawObject.h"
#include "converter/drawing/ThreeDLook.h"
#include "converter/notebook/IconButtons.h"
#include "platform/classlib/base/Failure.h"
#include "converter/notebook/ToolboxPopup.h"
#include "platform/toolbox/TextUtils.h"

#include <functional>
#include <utility>

// ---- entry fields ---------------------------------------------------------------------

void T3DEditText::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  // Set after the inherited step, so the flag is true whatever that step leaves in it.
  fEraseFirst = true;
}

void T3DNumberText::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  fEraseFirst = true;
}

// ---- TKTWPopup ---------------------------------------------------------------------

TKTWPopup::~TKTWPopup() {
  // The control is not in any window's list: the pop-up disposes of it.
  DisposeUnlistedControl(fControl);
}

// With both flags set the id comes to 1016 + 4 + 1 = 1021.
int16_t TKTWPopup::GetProcID() const { return PopupProcID(fFixedWidth, fAddResourceMenu); }

void TKTWPopup::CreateToolboxControl() {
  TWindow* window = GetWindow();
  // Without a window there is no port to make the control in. A control already made is kept, so a
  // second call neither replaces nor leaks it.
  if (!window || fControl) return;
  WindowPtr port = window->GetWindowRecord();
  FailNIL(port);
  Focus();
  const Rect r = ViewToQDRect(GetExtent());
  // Value, rectangle and dimming are those of this moment. If no control comes back, FailNIL
  // raises the failure with fControl still null, and a later call may try again.
  fControl = NewUnlistedPopupControl(port, r, int16_t(GetValue()), fMenuID, GetProcID(), IsDimmed());
  FailNIL(fControl);
}

// ---- T3DSmallIcon -----------------------------------------------------------------------

namespace {

// A drawing object over a view, for its small-icon wrapper.
class CIconPlotter : public CDrawObject {
 public:
  using CDrawObject::CDrawObject;
};

// Reads plain decimal digits: "128" gives 128, while "", "-5", "12a" and "40000" give -1. A sign
// or a space counts as a non-digit.
int16_t TextAsID(const std::string& text) {
  int32_t value = 0;
  // Six digits reach 999999 at most, so the sum below cannot overflow 32 bits before it is
  // compared with the 16-bit limit.
  if (text.empty() || text.size() > 6) return -1;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value > INT16_MAX ? int16_t(-1) : int16_t(value);
}

}  // namespace

void T3DSmallIcon::Draw(const VRect&) {
  const int16_t id = TextAsID(GetText());
  // -1 stands for text that is no id, and nothing is drawn; 0 passes as an id.
  if (id < 0) return;
  CIconPlotter plotter(this);
  plotter.PlotSmallIcon(id, ViewToQDRect(GetExtent()), srcOr);
}

// ---- TResizeableFrameView -------------------------------------------------------------

void TResizeableFrameView::Resize(const VRect& oldSuperExtent, const VRect& newSuperExtent, bool invalidate) {
  if (oldSuperExtent == newSuperExtent) return;
  const VRect old = GetFrame();
  VRect moved = old;
  // Top and left stay put; the far edge takes the superview's change. A bottom of 100 becomes 130
  // when the superview grows from 200 to 230.
  if (GetSizeDeterminer(kVertical) == kSizeRelSuperView)
    moved.bottom = int16_t(moved.bottom + (newSuperExtent.Height() - oldSuperExtent.Height()));
  if (GetSizeDeterminer(kHorizontal) == kSizeRelSuperView)
    moved.right = int16_t(moved.right + (newSuperExtent.Width() - oldSuperExtent.Width()));
  // A large shrink could carry an edge past its opposite: top 10 and bottom 20 less 30 would give
  // -10, so bottom stops at 10 and the frame is empty, not inverted.
  if (moved.bottom < moved.top) moved.bottom = moved.top;
  if (moved.right < moved.left) moved.right = moved.left;
  if (moved == old) return;
  SetFrame(moved, invalidate);
  TView* super = GetSuperView();
  if (!super) return;
  // The border line of the smaller frame, on its last row or column, is
  // drawn again where the frame grew or shrank.
  if (moved.bottom - moved.top != old.bottom - old.top) {
    // Both frames share top and left, so the lower bottom marks the smaller one. Growing from 100
    // to 130 redraws row 99, where the old border must go; shrinking back redraws it because the
    // border must now appear there.
    const VRect& smaller = moved.bottom < old.bottom ? moved : old;
    super->InvalidateRect(VRect{smaller.bottom - 1, smaller.left, smaller.bottom, smaller.right});
  }
  if (moved.right - moved.left != old.right - old.left) {
    const VRect& smaller = moved.right < old.right ? moved : old;
    super->InvalidateRect(VRect{smaller.top, smaller.right - 1, smaller.bottom, smaller.right});
  }
}

void TResizeableFrameView::Draw(const VRect&) {
  Rect r = ViewToQDRect(GetExtent());
  // A normal pen is one pixel wide, and FrameRect draws inside the rectangle. The border therefore
  // lies on the last row and column, the very strips that Resize invalidates.
  PenNormal();
  FrameRect(&r);
}

// ---- registration ----------------------------------------------------------------

namespace {

// Gives each class a plain function without arguments, whose address fits the table's pointer
// type.
template <class T>
void Register() {
  RegisterClass<T>();
}

// The kit's classes in their registration order.
const std::vector<std::pair<std::string, void (*)()>>& Registrations() {
  // Built at the first call and shared afterwards. Each name is typed beside its function and
  // nothing checks that they agree, so change both together.
  static const std::vector<std::pair<std::string, void (*)()>> table = {
      {"TGrayBackgroundAdorner", &Register<TGrayBackgroundAdorner>},
      {"TGrayRgnBackgroundAdorner", &Register<TGrayRgnBackgroundAdorner>},
      {"TWhiteBackgroundAdorner", &Register<TWhiteBackgroundAdorner>},
      {"T3DGrayBackgroundAdorner", &Register<T3DGrayBackgroundAdorner>},
      {"T3DFrameAdorner", &Register<T3DFrameAdorner>},
      {"T3DLineTopAdorner", &Register<T3DLineTopAdorner>},
      {"T3DLineBottomAdorner", &Register<T3DLineBottomAdorner>},
      {"T3DLineRightAdorner", &Register<T3DLineRightAdorner>},
      {"T3DLineLeftAdorner", &Register<T3DLineLeftAdorner>},
      {"TCellEmbossedAdorner", &Register<TCellEmbossedAdorner>},
      {"T3DCheckBox", &Register<T3DCheckBox>},
      {"T3DRadio", &Register<T3DRadio>},
      {"T3DButton", &Register<T3DButton>},
      {"T3DIconAdorner", &Register<T3DIconAdorner>},
      {"TIconSuite", &Register<TIconSuite>},
      {"T3DIconButton", &Register<T3DIconButton>},
      {"T3DPictButton", &Register<T3DPictButton>},
      {"T3DEditText", &Register<T3DEditText>},
      {"T3DNumberText", &Register<T3DNumberText>},
      {"T3DPopup", &Register<T3DPopup>},
      {"T3DCluster", &Register<T3DCluster>},
      {"T3DStaticText", &Register<T3DStaticText>},
      {"T3DSmallIcon", &Register<T3DSmallIcon>},
      {"TKTWPopup", &Register<TKTWPopup>},
      {"TResizeableFrameView", &Register<TResizeableFrameView>},
      {"TNotebookAdorner", &Register<TNotebookAdorner>},
  };
  return table;
}

}  // namespace

const std::vector<std::string>& ThreeDControlClassOrder() {
  // The names are copied once from the registration table; a class added there appears here
  // without further work.
  static const std::vector<std::string> order = [] {
    std::vector<std::string> names;
    for (const auto& entry : Registrations()) names.push_back(entry.first);
    return names;
  }();
  return order;
}

void Register3DControlClasses() {
  for (const auto& entry : Registrations())
    if (entry.second) entry.second();
}
