/*
 * Backs the sequence tools' dialogs, the server chooser and the memory monitor with live controls.
 * DoPostCreate looks up a dialog's controls by identifier and has to run first, because the later
 * methods use the stored pointers without testing them. Settings are not copied when a dialog
 * closes; the getters read the controls at the moment they are called. The exclude dialog owns its
 * sequences, while its list view holds only rows and asks the dialog for their text, so a change
 * to the sequences must be followed by UpdateButtons. During a scan, PollEvents lets the
 * application handle events, and a press of the stop button comes back through DoEvent as a flag.
 */
#include "converter/notebook/ToolDialogViews.h"

#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/BatchDocument.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/import/SequenceImport.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TScroller.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/Lists.h"
#include "platform/classlib/base/TFile.h"
#include "platform/quickdraw/Regions.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

#include <algorithm>

extern const uint8_t kNotebookDialogResources[];
extern const size_t kNotebookDialogResourcesSize;

namespace {

constexpr IDType kNameField = 0x4C41424C;      // 'LABL'
constexpr IDType kSequenceField = 0x53455120;  // 'SEQ '
constexpr IDType kAllBox = 0x414C4C20;         // 'ALL '
constexpr IDType kDeleteBox = 0x44454C20;      // 'DEL '
constexpr IDType kSitePopup = 0x53495445;      // 'SITE'
constexpr IDType kAddButton = 0x41444420;      // 'ADD '
constexpr IDType kStartCluster = 0x53545254;   // 'STRT'
constexpr IDType kNumberField = 0x4E4D4252;    // 'NMBR'
constexpr IDType kSimilarField = 0x2553494D;   // '%SIM'
constexpr IDType kRemoveButton = 0x524D4F56;   // 'RMOV'
constexpr IDType kListView = 0x4C495354;       // 'LIST'
constexpr IDType kListScroller = 0x4C534352;   // 'LSCR'
constexpr IDType kListScrollBar = 0x4C424152;  // 'LBAR'
constexpr IDType kStatusText = 0x53544154;     // 'STAT'
constexpr IDType kProgressText = 0x50524F47;   // 'PROG'
constexpr IDType kPromptText = 0x50524D54;     // 'PRMT'
constexpr IDType kGetButton = 0x47455420;      // 'GET '

// The cluster's second radio searches from the first base.
constexpr int32_t kFromStartChoice = 2;
// Both intervals are in ticks of about a sixtieth of a second: progress is redrawn at most about
// six times a second, and events are polled about three times a second.
constexpr uint32_t kProgressTicks = 10;
constexpr uint32_t kPollTicks = 20;
constexpr int16_t kRowHeight = 16;
// Sequence files chosen for the list (the multi-file chooser's command).
constexpr CommandNumber kChooseExcludeFilesCommand = 9896;
// The most sequence files one Add chooses.
constexpr int32_t kMaxExcludeFiles = 10;

// The subview `id` of `view` as a T, or a failure (-108) when the
// description has none of that class.
template <class T>
T* Required(TView* view, IDType id) {
  TView* found = view->FindSubView(id);
  // FailNIL on a null pointer throws, so the static_cast below is reached only with a view of the
  // right class.
  if (!found || !found->IsMemberClass(T::kClassName)) FailNIL(nullptr);
  return static_cast<T*>(found);
}

// Unlike Required, a missing or differently classed item is passed over without a failure. Only
// the flag is set here; nothing is redrawn.
void DefaultButton(TView* dialog, IDType id) {
  TView* found = dialog->FindSubView(id);
  if (found && found->IsMemberClass(TButton::kClassName)) static_cast<TButton*>(found)->fDefault = true;
}

void SetFieldText(TView* view, const std::string& text, bool redraw) {
  // The editable class is tested before the static one, so a view that counts as both is set as an
  // editable field. The plain view's SetText takes no redraw argument, which is why that branch
  // asks for the redraw itself.
  if (view->IsMemberClass(TEditText::kClassName)) {
    static_cast<TEditText*>(view)->SetText(text, redraw);
  } else if (view->IsMemberClass(TStaticText::kClassName)) {
    static_cast<TStaticText*>(view)->SetText(text, redraw);
  } else {
    view->SetText(text);
    if (redraw) view->ForceRedraw();
  }
}

// An identifier that is absent, or is not a control, is ignored, so callers may dim items without
// first checking that the template has them.
void Dim(TView* dialog, IDType id, bool dimmed, bool redraw) {
  TView* found = dialog->FindSubView(id);
  if (found && found->IsMemberClass(TControl::kClassName)) static_cast<TControl*>(found)->DimState(dimmed, redraw);
}

// A Str255 keeps its length in one byte, so 255 bytes is the most that the Pascal strings filled
// from this can hold.
std::string Truncated(const std::string& text) { return text.substr(0, 255); }

}  // namespace

