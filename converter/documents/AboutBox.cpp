/*
 * Runs a modal about box and paints its text. ShowAboutBox picks a dialog by screen depth and
 * Option key, then installs DrawSplashItem, which draws the lines of AboutTextLines when the text
 * item needs painting. gAboutDialog is set while the box is up and blocks a second one.
 */
#include "converter/documents/AboutBox.h"

#include "converter/documents/ProgramResources.h"
#include "platform/managers/Dialogs.h"
#include "platform/quickdraw/Devices.h"
#include "platform/quickdraw/Icons.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/TextUtils.h"

namespace {

// The one about box open, or nil.
DialogPtr gAboutDialog = nullptr;

void DrawSplashItem(DialogPtr dialog, int16_t item) {
  if (item != kAboutTextItem) return;
  int16_t type = 0;
  ControlHandle control = nullptr;
  Rect box;
  GetDialogItem(dialog, item, &type, &control, &box);
  Str255 geneva;
  PStrFromBytes(geneva, "Geneva");
  int16_t font = 0;
  GetFNum(geneva, &font);
  TextFont(font);
  TextSize(9);
  TextFace(0);
  // MoveTo sets the baseline, so the five lines land at 9, 21, 33, 45 and 57 below the item's top.
  int16_t v = int16_t(box.top + 9);
  for (const std::string& line : AboutTextLines()) {
    MoveTo(int16_t(box.left + 5), v);
    Str255 text;
    PStrFromBytes(text, line);
    DrawString(text);
    v = int16_t(v + 12);
  }
}

}  // namespace

int16_t GetMainScreenDepth() {
  GDHandle main = GetMainDevice();
  return main ? main->gdPMap.pixelSize : int16_t(1);
}

int16_t ChooseAboutDialog(int16_t depth, bool optionKeyDown) {
  const bool deep = depth > 3;
  // The inequality acts as exclusive or: depth 8 gives 17105, but 17104 with Option held; depth 1
  // with Option gives 17105.
  return deep != optionKeyDown ? kAboutDialogDeep : kAboutDialogShallow;
}

const std::vector<std::string>& AboutTextLines() {
  static const std::vector<std::string> lines = {
      "Version 2.0.0",
      "Copyright \xA9 the Ampliscribe developers.",
      "Built on the program's own application class library,",
      "Copyright \xA9 the Ampliscribe developers.",
      "All rights reserved.",
  };
  return lines;
}

int16_t ShowAboutBox() {
  if (gAboutDialog) return 0;
  KeyMap keys;
  GetKeys(keys);
  const int16_t id = ChooseAboutDialog(GetMainScreenDepth(), KeyIsDown(keys, kOptionKeyCode));
  EnsureProgramResource(FourCharCode("DLOG"), id);
  InitCursor();
  gAboutDialog = GetNewDialog(id, nullptr, reinterpret_cast<WindowPtr>(-1));
  if (!gAboutDialog) return 0;
  // Must precede ModalDialog, which does not return until an item is hit.
  SetDialogItemProc(gAboutDialog, kAboutTextItem, &DrawSplashItem);
  int16_t hit = 0;
  ModalDialog(nullptr, &hit);
  // The dialog was made without storage of the caller's: closing frees it.
  CloseDialog(gAboutDialog);
  // Clearing this lets the next call get past the check at the top.
  gAboutDialog = nullptr;
  return id;
}
