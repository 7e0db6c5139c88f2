/*
 * Keeps one page view at a time in a tabbed notebook and takes each switch through fixed steps:
 * check the field being edited, take the old page down, build the new one, post its activation.
 * Tab clicks, arrow keys and the documents' requests meet in ShowPageAt, which finds the view id
 * in the page table. DoPostCreate must have made the tabs and found the page container before
 * InstallPages stores that table. Frames recorded at creation are the base for later layout, and a
 * shared token tells a queued activation whether its page still exists.
 */
#include "converter/notebook/NotebookView.h"

#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/FloatingWindows.h"
#include "converter/drawing/ThreeDLook.h"
#include "converter/notebook/ArchiveBrowser.h"
#include "converter/notebook/EntryFields.h"
#include "converter/notebook/InfoWindows.h"
#include "converter/notebook/InterimWindows.h"
#include "converter/notebook/MouserScrollBar.h"
#include "converter/notebook/NamedControls.h"
#include "converter/notebook/ToolDialogViews.h"
#include "converter/notebook/UnsavableWindow.h"
#include "converter/notebook/Validation.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TDocument.h"
#include "platform/classlib/TEditText.h"
#include "platform/classlib/ViewServer.h"
#include "platform/classlib/base/Failure.h"
#include "platform/managers/Menus.h"
#include "platform/managers/Windows.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>

extern const uint8_t kNotebookResources[];
extern const size_t kNotebookResourcesSize;

namespace {

// The table's last slot belongs to no tab, since tabs run from 0 to 6; PageTableEntry puts it in
// place of entry 1.
constexpr int16_t kAlternativeEntry = 7;
constexpr uint8_t kLeftArrow = 28, kRightArrow = 29;

}  // namespace

// ---- pages ---------------------------------------------------------------------

void TNotebookBaseView::Activate(bool activating) {
  Inherited::Activate(activating);
  // Changed after the inherited call, so IsActive still gives the old state while that call runs.
  fActive = activating;
}

TView* TNotebookBaseView::GetFirstTargetView() { return FindFirstTargetView(this); }

TView* FindFirstTargetView(TView* root) {
  if (!root) return nullptr;
  if (root->WantsToBeTarget()) return root;
  for (int32_t i = 0; i < root->CountSubViews(); ++i)
    if (TView* found = FindFirstTargetView(root->SubViewAt(i))) return found;
  return nullptr;
}

// Reckoned from the frame as made, not from the current one, so repeated resizes add up no error.
// Made 300 high and 500 wide in a superview of 340 by 512, the view becomes 360 by 500 when the
// superview is 400 by 500: 60 more in height, and the lost 12 in width ignored.
VRect GrownFromMade(const VRect& made, const VRect& madeIn, const VRect& now) {
  VRect frame = made;
  frame.bottom += std::max(0, now.Height() - madeIn.Height());
  frame.right += std::max(0, now.Width() - madeIn.Width());
  return frame;
}

void TPageCopyContainer::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  // Frame and superview extent must be recorded together, because Resize measures growth from the
  // extent in which this very frame was made.
  fMadeFrame = GetFrame();
  if (TView* super = GetSuperView()) fMadeSuperExtent = super->GetExtent();
}

void TPageCopyContainer::Resize(const VRect&, const VRect& newSuperExtent, bool invalidate) {
  SetFrame(GrownFromMade(fMadeFrame, fMadeSuperExtent, newSuperExtent), invalidate);
}

// ---- the notebook -------------------------------------------------------------

TNotebookView::~TNotebookView() = default;

void TNotebookView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  Str255 font;
  PStrFromBytes(font, "geneva");
  fTabs = std::make_unique<CTabDrawObj>(this, ViewToQDRect(GetExtent()), font, 12, GetMenuBackgroundColor());
  // Container and status bar may both be missing from a description; the methods that use them
  // check for null or refuse to run.
  fPageContainer = FindSubView(kPageContainerID);
  if (TWindow* window = GetWindow()) {
    fStatusBar = window->FindSubView(kStatusBarID);
    // A status past the bar's width ends with a mark where it is cut.
    if (auto* bar = dynamic_cast<TStaticText*>(fStatusBar)) bar->fEndMark = true;
    if (auto* ovWindow = dynamic_cast<TOVWindow*>(window)) {
      // The limits are read first so that bottom and right keep their values while top and left
      // are replaced.
      Rect limits = ovWindow->GetResizeLimits();
      limits.top = 190;
      limits.left = 512;
      ovWindow->SetResizeLimits(limits);
    }
  }
  // These two frames stay fixed from here on: WholePagesHeight, PagesExtent, LayOutPageContainer
  // and SwitchToPage all measure from them.
  fCreationFrame = GetFrame();
  if (fPageContainer) fContainerCreationFrame = fPageContainer->GetFrame();
  // The idle steps draw the focus frame that UpdateTabHighlight leaves pending.
  SetIdleFreq(10);
  // The grey around the page container; a description may attach its own.
  if (!FindAdorner(kNotebookAdornerID)) AddAdorner(new TNotebookAdorner, 0, false);
}

