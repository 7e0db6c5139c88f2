// Printing: a print handler is a behaviour of the view that prints. A job
// spreads the view over pages: the view's extent is cut at page breaks
// (BreakFollowing: by default a page interior's height or width at a
// time), and each page, down the view first and then across, is drawn into
// an offscreen port of the paper's size (one point a pixel, white): the
// page header first (DrawPageHeader), then the view's part of the page in
// the page interior, clipped to it. Each page is saved as a PNG file
// "<job>-page-<n>.png" in the print destination folder, where <job> is the
// document's title (else the printed window's, else "Untitled") with every
// character that could leave the folder ('/', and '.' at its start) made
// '_', cut at a character's end where the file's name would pass the 255
// bytes (UTF-8) a name holds: the page's number and ".png" stay whole. A
// folder or page file that could not be written fails as a
// CPrintFileFailure naming it. The print port also records the texts the
// header draws (with their font and box). While a job runs, PrintingBusy()
// says so: views draw their plain variants then.
#pragma once

#include "platform/classlib/TEventHandler.h"
#include "platform/classlib/base/Failure.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/MacTypes.h"

#include <string>
#include <utility>
#include <vector>

class TDocument;
class TView;

// A print that could not make its folder or write a page's file: the
// failure (the file system's error as a Mac error) and the path of what
// could not be written (the file system's text).
class CPrintFileFailure : public Failure {
 public:
  CPrintFileFailure(const Failure& failure, std::string path)
      : Failure(failure.GetError(), failure.GetMessage()), fPath(std::move(path)) {}
  const std::string& GetPath() const { return fPath; }

 private:
  std::string fPath;
};

// The name of a job's page file: "<job>-page-<page>.png", the job's name
// cut at the end of a UTF-8 character so that the whole name holds at most
// 255 bytes.
std::string PageFileName(const std::string& job, int32_t page);

enum TextJustification : int16_t { teJustLeft = 0, teJustCenter = 1, teJustRight = -1 };

struct DrawnText {
  std::string text;  // Mac Roman
  int16_t font = 0;
  int16_t face = 0;
  int16_t size = 12;
  Rect box;
  TextJustification justification = teJustLeft;
};

// The port a page is printed into.
class TPrintPort {
 public:
  TPrintPort() = default;
  ~TPrintPort();
  TPrintPort(const TPrintPort&) = delete;
  TPrintPort& operator=(const TPrintPort&) = delete;

  void TextFont(int16_t font) { fFont = font; }
  void TextFace(int16_t face) { fFace = face; }
  void TextSize(int16_t size) { fSize = size; }
  // The metrics of the port's font as QuickDraw draws it.
  FontInfo GetFontInfo();
  // Draws a text inside a box, justified, its baseline the font's ascent
  // below the box's top, clipped to the box; and records it.
  void TextBox(const std::string& text, const Rect& box, TextJustification justification);
  const std::vector<DrawnText>& GetTexts() const { return fTexts; }
  void Clear() { fTexts.clear(); }

  // The page being printed (page coordinates), null between pages.
  void SetPage(GrafPtr page) { fPage = page; }
  GrafPtr GetPage() const { return fPage; }

 private:
  // Makes the page (or a small port for measuring) current, with the font.
  GrafPtr UsePort();
  int16_t fFont = 0;
  int16_t fFace = 0;
  int16_t fSize = 12;
  std::vector<DrawnText> fTexts;
  GrafPtr fPage = nullptr;
  GWorldPtr fMeasure = nullptr;
};

// Where printed pages are saved: the folder named with SetPrintDestination
// (made when missing), else the program's own folder, made on first use
// with mkdtemp in the system's temporary folder ("ampliscribe-print-"
// and six characters, mode 0700) and kept for the run. A page is written
// into a file of its own in the folder, never through a link, and takes
// its name only once it is whole, replacing a regular file of that name
// (anything else standing there is refused with notAFileErr): a page that
// could not be written leaves no file, the pages before it stay whole.
std::string GetPrintDestination();
void SetPrintDestination(const std::string& folder);
// The folder printed pages go to when it is named or already made, without
// making it; empty while the program's own is still to be made, in
// PrintFolderParent().
std::string MadePrintDestination();
std::string PrintFolderParent();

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

  // Page geometry (page coordinates): the paper and its printable interior,
  // the paper less the margins.
  Rect fPaperRect{0, 0, 792, 612};
  Rect fPageInterior{36, 36, 756, 576};
  // The margins as insets from the paper's edges (top, left, bottom,
  // right); setting them sets the interior.
  void GetMargins(Rect* margins) const;
  void SetMargins(const Rect& margins);
  // Margins of half an inch all round.
  void ResetMargins();

  // The pages of the last job (at least 1); a handler without a view
  // prints the pages it is set to.
  int32_t fPageCount = 1;
  int32_t GetCurrentPage() const { return fCurrentPage; }

  // The break after `previousBreak` along the view (vertical: rows, else
  // columns); by default a page interior's height (or width) further, at
  // most the end of the view's print extent, as the view then moves it
  // (TView::BreakFollowing). A break not past the previous one is taken as
  // the view's end.
  virtual int32_t BreakFollowing(bool vertical, int32_t previousBreak);

  // Prints every page (the port's record is cleared first).
  virtual void Print();
  // Draws the header of the current page; the base draws none.
  virtual void DrawPageHeader();
  TPrintPort& GetPort() { return fPort; }
  // The files of the pages the last job saved.
  const std::vector<std::string>& GetPrintedPages() const { return fPrintedPages; }

  // Page setup and printing (176, 177, 178) when printing is available and
  // not busy; command 201 shows or hides the page breaks.
  void DoSetupMenus() override;
  bool DoMenuCommand(CommandNumber command) override;

 protected:
  int32_t fCurrentPage = 0;
  TPrintPort fPort;
  std::vector<std::string> fPrintedPages;
  // The end of the view's print extent in the job under way.
  int32_t fPrintBottom = 0;
  int32_t fPrintRight = 0;

 private:
  std::vector<int32_t> Breaks(bool vertical, int32_t end);
  std::string JobName() const;
};
