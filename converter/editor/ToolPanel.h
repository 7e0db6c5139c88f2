// The annotation tools: a floating window (TToolsWindow) whose content is
// a panel of twelve tool buttons (TFeaturePanel). Each button shows a
// TKTWIcon; pressing one gives the sequence editor registered with the
// panel that tool and its cursor. The panel returns to the select tool
// whenever the feature commands refresh it, so a tool makes one feature.
//
// Start-up makes three such windows (RegisterFeatureFloatingWindows):
// floating entry 0 from view description 2120, entries 1 and 2 from 2121,
// each with its panel 'FEAT'.
#pragma once

#include "converter/documents/FloatingWindows.h"
#include "platform/classlib/Controls.h"

#include <array>
#include <cstdint>

class TFeatureEditorView;

// The event a tool button sends to its panel.
constexpr EventNumber kToolButtonEvent = 12;
constexpr IDType kFeaturePanelID = 0x46454154;  // 'FEAT'
constexpr int16_t kToolsWindowViewID = 2120;
constexpr int16_t kAssayToolsWindowViewID = 2121;

// The icon of a tool button (and of the page's lock): on screens of fewer
// than 4 bits it stops preferring its colour version.
class TKTWIcon : public TIcon {
  CL_DECLARE_CLASS(TKTWIcon, TIcon)

 public:
  TKTWIcon() = default;
  // The deepest active screen decides colour, then the family is loaded.
  void SetIcon(int16_t id, bool redraw) override;
};

class TToolButton : public TView {
  CL_DECLARE_CLASS(TToolButton, TView)

 public:
  TToolButton() = default;
  // Remembers its icon, the first subview.
  void DoPostCreate(TDocument* document) override;
  // A press anywhere on the button, its icon included, is the button's.
  bool HandleMouseDown(const VPoint& where, const EventRecord& event) override;
  // Tells the panel (event 12, from this button).
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;
  // A change of state shows the icon 100 higher (pressed) or lower
  // (released); redrawn when asked.
  void SetPressed(bool pressed, bool redraw);
  bool IsPressed() const { return fPressed; }
  TKTWIcon* GetIcon() const { return fIcon; }
  // On screens deeper than 3 bits three grey bevel lines, sunk when
  // pressed and raised when released; on shallower ones a pressed button
  // is framed 3 pixels wide.
  void Draw(const VRect& area) override;

 private:
  TKTWIcon* fIcon = nullptr;
  bool fPressed = false;
};

class TFeaturePanel : public TFloatingView {
  CL_DECLARE_CLASS(TFeaturePanel, TFloatingView)

 public:
  static constexpr int kToolCount = 12;
  struct Tool {
    IDType button;
    int32_t tool;
    int16_t cursor;  // -1: none
  };
  // The buttons in tool order: select, site, ORF, underline, forward
  // region and end, reverse region and end, target, exclude, junction,
  // erase.
  static const std::array<Tool, kToolCount>& Tools();

  TFeaturePanel() = default;
  // Finds the twelve buttons.
  void DoPostCreate(TDocument* document) override;
  // Only a feature editor registers (anything else is logged and left);
  // registering presses the select tool, unregistering forgets the editor.
  void RegisterItem(TObject* item, bool registering) override;
  // Back to the select tool.
  int32_t Refresh() override;
  // A button's event selects its tool while an editor is registered.
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;
  // The pressed button changes; the editor gets the tool and its cursor
  // (select resets the cursor). A button not in the table changes nothing.
  void SelectTool(TToolButton* button);

  TFeatureEditorView* GetEditor() const { return fEditor; }
  TToolButton* GetPressedButton() const { return fPressed; }
  TToolButton* GetButton(int index) const { return fButtons[size_t(index)]; }

 private:
  std::array<TToolButton*, kToolCount> fButtons = {};
  TFeatureEditorView* fEditor = nullptr;
  TToolButton* fPressed = nullptr;
};

// The floating window of the tools. The user's close tells the
// floating-window manager that the user closed window 0 and hides the
// window, which lives as long as the program; freed, it leaves its entry.
class TToolsWindow : public TQVFloatWindow {
  CL_DECLARE_CLASS(TToolsWindow, TQVFloatWindow)

 public:
  TToolsWindow() = default;
  ~TToolsWindow() override;
  bool DoMenuCommand(CommandNumber command) override;
};

// Makes the three tools windows (entries 0-2); a start-up step.
void RegisterFeatureFloatingWindows();