// Gives -1 until a table is installed, even though the tab strip already has a current tab.
int16_t TNotebookView::GetCurrentPage() const { return fPageTable.empty() || !fTabs ? -1 : fTabs->fCurrentTab; }

void TNotebookView::InstallPages(const std::vector<int16_t>& pages) {
  // Checked before anything is stored, so a table of the wrong length leaves the present one in
  // force.
  if (pages.size() != kTableSize || !fTabs || !fPageContainer) RaiseFailure(paramErr);
  fPageTable = pages;
  fAlternativeParameters = false;
  // Goes straight to ShowPageAt, since SelectPage would do nothing when tab 0 is already current
  // with a page of the earlier table.
  ShowSequencePage(false, false);
}

void TNotebookView::ShowPage(int16_t page) {
  if (page < 0 || page >= kPageCount || fPageTable.empty()) return;
  SelectPage(page, false, true);
}

TView* TNotebookView::GetPageView(int16_t page) const {
  // The container holds one page at most, because SwitchToPage empties it before building; the
  // page is therefore subview 0.
  if (page != GetCurrentPage() || !fPageContainer || fPageContainer->CountSubViews() == 0) return nullptr;
  return fPageContainer->SubViewAt(0);
}

void TNotebookView::SwapParameterPages() {
  // The flag must flip before the page is shown, as PageTableEntry reads it to find the view id.
  // ShowParametersPage then rebuilds the page even when tab 1 is already current.
  fAlternativeParameters = !fAlternativeParameters;
  BecomeTarget();
  ShowParametersPage(false, true);
}

bool TNotebookView::CommitShownPage() {
  TView* page = GetPageView(GetCurrentPage());
  // With no page up there is nothing to refuse, so the caller may go on.
  if (!page) return true;
  // The field being edited is checked as a switch of pages checks it.
  TWindow* window = GetWindow();
  // Checks this window's own target, where ShowPageAt checks the application's. A refused field
  // stops here, before any typed values reach the document.
  if (window && ValidateAndReport(window->GetTarget()) != 0) return false;
  // A page without this interface has nothing to hand over and counts as committed.
  if (auto* committing = dynamic_cast<MCommitsTypedValues*>(page)) committing->CommitTypedValues();
  return true;
}

void TNotebookView::GiveUpRefusedEntry() {
  // The field being edited is the one CommitShownPage checks.
  TWindow* window = GetWindow();
  if (auto* field = window ? dynamic_cast<TEditText*>(window->GetTarget()) : nullptr) field->GiveUpRefusedEntry();
}

int32_t TNotebookView::WholePagesHeight() const {
  // The container's bottom is in the notebook's coordinates, so the notebook's own top is added.
  // With top 0, container bottom 320 and the status bar shown, the height is 336.
  const int32_t pages =
      fCreationFrame.top + (fPageContainer ? fContainerCreationFrame.bottom : fCreationFrame.Height());
  return pages + (fStatusBarShown ? kStatusBarHeight : 0);
}

VRect TNotebookView::PagesExtent() const {
  const VRect extent = GetExtent();
  return VRect{0, 0, std::max(extent.bottom, fCreationFrame.Height()), std::max(extent.right, fCreationFrame.Width())};
}

void TNotebookView::LayOutPageContainer(bool invalidate) {
  if (!fPageContainer) return;
  // Moved to the origin, the creation frame serves as the extent the container was made in.
  // GetExtent will do for the present size, since GrownFromMade already ignores any shrinking.
  const VRect made = fCreationFrame.Offset(-fCreationFrame.top, -fCreationFrame.left);
  fPageContainer->SetFrame(GrownFromMade(fContainerCreationFrame, made, GetExtent()), invalidate);
}