namespace {

// A cluster with no radio on starts at its first.
void StartCluster(TView* cluster) {
  // A radio already on in the description is kept; 0 means that none is on.
  if (ClusterValue(cluster) != 0) return;
  for (int32_t i = 0; i < cluster->CountSubViews(); ++i) {
    TView* sub = cluster->SubViewAt(i);
    if (!sub->IsMemberClass(TRadio::kClassName)) continue;
    static_cast<TRadio*>(sub)->SetValue(1, false);
    return;
  }
}

}  // namespace

// Only radios are counted, so labels or other subviews between them do not shift the place. With a
// label, a radio that is off and a radio that is on, the result is 2. A null cluster gives 0, the
// same as a cluster with nothing on.
int32_t ClusterValue(TView* cluster) {
  if (!cluster) return 0;
  int32_t place = 0;
  for (int32_t i = 0; i < cluster->CountSubViews(); ++i) {
    TView* sub = cluster->SubViewAt(i);
    if (!sub->IsMemberClass(TRadio::kClassName)) continue;
    ++place;
    if (static_cast<TRadio*>(sub)->GetValue() != 0) return place;
  }
  return 0;
}

// ---- find -------------------------------------------------------------------------

void TFindDialogView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  fName = Required<TEditText>(this, kNameField);
  fPattern = Required<TEditText>(this, kSequenceField);
  fFindAll = Required<TControl>(this, kAllBox);
  fClearPrevious = Required<TControl>(this, kDeleteBox);
  fSites = Required<TPopup>(this, kSitePopup);
  fStart = Required<TView>(this, kStartCluster);
  // The limit matches the Str255 buffers that GetSearchTexts fills, so what is typed is not cut
  // short there.
  fName->SetMaxChars(255);
  fPattern->SetMaxChars(255);
  StartCluster(fStart);
  DefaultButton(this, fDefaultItem);
  // Comes after the lookups because it fills fSites.
  FillSiteMenu();
}

void TFindDialogView::FillSiteMenu() {
  std::vector<std::string> names, sequences;
  if (gPreferenceDocument) gPreferenceDocument->GetRememberedSites(names, sequences);
  const auto firstEmpty = std::find(names.begin(), names.end(), std::string());
  // Cutting only the tail keeps the remaining names at the same indexes as their sequences, which
  // DoEvent relies on. For example "Sites", "A", "", "B" leaves "Sites", "A". With no empty name
  // the iterator is the end and nothing is erased.
  names.erase(firstEmpty, names.end());
  fSites->SetItems(names, false);
  fSites->SetMaximum(int32_t(names.size()), false);
  // With no names there is no item to show, so the current item is 0 instead of the title at 1.
  fSites->SetCurrentItem(names.empty() ? 0 : 1, true);
}

// Without a preference document nothing is remembered and the menu stays as it is. Note the order
// of the arguments: the sequence comes before the name.
void TFindDialogView::AddRememberedSite(const std::string& sequence, const std::string& name) {
  if (!gPreferenceDocument) return;
  gPreferenceDocument->AddRememberedSite(sequence, name);
  FillSiteMenu();
}

