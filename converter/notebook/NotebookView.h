// The notebook of a design document's window: seven tabs across the top
// (the tab strip), one page below them inside the page container 'BASE',
// and a 16-pixel status bar ('STAT' in the window) at the bottom.
//
// Switching pages validates the field being edited (a field that does not
// validate keeps its page), frees the old page view, builds the new one
// from its view description inside the page container, and posts the
// commands that activate it and give its first field the focus once the
// switch is done. A page may also be copied into a window of its own (an
// Option-click on its tab, or command 8009). When a new page cannot be
// built, the previous page is built again and the tab and page id are set
// back before the failure goes on: the notebook never shows a tab without
// its page.
//
// The documents make it by its class name from the window's description
// (DocumentNotebook.h) and reach it as their TDocumentNotebook; the
// program's start-up offers it (OfferNotebookViewClasses).
#pragma once

#include "converter/documents/DocumentNotebook.h"
#include "converter/drawing/TabStrip.h"
#include "converter/notebook/WindowBase.h"
#include "platform/classlib/TCommand.h"

#include <cstdint>
#include <memory>
#include <vector>

constexpr IDType kStatusBarID = 0x53544154;  // 'STAT'
constexpr int16_t kStatusBarHeight = 16;
constexpr int16_t kPageCopyWindowViewID = 2008;
constexpr CommandNumber cCopyPageToWindow = 8009;

// A page that hands what was typed on it to the document when it is left
// (Activate(false)): CommitTypedValues does the same with the page still
// shown, for a save or a search that takes the values as they stand.
class MCommitsTypedValues {
 public:
  virtual ~MCommitsTypedValues() = default;
  virtual void CommitTypedValues() = 0;
};

// The base of every page view: active while its window is.
class TNotebookBaseView : public TView {
  CL_DECLARE_CLASS(TNotebookBaseView, TView)

 public:
  TNotebookBaseView() = default;
  void Activate(bool activating) override;
  bool IsActive() const override { return fActive; }
  // The view that gets the focus when the page is shown: this view when it
  // wants to be the target, else the first such subview, depth first.
  virtual TView* GetFirstTargetView();

 private:
  bool fActive = false;
};

// The first view of the tree (the root included) that wants to be the
// target, depth first; null when none.
TView* FindFirstTargetView(TView* root);

// The frame a view made at `made`, in a superview then of extent `madeIn`,
// takes in the superview's extent `now`: it grows in each direction by as
// much as the superview has grown since, and never becomes smaller than it
// was made.
VRect GrownFromMade(const VRect& made, const VRect& madeIn, const VRect& now);

// The page container of a page copied into a window of its own ('BASE' of
// description 2008): it grows and shrinks with its window as the
// notebook's page container does with the notebook, never below the size
// its description gives it, and the page follows it by its size rules. So
// the copied page fills a window made larger than its description, and in
// a smaller one keeps its description's size, cut by the window, where
// the window's growing shows it again.
class TPageCopyContainer : public TView {
  CL_DECLARE_CLASS(TPageCopyContainer, TView)

 public:
  TPageCopyContainer() = default;
  void DoPostCreate(TDocument* document) override;
  void Resize(const VRect& oldSuperExtent, const VRect& newSuperExtent, bool invalidate) override;

 private:
  VRect fMadeFrame;
  VRect fMadeSuperExtent;
};

class TNotebookView : public TDocumentNotebook {
  CL_DECLARE_CLASS(TNotebookView, TDocumentNotebook)

 public:
  TNotebookView() = default;
  ~TNotebookView() override;

  void DoPostCreate(TDocument* document) override;

  // ---- what the documents ask
  // Stores the table (8 ids; entry 7 the alternative parameters page, 0
  // for none) and shows the sequence page.
  void InstallPages(const std::vector<int16_t>& pages) override;
  const std::vector<int16_t>& GetPageTable() const override { return fPageTable; }
  int16_t GetCurrentPage() const override;
  // SelectPage without a copy, the first field taking the focus.
  void ShowPage(int16_t page) override;
  // The page view shown, when `page` is the current tab; null otherwise
  // (pages exist only while shown).
  TView* GetPageView(int16_t page) const override;
  void SwapParameterPages() override;
  bool AreParameterPagesSwapped() const override { return fAlternativeParameters; }
  bool CommitShownPage() override;
  void GiveUpRefusedEntry() override;
  void SetStatusText(ConstStr255Param text) override;
  void GetStatusText(StringPtr text) const override;
  // Grows or shrinks the window by the status bar's 16 pixels.
  void ShowStatusBar(bool show) override;
  bool IsStatusBarShown() const override { return fStatusBarShown; }
  void BringWindowToFront() override;