void TNotebookView::SetStatusText(ConstStr255Param text) {
  // The text is kept here too, so GetStatusText answers even without a status bar.
  PStrCopy(fStatusText, text);
  if (!fStatusBar) return;
  fStatusBar->SetText(PStrToString(text));
  // SwitchToPage clears fPageShown while it works, so a status set during a switch forces no
  // redraw.
  if (fPageShown) fStatusBar->ForceRedraw();
}

void TNotebookView::GetStatusText(StringPtr text) const { PStrCopy(text, fStatusText); }

void TNotebookView::ShowStatusBar(bool show) {
  TWindow* window = GetWindow();
  if (show == fStatusBarShown || !window) {
    fStatusBarShown = show;
    return;
  }
  VRect frame = window->GetFrame();
  frame.bottom = int16_t(frame.bottom + (show ? kStatusBarHeight : -kStatusBarHeight));
  // Resize reads this flag, so it must be set before the window's frame changes. Showing the bar
  // takes a window of 400 to 416, and the notebook, 416 less 16, stays at 400.
  fStatusBarShown = show;
  window->SetFrame(frame, true);
}

void TNotebookView::BringWindowToFront() {
  TWindow* window = GetWindow();
  if (!window) return;
  if (!window->IsShown()) window->Show(true, true);
  window->Select();
}

int16_t TNotebookView::PageTableEntry(int16_t index) const {
  // A zero in entry 7 means there is no alternative page, and the ordinary parameters page is
  // shown even when swapped. Callers make sure that the table is not empty.
  if (index == 1 && fAlternativeParameters && fPageTable[kAlternativeEntry] != 0) return kAlternativeEntry;
  return index;
}

void TNotebookView::SelectPage(int16_t index, bool copyToWindow, bool setTarget) {
  if (index < 0 || index >= kPageCount || fPageTable.empty()) return;
  // A click on the current tab would otherwise rebuild its page. An empty container is let
  // through, so a page that is not there can still be built.
  if (index == GetCurrentPage() && !copyToWindow && fPageContainer->CountSubViews() > 0) return;
  ShowPageAt(index, copyToWindow, setTarget);
}

bool TNotebookView::ShowPageAt(int16_t index, bool copyToWindow, bool setTarget) {
  if (index < 0 || index >= kPageCount || fPageTable.empty()) return false;
  const int16_t viewID = fPageTable[size_t(PageTableEntry(index))];
  // A copy leaves the notebook's own page and tab alone, so the field being edited is not checked.
  if (copyToWindow) {
    CopyPageToWindow(viewID, index);
    return true;
  }
  // Must come before any change: on refusal the tab, the page and its view id are all as they
  // were.
  if (gApplication && ValidateAndReport(gApplication->GetTarget()) != 0) return false;
  const int16_t previousTab = fTabs->fCurrentTab;
  const int16_t previousViewID = fCurrentPageViewID;
  const bool hadPage = fPageContainer->CountSubViews() > 0;
  // A page that cannot be built leaves the notebook on its previous page
  // and tab; the failure still goes on to the caller.
  CUndoOnFailure restore([&] {
    fTabs->fCurrentTab = previousTab;
    fCurrentPageViewID = previousViewID;
    // SwitchToPage has freed the old view by now, so the page is made afresh from its id, without
    // asking for the focus.
    if (hadPage) SwitchToPage(previousViewID, false);
    ForceRedraw();
  });
  // Set before building, so GetCurrentPage gives the new index to code that runs while the page is
  // made; GetCurrentPageViewID still gives the old id until the page is up.
  fTabs->fCurrentTab = index;
  SwitchToPage(viewID, setTarget);
  return true;
}

void TNotebookView::RemoveCurrentPage() {
  if (!fPageContainer || fPageContainer->CountSubViews() == 0) return;
  TView* page = fPageContainer->SubViewAt(0);
  // The page's views finish what they left open while they can.
  page->Close();
  // Ends the token before the page is freed, so an activation still waiting in the queue finds it
  // expired and leaves its pointers alone.
  fPageLife.reset();
  // The window's target must not outlive the page it lies in.
  if (TWindow* window = GetWindow()) {
    auto* target = dynamic_cast<TView*>(window->GetTarget());
    // Climbs from the target through its superviews; meeting the page means the target lies in it.
    // The notebook then takes over, and SetTarget forces this if BecomeTarget is refused.
    for (TView* v = target; v; v = v->GetSuperView()) {
      if (v != page) continue;
      if (!BecomeTarget()) window->SetTarget(this);
      break;
    }
  }
  // Pages hand over typed values when deactivated, so this must happen while the page is still in
  // its container, before it is removed and freed.
  page->Activate(false);
  fPageContainer->RemoveSubView(page);
  page->Free();
}

