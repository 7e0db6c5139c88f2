// The DNA PCR document's menus, order text, help on an empty search, the
// floating windows that follow the notebook pages, the three sequence tools
// and the named areas of its window.
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/DNAPCRCommands.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentAlerts.h"
#include "converter/documents/DocumentNotebook.h"
#include "converter/documents/FloatingWindows.h"
#include "converter/documents/PPClientCommands.h"
#include "converter/documents/ToolDialogs.h"
#include "converter/model/base/TextBuffer.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/DNAObj.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>


namespace {

constexpr char kCR = 13;
constexpr int16_t kSecondaryStructureWindowID = 16;
// Compared with the length byte of the Pascal string typed in the find dialog, so a pattern of
// three bases is refused and one of four is searched for.
constexpr int32_t kMinPatternLength = 4;
// FindSequencePattern has this change ignored while it edits the search hits, then calls
// FeaturesChanged itself once the edit is complete.
constexpr ChangeID kFeaturesChangeID = 2004;

// The name tells what choosing the item will do, so a window now on screen gives "Hide ". Without
// a floating-window manager it reads "Show ".
void SetToggleName(CommandNumber command, int16_t windowID, const char* what) {
  const bool shown = gFloatingWndMgr && gFloatingWndMgr->IsShown(windowID);
  SetCmdName(command, std::string(shown ? "Hide " : "Show ") + what);
}

// Asks for the opposite of IsShown, the same test SetToggleName names the item by, so that the
// menu's wording and its effect agree.
void ToggleFloatingWindow(int16_t windowID) {
  if (!gFloatingWndMgr) return;
  gFloatingWndMgr->ShowFloatingWindow(windowID, !gFloatingWndMgr->IsShown(windowID), true);
}

// The floating-window manager is modal while a tool's dialog is posed.
class CModalFloaters {
 public:
  CModalFloaters() {
    if (gFloatingWndMgr) gFloatingWndMgr->SetModal(true);
  }
  // Sets the state to false rather than back to what it was, so these objects must not be nested:
  // the inner one would end the modal state while the outer dialog is still posed.
  ~CModalFloaters() {
    if (gFloatingWndMgr) gFloatingWndMgr->SetModal(false);
  }
  // A copy's destructor would end the modal state early.
  CModalFloaters(const CModalFloaters&) = delete;
  CModalFloaters& operator=(const CModalFloaters&) = delete;
};

// Poses the tool's dialog: the document busy and the floaters modal
// meanwhile; the dialog window closed however it ends. Answers the
// dismissing item and the dialog's view.
template <class View>
IDType PoseToolDialog(int16_t viewID, View*& view, TWindow*& window) {
  TView* dialogView = nullptr;
  window = MakeToolDialog(viewID, dialogView);
  view = dynamic_cast<View*>(dialogView);
  // The caller sets up its own closing of the window only after this function returns, so a view
  // of the wrong class has to have its window closed here, before the failure is raised.
  if (!view) {
    window->Close();
    window = nullptr;
    RaiseFailure(memFullErr);
  }
  // Lasts until PoseModally has answered. The caller then reads the settings from a window that is
  // still open, with the floaters no longer modal.
  CModalFloaters modal;
  return PoseModally(window);
}

}  // namespace

// ---- menus --------------------------------------------------------------------------------

