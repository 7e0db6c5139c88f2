/*
 * Fills the search summary windows with the counters of the registered document's finished search.
 * A registration, a pair-list change or a pop-up choice leads to UpdateFields, which asks
 * ShownStatistics for the record, Counters for the fields of the view's kind, and CounterAt for
 * each number. ShownStatistics returning null is the one signal for empty fields.
 * CreateSearchSummaryWindows needs the floating-window manager to exist and registers the view
 * classes before it builds any template.
 */
#include "converter/notebook/InterimWindows.h"

#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/OVDocument.h"
#include "converter/model/params/SearchStatistics.h"
#include "converter/model/results/MultiplexResults.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/ViewServer.h"
#include "platform/classlib/base/Failure.h"
#include "platform/managers/Windows.h"

#include <array>
#include <cstring>

namespace {

constexpr IDType kSummaryViewID = FourCharCode("view");
constexpr IDType kAmpliconPopupID = FourCharCode("AMPL");

// Starts from a copy of the fifteen base counters, so the shared list stays unchanged; the nested
// kind ends with 17 fields and the TaqMan kind with 18.
std::vector<CounterField> With(const std::vector<CounterField>& extra) {
  std::vector<CounterField> all = TPrimerSearchSummaryView::BaseCounters();
  all.insert(all.end(), extra.begin(), extra.end());
  return all;
}

// The counter at `offset` of the record as it is stored (host order).
int32_t CounterAt(const CSearchStatistics& statistics, int32_t offset) {
  // The record is written to a zeroed byte block first, so that a counter can be picked by its
  // byte offset rather than by member.
  std::array<uint8_t, CSearchStatistics::kSize> block{};
  statistics.ToBlock(block.data());
  int32_t value = 0;
  // The whole four bytes must lie inside the block: in an 88-byte record offset 84 is the last
  // that can be read, and a negative or larger one yields 0. The copy also avoids any alignment
  // demand on the offset.
  if (offset >= 0 && size_t(offset) + sizeof value <= block.size()) std::memcpy(&value, block.data() + offset, sizeof value);
  return value;
}

// Whether a window on the screen hides `window`: a visible window in front
// of it that is neither a dialog box nor a floating window.
bool DocumentWindowInFront(WindowPtr window) {
  // The walk stops at the window itself, so windows behind it never count.
  for (WindowPtr w = GetWindowList(); w && w != window; w = GetNextWindow(w)) {
    if (w->visible && !IsDialogBoxVariant(w->procID) && !IsFloatingVariant(w->procID)) return true;
  }
  return false;
}

}  // namespace

// ---- the window ---------------------------------------------------------------------------

TInterimResultsWindow::~TInterimResultsWindow() {
  // The entry is cleared only while it still names this window, so a window that has taken the
  // entry over keeps it. An id of -1, the value before start-up assigns one, fails the range test.
  if (gFloatingWndMgr && fFloatingId >= 0 && fFloatingId < kFloatingWindowCount &&
      gFloatingWndMgr->GetEntry(fFloatingId).window == this)
    gFloatingWndMgr->SetEntry(fFloatingId, nullptr, nullptr);
}

bool TInterimResultsWindow::DoMenuCommand(CommandNumber command) {
  if (command != cClose) return Inherited::DoMenuCommand(command);
  // Closing hides the window instead of freeing it, because its manager entry goes on using it.
  // Returning true ends the command here, so the inherited close does not run.
  if (gFloatingWndMgr && fFloatingId >= 0) gFloatingWndMgr->MarkClosedByUser(fFloatingId);
  Show(false, true);
  return true;
}

void TInterimResultsWindow::Show(bool state, bool redraw) {
  // Where the window is now on the screen (the user may have moved it),
  // before the frame would put it back.
  WindowPtr record = PeekWindowRecord();
  if (record && record->place != GetLocation()) Locate(record->place, false);
  if (!IsFloating() && record) {
    // Hiding removes the highlight as well. The window is raised only when a document window
    // really covers it, so a dialog or floating window in front causes no reordering.
    HiliteWindow(record, state);
    if (state && DocumentWindowInFront(record)) BringToFront(record);
  }
  Inherited::Show(state, redraw);
}

