// The notebook pages' classes and their fields registered as the
// program's start-up registers them, for tests that build a design
// document's window without starting the program.
#pragma once

#include "converter/editor/EditorViews.h"
#include "converter/editor/MarginRuler.h"
#include "converter/notebook/EntryFields.h"
#include "converter/notebook/NamedControls.h"
#include "converter/notebook/PrimerListPage.h"
#include "converter/notebook/ProtocolViews.h"
#include "converter/notebook/SelectionPages.h"
#include "converter/notebook/SequencePage.h"
#include "platform/classlib/TScroller.h"

inline void RegisterPageClassesAsAtStartUp() {
  Register3DControlClasses();
  RegisterClass<TValidatedNumberText>();
  RegisterClass<TFloatNumberText>();
  RegisterClass<TDateStaticText>();
  RegisterClass<THelpButton>();
  RegisterSelectionViewClasses();
  RegisterClass<TProtocolView>();
  RegisterClass<TSequencingPrimerProtocolView>();
  RegisterClass<TCycleSequencingProtocolView>();
  RegisterClass<TReportNumberText>();
  // The Sequence pages: the page, its name field, the ruler and the
  // editor in its scroller.
  RegisterClass<TSequenceView>();
  RegisterClass<TMultiplexSequenceView>();
  RegisterClass<TSeqNameEditText>();
  RegisterClass<TSeqMarginControl>();
  RegisterClass<TScroller>();
  RegisterClass<TDNAEditor>();
  RegisterPrimerListClasses();
}