bool TDNAPCRDocument::DoMenuCommand(CommandNumber command) {
  // The page commands are one unbroken run of numbers, tested here instead of by a case each;
  // DoSetupMenus enables the same run.
  if (command >= kFirstPageCommand && command <= kLastPageCommand) {
    SendPageCommand(command);
    return true;
  }
  TDocumentNotebook* notebook = GetNotebook();
  switch (command) {
    case kCopyPageCommand:
      BringWindowToFront();
      return true;
    case kStatusBarCommand:
      if (notebook) notebook->ShowStatusBar(!notebook->IsStatusBarShown());
      return true;
    case kAutoFindCommand:
      SetAutoFind(!GetAutoFind());
      return true;
    case kFindNowMenuCommand: {
      // The search takes the values typed on the page shown.
      if (!CommitWindowEdits()) return true;
      // Reached only when the typed values were accepted. Otherwise the command counts as handled
      // and no search is posted.
      auto* find = new TFindPrimerPairCommand;
      find->IFindPrimerPairCommand(this);
      PostCommand(find);
      return true;
    }
    case cSave:
    case cSaveAs:
      // The class library's save commands store the document in the
      // archive: 30 its record again, 32 a new record under names asked for.
      Save(command);
      return true;
    case kExportCommand: ExportFromMenu(); return true;
    case kFindPatternCommand: FindSequencePattern(); return true;
    case kTargetRepeatCommand: TargetRepeat(); return true;
    case kExcludeSimilarCommand: FindAndExcludeSimilar(); return true;
    case TClearAnnotationsCommand::kCommandNumber: PostClearAnnotations(); return true;
    case kPrimerDataCommand: ToggleFloatingWindow(fPrimerDataWindowID); return true;
    case kInterimResultsCommand: ToggleFloatingWindow(fInterimResultsWindowID); return true;
    case kSecondaryStructureCommand: ToggleFloatingWindow(kSecondaryStructureWindowID); return true;
    // Unlike the toggles above, these two commands name the state they want, whatever the window's
    // present one.
    case kHideInterimResultsCommand:
    case kShowInterimResultsCommand: ForceInterimResultsWindow(command == kShowInterimResultsCommand); return true;
    default:
      return TOVDocument::DoMenuCommand(command);
  }
}

void TDNAPCRDocument::DoSetupMenus() {
  // The inherited setup goes first, so that the settings below have the last word on any item both
  // of them touch.
  TOVDocument::DoSetupMenus();
  for (CommandNumber c = kFirstPageCommand; c <= kLastPageCommand; ++c) Enable(c, true);
  TDocumentNotebook* notebook = GetNotebook();
  // Decides only the item's wording. Whether it is enabled depends on there being a front window
  // at all, be it the notebook's or another.
  const bool notebookFront = notebook && gApplication && gApplication->FrontWindow() == notebook->GetWindow();
  SetCmdName(kCopyPageCommand, notebookFront ? "Copy Page To Window" : "Open Original Window");
  Enable(kCopyPageCommand, notebook && gApplication && gApplication->FrontWindow());
  SetCmdName(kStatusBarCommand, notebook && notebook->IsStatusBarShown() ? "Hide Status Bar" : "Show Status Bar");
  Enable(kStatusBarCommand, true);
  SetCmdName(kAutoFindCommand, GetAutoFind() ? "Turn AutoFind OFF" : "Turn AutoFind ON");
  Enable(kAutoFindCommand, true);
  SetCmdName(kFindNowMenuCommand, "Find Primers Now");
  // Offered only while AutoFind is off and there is a sequence to search.
  Enable(kFindNowMenuCommand, !GetAutoFind() && HasSequence());
  Enable(cSaveAs, HasSequence());
  Enable(kExportCommand, fResults && fResults->GetLength() > 0);
  const bool toolsOn = TestCondition(0) && HasSequence();
  Enable(kFindPatternCommand, toolsOn);
  Enable(kTargetRepeatCommand, toolsOn);
  Enable(kExcludeSimilarCommand, toolsOn);
  Enable(TClearAnnotationsCommand::kCommandNumber, HasSequence());
  SetupPrimerDataMenu();
  SetupInterimResultsMenu();
  SetupSecondaryStructureMenu();
}

void TDNAPCRDocument::SetupPrimerDataMenu() {
  SetToggleName(kPrimerDataCommand, fPrimerDataWindowID, "Primer Data");
  Enable(kPrimerDataCommand, TestCondition(0) || TestCondition(3) || TestCondition(4));
}

void TDNAPCRDocument::SetupInterimResultsMenu() {
  SetToggleName(kInterimResultsCommand, fInterimResultsWindowID, "Interim Results");
  // Condition 1 enables this item as well; the primer data and secondary structure items do
  // without it.
  Enable(kInterimResultsCommand, TestCondition(0) || TestCondition(1) || TestCondition(3) || TestCondition(4));
}

void TDNAPCRDocument::SetupSecondaryStructureMenu() {
  SetToggleName(kSecondaryStructureCommand, kSecondaryStructureWindowID, "Primer Secondary Structure");
  Enable(kSecondaryStructureCommand, TestCondition(0) || TestCondition(3) || TestCondition(4));
}