// ---- the summaries ------------------------------------------------------------------------

const std::vector<CounterField>& TPrimerSearchSummaryView::BaseCounters() {
  // 16 (the 3' G/C limit) and 64 are kept in the record but not shown.
  static const std::vector<CounterField> counters = {
      {FourCharCode("TOTL"), 0},  {FourCharCode("TST1"), 4},  {FourCharCode("TST2"), 8},
      {FourCharCode("TST3"), 12}, {FourCharCode("TST4"), 20}, {FourCharCode("TST5"), 24},
      {FourCharCode("TST6"), 28}, {FourCharCode("TST7"), 32}, {FourCharCode("TOTP"), 36},
      {FourCharCode("TST8"), 40}, {FourCharCode("TST9"), 44}, {FourCharCode("TSTA"), 48},
      {FourCharCode("TSTB"), 52}, {FourCharCode("TSTC"), 56}, {FourCharCode("TSTD"), 60},
  };
  return counters;
}

const std::vector<CounterField>& TNestedSearchSummaryView::Counters() const {
  // Built on the first call and shared by every view of the class, so the returned reference stays
  // valid.
  static const std::vector<CounterField> counters = With({{FourCharCode("TOTN"), 68}, {FourCharCode("NSTF"), 72}});
  return counters;
}

const std::vector<CounterField>& TTaqManSearchSummaryView::Counters() const {
  static const std::vector<CounterField> counters =
      With({{FourCharCode("TOTT"), 76}, {FourCharCode("TAQS"), 80}, {FourCharCode("TAQT"), 84}});
  return counters;
}

void TPrimerSearchSummaryView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  UpdateFields(false);
}

void TPrimerSearchSummaryView::RegisterItem(TObject* item, bool registering) {
  // Must be read before Register, which may drop the registration; afterwards it could not be told
  // whether this item was the one shown.
  const bool wasRegistered = item && fRegistration.GetItem() == item;
  fRegistration.Register(this, item, registering, "TPrimerSearchSummaryView.RegisterItem: item is not TOVDocument");
  // A design registered shows its counters; one that leaves takes them
  // with it, so that the window, shown later with no design registered,
  // never shows the search of a design that left it (a closed one).
  if (registering ? fRegistration.GetItem() != item : !wasRegistered) return;
  // Reached when the item has just been registered or has just left. Unregistering document B
  // while A is registered returns above and leaves A's counters standing. A hidden window gets its
  // new texts without redrawing.
  TWindow* window = GetWindow();
  UpdateFields(window && window->IsShown());
}

void TPrimerSearchSummaryView::DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) {
  if (change == kPairListsChange) UpdateFields(true);
  Inherited::DoUpdate(change, changedObject, changedBy);
}

const CSearchStatistics* TPrimerSearchSummaryView::ShownStatistics() {
  CPCRResults* results = fRegistration.GetResults();
  // A search still running counts as no statistics, so half-finished counters are not shown.
  if (!results || !results->IsDoneCalculating()) return nullptr;
  return results->GetStatistics();
}

void TPrimerSearchSummaryView::UpdateFields(bool redraw) {
  const CSearchStatistics* statistics = ShownStatistics();
  for (const CounterField& counter : Counters()) {
    auto* field = FindSubViewAs<TStaticText>(counter.id);
    // A template may leave out a counter; the remaining fields are still filled.
    if (!field) continue;
    // Missing statistics give an empty text, not 0, which keeps "no search" apart from "no
    // candidate passed".
    field->SetText(statistics ? std::to_string(CounterAt(*statistics, counter.offset)) : std::string(), redraw);
  }
}

// ---- multiplex ----------------------------------------------------------------------------

const CSearchStatistics* TMultiplexSearchSummaryView::ShownStatistics() {
  // Results of another kind fail the cast and leave the fields empty.
  auto* results = dynamic_cast<CMultiplexPCRResults*>(fRegistration.GetResults());
  if (!results || !results->IsDoneCalculating()) return nullptr;
  if (fAmpliconIndex < 0 || fAmpliconIndex >= results->GetNumAmplicons()) return nullptr;
  return &results->GetAmpliconStatistics(fAmpliconIndex);
}

