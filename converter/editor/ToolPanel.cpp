/*
 * Runs the palette of annotation tools, keeping one button pressed and the registered editor in
 * step with it. A press travels from TToolButton as an event to TFeaturePanel::DoEvent, and from
 * there to SelectTool, which swaps the pressed button and hands the editor its tool and cursor.
 * The table in Tools() ties it together: a button's index there is also its index in fButtons.
 * Registering an editor and refreshing the panel both go back to the button at index 0.
 */
#include "converter/editor/ToolPanel.h"

#include "converter/drawing/ThreeDLook.h"
#include "converter/editor/EditorViews.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/ViewServer.h"
#include "platform/quickdraw/Devices.h"

#include <cstdio>

namespace {

// The parameter type admits only literals of four characters plus the terminator, which is why
// shorter names in the table are padded with a space.
constexpr IDType Code(const char (&c)[5]) { return FourCharCode(c); }

// The deepest active screen's depth; 32 without screens.
int16_t DeepestScreenDepth() {
  // Screens that are not both real and active are passed over. With active screens of 1 and 8 bits
  // the result is 8.
  int16_t deepest = 0;
  for (GDHandle device = GetDeviceList(); device; device = GetNextDevice(device)) {
    if (!TestDeviceAttribute(device, screenDevice) || !TestDeviceAttribute(device, screenActive)) continue;
    if (device->gdPMap.pixelSize > deepest) deepest = device->gdPMap.pixelSize;
  }
  return deepest ? deepest : 32;
}

}  // namespace

// ---- the icon -------------------------------------------------------------------

void TKTWIcon::SetIcon(int16_t id, bool redraw) {
  // Set before the inherited call, which loads the icon by that preference. Nothing here turns the
  // preference on again.
  if (DeepestScreenDepth() < 4) SetPreferColor(false);
  TIcon::SetIcon(id, redraw);
}

// ---- the button -----------------------------------------------------------------

void TToolButton::DoPostCreate(TDocument* document) {
  TView::DoPostCreate(document);
  // Stays null when the first subview is of another class; SetPressed then leaves out the icon
  // change, and Draw still shows the state.
  if (CountSubViews() > 0) fIcon = dynamic_cast<TKTWIcon*>(SubViewAt(0));
}

bool TToolButton::HandleMouseDown(const VPoint& where, const EventRecord& event) {
  // The icon fills the button's middle: a press on it would otherwise end
  // with the icon, which does nothing with it.
  if (!IsShown()) return false;
  DoMouseCommand(where, event);
  return true;
}

void TToolButton::DoMouseCommand(const VPoint&, const EventRecord& event) {
  // The button passes itself as the source, which is how the panel tells which tool was pressed.
  HandleEvent(kToolButtonEvent, this, &event);
}

void TToolButton::SetPressed(bool pressed, bool redraw) {
  // This test keeps the icon offset from adding up: icon 200 goes to 300 when pressed and back to
  // 200 when released, but a second press let through would ask for 400.
  if (pressed == fPressed) return;
  fPressed = pressed;
  if (fIcon) fIcon->SetIcon(int16_t(fIcon->GetIconID() + (pressed ? 100 : -100)), false);
  if (redraw) ForceRedraw();
}

void TToolButton::Draw(const VRect&) {
  const Rect r = ViewToQDRect(GetExtent());
  {
    // Depth is asked for per device, so a button lying across two screens can get the bevel on one
    // and the frame on the other.
    CDeviceLoop loop(r);
    int16_t depth = 0;
    while (loop.NextDepth(depth)) {
      if (depth > 3) {
        PenSize(1, 1);
        const RGBColor grey = {20000, 20000, 20000};
        RGBForeColor(&grey);
        // Each pass draws one line a pixel further in. In a 20 by 20 button, pass 1 runs from
        // (19,1) down to (19,19) and left to (1,19) when released, and from (18,1) left to (1,1)
        // and down to (1,17) when pressed.
        for (int16_t i = 1; i <= 3; ++i) {
          if (fPressed) {
            MoveTo(int16_t(r.right - i - 1), int16_t(r.top + i));
            LineTo(int16_t(r.left + i), int16_t(r.top + i));
            LineTo(int16_t(r.left + i), int16_t(r.bottom - i - 2));
          } else {
            MoveTo(int16_t(r.right - i), int16_t(r.top + i));
            LineTo(int16_t(r.right - i), int16_t(r.bottom - i));
            LineTo(int16_t(r.left + i), int16_t(r.bottom - i));
          }
        }
      } else if (fPressed) {
        PenSize(3, 3);
        FrameRect(&r);
      }
    }
  }
  // Pen and colours belong to the port, so they are put back for whatever draws next.
  PenNormal();
  ForeColor(blackColor);
  BackColor(whiteColor);
}

// ---- the panel ------------------------------------------------------------------