void TFindDialogView::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  if (source == fSites && eventNumber == mPopupHit) {
    const int16_t item = fSites->GetCurrentItem();
    // Item 1 is the title, so choosing it changes neither field. Item numbers start at 1 and the
    // vectors at 0: item 3 reads index 2.
    if (item > 1 && gPreferenceDocument) {
      std::vector<std::string> names, sequences;
      gPreferenceDocument->GetRememberedSites(names, sequences);
      const size_t i = size_t(item - 1);
      // The lists are read afresh and may be shorter than the item number, or differ in length
      // from each other; a missing entry empties its field.
      fName->SetText(i < names.size() ? names[i] : std::string(), true);
      fPattern->SetText(i < sequences.size() ? sequences[i] : std::string(), true);
    }
    // Done for the title too, so the pop-up shows its title again after every hit.
    fSites->SetCurrentItem(1, true);
    return;
  }
  // The test for a null source matters: if the template had no such button, FindSubView would give
  // null and a null source would match it.
  if (source && source == FindSubView(kAddButton) && eventNumber == mButtonHit) {
    const std::string name = fName->GetEditText();
    const std::string pattern = fPattern->GetEditText();
    if (!name.empty() && !pattern.empty()) AddRememberedSite(pattern, name);
    return;
  }
  Inherited::DoEvent(eventNumber, source, event);
}

IDType TFindDialogView::GetFirstTargetView() { return kSequenceField; }

void TFindDialogView::GetSearchTexts(StringPtr pattern, StringPtr name) const {
  PStrFromBytes(pattern, Truncated(fPattern->GetEditText()));
  PStrFromBytes(name, Truncated(fName->GetEditText()));
}

bool TFindDialogView::IsFindAllChecked() const { return fFindAll->GetValue() != 0; }
bool TFindDialogView::IsClearPreviousChecked() const { return fClearPrevious->GetValue() != 0; }
// A first radio (1) or no radio on (0) both count as not searching from the start.
bool TFindDialogView::IsSearchFromStart() const { return ClusterValue(fStart) == kFromStartChoice; }

// ---- target -----------------------------------------------------------------------

void TTargetDialogView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  fRepeats = Required<TNumberText>(this, kNumberField);
  fMotif = Required<TEditText>(this, kSequenceField);
  fStart = Required<TView>(this, kStartCluster);
  fMotif->SetMaxChars(255);
  // If the description leaves the cluster without a choice, its first radio goes on, and
  // IsSearchFromStart is then false.
  StartCluster(fStart);
  DefaultButton(this, fDefaultItem);
}

IDType TTargetDialogView::GetFirstTargetView() { return kSequenceField; }

void TTargetDialogView::GetTargetAndRepeats(StringPtr motif, int32_t& repeats) const {
  PStrFromBytes(motif, Truncated(fMotif->GetEditText()));
  repeats = fRepeats->GetValue();
}

bool TTargetDialogView::IsSearchFromStart() const { return ClusterValue(fStart) == kFromStartChoice; }

// ---- the list of sequences to exclude -----------------------------------------------

void TExcludeListView::Refresh(bool redraw) {
  const int32_t count = fDialog ? fDialog->CountSequences() : 0;
  // Rows carry no text of their own, so it is enough to add or drop them at the end. When the
  // second of three sequences is removed, the third row goes and row 2 then reads what was the
  // third sequence.
  if (GetNumRows() < count) InsRowLast(count - GetNumRows(), kRowHeight);
  if (GetNumRows() > count) DelRowLast(GetNumRows() - count);
  auto* scroller = dynamic_cast<TScroller*>(GetSuperView());
  // The scroller takes up the new size of the list before RevealRect below asks it to scroll to
  // the last row.
  if (scroller) scroller->FitScrollLimitsTo(*this, redraw);
  if (count > 0) {
    SelectCell({count, 1}, false, false, true);
    // The last row shows, however long the list.
    const VRect last = GetCellRect({count, 1});
    RevealRect(last, Point{int16_t(last.Height()), 1}, redraw);
  } else {
    SelectNone(false);
  }
  // After a removal the rows that stay may stand for other sequences, so the whole list is drawn
  // again.
  if (redraw) ForceRedraw();
}

void TExcludeListView::GetCellText(GridCell cell, std::string& text) {
  // A cell without a sequence leaves the caller's text untouched. The check also keeps the null
  // that SequenceAt gives for a bad index from being used.
  if (!fDialog || cell.v < 1 || cell.v > fDialog->CountSequences()) return;
  Str255 title;
  fDialog->SequenceAt(cell.v)->GetTitle(title);
  text = title[0] ? PStrToString(title) : "oops";
}

// ---- find and exclude ---------------------------------------------------------------