  // ---- pages
  // Nothing when the index is the current tab and no copy is asked;
  // otherwise the show operation of that index.
  virtual void SelectPage(int16_t index, bool copyToWindow, bool setTarget);
  // Shows page `index` (0-6): false when the field being edited does not
  // validate (the notebook stays on its page).
  bool ShowPageAt(int16_t index, bool copyToWindow, bool setTarget);
  bool ShowSequencePage(bool copy, bool setTarget) { return ShowPageAt(0, copy, setTarget); }
  bool ShowParametersPage(bool copy, bool setTarget) { return ShowPageAt(1, copy, setTarget); }
  bool ShowReactionConditionsPage(bool copy, bool setTarget) { return ShowPageAt(2, copy, setTarget); }
  bool ShowPrimersPage(bool copy, bool setTarget) { return ShowPageAt(3, copy, setTarget); }
  bool ShowMapPage(bool copy, bool setTarget) { return ShowPageAt(4, copy, setTarget); }
  bool ShowRecipePage(bool copy, bool setTarget) { return ShowPageAt(5, copy, setTarget); }
  bool ShowResultsPage(bool copy, bool setTarget) { return ShowPageAt(6, copy, setTarget); }
  // The next (forward) or previous page, 6 and 0 wrapping round.
  virtual void SelectAdjacentPage(bool forward);
  // A window of its own (description 2008) showing page `pageViewID`,
  // titled "Copy of <window title> <tab label>".
  void CopyPageToWindow(int16_t pageViewID, int16_t tabIndex);
  int16_t GetCurrentPageViewID() const { return fCurrentPageViewID; }
  CTabDrawObj* GetTabStrip() const { return fTabs.get(); }
  TView* GetPageContainer() const { return fPageContainer; }
  // The height of the window's content in which the pages show whole: the
  // notebook down to its page container's bottom as the window's
  // description made them, and the status bar below it while shown.
  int32_t WholePagesHeight() const;

  // ---- the focus frame of the current tab
  virtual void DrawTabHighlight(bool on);
  // Deferred: drawn at the next idle step; otherwise erased now.
  virtual void UpdateTabHighlight(bool deferred);
  bool IsHighlightPending() const { return fHighlightPending; }

  // ---- the view
  // The target for its arrow keys, which step through the pages: a click
  // on its margins or tabs that brings the window forward leaves the keys
  // where they were (the page's field or editor).
  bool WantsToBeTarget() override { return true; }
  bool TakesTargetFromClickBringingForward() override { return false; }
  void Draw(const VRect& area) override;
  bool DoIdle(IdlePhase phase) override;
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;
  bool DoKeyEvent(const EventRecord& event) override;
  bool DoMenuCommand(CommandNumber command) override;
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;
  // Fills the window, less the status bar when it is shown; the page
  // container and the page in it follow (LayOutPageContainer).
  void Resize(const VRect& oldSuperExtent, const VRect& newSuperExtent, bool invalidate) override;

 private:
  // The notebook's extent, at least as large as when it was made in each
  // direction: the pages grow with the window, and in a window smaller
  // than its description they keep their description's size, cut by the
  // window, where the window's growing shows them again.
  VRect PagesExtent() const;
  // The page container grows from its frame at creation by as much as the
  // pages' extent did; its page follows by its size rules.
  void LayOutPageContainer(bool invalidate);
  void SwitchToPage(int16_t viewID, bool setTarget);
  void RemoveCurrentPage();
  int16_t PageTableEntry(int16_t index) const;

  std::unique_ptr<CTabDrawObj> fTabs;
  // Lives as long as the page shown: the activation posted for a page
  // does nothing once the page has gone (a second switch, or the window
  // closed, before the queue ran it).
  std::shared_ptr<char> fPageLife;
  TView* fPageContainer = nullptr;
  TView* fStatusBar = nullptr;
  bool fStatusBarShown = true;
  std::vector<int16_t> fPageTable;
  VRect fCreationFrame;
  VRect fContainerCreationFrame;
  int16_t fCurrentPageViewID = 0;
  bool fAlternativeParameters = false;
  bool fPageShown = false;
  bool fHighlightPending = false;
  Str255 fStatusText = {0};
};

// A design document's window. It opens in the room the floating windows
// leave (DocumentRoom): left of the Tools palette and above its kind's
// data window, when the frame has room for it there, that is when the
// window, forced into that room, still shows its pages whole.
class TNoteBookWindow : public TOVWindow {
  CL_DECLARE_CLASS(TNoteBookWindow, TOVWindow)

 public:
  TNoteBookWindow() = default;
  void Open() override;
};

// Activates a page shown by a switch and gives its field the focus. It
// runs ahead of the commands of ordinary priority that wait in the queue.
class TActivateNoteBookCommand : public TCommand {
  CL_DECLARE_CLASS(TActivateNoteBookCommand, TCommand)

 public:
  static constexpr int16_t kQueuePriority = 32;
  TActivateNoteBookCommand() = default;
  // `life` expires when the page goes.
  void IActivateNoteBookCommand(TView* page, TView* target, std::weak_ptr<char> life = {});
  void DoIt() override;

 private:
  TView* fPage = nullptr;
  TView* fTarget = nullptr;
  std::weak_ptr<char> fLife;
  bool fWatchesLife = false;
};

// Commits the application's last command, and the document's.
class TCommitLastCommandCommand : public TCommand {
  CL_DECLARE_CLASS(TCommitLastCommandCommand, TCommand)

 public:
  TCommitLastCommandCommand() = default;
  void ICommitLastCommandCommand(TDocument* document);
  void DoIt() override;
};

// Offers the notebook's view classes to the application's start-up and
// enters the notebook's built-in view descriptions.
void OfferNotebookViewClasses();
// The windows of the documents that keep no notebook (the request queue,
// the primer tests, the batch, the preferences): their view descriptions
// and classes; part of OfferNotebookViewClasses.
void OfferDocumentWindowClasses();
// The Sequence pages' classes and the ruler (SequencePage.h); part of
// OfferNotebookViewClasses.
void OfferSequencePageClasses();
// The protocol pages' classes (ProtocolViews.h), the results pages' with
// their picture window (ResultsPages.h); part of OfferNotebookViewClasses.
void OfferProtocolViewClasses();
void OfferResultsPageClasses();
// The Map pages' start-up step (MapViews.h); part of
// OfferNotebookViewClasses.
void OfferMapViewClasses();
// The primer list page and its column dialog (PrimerListPage.h).
void OfferPrimerListClasses();
