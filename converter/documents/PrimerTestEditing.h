// How the primer test windows edit their oligo fields, apart from the
// fields themselves: which keys a primer field takes, what a paste leaves
// in it, where a click inside a selection puts the caret, and the trim
// command that makes the selection the whole primer (undoable).
#pragma once

#include "platform/classlib/TCommand.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <functional>
#include <string>

// A key typed into a primer field: accepted are the IUPAC letters of
// "-ACMGRSVTWYHKDBN" in either case, "?" and U, and tab, return, enter,
// backspace and escape. A lower-case letter becomes upper case unless the
// selection is exactly one character long. Answers false for a refused
// key (the field beeps and nothing changes); `key` holds what to insert.
bool FilterPrimerKey(char& key, int32_t selectionLength);

// What a primer field keeps of a pasted text: a to z upper-cased, then
// only the characters the field accepts as letters, in order.
std::string StripBadChars(const std::string& text);

// A click at h in a field whose character A is `charWidth` wide: inside a
// selection of two or more characters and nearer its start than its end,
// the selection becomes an insertion point at its end. Answers whether it
// changed.
bool AdjustClickSelection(int32_t h, int32_t charWidth, int32_t& selStart, int32_t& selEnd);

// The field a trim works on: its text, its selection, and how to set them
// (with redraw); the recalculation runs after each step.
struct PrimerField {
  std::function<std::string()> getText;
  std::function<void(const std::string&)> setText;
  std::function<void(int32_t, int32_t)> setSelection;
  std::function<void(int32_t&, int32_t&)> getSelection;
};

// Command 4401: the field's text becomes its selected text; undo brings
// the whole text back with the selection as it was. Counts as a change.
class TTrimSelectionCommand : public TCommand {
  CL_DECLARE_CLASS(TTrimSelectionCommand, TCommand)

 public:
  static constexpr CommandNumber kCommandNumber = 4401;
  TTrimSelectionCommand() = default;
  void ITrimSelectionCommand(TEventHandler* context, PrimerField field, std::function<void()> recalculate);
  void DoIt() override;
  void UndoIt() override;

 private:
  PrimerField fField;
  std::function<void()> fRecalculate;
  std::string fWholeText;
  std::string fSelectedText;
  int32_t fSelStart = 0;
  int32_t fSelEnd = 0;
};
