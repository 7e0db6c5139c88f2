/*
 * Shows the clipboard's text or picture in a window that one menu command shows and hides. The
 * behaviour builds the window at the first command and makes its view a dependent of the clipboard
 * manager, so a cClipboardChanged notice forces a redraw. Draw reads the scrap afresh each time
 * and keeps no copy of it.
 */
#include "platform/classlib/ClipboardWindow.h"

#include "platform/classlib/Clipboard.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TView.h"
#include "platform/classlib/base/Failure.h"
#include "platform/managers/Scrap.h"
#include "platform/managers/TextEdit.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/toolbox/Memory.h"

namespace {

constexpr ResType kText = FourCharCode("TEXT");
constexpr ResType kPict = FourCharCode("PICT");

// Shows what the clipboard holds: its text, else its picture; drawn again
// whenever the clipboard changes hands. It reads the scrap as it is: a
// text another program gave that was refused shows nothing (a paste says
// why).
class TClipboardView : public TView {
  CL_DECLARE_CLASS(TClipboardView, TView)

 public:
  void Draw(const VRect&) override {
    if (!gClipboardMgr) return;
    const VRect e = GetExtent();
    const Rect all = ViewToQDRect(e);
    EraseRect(&all);
    const Rect box = ViewToQDRect({e.top + 4, e.left + 4, e.bottom - 4, e.right - 4});
    // Starts empty and is filled by GetScrap; the owner releases it when drawing ends.
    CHandleOwner data(NewHandle(0));
    FailNIL(data.Get());
    int32_t offset = 0;
    // Text wins when both kinds are there; an empty text or an error falls through to the picture.
    if (const int32_t n = GetScrap(data.Get(), kText, &offset); n > 0) {
      TETextBox(*data.Get(), n, &box, teFlushDefault);
    } else if (GetScrap(data.Get(), kPict, &offset) > 0) {
      const Rect frame = GetPictureFrame(data.Get());
      // Keeps the picture at its own size and moves its corner to the box: with box.top 4, a frame
      // from 10 to 110 is drawn from 4 to 104.
      const Rect at{box.top, box.left, int16_t(box.top + frame.bottom - frame.top),
                    int16_t(box.left + frame.right - frame.left)};
      DrawPicture(data.Get(), &at);
    }
  }
  void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) override {
    if (change == cClipboardChanged) ForceRedraw();
    TView::DoUpdate(change, changedObject, changedBy);
  }
};

// Closing the clipboard window hides it; the behaviour keeps it.
class TClipboardWindow : public TWindow {
  CL_DECLARE_CLASS(TClipboardWindow, TWindow)

 public:
  // Hiding instead of closing keeps the behaviour's fWindow pointer good for the next command.
  void Close() override { Show(false, false); }
};

}  // namespace

TClipboardWindowBehavior::~TClipboardWindowBehavior() {
  if (fWindow) fWindow->Free();
}

bool TClipboardWindowBehavior::DoMenuCommand(CommandNumber command) {
  if (command != cShowClipboard) return TBehavior::DoMenuCommand(command);
  if (fWindow && fWindow->IsShown()) {
    fWindow->Show(false, false);
    return true;
  }
  if (!fWindow) {
    // Holds the window until it is complete. If a step fails, the window is freed and fWindow
    // stays null, so the next command builds it anew.
    CObjectOwner<TClipboardWindow> window(new TClipboardWindow);
    window->IWindow(nullptr, "Clipboard", Rect{60, 20, 260, 420});
    window->fClosesDocument = false;
    auto* view = new TClipboardView;
    view->IView(nullptr, window.Get(), kNoIdentifier, Rect{0, 0, 200, 400});
    if (gClipboardMgr) gClipboardMgr->AddDependent(view);
    fWindow = window.HandOn();
  }
  // A window hidden earlier is still open and needs only showing; a new one must be opened first.
  if (fWindow->IsOpened())
    fWindow->Show(true, true);
  else
    fWindow->Open();
  fWindow->ForceRedraw();
  return true;
}

void TClipboardWindowBehavior::DoSetupMenus() {
  TBehavior::DoSetupMenus();
  Enable(cShowClipboard, true);
  SetCmdName(cShowClipboard, fWindow && fWindow->IsShown() ? "Hide Clipboard" : "Show Clipboard");
}