void TMultiplexSearchSummaryView::UpdateFields(bool redraw) {
  // The pop-up goes first because rebuilding may reset fAmpliconIndex, which ShownStatistics reads
  // during the base class's fill.
  RebuildPopup(redraw);
  TPrimerSearchSummaryView::UpdateFields(redraw);
}

void TMultiplexSearchSummaryView::RebuildPopup(bool redraw) {
  auto* popup = FindSubViewAs<TPopup>(kAmpliconPopupID);
  auto* results = dynamic_cast<CMultiplexPCRResults*>(fRegistration.GetResults());
  if (!popup || !results) return;
  const int16_t count = std::max<int16_t>(results->GetNumAmplicons(), 0);
  // An equal count keeps the user's choice. With three amplicons and #3 chosen, a refresh leaves
  // index 2; if the count becomes two, the list is rebuilt and the index returns to 0.
  if (int32_t(popup->GetItems().size()) == count) return;
  std::vector<std::string> items;
  for (int16_t i = 1; i <= count; ++i) items.push_back("Amplicon #" + std::to_string(i));
  popup->SetItems(items, redraw);
  popup->SetMaximum(count, false);
  popup->SetCurrentItem(1, redraw);
  fAmpliconIndex = 0;
}

void TMultiplexSearchSummaryView::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  auto* popup = dynamic_cast<TPopup*>(source);
  if (eventNumber == mPopupHit && popup && popup->GetIdentifier() == kAmpliconPopupID) {
    // Items count from 1 and amplicons from 0, so item 3 gives index 2. A current item of 0 would
    // give -1, which ShownStatistics turns into empty fields.
    fAmpliconIndex = int16_t(popup->GetCurrentItem() - 1);
    UpdateFields(true);
    return;
  }
  Inherited::DoEvent(eventNumber, source, event);
}

// ---- start-up -----------------------------------------------------------------------------

void CreateSearchSummaryWindows() {
  FailNIL(gFloatingWndMgr);
  RegisterClass<TPrimerSearchSummaryView>();
  RegisterClass<TNestedSearchSummaryView>();
  RegisterClass<TTaqManSearchSummaryView>();
  RegisterClass<TMultiplexSearchSummaryView>();
  // Pairs of template and entry. The two numbers do not run in step (12002 goes to 14, 12004 to
  // 15), so neither can be derived from the other.
  static constexpr std::array<std::pair<int16_t, int16_t>, 6> kWindows = {
      {{12000, 10}, {12001, 11}, {12002, 14}, {12003, 12}, {12005, 13}, {12004, 15}}};
  for (const auto& [templateID, entry] : kWindows) {
    TView* root = DoCreateViews(nullptr, nullptr, templateID);
    FailNIL(root);
    auto* window = dynamic_cast<TInterimResultsWindow*>(root);
    if (!window) {
      // The views already made are freed before the failure is raised, here and for a missing
      // content view below, since no entry owns them yet.
      root->Free();
      RaiseFailure(kViewClassUnknown);
    }
    TView* content = window->FindSubView(kSummaryViewID);
    if (!content) {
      window->Free();
      FailNIL(content);
    }
    // The id must be set for the close command and the destructor to find the window's entry.
    window->fFloatingId = entry;
    gFloatingWndMgr->SetEntry(entry, window, content);
    gFloatingWndMgr->MarkClosedByUser(entry);
    if (templateID == 12001) {
      if (TView* stat = window->FindSubView(FourCharCode("stat"))) {
        // Makes the frame ten pixels taller in place: a top of 20 and bottom of 40 become 14 and
        // 44.
        const VRect& f = stat->GetFrame();
        stat->SetFrame({f.top - 6, f.left, f.bottom + 4, f.right}, false);
      }
    }
    PlaceFloatingWindow(window, false, true);
  }
}

void OfferInterimWindowClasses() {
  ProvideViewClass<TInterimResultsWindow>();
  ProvideStartupStep("CreateSearchSummaryWindows", &CreateSearchSummaryWindows);
}
