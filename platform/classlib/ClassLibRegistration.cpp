/*
 * Enters the library's view classes in the class registry and gives the application a maker for
 * its parts. RegisterClassLibrary builds no parts itself: the clipboard manager, the drag handlers
 * and the pop-up chooser are set up when the maker runs and constructs CLibraryParts.
 */
#include "platform/classlib/ClassLibRegistration.h"

#include "platform/classlib/Clipboard.h"
#include "platform/classlib/ClipboardWindow.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/DragDrop.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TDialogView.h"
#include "platform/classlib/TEditText.h"
#include "platform/classlib/TGridView.h"
#include "platform/classlib/TScroller.h"
#include "platform/classlib/TTEView.h"

#include <memory>

namespace {

// What an application holds of the library's upper floors, for its life.
class CLibraryParts : public MApplicationParts {
 public:
  CLibraryParts() {
    gClipboardMgr = &fClipboardMgr;
    fClipboardMgr.AddBehavior(new TClipboardWindowBehavior);
    InstallDragDropHandlers();
    InstallForeignDropReceiver();
    // Pop-ups choose from a drawn pop-up menu.
    SetPopupChooser(ChooseFromPopUpMenu);
  }
  // The global points at a member of this very object, so a copy would carry a second manager that
  // gClipboardMgr does not name.
  CLibraryParts(const CLibraryParts&) = delete;
  CLibraryParts& operator=(const CLibraryParts&) = delete;

  TEventHandler& GetClipboard() override { return fClipboardMgr; }
  void ApplicationEnds() override {
    RemoveDragDropHandlers();
    RemoveForeignDropReceiver();
    // Cleared only while it still names this manager; a pointer that other parts have since put
    // there stays.
    if (gClipboardMgr == &fClipboardMgr) gClipboardMgr = nullptr;
  }

 private:
  TClipboardMgr fClipboardMgr;
};

std::unique_ptr<MApplicationParts> MakeLibraryParts() { return std::make_unique<CLibraryParts>(); }

}  // namespace

void RegisterClassLibrary() {
  RegisterLibraryViewClasses();
  SetApplicationPartsProc(&MakeLibraryParts);
}

// Views that code makes directly with new, such as the colour picker's, are not entered here.
void RegisterLibraryViewClasses() {
  RegisterClass<TView>();
  RegisterClass<TWindow>();
  RegisterClass<TFloatWindow>();
  RegisterClass<TControl>();
  RegisterClass<TButton>();
  RegisterClass<TCheckBox>();
  RegisterClass<TRadio>();
  RegisterClass<TScrollBar>();
  RegisterClass<TPopup>();
  RegisterClass<TStaticText>();
  RegisterClass<TScroller>();
  RegisterClass<TGridView>();
  RegisterClass<TTextGridView>();
  RegisterClass<TTextListView>();
  RegisterClass<TDialogView>();
  RegisterClass<TTEView>();
  RegisterClass<TEditText>();
  RegisterClass<TNumberText>();
}
