#include "platform/classlib/Printing.h"

#include "platform/classlib/Failure.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/TView.h"
#include "platform/toolbox/Seams.h"

#include <algorithm>

namespace {
bool gPrintingAvailable = true;
bool gPrintingBusy = false;
}  // namespace

bool PrintingAvailable() { return gPrintingAvailable; }
void SetPrintingAvailable(bool available) { gPrintingAvailable = available; }
bool PrintingBusy() { return gPrintingBusy; }
void SetPrintingBusy(bool busy) { gPrintingBusy = busy; }

FontInfo TPrintPort::GetFontInfo() const {
  FontInfo info;
  info.ascent = int16_t((3 * fSize + 3) / 4);
  info.descent = int16_t(std::max(1, fSize - info.ascent));
  info.widMax = fSize;
  return info;
}

void TPrintPort::TextBox(const std::string& text, const Rect& box, TextJustification justification) {
  fTexts.push_back(DrawnText{text, fFont, fFace, fSize, box, justification});
}

void TStdPrintHandler::IStdPrintHandler(TDocument* document, TView* view) {
  fDocument = document;
  fView = view;
  if (view) view->AddBehavior(this);
}

void TStdPrintHandler::Print() {
  CL_ASSERT(!gPrintingBusy);
  fPort.Clear();
  gPrintingBusy = true;
  try {
    for (fCurrentPage = 1; fCurrentPage <= fPageCount; ++fCurrentPage) DrawPageHeader();
  } catch (...) {
    gPrintingBusy = false;
    throw;
  }
  gPrintingBusy = false;
  fCurrentPage = 0;
}

void TStdPrintHandler::DrawPageHeader() {}

void TStdPrintHandler::DoSetupMenus() {
  TPrintHandler::DoSetupMenus();
  if (!gPrintingAvailable || !fView) return;
  if (!gPrintingBusy) {
    Enable(cPageSetup, true);
    Enable(cPrint, true);
    Enable(cPrintOne, true);
  }
}

bool TStdPrintHandler::DoMenuCommand(CommandNumber command) {
  switch (command) {
    case cPrint:
    case cPrintOne:
      Print();
      return true;
    case cShowBreaks:
      fShowBreaks = !fShowBreaks;
      return true;
    default:
      return TPrintHandler::DoMenuCommand(command);
  }
}

namespace {
// Seams: a printer is there and idle.
const SeamReset kPrintingSeams(3, [] {
  gPrintingAvailable = true;
  gPrintingBusy = false;
});
}  // namespace