TFindAndExcludeDialog::~TFindAndExcludeDialog() {
  // The dialog owns the sequences in its list, so they go with it.
  for (TTempDNADocument* sequence : fSequences) sequence->Free();
}

void TFindAndExcludeDialog::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  // The results are dropped on purpose: these two calls only make a template without the fields
  // fail here, since GetSimilaritySettings later uses both without testing them.
  Required<TNumberText>(this, kSimilarField);
  Required<TNumberText>(this, kNumberField);
  fList = Required<TExcludeListView>(this, kListView);
  fList->SetDialog(this);
  // The list scrolls in its scroller beside its scroll bar.
  auto* rows = FindSubViewAs<TScroller>(kListScroller);
  // The scroller and the bar are optional; they are linked only when the template has both.
  if (auto* bar = FindSubViewAs<TScrollBar>(kListScrollBar); bar && rows) bar->AddScroller(rows);
  // No real percentage is -1, so even 0% counts as a change in ShowProgress.
  fShownPercent = -1;
  fLastProgressTick = 0;
  fLastPollTick = 0;
  fCancelled = false;
  fSearching = false;
  DefaultButton(this, fDefaultItem);
  // Files may be dropped on the dialog.
  auto* drops = new TDragDropBehavior;
  drops->IDragDropBehavior(kFlavorTypeText, document);
  AddBehavior(drops);
}

void TFindAndExcludeDialog::SetUpExcludeList() {
  for (TTempDNADocument* sequence : fSequences) sequence->Free();
  // The freed pointers must leave the vector before UpdateButtons, because the refresh counts the
  // entries and draws its rows from them.
  fSequences.clear();
  UpdateButtons(false);
}

// The index is 1-based like the rows of the list view, so a row number can be passed straight in;
// anything outside the list gives null.
TTempDNADocument* TFindAndExcludeDialog::SequenceAt(int32_t index) const {
  if (index < 1 || index > CountSequences()) return nullptr;
  return fSequences[size_t(index - 1)];
}

void TFindAndExcludeDialog::GetSimilaritySettings(double& fraction, int32_t& window) const {
  // The lookup is not const, hence the cast; nothing is changed through it.
  auto* percent = const_cast<TFindAndExcludeDialog*>(this)->FindSubViewAs<TNumberText>(kSimilarField);
  auto* length = const_cast<TFindAndExcludeDialog*>(this)->FindSubViewAs<TNumberText>(kNumberField);
  // The field holds whole percents: 85 becomes 0.85.
  fraction = double(percent->GetValue()) / 100.0;
  window = length->GetValue();
}

// Controls that would change the settings or the list are shut off, because the scan works from
// them. Setting fSearching also makes DoEvent treat the cancel button as a stop request and makes
// CanAcceptDrag refuse files. Within this class only DoPostCreate clears that flag.
void TFindAndExcludeDialog::EnterSearchMode() {
  Dim(this, kSimilarField, true, true);
  Dim(this, kNumberField, true, true);
  Dim(this, kAddButton, true, true);
  Dim(this, kRemoveButton, true, true);
  Dim(this, fDefaultItem, true, true);
  fList->fEnabled = false;
  fSearching = true;
  // The dialog stays up while the scan runs, so that its stop button can
  // be pressed.
  if (TWindow* window = GetWindow(); window && !window->IsShown()) {
    window->Open();
    window->Select();
  }
}

void TFindAndExcludeDialog::SetStatusText(const std::string& text) {
  if (TView* status = FindSubView(kStatusText)) SetFieldText(status, Truncated(text), true);
}

void TFindAndExcludeDialog::ShowProgress(int32_t total, int32_t done) {
  if (total <= 0) return;
  // The product is formed in 64 bits, as 30,000,000 * 100 would not fit in 32. The division rounds
  // down: 130 of 400 gives 32. A total of zero or less has already returned, so there is no
  // division by zero.
  const int16_t percent = int16_t(int64_t(done) * 100 / total);
  const uint32_t now = TickCount();
  // A percentage that comes too soon is dropped, not queued; a later call shows whatever is
  // current then. The unsigned subtraction stays right when the tick counter wraps round to 0.
  if (percent == fShownPercent || now - fLastProgressTick <= kProgressTicks) return;
  if (TView* progress = FindSubView(kProgressText)) SetFieldText(progress, std::to_string(percent) + "%", true);
  fShownPercent = percent;
  fLastProgressTick = now;
}

