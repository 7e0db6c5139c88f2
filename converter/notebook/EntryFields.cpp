/*
 * Gives the entry fields their checks and their editing behaviour. A number field checks its text
 * against its own limits first, and the validated kind then asks its superview; when the page
 * refuses, the field puts back the text saved as it became the target. The sequence field has its
 * filter on the floating editor only between InstallEditor and RemoveEditor, and its destructor
 * takes the filter off too.
 */
#include "converter/notebook/EntryFields.h"

#include "converter/documents/AmpliScribeApplication.h"
#include "converter/drawing/ThreeDLook.h"
#include "converter/notebook/SequenceFilter.h"
#include "platform/classlib/TApplication.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

// ---- real numbers -------------------------------------------------------------------

void TFloatNumberText::SetFloatValue(float value, bool redraw) {
  if (CanShowFloatValue(value)) SetText(FormatFloatValue(value), redraw);
}

int16_t TFloatNumberText::Validate() { return ValidateFloatText(GetEditText(), fMinimum, fMaximum); }

std::string TFloatNumberText::ValidationMessage(int16_t code) {
  // The whole-number wording of the number text does not fit a real.
  if (code == kNotANumber) return TEditText::ValidationMessage(code);
  return Inherited::ValidationMessage(code);
}

void TFloatNumberText2::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  DeleteAdorner(k3DFrameID, false);
  DeleteAdorner(kWhiteBackgroundID, false);
  auto* grey = new TGrayBackgroundAdorner;
  grey->IGrayBackgroundAdorner(true);
  AddAdorner(grey, 0, false);
  fFramed = false;
  fEraseFirst = false;
}

// ---- whole numbers a page checks ---------------------------------------------------------

int16_t TValidatingView::ValidateField(TView*) { return kValid; }

std::string TValidatingView::FieldMessage(TView*, int16_t) { return std::string(); }

// Null outside a validating page; Validate and ValidationMessage both test for it.
TValidatingView* TValidatedNumberText::Page() const { return dynamic_cast<TValidatingView*>(GetSuperView()); }

int16_t TValidatedNumberText::Validate() {
  const int16_t code = Inherited::Validate();
  if (code != kValid) return code;
  TValidatingView* page = Page();
  return page ? page->ValidateField(this) : int16_t(kValid);
}

bool TValidatedNumberText::ResignTarget() {
  if (Inherited::ResignTarget()) return true;
  EntryRefused();
  return false;
}

void TValidatedNumberText::EntryRefused() {
  // Only a refusal by the page puts a text back. If "50" was saved and "80" is within the field's
  // limits but refused by the page, "50" returns; "abc" fails the field's own check and stays.
  if (!fHasLastValidText || Validate() == kValid || Inherited::Validate() != kValid) return;
  PutBack(fLastValidText);
}

void TValidatedNumberText::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  // The saved text is set here and nowhere else, so a field that becomes the target with a refused
  // text keeps the one saved earlier, or has none to put back.
  if (source == this && eventNumber == mBecameTarget && Validate() == kValid) {
    fLastValidText = GetText();
    fHasLastValidText = true;
  }
  Inherited::DoEvent(eventNumber, source, event);
}

std::string TValidatedNumberText::ValidationMessage(int16_t code) {
  // The number text's limits are the widest (a 32-bit whole number): a
  // code it did not give is the page's.
  TValidatingView* page = Page();
  if (page && Inherited::Validate() == kValid) {
    std::string words = page->FieldMessage(this, code);
    if (!words.empty()) return words;
  }
  return Inherited::ValidationMessage(code);
}

// ---- sequences --------------------------------------------------------------------------

TDNAEditText::~TDNAEditText() { RemoveFilter(); }

void TDNAEditText::InstallEditor(bool selectAll) {
  // The inherited call comes first because the filter is put on the floating editor, which is
  // asked for only afterwards.
  Inherited::InstallEditor(selectAll);
  TFloatingTEView* editor = GetFloatingEditor();
  if (!editor) return;
  auto* filter = new TDNABehavior;
  filter->IDNABehavior();
  editor->AddBehavior(filter);
}

void TDNAEditText::RemoveEditor() {
  // The filter comes off before the inherited call, while the editor can still be reached.
  RemoveFilter();
  Inherited::RemoveEditor();
}

void TDNAEditText::RemoveFilter() {
  TFloatingTEView* editor = GetFloatingEditor();
  if (!editor) return;
  // Counting down keeps the indices still to be visited valid when a behaviour is removed.
  for (int32_t i = editor->CountBehaviors() - 1; i >= 0; --i) {
    auto* filter = dynamic_cast<TDNABehavior*>(editor->BehaviorAt(i));
    if (!filter || filter->GetIdentifier() != kDNABehaviorID) continue;
    editor->RemoveBehavior(filter);
    filter->Free();
  }
}

// ---- dates and help -------------------------------------------------------------------

void TDateStaticText::SetDate(uint32_t seconds, bool redraw) {
  // No number is kept beside the text, so the time of day in `seconds` is lost.
  Str255 text;
  IUDateString(seconds, shortDate, text);
  TStaticText::SetText(PStrToString(text), redraw);
}

void THelpButton::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  Inherited::DoEvent(eventNumber, source, event);
  // A hit that another view sends through this handler opens nothing.
  if (eventNumber != mButtonHit || source != this) return;
  if (auto* application = dynamic_cast<TAmpliScribeApplication*>(gApplication))
    application->ShowHelpTopic(int16_t(GetIdentifier() & 0xFFFF));
}