const std::array<TFeaturePanel::Tool, TFeaturePanel::kToolCount>& TFeaturePanel::Tools() {
  // Row 0 must stay the select tool, because RegisterItem and Refresh press fButtons[0]. A
  // negative cursor makes SelectTool reset the cursor instead of setting one.
  static const std::array<Tool, kToolCount> tools = {{
      {Code("SEL "), 0, -1},
      {Code("SITE"), 1, 1003},
      {Code("ORF "), 2, 1004},
      {Code("LINE"), 3, 1006},
      {Code("FPRI"), 4, 1002},
      {Code("FPRE"), 5, 1002},
      {Code("RPRI"), 6, 1002},
      {Code("RPRE"), 7, 1002},
      {Code("TARG"), 8, 1000},
      {Code("EXCL"), 9, 1001},
      {Code("JUNC"), 10, 1007},
      {Code("ERAS"), 11, 1005},
  }};
  return tools;
}

void TFeaturePanel::DoPostCreate(TDocument* document) {
  // The inherited step runs before the buttons are looked up. One that is not found stays null,
  // which SelectTool ignores.
  TFloatingView::DoPostCreate(document);
  for (size_t i = 0; i < fButtons.size(); ++i)
    fButtons[i] = dynamic_cast<TToolButton*>(FindSubView(Tools()[i].button));
}

void TFeaturePanel::RegisterItem(TObject* item, bool registering) {
  if (!item || !item->IsMemberClass(TFeatureEditorView::kClassName)) {
    std::fprintf(stderr, "OVXToXML: TFeaturePanel.RegisterItem: item is not TFeatureEditorView\n");
    std::fflush(stderr);
    return;
  }
  auto* editor = static_cast<TFeatureEditorView*>(item);
  if (registering) {
    // The editor is stored first, since SelectTool passes the tool to fEditor.
    fEditor = editor;
    SelectTool(fButtons[0]);
  } else if (fEditor == editor) {
    fEditor = nullptr;
  }
}

int32_t TFeaturePanel::Refresh() {
  SelectTool(fButtons[0]);
  return 1;
}

void TFeaturePanel::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  // With no editor registered the event goes on to the inherited handler and the pressed button
  // stays as it is.
  if (eventNumber == kToolButtonEvent && fEditor && source && source->IsMemberClass(TToolButton::kClassName)) {
    SelectTool(static_cast<TToolButton*>(source));
    return;
  }
  TFloatingView::DoEvent(eventNumber, source, event);
}

// Choosing the button that is already pressed redraws nothing, yet the editor still gets the tool
// and cursor; a newly registered editor relies on this.
void TFeaturePanel::SelectTool(TToolButton* button) {
  if (!button) return;
  size_t index = 0;
  while (index < fButtons.size() && fButtons[index] != button) ++index;
  // The index is checked before any button changes, so an unknown button leaves the panel as it
  // was.
  if (index == fButtons.size()) return;
  if (fPressed && fPressed != button) fPressed->SetPressed(false, true);
  button->SetPressed(true, true);
  fPressed = button;
  if (!fEditor) return;
  const Tool& tool = Tools()[index];
  fEditor->SetCurrentTool(tool.tool);
  if (tool.cursor < 0) {
    fEditor->ResetCursor();
  } else {
    fEditor->SetCursorID(tool.cursor);
  }
}

// ---- the window -----------------------------------------------------------------

TToolsWindow::~TToolsWindow() {
  // The manager may already be gone when the window is freed. Clearing the entries keeps it from
  // holding a pointer to a dead window.
  if (!gFloatingWndMgr) return;
  for (int16_t id = 0; id <= 2; ++id)
    if (gFloatingWndMgr->GetEntry(id).window == this) gFloatingWndMgr->SetEntry(id, nullptr, nullptr);
}

bool TToolsWindow::DoMenuCommand(CommandNumber command) {
  if (command != cClose) return TQVFloatWindow::DoMenuCommand(command);
  if (gFloatingWndMgr) gFloatingWndMgr->MarkClosedByUser(0);
  // Hidden, not freed, so the window can be shown again and the manager's entry stays valid.
  Show(false, true);
  return true;
}

// ---- start-up -------------------------------------------------------------------

void RegisterFeatureFloatingWindows() {
  FailNIL(gFloatingWndMgr);
  const int16_t views[] = {kToolsWindowViewID, kAssayToolsWindowViewID, kAssayToolsWindowViewID};
  // Each palette stands at the frame's right edge, right of the room a
  // design document's window opens in.
  for (int16_t id = 0; id < 3; ++id) {
    // The window must be made before it is placed, because GetEntry supplies the window that this
    // call enters under id.
    CreateFloatingWindow(gFloatingWndMgr, id, views[id], kFeaturePanelID);
    PlaceFloatingWindow(gFloatingWndMgr->GetEntry(id).window, false, true);
  }
}
