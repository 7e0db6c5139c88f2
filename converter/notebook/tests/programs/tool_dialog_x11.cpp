// The find dialog on a real X display, for the end-to-end script: the
// application starts as the program does (the notebook's view classes
// offered), a frame of class "AmpliscribeDialogs" shows the screen, and the
// find dialog is posed modally, drawn and waiting for the person (the
// script's xdotool). Prints "answer=ID pattern=TEXT" once it is answered.
// Exit 77 without a display.
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/ToolDialogs.h"
#include "converter/notebook/NotebookView.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/base/Failure.h"
#include "platform/display/Display.h"
#include "platform/display/DisplayStartup.h"
#include "platform/toolbox/TextUtils.h"

#include <cstdio>
#include <memory>
#include <string>

int main() {
  if (!StartWindowedDisplay("AmpliscribeDialogs")) {
    std::fprintf(stderr, "tool_dialog_x11: no display\n");
    return 77;
  }
  DisplayBackEnd* display = CurrentDisplay();
  display->SetFrameTitle("Ampliscribe");
  display->SetFrameOrigin({40, 40});
  display->SetFrameSize({300, 480});
  display->SetFrameState(FrameState::kNormal);
  try {
    OfferNotebookViewClasses();
    std::unique_ptr<TAmpliScribeApplication> app(StartAmpliScribeApplication());
    TView* view = nullptr;
    TWindow* window = MakeToolDialog(kFindDialogViewID, view);
    auto* find = static_cast<TDocumentFindDialog*>(view);
    const IDType answer = PoseModally(window);
    Str255 pattern, name;
    find->GetSearchTexts(pattern, name);
    const char id[5] = {char(answer >> 24), char(answer >> 16), char(answer >> 8), char(answer), 0};
    std::printf("answer=%s pattern=%s\n", id, PStrToString(pattern).c_str());
    window->Close();
    return 0;
  } catch (const Failure& failure) {
    std::fprintf(stderr, "tool_dialog_x11: failure %d\n", failure.GetError());
    return 1;
  }
}
