// The class library's entry fields:
//
//   TControl
//    └ TEditText        text entered in place: while the field is the
//       │               target, a floating editor (a TTEView over the
//       │               field) does the editing; leaving the field checks
//       │               its text (Validate) and keeps the user in it with
//       │               an alert when the text is refused
//       └ TNumberText   a whole number within a minimum and a maximum
//
// Validation codes (Validate, Scripting.h): 0 valid; any other code is reported with
// the validation alert (the code's wording as ^0) and the field stays the
// target. The edit text refuses nothing; the number text answers 4 for a
// text that is not a whole number, 2 below the minimum and 3 above the
// maximum.
#pragma once

#include "platform/classlib/Controls.h"
#include "platform/classlib/Scripting.h"
#include "platform/classlib/TTEView.h"

#include <cstdint>
#include <string>

// The alert that reports a refused entry: ^0 the wording of the code.
constexpr int16_t kValidationAlertID = 129;

// The floating editor of an edit text: a text view inside the field that
// edits while the field is the target. The field stays the target; the
// editor takes the clicks that land on it.
class TFloatingTEView : public TTEView {
  CL_DECLARE_CLASS(TFloatingTEView, TTEView)

 public:
  TFloatingTEView() = default;
  bool WantsToBeTarget() override { return false; }
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;
};

class TEditText : public TControl {
  CL_DECLARE_CLASS(TEditText, TControl)

 public:
  TEditText() = default;
  // A field of at most `maxChars` characters (kTEMaxLength at most).
  void IEditText(TDocument* document, TView* superView, IDType identifier, const VRect& frame, int32_t maxChars);

  int32_t GetMaxChars() const { return fMaxChars; }
  void SetMaxChars(int32_t maxChars);

  // The field's text; while it is edited, the editor's. Setting cuts it to
  // the most characters and selects all of it in an open editor.
  std::string GetEditText() const;
  void SetText(const std::string& text) override;
  void SetText(const std::string& text, bool redraw);

  // The editor while the field is edited, else null.
  TFloatingTEView* GetFloatingEditor() const { return fEditor; }
  // Begins editing: a floating editor over the field holding its text, all
  // of it selected when asked. Overriders call this first.
  virtual void InstallEditor(bool selectAll);
  // Ends editing: the editor's text becomes the field's and the editor
  // goes. Overriders call this last.
  virtual void RemoveEditor();

  // The text's validation code; kValidValue by default.
  virtual int16_t Validate();
  // The words the alert shows for a code.
  virtual std::string ValidationMessage(int16_t code);
  // Checks the text as the user left it (the editor's while it is open):
  // a refused text is reported with the validation alert and selected
  // again. Answers the code. An entry that passes as it was when the
  // editing began changed nothing: what its typing marked as changed in
  // the document is taken back (TTEView::WithdrawChangeMarks).
  int16_t CheckEntry();
  // Shows `text` in place of a refused entry; put back as it was when the
  // editing began, the entry changed nothing (as above).
  void PutBack(const std::string& text);
  // While the field is edited, gives a text it refuses up without an
  // alert: the field shows its last accepted text again (as it was when
  // the editing began, or as its check last passed it), as PutBack shows
  // it. Answers whether the text was refused.
  bool GiveUpRefusedEntry();

  // The font (number), size and face of the field's text, the same while
  // it is edited and while it is not, whatever font the port was left in
  // by what was drawn before: by default the controls' face, the system
  // font in 12 points, plain.
  void SetTextFace(int16_t font, int16_t size, uint8_t face);

  // Draws its text when it is not being edited, and its frame when framed.
  bool fFramed = true;
  // The text's rectangle is erased in white before the text is drawn; a
  // field drawn over a background of its own turns this off, and its text
  // is then drawn over what lies below it.
  bool fEraseFirst = true;
  int16_t fJustification = teFlushDefault;

  // ---- the view's part
  bool WantsToBeTarget() override { return !IsDimmed() && IsVisible(); }
  // Leaving the field: its text is checked; a refused text is reported and
  // the field stays.
  bool ResignTarget() override;
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;
  // Keys and commands go to the editor while there is one; tab, return,
  // enter and escape go on to the dialog.
  bool DoKeyEvent(const EventRecord& event) override;
  bool DoMenuCommand(CommandNumber command) override;
  void DoSetupMenus() override;
  void Draw(const VRect& area) override;
  void FrameChanged(const VRect& oldFrame, const VRect& newFrame, bool invalidate) override;

 protected:
  // Where the text lies in the field (view coordinates).
  VRect TextRect() const;

 private:
  // Sets the current port's font to the field's.
  void UseTextFace() const;
  // The editing changed nothing when the text is as it was when it began:
  // the change marks of its typing are taken back.
  void GiveUpUnchangedEntry();
  // Runs `pass` (the editor handling a key, a command or the menus' set-up)
  // with the field marked as passing on to its editor.
  template <class Pass>
  auto PassToEditor(Pass pass);
  int32_t fMaxChars = kTEMaxLength;
  int16_t fFont = 0;  // the system font
  int16_t fSize = 12;
  uint8_t fFace = 0;
  TFloatingTEView* fEditor = nullptr;
  // The text when the editor was installed.
  std::string fEntryText;
  // The text last accepted while the editor is open: the entry text, then
  // each text whose check passed.
  std::string fAcceptedText;
  bool fForwarding = false;
};

class TNumberText : public TEditText {
  CL_DECLARE_CLASS(TNumberText, TEditText)

 public:
  TNumberText();
  void INumberText(TDocument* document, TView* superView, IDType identifier, const VRect& frame, int32_t value,
                   int32_t minimum, int32_t maximum);

  // The number the text shows now (the editor's while it is edited),
  // within 32 bits; 0 when the text is not a whole number.
  int32_t GetValue() const;
  // Shows the number (not kept within the limits: Validate reports a
  // number outside them).
  void SetValue(int32_t value, bool redraw) override;

  // 4 when the text is not an optional sign and digits, else 2 below the
  // minimum and 3 above the maximum (limits included), else 0.
  int16_t Validate() override;
  std::string ValidationMessage(int16_t code) override;
};
