// Fields of the pages that show dates, and the help button. The number
// and sequence fields' text rules are in FieldText.h, the sequence
// field's filter in SequenceFilter.h.
#pragma once

#include "converter/notebook/FieldText.h"
#include "converter/notebook/NamedControls.h"
#include "converter/notebook/Validation.h"

#include <cstdint>

// The base of pages that check a field against the others: a validated
// number field asks its superview once its own range check passed.
class TValidatingView : public TView {
  CL_DECLARE_CLASS(TValidatingView, TView)

 public:
  TValidatingView() = default;
  // The field's code as the page sees it; 0 here.
  virtual int16_t ValidateField(TView* field);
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