// Meant to be called over and over from a running scan. A call inside the interval returns false
// even if a stop was already noted; IsCancelled reports the flag without that delay.
bool TFindAndExcludeDialog::PollEvents() {
  const uint32_t now = TickCount();
  if (now - fLastPollTick <= kPollTicks) return false;
  // Noted before the events are handled, so a poll reached from within RunOnce is held off as
  // well.
  fLastPollTick = now;
  if (gApplication) gApplication->RunOnce();
  // A stop pressed during RunOnce has already set the flag through DoEvent, so it is reported by
  // this same call.
  return fCancelled;
}

void TFindAndExcludeDialog::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  // Events can come from handlers that are not views; these get kNoIdentifier and so are not taken
  // for one of the buttons.
  TView* origin = source && source->IsMemberClass(TView::kClassName) ? static_cast<TView*>(source) : nullptr;
  const IDType id = origin ? origin->GetIdentifier() : kNoIdentifier;
  // During a scan the cancel is only noted and not passed to the inherited handling, so the scan
  // can end by itself before the dialog is dealt with.
  if (fSearching && id == fCancelItem && (eventNumber == mButtonHit || eventNumber == mDismiss)) {
    fCancelled = true;
    return;
  }
  if (eventNumber == mButtonHit && id == kAddButton) {
    AddSequenceFiles();
    return;
  }
  if (eventNumber == mButtonHit && id == kRemoveButton) {
    RemoveSelectedSequence();
    return;
  }
  Inherited::DoEvent(eventNumber, source, event);
}

void TFindAndExcludeDialog::AddSequenceFiles() {
  auto* application = dynamic_cast<TAmpliScribeApplication*>(gApplication);
  if (!application) return;
  // Up to ten files, chosen with the application's file choosing marked
  // busy; the settings go however the choice ends.
  CFileChoosingScope choosing(*application, kMaxExcludeFiles, std::to_string(kMaxExcludeFiles),
                              "the Find and Exclude option");
  TList* files = nullptr;
  if (application->ChooseFiles(kChooseExcludeFilesCommand, files) && files) {
    // The guard frees the files and then the list itself on every way out of this block, including
    // an exception that the loop does not catch.
    CScopeExit freeFiles([files] {
      files->FreeAll();
      delete files;
    });
    // TList counts from 1, so the bound is inclusive.
    for (ArrayIndex i = 1; i <= files->GetSize(); ++i) {
      // A file that cannot be read is shown and left out; the others go on.
      try {
        AddSequenceFile(static_cast<TFile*>(files->At(i))->GetFileSpec());
      } catch (const Failure& failure) {
        application->ShowError(failure.GetError(), failure.GetMessage());
      }
    }
  }
  // One refresh serves the whole batch, because AddSequenceFile does not update the view. It also
  // runs when the choice was cancelled, which leaves the same sequences in place.
  UpdateButtons(true);
}

// If reading throws, AddSequence is never called and the list is unchanged; otherwise release()
// hands the ownership over to it.
void TFindAndExcludeDialog::AddSequenceFile(const FSSpec& file) { AddSequence(ReadExcludeSequence(file).release()); }

void TFindAndExcludeDialog::AddSequence(TTempDNADocument* sequence) {
  FailNIL(sequence);
  // push_back may throw while the vector grows. Until the vector holds the pointer this owner
  // frees the sequence, and it lets go only afterwards. The caller still has to call
  // UpdateButtons.
  TObjectOwner<TTempDNADocument> owner(sequence);
  fSequences.push_back(sequence);
  owner.release();
}

void TFindAndExcludeDialog::RemoveSelectedSequence() {
  const GridCell selected = fList->FirstSelectedCell();
  // With no row selected, or a row beyond the list, nothing is removed.
  if (selected.v < 1 || selected.v > CountSequences()) return;
  fSequences[size_t(selected.v - 1)]->Free();
  fSequences.erase(fSequences.begin() + (selected.v - 1));
  // The refresh selects the last remaining row, not the neighbour of the one removed.
  UpdateButtons(true);
}

