/*
 * Keeps the table of floating windows and decides when each one is opened, shown or hidden; it
 * also draws the printed page header and reports how printing went. A request enters at
 * ShowFloatingWindow, which either waits in a posted TFloatingWndCmd or, while the manager is
 * modal, goes straight to DoShow. Both ways end in DoShow, which weighs the request against the
 * entry's marks for a window the user closed and one opened before. Commands find their entry
 * through gFloatingWndMgr, so it must be set before one runs. Structure drawings come from two
 * hooks that work only as a pair.
 */
#include "converter/documents/FloatingWindows.h"

#include "converter/documents/DocumentAlerts.h"
#include "converter/documents/DocumentFiles.h"
#include "converter/documents/ProgramResources.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TDocument.h"
#include "platform/classlib/ViewServer.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

#include <algorithm>
#include <string>
#include <string_view>

TFloatingWndMgr* gFloatingWndMgr = nullptr;

namespace {
StructureDrawingMaker gStructureMaker = nullptr;
StructureDrawingTaker gStructureTaker = nullptr;

// Before start-up no kind draws structures.
const SeamReset kStructureHookSeam(kDocumentSeams, [] {
  gStructureMaker = nullptr;
  gStructureTaker = nullptr;
});

// The list is made on first use, so a message can be added even while other static objects are
// being constructed. It grows until ClearDebuggerMessages empties it.
std::vector<std::string>& Messages() {
  static std::vector<std::string> messages;
  return messages;
}
}  // namespace

// Answers the live list, not a copy: a later message or a clearing shows through the reference.
const std::vector<std::string>& GetDebuggerMessages() { return Messages(); }
void ClearDebuggerMessages() { Messages().clear(); }
void DebuggerMessage(const std::string& text) { Messages().push_back(text); }

void InstallSecondaryStructureHooks(StructureDrawingMaker make, StructureDrawingTaker take) {
  gStructureMaker = make;
  gStructureTaker = take;
}

CDrawObject* MakeSecondaryStructureDrawing(int16_t documentType, TView* view, CPCRResults* results) {
  return gStructureMaker && gStructureTaker ? gStructureMaker(documentType, view, results) : nullptr;
}

// Without a taker the drawing is left untouched and stays with the caller;
// MakeSecondaryStructureDrawing makes none in that state.
void GiveSecondaryStructureDrawing(TView* contentView, CDrawObject* drawing) {
  if (gStructureTaker) gStructureTaker(contentView, drawing);
}

// ---- manager ----------------------------------------------------------------

TFloatingWndMgr::Entry& TFloatingWndMgr::At(int16_t id) {
  // Valid ids are 0 to 16. The other methods that take an id reach the table through here, so this
  // is their one range check.
  CL_ASSERT(id >= 0 && id < kFloatingWindowCount);
  return fEntries[size_t(id)];
}

const TFloatingWndMgr::Entry& TFloatingWndMgr::GetEntry(int16_t id) const {
  // At changes nothing itself, so casting const away is harmless here; the entry goes out as const
  // again.
  return const_cast<TFloatingWndMgr*>(this)->At(id);
}

// Meant for an entry with no request waiting: a command still queued for the old window would no
// longer be the entry's pending one when it runs. A window stored earlier is neither closed nor
// freed here.
void TFloatingWndMgr::SetEntry(int16_t id, TWindow* window, TView* contentView) {
  Entry& e = At(id);
  e.window = window;
  e.contentView = contentView;
  e.hiddenByUser = false;
  e.openedOnce = false;
  e.pending = nullptr;
}

void TFloatingWndMgr::ShowFloatingWindow(int16_t id, bool show, bool forced) {
  Entry& e = At(id);
  // A posted command would have to wait for the queue, so while modal the request is carried out
  // directly.
  if (fModal) {
    DoShow(id, show, forced);
    return;
  }
  if (!e.pending) {
    auto* command = new TFloatingWndCmd;
    command->IFloatingWndCmd(id, show, forced);
    FailNIL(gApplication);
    gApplication->PostCommand(command);
    // Noted only after posting succeeded, so a failure before this leaves the entry without a
    // pending command and the next request tries again.
    e.pending = command;
    return;
  }
  // Later requests change the waiting command instead of posting another. With a show waiting, a
  // hide cancels it; a further hide then makes it active again, now as a hide. A repeated equal
  // request changes nothing.
  TFloatingWndCmd* pending = e.pending;
  if (!pending->fActive) {
    pending->fActive = true;
    pending->fShow = show;
  } else if (pending->fShow != show) {
    pending->fActive = false;
  }
}