// Shows or hides the window first, then registers this document for it with the same flag. Hiding
// therefore also reaches the registration, which ForceInterimResultsWindow leaves alone when it
// hides.
void TDNAPCRDocument::ShowPrimerDataWindow(bool show) {
  if (!gFloatingWndMgr) return;
  gFloatingWndMgr->ShowFloatingWindow(fPrimerDataWindowID, show, false);
  gFloatingWndMgr->Register(fPrimerDataWindowID, this, show);
}

void TDNAPCRDocument::ShowInterimResultsWindow(bool show) {
  if (!gFloatingWndMgr) return;
  gFloatingWndMgr->ShowFloatingWindow(fInterimResultsWindowID, show, false);
  gFloatingWndMgr->Register(fInterimResultsWindowID, this, show);
}

void TDNAPCRDocument::ForceInterimResultsWindow(bool show) {
  if (!gFloatingWndMgr) return;
  // Hiding makes no Register call, so the window's registration stays as it was.
  gFloatingWndMgr->ShowFloatingWindow(fInterimResultsWindowID, show, true);
  // Shown, it shows this design's search, whichever page is in front.
  if (show) gFloatingWndMgr->Register(fInterimResultsWindowID, this, true);
}

void TDNAPCRDocument::ShowSecondaryStructureWindow(bool show) {
  if (!gFloatingWndMgr) return;
  gFloatingWndMgr->ShowFloatingWindow(kSecondaryStructureWindowID, show, false);
  // The drawing of this document's kind first, so that the registration
  // measures the view by it.
  TView* view = gFloatingWndMgr->GetEntry(kSecondaryStructureWindowID).contentView;
  // Without a content view, or when no drawing is made, the registration below still takes place.
  if (show && view) {
    if (CDrawObject* drawing = DoMakeSecondaryStructureDrawObj(view)) GiveSecondaryStructureDrawing(view, drawing);
  }
  gFloatingWndMgr->Register(kSecondaryStructureWindowID, this, show);
}

void TDNAPCRDocument::LeaveFloatingWindows() {
  if (!gFloatingWndMgr) return;
  // The braced list compiles only while both members have the constant's type, int16_t; changing
  // one of them means changing all three.
  for (int16_t id : {fPrimerDataWindowID, fInterimResultsWindowID, kSecondaryStructureWindowID})
    gFloatingWndMgr->Leave(id, this);
}

CDrawObject* TDNAPCRDocument::DoMakeSecondaryStructureDrawObj(TView* view) {
  return MakeSecondaryStructureDrawing(fDocumentType, view, fResults);
}

void TDNAPCRDocument::PostClearAnnotations() {
  // The owner holds the command while it is being initialised and gives it up only when it is
  // posted.
  CObjectOwner<TClearAnnotationsCommand> clear(new TClearAnnotationsCommand);
  clear.Get()->IClearAnnotationsCommand(this);
  PostCommand(clear.HandOn());
}

void TDNAPCRDocument::PostSavePrimerPairsAsText() {
  auto* save = new TSavePrimerPairsAsTextCommand;
  save->ISavePrimerPairsAsTextCommand(this);
  PostCommand(save);
}

// ---- order and help -----------------------------------------------------------------------