// The one place that brings the buttons and the rows into step with fSequences; call it after any
// change to that vector.
void TFindAndExcludeDialog::UpdateButtons(bool redraw) {
  const bool empty = fSequences.empty();
  Dim(this, fDefaultItem, empty, redraw);
  Dim(this, kRemoveButton, empty, redraw);
  fList->Refresh(redraw);
}

bool TFindAndExcludeDialog::CanAcceptDrag(DragRef drag) {
  const uint16_t count = CountItems(drag);
  // The list must not change under a running scan, so drops are refused until it is over.
  if (count == 0 || fSearching) return false;
  for (uint32_t i = 1; i <= count; ++i)
    if (!ItemHasFlavor(drag, ItemAt(drag, i), kFlavorTypeHFS)) return false;
  // One item without a file refuses the whole drag. The kind of each file is not looked at here
  // but when the drop is carried out.
  return true;
}

RgnHandle TFindAndExcludeDialog::GetDragHiliteRegion() {
  TView* frame = FindSubView(FourCharCode("scrl"));
  if (!frame) return nullptr;
  Rect r = ToRect(frame->GetFrame());
  // Negative insets enlarge the rectangle: edges at 10 and 100 move to 7 and 103.
  InsetRect(&r, -3, -3);
  RgnHandle region = NewRgn();
  RectRgn(region, &r);
  // The region is newly made for each call and not kept here; the caller receives it.
  return region;
}

TCommand* TFindAndExcludeDialog::DoMakeDragDropCommand(CommandNumber number, DragRef drag) {
  if (number != cDrop) return nullptr;
  auto* command = new TFEDropCommand;
  // Holds the command while the files are read and the refusals settled, so that a failure in
  // either step frees it.
  TObjectOwner<TFEDropCommand> owner(command);
  command->IFEDropCommand(this, drag);
  // Refused when no sequence joined the list; what did not is said in one
  // alert, after the source heard that.
  command->GetRefusals().Settle(drag);
  return owner.release();
}

// ---- files dropped on the find-and-exclude dialog ----------------------------------

void TFEDropCommand::IFEDropCommand(TFindAndExcludeDialog* dialog, DragRef drag) {
  ICommand(cNoCommand, dialog, false, false);
  // Must be set before the items are added, since the code that adds them works through this
  // pointer.
  fDialog = dialog;
  AddDroppedItems(drag);
}

void TFEDropCommand::AddDroppedItems(DragRef drag) {
  // The lambda runs for the files offered as fitting; what is turned down on the way is collected
  // in fRefusals.
  OfferDroppedFiles(DraggedFiles(drag), DroppedSequenceFileKinds(), fRefusals,
                    [this](const FSSpec& file, OSType) { AddDroppedFile(file); });
  // The view is refreshed once, after the last file.
  fDialog->UpdateButtons(true);
}

void TFEDropCommand::AddDroppedFile(const FSSpec& file) {
  try {
    fDialog->AddSequenceFile(file);
  } catch (const Failure& failure) {
    // Catching the failure here lets the remaining files of the drop go on.
    fRefusals.Refused(file.path, failure.GetError(), failure.GetMessage());
  }
}

// ---- the server chooser -----------------------------------------------------------

void TServerListView::GetCellText(GridCell cell, std::string& text) {
  // A row without a name leaves the caller's text as it was.
  if (fNames && cell.v >= 1 && cell.v <= int32_t(fNames->size())) text = (*fNames)[size_t(cell.v - 1)];
}


void TServerChooserView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  fList = Required<TServerListView>(this, kListView);
  // The list keeps a pointer to this member, so SetServers can replace the contents without
  // handing them over again.
  fList->SetNames(&fNames);
  DefaultButton(this, fDefaultItem);
}

void TServerChooserView::SetPrompt(const std::string& prompt, const std::string& listLabel) {
  if (TView* text = FindSubView(kPromptText)) SetFieldText(text, prompt, true);
  if (TView* label = FindSubView(kNameField)) SetFieldText(label, listLabel, true);
}

void TServerChooserView::SetServers(const std::vector<std::string>& names) {
  // The names are replaced before the rows are rebuilt, so rows drawn from here on read the new
  // ones.
  fNames = names;
  fList->SelectNone(false);
  if (fList->GetNumRows() > 0) fList->DelRowLast(fList->GetNumRows());
  // The row count is passed as 16 bits, so it is capped at 32,767; 40,000 names would still all be
  // kept in fNames but only the first 32,767 would get a row.
  if (!names.empty()) fList->InsRowLast(int16_t(std::min<size_t>(names.size(), 0x7FFF)), kRowHeight);
  fList->ForceRedraw();
}