void TNotebookView::SwitchToPage(int16_t viewID, bool setTarget) {
  RemoveCurrentPage();
  fPageShown = false;
  TDocument* document = GetDocument();
  TView* page = DoCreateViews(document, fPageContainer, viewID);
  FailNIL(page);
  // Each page gets a token of its own; the value in it means nothing, its lifetime is what the
  // queued command watches.
  fPageLife = std::make_shared<char>(0);
  if (document) document->AddDependent(page);
  // Made at its description's size, the page grows by as much as the
  // notebook has since it was made (its page container has grown alike).
  page->Resize(fCreationFrame.Offset(-fCreationFrame.top, -fCreationFrame.left), PagesExtent(), false);
  ForceRedraw();
  if (document) {
    auto* commit = new TCommitLastCommandCommand;
    commit->ICommitLastCommandCommand(document);
    PostCommand(commit);
  }
  fCurrentPageViewID = viewID;
  auto* basePage = dynamic_cast<TNotebookBaseView*>(page);
  TView* target = basePage ? basePage->GetFirstTargetView() : FindFirstTargetView(page);
  TWindow* window = GetWindow();
  // In a shown window the activation waits in the queue, and a null target activates the page
  // without moving the focus. In a hidden window nothing is posted; the first field becomes the
  // window's target directly, whatever setTarget says.
  if (window && window->IsShown()) {
    auto* activate = new TActivateNoteBookCommand;
    activate->IActivateNoteBookCommand(page, setTarget ? target : nullptr, fPageLife);
    PostCommand(activate);
  } else if (window && target) {
    window->SetTarget(target);
  }
  fPageShown = true;
}

void TNotebookView::SelectAdjacentPage(bool forward) {
  const int16_t current = GetCurrentPage();
  if (current < 0) return;
  // Going back adds 6 rather than taking 1 off, which keeps the sum from turning negative: from 0,
  // 6 % 7 gives 6; forward from 6, 7 % 7 gives 0.
  const int16_t next = int16_t((current + (forward ? 1 : kPageCount - 1)) % kPageCount);
  // The focus is not passed to the new page's field, so the notebook remains the target and the
  // next arrow key steps on.
  SelectPage(next, false, false);
  ForceRedraw();
  if (TWindow* window = GetWindow()) window->UpdateNow();
}

void TNotebookView::CopyPageToWindow(int16_t pageViewID, int16_t tabIndex) {
  TWindow* notebookWindow = GetWindow();
  std::string title = "Copy of " + (notebookWindow ? notebookWindow->GetTitle() : std::string()) + " " +
                      PStrToString(fTabs->GetTabTitle(tabIndex));
  TDocument* document = GetDocument();
  auto* window = dynamic_cast<TWindow*>(DoCreateViews(document, nullptr, kPageCopyWindowViewID));
  FailNIL(window);
  // From here on a failure in building or opening closes the half-made window.
  CUndoOnFailure close([window] { window->Close(); });
  window->SetTitle(title);
  TView* container = window->FindSubView(kPageContainerID);
  FailNIL(container);
  TView* page = DoCreateViews(document, container, pageViewID);
  FailNIL(page);
  // The first field is made the target before the window opens.
  if (TView* target = FindFirstTargetView(page)) {
    window->SetTarget(target);
    target->BecomeTarget();
  }
  if (document) document->AddDependent(page);
  window->Open();
}

void TNotebookView::DrawTabHighlight(bool on) {
  // Cleared even when nothing can be drawn below, and an erase thus also cancels a frame still
  // pending.
  fHighlightPending = false;
  if (!fTabs || !Focus()) return;
  fTabs->DrawFocusFrame(on);
}

void TNotebookView::UpdateTabHighlight(bool deferred) {
  if (deferred) fHighlightPending = true;
  else DrawTabHighlight(false);
}

