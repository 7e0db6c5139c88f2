// Printing, headless: a print handler is a behaviour of the view that
// prints; printing a job draws each page's header (DrawPageHeader) and the
// view's page into a print port, which records what was drawn (texts with
// their font and box) instead of sending it to a printer.
//
// Headless font metrics: a font of size s has an ascent of (3s + 3) / 4
// and a descent of s - ascent (at least 1) points, whatever its number.
#pragma once

#include "platform/classlib/TEventHandler.h"
#include "platform/toolbox/MacTypes.h"

#include <string>
#include <vector>

class TDocument;
class TView;

enum TextJustification : int16_t { teJustLeft = 0, teJustCenter = 1, teJustRight = -1 };

struct DrawnText {
  std::string text;  // Mac Roman
  int16_t font = 0;
  int16_t face = 0;
  int16_t size = 12;
  Rect box;
  TextJustification justification = teJustLeft;
};

struct FontInfo {
  int16_t ascent = 0;
  int16_t descent = 0;
  int16_t widMax = 0;
  int16_t leading = 0;
};

// The port a page is printed into.
class TPrintPort {
 public:
  void TextFont(int16_t font) { fFont = font; }
  void TextFace(int16_t face) { fFace = face; }
  void TextSize(int16_t size) { fSize = size; }
  FontInfo GetFontInfo() const;
  // Draws a text inside a box, justified.
  void TextBox(const std::string& text, const Rect& box, TextJustification justification);
  const std::vector<DrawnText>& GetTexts() const { return fTexts; }
  void Clear() { fTexts.clear(); }

 private:
  int16_t fFont = 0;
  int16_t fFace = 0;
  int16_t fSize = 12;
  std::vector<DrawnText> fTexts;
};

// Whether the system can print, and whether a print job is under way.
bool PrintingAvailable();
void SetPrintingAvailable(bool available);
bool PrintingBusy();
void SetPrintingBusy(bool busy);

class TPrintHandler : public TBehavior {
  CL_DECLARE_CLASS(TPrintHandler, TBehavior)

 public:
  TPrintHandler() = default;
  TView* GetView() const { return fView; }
  TDocument* GetDocument() const { return fDocument; }
  bool ShowsBreaks() const { return fShowBreaks; }
  void SetShowBreaks(bool show) { fShowBreaks = show; }

 protected:
  TDocument* fDocument = nullptr;
  TView* fView = nullptr;
  bool fShowBreaks = false;
};

class TStdPrintHandler : public TPrintHandler {
  CL_DECLARE_CLASS(TStdPrintHandler, TPrintHandler)

 public:
  TStdPrintHandler() = default;
  // Prints `view` of `document`; the handler becomes a behaviour of the
  // view.
  void IStdPrintHandler(TDocument* document, TView* view);

  // Page geometry (page coordinates): the paper and its printable interior.
  Rect fPaperRect{0, 0, 792, 612};
  Rect fPageInterior{36, 36, 756, 576};
  int32_t fPageCount = 1;
  int32_t GetCurrentPage() const { return fCurrentPage; }

  // Prints every page into the handler's port (which is cleared first).
  virtual void Print();
  // Draws the header of the current page; the base draws none.
  virtual void DrawPageHeader();
  TPrintPort& GetPort() { return fPort; }

  // Page setup and printing (176, 177, 178) when printing is available and
  // not busy; command 201 shows or hides the page breaks.
  void DoSetupMenus() override;
  bool DoMenuCommand(CommandNumber command) override;

 protected:
  int32_t fCurrentPage = 0;
  TPrintPort fPort;
};