void TDNAPCRDocument::MakeOrder(int32_t pairIndex) {
  // The text and its title travel in the globals gOrderText and gOrderTitle, because the command
  // posted at the end is given only its number and this document. Both must be set before it is
  // posted.
  FailNIL(fResults);
  Str255 user;
  GetRecordName(user);
  // The title is built in place: a document titled "Design 1" gives "Design 1 Order".
  GetTitle(gOrderTitle);
  Str255 order;
  PStrFromBytes(order, " Order");
  PStrCat(gOrderTitle, order);
  CTextBuffer lines(CTextBuffer::kDefaultCapacity);
  fResults->AppendOrderText(pairIndex, lines);
  std::string text = "Please synthesize the following oligos for me and bill my account:";
  text += kCR;
  text += kCR;
  text.append(lines.GetBytes(), size_t(lines.GetLength()));
  text += kCR;
  text += "Thanks very much,";
  text += kCR;
  text += kCR;
  // A Pascal string keeps its length in byte 0 and its characters from byte 1 on, so an empty name
  // adds nothing.
  text.append(reinterpret_cast<const char*>(user + 1), user[0]);
  // Sized to the text exactly, with no terminating zero: the handle's size is the only record of
  // the text's length.
  CHandleOwner handle(NewHandle(Size(text.size())));
  FailNIL(handle.Get());
  std::memcpy(*handle.Get(), text.data(), text.size());
  // The previous order's text is let go only once the new handle is allocated and filled, so
  // running out of memory above leaves the global holding a valid handle.
  if (gOrderText) DisposeHandle(gOrderText);
  // From here the global owns the handle, and the local owner no longer disposes of it.
  gOrderText = handle.HandOn();
  auto* make = new TCommandNumberCommand;
  make->ICommand(kMakeTextDocumentCommand, this, false, false);
  PostCommand(make);
}

int16_t TDNAPCRDocument::GetNoPrimersHelpTopic() const {
  if (!fResults) return kNoLimitHelpTopic;
  const CPCRResults& r = *fResults;
  // The position in this array is the offset of the help topic, so the order must match that of
  // the topics, and a new test needs its topic at the same place.
  const bool limits[] = {r.IsAmbiguousTestLimiting(),    r.IsClampTestLimiting(),        r.IsGCTestLimiting(),
                         r.IsTmTestLimiting(),           r.IsDistanceTestLimiting(),     r.IsIgnoreRegionTestLimiting(),
                         r.IsMatchingTmTestLimiting(),   r.IsAmpliconTmTestLimiting(),   r.IsAmpliconSeqTestLimiting()};
  // The first limiting test wins: with the clamp test (index 1) and the Tm test (index 3) both
  // limiting, the answer is kFirstLimitHelpTopic + 1.
  for (size_t i = 0; i < std::size(limits); ++i)
    if (limits[i]) return int16_t(kFirstLimitHelpTopic + i);
  return kNoLimitHelpTopic;
}

void TDNAPCRDocument::ExplainNoPrimers() { ShowProgramHelpTopic(GetNoPrimersHelpTopic()); }

// ---- sequence tools ------------------------------------------------------------------------

void TDNAPCRDocument::FindSequencePattern() {
  FailNIL(fResults);
  fBusy = 1;
  // Declared before the window's closing below, so it runs after it: the document stays busy until
  // the dialog is gone.
  CScopeExit notBusy([this] { fBusy = 0; });
  TDocumentFindDialog* view = nullptr;
  TWindow* window = nullptr;
  const IDType answer = PoseToolDialog(kFindDialogViewID, view, window);
  // The window stays open until the method returns, because the view is still asked for its
  // settings after the dialog was dismissed.
  CScopeExit close([&window] { window->Close(); });
  if (answer != kOKItem) return;
  CDNAObj& sequence = *fResults->GetSequenceObject();
  // Done before the pattern is read, so the earlier hits are gone even when the new pattern is
  // then refused as too short or not found.
  if (view->IsClearPreviousChecked()) {
    SetIgnoredChange(kFeaturesChangeID);
    sequence.RemoveSearchHits();
    ClearIgnoredChange();
    FeaturesChanged(nullptr);
  }
  Str255 pattern, name;
  view->GetSearchTexts(pattern, name);
  // Starting at the selection's end lets a repeated search go on behind the hit that the last one
  // selected.
  const int32_t from = view->IsSearchFromStart() ? 0 : sequence.GetSelectionEnd();
  if (pattern[0] < kMinPatternLength) {
    Alert(kPatternTooShortAlert);
    return;
  }
  SetIgnoredChange(kFeaturesChangeID);
  const bool found = sequence.MarkPatternMatches(pattern, from, name, view->IsFindAllChecked());
  ClearIgnoredChange();
  if (found) {
    // The first hit is selected: the page's selection fields follow.
    FeaturesChanged(nullptr);
    SelectionChanged();
  } else {
    ShowAlert(kNotFoundAlert, pattern);
  }
}