void TFloatingWndMgr::SetModal(bool modal) {
  // Set before the loop, so that a request made while the pending commands run already takes
  // effect at once.
  fModal = modal;
  if (!modal) return;
  for (int16_t id = 0; id < kFloatingWindowCount; ++id) {
    // DoIt clears the entry's pending pointer and marks the command done. The command is still in
    // the queue, and its later turn there does nothing.
    if (TFloatingWndCmd* pending = fEntries[size_t(id)].pending) pending->DoIt();
  }
}

bool TFloatingWndMgr::IsShown(int16_t id) const {
  const Entry& e = GetEntry(id);
  return e.window && e.window->IsShown();
}

bool TFloatingWndMgr::WillBeShown(int16_t id) const {
  const Entry& e = GetEntry(id);
  // An entry without a window never shows, whatever request is waiting, just as DoShow gives up on
  // it.
  if (!e.window) return false;
  // As DoShow will carry the request out: an automatic one leaves a window
  // the user closed as it is.
  if (const TFloatingWndCmd* pending = e.pending; pending && pending->fActive && (pending->fForced || !e.hiddenByUser))
    return pending->fShow;
  return e.window->IsShown();
}

void TFloatingWndMgr::MarkClosedByUser(int16_t id) { At(id).hiddenByUser = true; }

void TFloatingWndMgr::Register(int16_t id, TObject* item, bool registering) {
  TView* content = At(id).contentView;
  // The class check is what makes the static_cast below valid. It also covers an entry with no
  // content view, which only leaves a debugger message.
  if (content && content->IsMemberClass(TFloatingView::kClassName)) {
    static_cast<TFloatingView*>(content)->RegisterItem(item, registering);
  } else {
    DebuggerMessage("TFloatingWndMgr.Register called, but not handled");
  }
}

bool TFloatingWndMgr::IsRegistered(int16_t id, const TObject* item) const {
  auto* content = dynamic_cast<TFloatingView*>(GetEntry(id).contentView);
  // A null item never counts as registered, although a view with nothing registered also answers
  // null.
  return item && content && content->GetRegisteredItem() == item;
}

void TFloatingWndMgr::Leave(int16_t id, TObject* item) {
  if (!IsRegistered(id, item)) return;
  // The waiting command stays queued but cancelled; otherwise a show requested earlier in the same
  // event could bring the window back after its item has gone.
  if (TFloatingWndCmd* pending = At(id).pending) pending->fActive = false;
  // Not forced, so this hiding does not count as the user's and the next item may show the window
  // again. The item is unregistered only after the window is hidden.
  DoShow(id, false, false);
  Register(id, item, false);
}

int32_t TFloatingWndMgr::RefreshView(int16_t id) {
  TView* content = At(id).contentView;
  if (content && content->IsMemberClass(TFloatingView::kClassName)) return static_cast<TFloatingView*>(content)->Refresh();
  return 0;
}

void TFloatingWndMgr::DoShow(int16_t id, bool show, bool forced) {
  Entry& e = At(id);
  // A forced request rewrites the user's mark: a forced hide sets it, a forced show clears it. An
  // automatic request respects the mark, so after a forced hide automatic shows do nothing until a
  // forced show comes.
  if (forced) {
    e.hiddenByUser = !show;
  } else if (e.hiddenByUser) {
    return;
  }
  if (!e.window) return;  // an entry that holds no window
  // The first showing goes through Open, later ones through Show. A hide before the first showing
  // does not use up the opening.
  if (show && !e.openedOnce) {
    e.window->Open();
    e.openedOnce = true;
  } else if (e.window->IsShown() != show) {
    e.window->Show(show, false);
  }
}

void CreateFloatingWindow(TFloatingWndMgr* manager, int16_t id, int16_t viewID, IDType contentID) {
  FailNIL(manager);
  TView* root = DoCreateViews(nullptr, nullptr, viewID);
  // Checked before the cast. A root of another class is freed first, because raising the failure
  // leaves this function with nobody else holding it.
  if (!root->IsMemberClass(TWindow::kClassName)) {
    root->Free();
    RaiseFailure(kViewClassUnknown);
  }
  auto* window = static_cast<TWindow*>(root);
  // The content view may be null when the description lacks that identifier; Register, RefreshView
  // and IsRegistered allow for that.
  manager->SetEntry(id, window, window->FindSubView(contentID));
}

