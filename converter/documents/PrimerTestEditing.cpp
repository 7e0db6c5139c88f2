/*
 * Holds the editing rules of a primer field as plain functions on keys, text and offsets, with one
 * alphabet test shared by typing and pasting. The trim command reaches its field through the
 * callbacks it is given.
 */
#include "converter/documents/PrimerTestEditing.h"

#include "converter/model/base/TextHelpers.h"

namespace {

constexpr char kTab = 9, kReturn = 13, kEnter = 3, kBackspace = 8, kEscape = 27;

bool IsPrimerLetter(char c) { return GetIUPACIndex(static_cast<unsigned char>(c)) != kNotIUPAC; }

}  // namespace

bool FilterPrimerKey(char& key, int32_t selectionLength) {
  if (key == kTab || key == kReturn || key == kEnter || key == kBackspace || key == kEscape) return true;
  if (!IsPrimerLetter(key)) return false;
  if (key >= 'a' && key <= 'z' && selectionLength != 1) key = char(key - 'a' + 'A');
  return true;
}

std::string StripBadChars(const std::string& text) {
  std::string kept;
  for (char c : text) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (IsPrimerLetter(c)) kept += c;
  }
  return kept;
}

bool AdjustClickSelection(int32_t h, int32_t charWidth, int32_t& selStart, int32_t& selEnd) {
  if (charWidth <= 0 || selEnd - selStart < 2) return false;
  // With a width of 10, a click at 50 gives position 5; in a selection from 4 to 10 that is 1 from
  // the start and 5 from the end, so the caret goes to 10. A click at the exact middle changes
  // nothing.
  const int32_t p = (h + 1) / charWidth;
  if (p <= selStart || p >= selEnd || p - selStart >= selEnd - p) return false;
  selStart = selEnd;
  return true;
}

void TTrimSelectionCommand::ITrimSelectionCommand(TEventHandler* context, PrimerField field,
                                                  std::function<void()> recalculate) {
  ICommand(kCommandNumber, context, true, true);
  fField = std::move(field);
  fRecalculate = std::move(recalculate);
  // Text and selection are captured before DoIt replaces the text, so that undo can bring both
  // back.
  fWholeText = fField.getText();
  fField.getSelection(fSelStart, fSelEnd);
  if (fSelStart < 0) fSelStart = 0;
  if (fSelEnd > int32_t(fWholeText.size())) fSelEnd = int32_t(fWholeText.size());
  if (fSelEnd < fSelStart) fSelEnd = fSelStart;
  fSelectedText = fWholeText.substr(size_t(fSelStart), size_t(fSelEnd - fSelStart));
}

void TTrimSelectionCommand::DoIt() {
  fField.setText(fSelectedText);
  if (fRecalculate) fRecalculate();
}

void TTrimSelectionCommand::UndoIt() {
  // The text goes back first, because the saved offsets count in the whole text.
  fField.setText(fWholeText);
  fField.setSelection(fSelStart, fSelEnd);
  if (fRecalculate) fRecalculate();
}