void TServerChooserView::Select(int32_t row) {
  // A row outside the names clears the selection, so 0 can be passed to select nothing.
  if (row < 1 || row > int32_t(fNames.size())) {
    fList->SelectNone(true);
    return;
  }
  fList->SelectCell({int16_t(row), 1}, false, true, true);
}

int32_t TServerChooserView::GetSelected() const {
  const GridCell selected = fList->FirstSelectedCell();
  // Checked against the names so that GetSelectedName can index with the result: row 3 reads
  // fNames[2], and 0 gives an empty string.
  return selected.v >= 1 && selected.v <= int32_t(fNames.size()) ? selected.v : 0;
}

std::string TServerChooserView::GetSelectedName() const {
  const int32_t row = GetSelected();
  return row ? fNames[size_t(row - 1)] : std::string();
}

// ---- the memory monitor -------------------------------------------------------------

namespace {

// The order must match the values array in ShowValues, since the two are paired by index.
constexpr IDType kMonitorFields[6] = {
    0x4355524D,  // 'CURM' largest block now
    0x4C41534D,  // 'LASM' largest block before
    0x44454C4D,  // 'DELM' its change
    0x43555246,  // 'CURF' free memory now
    0x4C415346,  // 'LASF' free memory before
    0x44454C46,  // 'DELF' its change
};

}  // namespace

void TMemMonitorView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  for (size_t i = 0; i < 6; ++i) fFields[i] = Required<TView>(this, kMonitorFields[i]);
  fGetButton = Required<TControl>(this, kGetButton);
  // The earlier figures are still 0 at this point, so the first change shown equals the whole
  // current figure.
  Measure();
  ShowValues(false);
}

void TMemMonitorView::Measure() {
  // The old figures have to be saved before new ones overwrite them. If free memory goes from 5000
  // to 4200, the previous figure becomes 5000 and the change is -800.
  fLastMaxBlock = fCurrentMaxBlock;
  fLastFree = fCurrentFree;
  fCurrentMaxBlock = MaxBlock();
  fCurrentFree = FreeMem();
  // The subtraction is done in 64 bits and only its result is narrowed.
  fDeltaMaxBlock = int32_t(int64_t(fCurrentMaxBlock) - fLastMaxBlock);
  fDeltaFree = int32_t(int64_t(fCurrentFree) - fLastFree);
}

void TMemMonitorView::ShowValues(bool redraw) {
  const int32_t values[6] = {fCurrentMaxBlock, fLastMaxBlock, fDeltaMaxBlock, fCurrentFree, fLastFree, fDeltaFree};
  for (size_t i = 0; i < 6; ++i) SetFieldText(fFields[i], std::to_string(values[i]), redraw);
}

void TMemMonitorView::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  if (source == fGetButton && eventNumber == mButtonHit) {
    Measure();
    ShowValues(true);
    return;
  }
  Inherited::DoEvent(eventNumber, source, event);
}

// ---- start-up -----------------------------------------------------------------------

void OfferToolDialogViewClasses() {
  // A failure here throws before any of the classes below is registered.
  FailOSErr(RegisterBuiltInResourceFile(kNotebookDialogResources, kNotebookDialogResourcesSize));
  RegisterClass<TDocumentFindDialog>();
  RegisterClass<TDocumentTargetDialog>();
  RegisterClass<TDocumentExcludeDialog>();
  RegisterClass<TDocumentServerChooser>();
  ProvideViewClass<TFindDialogView>();
  ProvideViewClass<TTargetDialogView>();
  ProvideViewClass<TFindAndExcludeDialog>();
  ProvideViewClass<TExcludeListView>();
  ProvideViewClass<TMemMonitorView>();
  RegisterClass<TFEDropCommand>();
  // The server chooser stands in for the platform's network browser, which
  // the start-up does not list among the view classes: it is registered
  // with the program's load.
  RegisterClass<TServerListView>();
  RegisterClass<TServerChooserView>();
}