void TDNAPCRDocument::TargetRepeat() {
  FailNIL(fResults);
  fBusy = 1;
  bool found = false;
  {
    // This block ends before StartSearchIfReady is called below, so that the window is closed and
    // the document no longer busy by then; a search is not started for a busy document.
    CScopeExit notBusy([this] { fBusy = 0; });
    TDocumentTargetDialog* view = nullptr;
    TWindow* window = nullptr;
    const IDType answer = PoseToolDialog(kTargetDialogViewID, view, window);
    CScopeExit close([&window] { window->Close(); });
    if (answer != kOKItem) return;
    CDNAObj& sequence = *fResults->GetSequenceObject();
    Str255 motif;
    int32_t repeats = 0;
    view->GetTargetAndRepeats(motif, repeats);
    const int32_t from = view->IsSearchFromStart() ? 0 : sequence.GetSelectionEnd();
    found = sequence.TargetRepeatRegion(motif, from, repeats);
    if (found) {
      // The targeted repeat is selected as well.
      FeaturesChanged(nullptr);
      SelectionChanged();
      // Marks the results as due for calculation before the search is started at the end of the
      // method.
      fResults->SetStatus(CStatus::eShouldCalculate);
    } else {
      // The motif written as often as it was asked for, as long as it fits.
      Str255 shown = {0};
      // A Pascal string holds at most 255 characters. A motif of 2 asked for 8 times is shown
      // whole, in 16 characters; one of 100 asked for 3 times stops after two copies, as a third
      // would make 300.
      for (int32_t i = 0; i < repeats && shown[0] + motif[0] <= 255; ++i) PStrCat(shown, motif);
      ShowAlert(kNotFoundAlert, shown);
    }
  }
  if (found) StartSearchIfReady();
}

void TDNAPCRDocument::FindAndExcludeSimilar() {
  // PoseToolDialog does not serve here: the dialog must be filled with the list before it is
  // posed, and after OK it stays open to show the progress of the search.
  FailNIL(fResults);
  TDocumentExcludeDialog* view = nullptr;
  TWindow* window = nullptr;
  TView* dialogView = nullptr;
  window = MakeToolDialog(kFindAndExcludeDialogViewID, dialogView);
  // Set up before the view is checked, so that a failure there closes the window too. The pointer
  // is cleared first, so that ReportSimilarityProgress finds no dialog once its window closes.
  CScopeExit close([this, &window] {
    fSimilarityDialog = nullptr;
    window->Close();
  });
  view = dynamic_cast<TDocumentExcludeDialog*>(dialogView);
  FailNIL(view);
  fSimilarityDialog = view;
  view->SetUpExcludeList();
  IDType answer;
  {
    // The floaters are modal only while the settings are being chosen, not during the search that
    // follows.
    CModalFloaters modal;
    answer = PoseModally(window);
  }
  if (answer != kOKItem) return;
  view->EnterSearchMode();
  double fraction = 0;
  int32_t windowLength = 0;
  view->GetSimilaritySettings(fraction, windowLength);
  CDNAObj& sequence = *fResults->GetSequenceObject();
  bool marked = false;
  // The list counts from 1.
  for (int32_t i = 1; i <= view->CountSequences(); ++i) {
    TTempDNADocument* other = view->SequenceAt(i);
    Str255 title;
    other->GetTitle(title);
    view->SetStatusText("Testing for similarity to " + PStrToString(title));
    // A negative count is taken as 0, since converting it to size_t would give an enormous length.
    std::span<const uint8_t> bases(other->GetBases(), size_t(std::max<int32_t>(other->GetBaseCount(), 0)));
    if (sequence.MarkSimilarRegions(bases, windowLength, fraction,
                                    [this](int32_t total, int32_t done) { return ReportSimilarityProgress(total, done); }))
      marked = true;
    // Tested after the sequence's result was noted, so what was marked before the cancelling still
    // counts.
    if (view->IsCancelled()) break;
  }
  // Regions marked before a cancel are kept and lead to a new calculation like those of a full
  // run. The alert is left for a run that went through the whole list and marked nothing.
  if (marked) {
    FeaturesChanged(nullptr);
    fResults->SetStatus(CStatus::eShouldCalculate);
    StartSearchIfReady();
  } else if (!view->IsCancelled()) {
    Alert(kNothingSimilarAlert);
  }
}

