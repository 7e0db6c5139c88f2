#include "converter/notebook/EntryFields.h"

#include "converter/documents/AmpliScribeApplication.h"
#include "platform/classlib/TApplication.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

int16_t TValidatingView::ValidateField(TView*) { return kValid; }

void TDateStaticText::SetDate(uint32_t seconds, bool redraw) {
  Str255 text;
  IUDateString(seconds, shortDate, text);
  TStaticText::SetText(PStrToString(text), redraw);
}

void THelpButton::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  Inherited::DoEvent(eventNumber, source, event);
  if (eventNumber != mButtonHit || source != this) return;
  if (auto* application = dynamic_cast<TAmpliScribeApplication*>(gApplication))
    application->ShowHelpTopic(int16_t(GetIdentifier() & 0xFFFF));
}