void TNotebookView::Draw(const VRect&) {
  if (!fTabs) return;
  fTabs->DrawTabs();
  if (IsTarget()) fTabs->DrawFocusFrame(true);
}

bool TNotebookView::DoIdle(IdlePhase phase) {
  if (fHighlightPending) DrawTabHighlight(true);
  return Inherited::DoIdle(phase);
}

void TNotebookView::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  // The frame is erased before the inherited handling of a lost target and requested after that of
  // a gained one. The test on source leaves out the same events coming from other views.
  if (source == this && eventNumber == mResignedTarget) UpdateTabHighlight(false);
  Inherited::DoEvent(eventNumber, source, event);
  if (source == this && eventNumber == mBecameTarget) UpdateTabHighlight(true);
}

bool TNotebookView::DoKeyEvent(const EventRecord& event) {
  const uint8_t key = uint8_t(event.message & charCodeMask);
  // While a field in the page is the target, the arrows are not taken here but go on to the
  // inherited handling.
  if (IsTarget() && (key == kLeftArrow || key == kRightArrow)) {
    SelectAdjacentPage(key == kRightArrow);
    return true;
  }
  return Inherited::DoKeyEvent(event);
}

bool TNotebookView::DoMenuCommand(CommandNumber command) {
  if (command == cCopyPageToWindow && !fPageTable.empty()) {
    // Uses the id of the page shown, so a swapped parameters page is copied as it stands.
    CopyPageToWindow(fCurrentPageViewID, GetCurrentPage());
    return true;
  }
  return Inherited::DoMenuCommand(command);
}

void TNotebookView::DoMouseCommand(const VPoint& where, const EventRecord& event) {
  if (!fTabs) return;
  const bool option = (event.modifiers & optionKey) != 0;
  const Point pt = ViewToQDPt(where);
  const int16_t tab = option ? fTabs->FindTabUnderPoint(pt) : fTabs->FindTabAt(pt);
  // Either search gives a negative number off the tabs, and such a click changes nothing here.
  // With Option held, the tab's page is copied instead of shown.
  if (tab >= 0) SelectPage(tab, option, true);
}

void TNotebookView::Resize(const VRect& oldSuperExtent, const VRect& newSuperExtent, bool invalidate) {
  if (oldSuperExtent == newSuperExtent) return;
  const int32_t h = fStatusBarShown ? kStatusBarHeight : 0;
  if (fStatusBar) {
    // In a window 500 high and 600 wide with the bar shown, the bar takes rows 484 to 500 and
    // columns 0 to 584, and the notebook the 484 rows above.
    fStatusBar->SetFrame(ToRect(VRect{newSuperExtent.bottom - h, 0, newSuperExtent.bottom, newSuperExtent.right - 16}),
                         invalidate);
    fStatusBar->Show(fStatusBarShown, invalidate);
  }
  const Rect frame = ToRect(VRect{0, 0, newSuperExtent.bottom - h, newSuperExtent.right});
  // Reached with an equal frame when ShowStatusBar changed the window by just the bar's height;
  // the bar is already placed, and the pages need no new layout.
  if (frame == GetFrame()) return;
  SetFrame(frame, invalidate);
  // Container and tabs are laid out after SetFrame because both read the notebook's new extent.
  LayOutPageContainer(invalidate);
  if (fTabs) fTabs->SetFrame(ViewToQDRect(GetExtent()));
  ForceRedraw();
}

// ---- commands -------------------------------------------------------------------

void TActivateNoteBookCommand::IActivateNoteBookCommand(TView* page, TView* target, std::weak_ptr<char> life) {
  TEventHandler* context = page && page->GetDocument() ? static_cast<TEventHandler*>(page->GetDocument())
                                                       : static_cast<TEventHandler*>(gApplication);
  ICommand(cNoCommand, context, false, false);
  SetQueuePriority(kQueuePriority);
  fPage = page;
  fTarget = target;
  // Tells a token that was given from the empty default, which counts as expired from the start
  // and would otherwise stop DoIt. It must be read before the token is moved away.
  fWatchesLife = !life.expired();
  fLife = std::move(life);
}

void TActivateNoteBookCommand::DoIt() {
  // The page and the target inside it are held as plain pointers, so neither may be touched once
  // the token has expired.
  if (fWatchesLife && fLife.expired()) return;
  if (fPage) fPage->Activate(true);
  if (fTarget) fTarget->BecomeTarget();
}

