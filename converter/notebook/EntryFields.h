// The pages' entry fields and the help button, on the class library's
// edit and number texts (TEditText.h):
//
//   T3DNumberText
//    ├ TFloatNumberText      a real with one or two decimals
//    │  └ TFloatNumberText2  the same without its frame, on the grey
//    └ TValidatedNumberText  a whole number its page checks as well
//   T3DEditText
//    ├ TDNAEditText          sequence letters only, typed or pasted
//    └ TDateEditText         a short date
//   TDateStaticText          a date shown as text
//
// The text rules (decimals, the decimal scanner, the codes, the sequence
// letters, dates) are in FieldText.h, the sequence field's filter in
// SequenceFilter.h. Every number a user types is read by the project's
// own decimal scanner, whatever the locale; a value outside the field's
// limits is refused with its code.
#pragma once

#include "converter/notebook/FieldText.h"
#include "converter/notebook/NamedControls.h"
#include "converter/notebook/Validation.h"

#include <cstdint>

// A real number field. Its limits are the number text's 32-bit minimum
// and maximum, compared with the value as a double (both included).
class TFloatNumberText : public T3DNumberText {
  CL_DECLARE_CLASS(TFloatNumberText, T3DNumberText)

 public:
  TFloatNumberText() = default;
  // Shows the value with one or two decimals (FormatFloatValue); keeps
  // the text for a value it cannot show (CanShowFloatValue).
  void SetFloatValue(float value, bool redraw);
  // The text (the editor's while it is edited) as a number; 0 when it is
  // empty, does not start with a number or goes on after it.
  float GetFloatValue() const { return FloatValueOf(GetEditText()); }
  // 4 not a number, 2 below the minimum, 3 above the maximum, else 0.
  int16_t Validate() override;
  std::string ValidationMessage(int16_t code) override;
};

// The real number field drawn on the page's grey: without the kit's frame
// and white background, and with its text drawn over the grey.
class TFloatNumberText2 : public TFloatNumberText {
  CL_DECLARE_CLASS(TFloatNumberText2, TFloatNumberText)

 public:
  TFloatNumberText2() = default;
  void DoPostCreate(TDocument* document) override;
};

// The base of pages that check a field against the others: a validated
// number field asks its superview once its own range check passed.
class TValidatingView : public TView {
  CL_DECLARE_CLASS(TValidatingView, TView)

 public:
  TValidatingView() = default;
  // The field's code as the page sees it; 0 here.
  virtual int16_t ValidateField(TView* field);
  // What the validation alert says about a code the page gave; empty for
  // the field's own wording.
  virtual std::string FieldMessage(TView* field, int16_t code);
};

// A whole number field whose page adds its own check: the number text's
// code when it refuses the text, else the page's (ValidateField). A field
// outside a validating page has only the number text's check.
class TValidatedNumberText : public T3DNumberText, public MFollowsRefusal {
  CL_DECLARE_CLASS(TValidatedNumberText, T3DNumberText)

 public:
  TValidatedNumberText() = default;
  int16_t Validate() override;
  // A code of the page's in the page's words (which name the other
  // field's value), the number text's own otherwise.
  std::string ValidationMessage(int16_t code) override;
  // Refused by the page (out of order with another field): after the
  // alert the field shows its last text that passed again, still the
  // target. A text outside the field's own limits stays for the user to
  // mend.
  bool ResignTarget() override;
  void EntryRefused() override;
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;

 private:
  TValidatingView* Page() const;
  // The text when the field became the target, or when it last passed.
  std::string fLastValidText;
  bool fHasLastValidText = false;
};

// A field that takes only sequence letters: while it is edited its editor
// carries the sequence filter (TDNABehavior, 'DNA '), which upper-cases
// typed letters, beeps at other keys and cuts a paste down to the bases.
class TDNAEditText : public T3DEditText {
  CL_DECLARE_CLASS(TDNAEditText, T3DEditText)

 public:
  TDNAEditText() = default;
  ~TDNAEditText() override;
  void InstallEditor(bool selectAll) override;
  void RemoveEditor() override;

 private:
  void RemoveFilter();
};

// An editable date in the short form.
class TDateEditText : public T3DEditText {
  CL_DECLARE_CLASS(TDateEditText, T3DEditText)

 public:
  TDateEditText() = default;
  // Seconds since 1904 of the text (the editor's while it is edited), 0
  // when it is no date.
  uint32_t GetDate() const { return ParseShortDate(GetEditText()); }
  // 1 when the text is no date.
  int16_t Validate() override { return GetDate() == 0 ? kNotADate : kValid; }
};

// A date shown as text in the short form.
class TDateStaticText : public TStaticText, public MValidatedView {
  CL_DECLARE_CLASS(TDateStaticText, TStaticText)

 public:
  TDateStaticText() = default;
  void SetDate(uint32_t seconds, bool redraw);
  // Seconds since 1904 of the text, 0 when it is no date.
  uint32_t GetDate() const { return ParseShortDate(GetText()); }
  // 1 when the text is no date.
  int16_t Validate() override { return GetDate() == 0 ? kNotADate : kValid; }
};

// Opens the help topic numbered by its view id (the low 16 bits of its
// identifier) when pressed.
class THelpButton : public T3DButton {
  CL_DECLARE_CLASS(THelpButton, T3DButton)

 public:
  THelpButton() = default;
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;
};