bool TDNAPCRDocument::ReportSimilarityProgress(int32_t total, int32_t done) {
  // The dialog is known only while FindAndExcludeSimilar runs; without one there is nothing to
  // show or poll.
  if (!fSimilarityDialog) return false;
  fSimilarityDialog->ShowProgress(total, done);
  return fSimilarityDialog->PollEvents();
}

// ---- named areas ----------------------------------------------------------------------------

void MakeRectFromPoints(Rect& rect, Point topLeft, Point bottomRight) {
  // A Point holds its vertical coordinate first, so callers write Point{top, left} and
  // Point{bottom, right}.
  rect.top = topLeft.v;
  rect.left = topLeft.h;
  rect.bottom = bottomRight.v;
  rect.right = bottomRight.h;
}

namespace {

// The view's frame in global coordinates: each superview's origin added,
// then the window's place on the screen.
Rect GlobalFrame(const TView& view) {
  int32_t top = 0, left = 0;
  const TView* v = &view;
  // Starts with the view itself and stops at the outermost one, whose frame is added after the
  // loop. A view at top 30 in a notebook at 10 in a window at 100 gives 140.
  for (; v->GetSuperView(); v = v->GetSuperView()) {
    top += v->GetFrame().top;
    left += v->GetFrame().left;
  }
  top += v->GetFrame().top;
  left += v->GetFrame().left;
  // Only the size is taken from the view's own frame: with a frame from 30 to 50, a global top of
  // 140 gives a bottom of 160.
  const VRect& frame = view.GetFrame();
  Rect r;
  MakeRectFromPoints(r, Point{int16_t(top), int16_t(left)},
                     Point{int16_t(top + frame.bottom - frame.top), int16_t(left + frame.right - frame.left)});
  return r;
}

}  // namespace

// Tries the name as the title bar, then as a notebook tab, then as a view's four-character
// identifier. When the answer is false, rect is left untouched.
bool TDNAPCRDocument::GetNamedAreaRect(ConstStr255Param name, Rect& rect) const {
  TDocumentNotebook* notebook = GetNotebook();
  if (!notebook) return false;
  TWindow* window = notebook->GetWindow();
  if (!window) return false;
  std::string upper = PStrToString(name);
  // The cast is needed because toupper is undefined for negative values, which characters above
  // 127 become where char is signed.
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "TITLEBAR") {
    const VRect& frame = window->GetFrame();
    // The strip reaches 20 to either side of the frame's top edge: with the top at 100 it runs
    // from 80 to 120.
    MakeRectFromPoints(rect, Point{int16_t(frame.top - 20), int16_t(frame.left)}, Point{int16_t(frame.top + 20), int16_t(frame.right)});
    return true;
  }
  // A name's position here is the tab's index given to GetTabRect, so the order must follow that
  // of the notebook's tabs.
  static const char* const kTabs[] = {"SEQUENCE", "PARAMS", "RXN COND", "PRIMERS", "MAP", "RECIPE", "RESULTS"};
  for (int16_t tab = 0; tab < int16_t(std::size(kTabs)); ++tab) {
    if (upper != kTabs[tab]) continue;
    // The tab's rectangle is relative to the notebook, so it is moved by the notebook's global
    // origin: a tab from 5 to 25 in a notebook at 140 spans 145 to 165.
    const Rect local = notebook->GetTabRect(tab);
    const Rect origin = GlobalFrame(*notebook);
    MakeRectFromPoints(rect, Point{int16_t(origin.top + local.top), int16_t(origin.left + local.left)},
                       Point{int16_t(origin.top + local.bottom), int16_t(origin.left + local.right)});
    return true;
  }
  if (name[0] < 4) return false;
  // Packs the first four characters with the first in the highest byte, and ignores further ones.
  // They come from the name as given, not from its upper-case copy, so case matters for a view
  // though not for the names above.
  const IDType id = IDType(name[1]) << 24 | IDType(name[2]) << 16 | IDType(name[3]) << 8 | IDType(name[4]);
  TView* view = window->FindSubView(id);
  if (!view) return false;
  rect = GlobalFrame(*view);
  return true;
}