void TCommitLastCommandCommand::ICommitLastCommandCommand(TDocument* document) {
  ICommand(cNoCommand, document, false, false);
}

void TCommitLastCommandCommand::DoIt() {
  if (gApplication) gApplication->CommitLastCommand();
}

// ---- the window -----------------------------------------------------------------

namespace {
// The Tools palette of the PCR kinds (the other kinds' are as large).
constexpr int16_t kToolsWindowEntry = 0;

// The size (v height, h width) of floating window `id` with its frame and
// caption; 0, 0 without one.
Point FloatingWindowOuterSize(int16_t id) {
  // No manager or no such window gives a size of zero, so no room is set aside for it. Whether the
  // window is shown is not asked.
  TWindow* window = gFloatingWndMgr ? gFloatingWndMgr->GetEntry(id).window : nullptr;
  if (!window) return Point{0, 0};
  const Point size = window->GetSize();
  return Point{int16_t(size.v + kSmallCaptionHeight + 2 * kFrameWidth), int16_t(size.h + 2 * kFrameWidth)};
}
}  // namespace

void TNoteBookWindow::Open() {
  // The frame's client area as the screen shows it now.
  const Rect area = GetMainFrameClientRect();
  auto* document = dynamic_cast<TDNAPCRDocument*>(GetDocument());
  // A document of another class has no data window to allow for, so the strip below is 0.
  const int16_t strip = document ? FloatingWindowOuterSize(document->GetPrimerDataWindowID()).v : 0;
  // The least of the room the window takes: forced onto the screen, its
  // content is as tall as the room less the menu bar and 16 pixels for
  // each window staggered before it (ForceOnScreen), and it needs the
  // height in which its pages show whole; as wide as it is with its frame.
  const Point size = GetSize();
  const auto* notebook = FindSubViewAs<TNotebookView>(kNotebookID);
  // Staggering takes height only from a window that is forced onto the screen; otherwise no steps
  // are counted.
  const int16_t staggered = fWantsForceOnScreen ? StaggerCount() : 0;
  const int32_t height = notebook ? ForcedRoomHeight(notebook->WholePagesHeight(), GetMBarHeight(), staggered)
                                  : size.v + kCaptionHeight + 2 * kFrameWidth;
  const Point least{int16_t(height), int16_t(size.h + 2 * kFrameWidth)};
  // The room must be settled before the inherited Open runs.
  SetStandardRect(DocumentRoom(area, FloatingWindowOuterSize(kToolsWindowEntry).h, strip, least,
                               FloatingWindowOuterSize(TSecondaryStructureWindow::kEntry)));
  Inherited::Open();
}

// ---- start-up -------------------------------------------------------------------

void OfferNotebookViewClasses() {
  // Comes first: if the built-in descriptions cannot be registered, the failure leaves before any
  // class is offered.
  FailOSErr(RegisterBuiltInResourceFile(kNotebookResources, kNotebookResourcesSize));
  RegisterClass<TNotebookBaseView>();
  ProvideViewClass<TOVWindow>();
  ProvideViewClass<TNoteBookWindow>();
  ProvideViewClass<TNotebookView>();
  ProvideViewClass<TUnsavableWindow>();
  ProvideViewClass<TFloatNumberText>();
  ProvideViewClass<TFloatNumberText2>();
  ProvideViewClass<TValidatedNumberText>();
  ProvideViewClass<TDNAEditText>();
  ProvideViewClass<TDateEditText>();
  ProvideViewClass<TDateStaticText>();
  ProvideViewClass<THelpButton>();
  // Handed over as functions for start-up to run; neither is called here.
  ProvideStartupStep("Register3DControlClasses", &Register3DControlClasses);
  ProvideStartupStep("RegisterMouserScrollBarClass", &RegisterMouserScrollBarClass);
  OfferToolDialogViewClasses();
  OfferSequencePageClasses();
  OfferDocumentWindowClasses();
  // The archive's windows, the results report and the archive save dialog.
  OfferArchiveBrowserViewClasses();
  // The primer data, structure and interim results windows.
  OfferInfoWindowClasses();
  OfferInterimWindowClasses();
  // The protocol and results pages.
  OfferProtocolViewClasses();
  OfferResultsPageClasses();
  // The Map pages.
  OfferMapViewClasses();
  // The primer list page and its column dialog.
  OfferPrimerListClasses();
}