// A side that is not aligned keeps its coordinate from `where`; the two directions are worked out
// independently.
Point FloatingWindowPlace(const Rect& screen, const Rect& client, Point size, Point where, bool alignToBottom,
                          bool alignToRight) {
  if (alignToBottom) {
    where.v = int16_t(screen.bottom - size.v);
    // With the screen's bottom at 1080, the client's at 1000 and a height of 200, the top is first
    // 880 and then 800. With the screen's bottom at 900 it stays 700, as the client reaches
    // further down.
    if (screen.bottom > client.bottom) where.v = int16_t(client.bottom - size.v);
  }
  if (alignToRight) {
    where.h = int16_t(screen.right - size.h);
    if (screen.right > client.right) where.h = int16_t(client.right - size.h);
  }
  return where;
}

void PlaceFloatingWindow(TWindow* window, bool alignToBottom, bool alignToRight) {
  FailNIL(window);
  window->Locate(FloatingWindowPlace(GetScreenRect(), GetMainFrameClientRect(), window->GetSize(),
                                     window->GetLocation(), alignToBottom, alignToRight),
                 false);
}

// ---- the deferred command ---------------------------------------------------

void TFloatingWndCmd::IFloatingWndCmd(int16_t id, bool show, bool forced) {
  ICommand(0, nullptr, false, false);
  fID = id;
  fShow = show;
  fForced = forced;
  fActive = true;
  fDone = false;
}

void TFloatingWndCmd::DoIt() {
  // SetModal may have run this command ahead of the queue; the second call must not show or hide
  // the window again.
  if (fDone) return;
  FailNIL(gFloatingWndMgr);
  try {
    if (fActive) gFloatingWndMgr->DoShow(fID, fShow, fForced);
  } catch (...) {
    // A showing that failed (memory refused) frees this command: the
    // window forgets it, and its next showing posts a new one.
    TFloatingWndMgr::Entry& failed = gFloatingWndMgr->At(fID);
    if (failed.pending == this) failed.pending = nullptr;
    throw;
  }
  // Done for a cancelled command too: the entry must forget it, or later requests would go on
  // changing a command that has already had its turn.
  TFloatingWndMgr::Entry& e = gFloatingWndMgr->At(fID);
  if (e.pending == this) {
    e.pending = nullptr;
  } else {
    DebuggerMessage("Problem ShowCmdDone");
  }
  fDone = true;
}

void TFloatingView::RegisterItem(TObject*, bool) {
  DebuggerMessage("TFloatingView.RegisterItem called. Should be subclassed");
}

// ---- print handler ----------------------------------------------------------

void TKTWStdPrintHandler::DoSetupMenus() {
  TStdPrintHandler::DoSetupMenus();
  if (!PrintingAvailable() || !fView) return;
  Enable(cShowBreaks, true);
  // The item names what choosing it will do, so it reads "Hide" while the breaks are shown.
  SetCmdName(cShowBreaks, fShowBreaks ? "Hide Page Breaks" : "Show Page Breaks");
}

namespace {

// A length in points as inches, with at most two decimals: 612 as "8.5".
std::string Inches(int32_t points) {
  // Whole-number arithmetic in hundredths, cut off rather than rounded: 595 points give 826
  // hundredths, "8.26".
  std::string text = std::to_string(points * 100 / 72 / 100);
  const int32_t hundredths = points * 100 / 72 % 100;
  if (hundredths != 0) {
    // A single digit needs its zero: 77 points are 106 hundredths, "1.06" and not "1.6". Zeros are
    // trimmed only when there is a fraction, so 720 points stay "10".
    text += "." + std::string(hundredths < 10 ? "0" : "") + std::to_string(hundredths);
    while (text.back() == '0') text.pop_back();
  }
  return text;
}

// The static text `id` of `window` with its ^0 .. ^3 put in, grown to its
// lines.
void FillText(TWindow& window, const char (&id)[5], std::initializer_list<std::string_view> params) {
  auto* text = dynamic_cast<TStaticText*>(window.FindSubView(FourCharCode(id)));
  // A description without this text is accepted; the rest of the dialog is still filled.
  if (!text) return;
  text->SetText(WithParams(text->GetText(), params), false);
  text->GrowToItsLines();
}

}  // namespace

void TKTWStdPrintHandler::ShowPageSetup() {
  EnsureProgramResource(kViewResourceType, kPageSetupView);
  TView* root = DoCreateViews(nullptr, nullptr, kPageSetupView);
  FailNIL(root);
  CObjectOwner<TView> owner(root);
  auto* window = dynamic_cast<TWindow*>(root);
  FailNIL(window);
  const int32_t width = fPaperRect.right - fPaperRect.left, height = fPaperRect.bottom - fPaperRect.top;
  FillText(*window, "PAPR", {Inches(width), Inches(height), std::to_string(width), std::to_string(height)});
  Rect margins;
  GetMargins(&margins);
  FillText(*window, "MRGN", {Inches(margins.top), Inches(margins.left), Inches(margins.bottom), Inches(margins.right)});
  // Where the pages go, as the print's alert names it; the program's own
  // folder is not made for the asking.
  const std::string folder = MadePrintDestination();
  EnsureProgramResource(FourCharCode("STR#"), kPageSetupView);
  Str255 words;
  // The list counts from 1. The first wording goes with a print folder that exists, the second
  // with the parent folder when there is none yet.
  GetIndString(words, kPageSetupView, folder.empty() ? 2 : 1);
  FillText(*window, "DEST",
           {WithParams(PStrToString(words), {UTF8ToMacRoman(folder.empty() ? PrintFolderParent() : folder)})});
  // Four texts in the order they stand, each grown below the one before.
  FillText(*window, "NOTE", {});
  PoseModally(window);
}

bool TKTWStdPrintHandler::DoMenuCommand(CommandNumber command) {
  if (command == cPageSetup) {
    ShowPageSetup();
    return true;
  }
  // Only the two print commands are handled below; anything else but Page Setup goes to the base
  // class.
  if (command != cPrint && command != cPrintOne) return TStdPrintHandler::DoMenuCommand(command);
  // The count is taken before printing, so that a difference afterwards shows that a size limit
  // refused a write during this print and not an earlier one.
  const uint32_t sizeLimitRefusals = FileSizeLimitRefusals();
  try {
    Print();
  } catch (const CPrintFileFailure& failure) {
    // Said with the file (or folder) that could not be written, and why.
    const FSSpec place = MakeFSSpec(failure.GetPath());
    ShowAlert(kPrintFailedAlert,
              {UTF8ToMacRoman(failure.GetPath()), std::to_string(failure.GetError()),
               FileNotWrittenWords(place, failure.GetError(), FileSizeLimitRefusals() != sizeLimitRefusals)});
    return true;
  }
  const std::vector<std::string>& pages = GetPrintedPages();
  // Nothing was printed, so no alert claims otherwise, and front() below needs at least one page.
  if (pages.empty()) return true;
  const std::string& first = pages.front();
  // The folder's whole path, however long.
  ShowAlert(kPrintedPagesAlert, {pages.size() == 1 ? "page was" : std::to_string(pages.size()) + " pages were",
                                 UTF8ToMacRoman(std::string_view(first).substr(0, first.rfind('/')))});
  return true;
}

void TKTWStdPrintHandler::DrawPageHeader() { DrawHeaderAt(int16_t(fPageInterior.top - kHeaderGap)); }

FontInfo TKTWStdPrintHandler::UseHeaderFont() {
  constexpr int16_t kHeaderFont = 21;
  constexpr int16_t kHeaderSize = 9;
  fPort.TextFont(kHeaderFont);
  fPort.TextFace(0);
  fPort.TextSize(kHeaderSize);
  // Measured after the font, face and size are set, since the metrics follow the port's current
  // text settings.
  return fPort.GetFontInfo();
}

void TKTWStdPrintHandler::DrawHeaderAt(int16_t baseline) {
  const FontInfo info = UseHeaderFont();
  const Rect& page = fPageInterior;
  // The box runs from ascent above to descent below the baseline: baseline 64 with ascent 7 and
  // descent 2 gives 57 to 66. Number, title and date share it and differ only in justification.
  Rect line{int16_t(baseline - info.ascent), page.left, int16_t(baseline + info.descent), page.right};

  Str255 number;
  NumToString(fCurrentPage, number);
  fPort.TextBox("-" + PStrToString(number) + "-", line, teJustCenter);

  Str255 title;
  // An empty Pascal string, so that without a document the header falls back to the title of the
  // view's window.
  title[0] = 0;
  if (fDocument) fDocument->GetTitle(title);
  std::string header = PStrToString(title);
  if (header.empty() && fView && fView->GetWindow()) header = fView->GetWindow()->GetTitle();
  fPort.TextBox(header, line, teJustLeft);

  uint32_t now = 0;
  GetDateTime(&now);
  Str255 date;
  IUDateString(now, shortDate, date);
  fPort.TextBox(PStrToString(date), line, teJustRight);
}
