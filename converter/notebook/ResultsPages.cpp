/*
 * Runs the notebook pages that record one experiment's results, moving values between page fields,
 * the design document and the archive. Loading starts in the base page, which fills the common
 * fields and then calls LoadKindFields, where derived pages add their own. Leaving a page takes
 * the opposite path through StorePageToDocument. Saving builds a record from the page, lets
 * FillResultsRecord add the kind's values, finds a free name and commits. Fields are reached by
 * four-character identifiers, and the page helpers tolerate a missing one, so pages with different
 * fields can share this code. Pairs count from 1, with 0 for none selected.
 */
#include "converter/notebook/ResultsPages.h"

#include "converter/archive/ArchiveDocument.h"
#include "converter/archive/ResultRecords.h"
#include "converter/archive/StoredFields.h"
#include "converter/documents/AlignmentImport.h"
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentAlerts.h"
#include "converter/model/results/MultiplexResults.h"
#include "converter/model/results/NestedResults.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/results/ProbeResults.h"
#include "converter/notebook/EntryFields.h"
#include "converter/notebook/PictureWindow.h"
#include "converter/notebook/PageFields.h"
#include "converter/notebook/ReactionArithmetic.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TEditText.h"
#include "platform/classlib/ViewServer.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// The parameter accepts just a literal of four characters and its terminator, so a shorter
// identifier needs its trailing space, as in "1TM ".
constexpr IDType Id(const char (&code)[5]) { return FourCharCode(code); }

// The order of both lists carries meaning, because an item's position from 1 is what gets stored.
// FillProfile adds 1 to the step item to get the number of steps, and a yield of 3 in a record
// stands for "Poor".
const std::vector<std::string> kStepItems = {"Two steps", "Three steps"};
const std::vector<std::string> kYieldItems = {"Very good", "Average", "Poor", "Undetectable"};

// The longest comment or sequence text the document keeps.
constexpr size_t kKeptTextLength = 255;

// The template and primer amounts go as far as the reaction record holds
// them, as on the Rxn Cond page.
const FieldRange kAmountRanges[] = {{"DNAC", 0, kMaxStoredAmount}, {"PRIC", 0, kMaxStoredAmount}};

// Cuts the text to the 255 bytes a Str255 can hold, since its length byte counts no further. A
// text of 300 characters keeps its first 255.
void Pascal(StringPtr out, const std::string& text) { PStrFromBytes(out, text.substr(0, kKeptTextLength)); }

std::string Number(int32_t value) { return std::to_string(value); }

// Does nothing on a page without the pop-up. The range runs from 1 to the number of items, so two
// step items allow 1 and 2.
void SetPopupItems(TView& page, IDType id, const std::vector<std::string>& items) {
  if (auto* popup = page.FindSubViewAs<TPopup>(id)) {
    popup->SetItems(items, false);
    popup->SetMinimum(1, false);
    popup->SetMaximum(int32_t(items.size()), false);
  }
}

// Gives 0 when the page has no such pop-up. Real items start at 1, so 0 can't be mistaken for a
// choice.
int16_t PopupItem(TView& page, IDType id) {
  auto* popup = page.FindSubViewAs<TPopup>(id);
  return popup ? popup->GetCurrentItem() : 0;
}

// A handle holding the text (nil for an empty one).
Handle TextHandle(const std::string& text) {
  // An empty text yields nil instead of a handle of size zero. The handle carries no length byte
  // or terminator: its size is the length of the text, which is how it can pass 255 characters.
  if (text.empty()) return nullptr;
  Handle h = NewHandle(Size(text.size()));
  FailNIL(h);
  std::memcpy(*h, text.data(), text.size());
  return h;
}

// Makes an independent duplicate, so each holder can dispose of its own handle. A nil handle stays
// nil, and a failed copy raises instead of returning.
Handle CopyHandle(Handle h) {
  if (!h) return nullptr;
  Handle copy = h;
  // HandToHand replaces the handle in the variable with the new one, which is why a local copy of
  // the variable is passed and the caller's handle stays untouched.
  FailOSErr(HandToHand(&copy));
  return copy;
}

}  // namespace

// ---- the family's base --------------------------------------------------------------

TGrandParentResultsView::~TGrandParentResultsView() {
  // The member is cleared and the view unbound before the window is closed, so nothing in the
  // window still refers to a page that is being destroyed.
  if (fPictureWindow) {
    TWindow* window = fPictureWindow;
    fPictureWindow = nullptr;
    if (auto* view = window->FindSubViewAs<TAttachPICTView>(kAttachPICTViewID)) view->BindToResultsPage(nullptr);
    // The window goes with the page; while the document itself is being
    // freed it no longer lists its windows and frees this one on its own.
    TDocument* document = window->GetDocument();
    bool listed = false;
    for (int32_t i = 0; document && i < document->CountWindows(); ++i) listed = listed || document->WindowAt(i) == window;
    if (listed) window->Close();
  }
  if (fPicture) DisposeHandle(fPicture);
}

// Nil when the view has no document or one of another class, so callers test the result before
// using it.
TDNAPCRDocument* TGrandParentResultsView::Document() const { return dynamic_cast<TDNAPCRDocument*>(GetDocument()); }

// Reads editable fields through GetEditText and other views through GetText. A missing view reads
// as an empty string. The const_cast is there because FindSubView isn't const.
std::string TGrandParentResultsView::TextOf(IDType id) const {
  TView* view = const_cast<TGrandParentResultsView*>(this)->FindSubView(id);
  if (auto* edit = dynamic_cast<TEditText*>(view)) return edit->GetEditText();
  return view ? view->GetText() : std::string();
}

// Reads a field as a whole number. An empty or missing field gives 0, because the conversion is
// skipped and the starting value stands.
int32_t TGrandParentResultsView::WholeOf(IDType id) const {
  Str255 text;
  PStrFromBytes(text, TextOf(id));
  int32_t value = 0;
  if (text[0] > 0) StringToNum(text, &value);
  return value;
}

// Tries the editable class first, then the static one. An identifier the page lacks, or a view of
// another class, is passed over silently, so loaders needn't check what a page contains.
void TGrandParentResultsView::ShowText(IDType id, const std::string& text, bool redraw) {
  TView* view = FindSubView(id);
  if (auto* edit = dynamic_cast<TEditText*>(view))
    edit->SetText(text, redraw);
  else if (auto* label = dynamic_cast<TStaticText*>(view))
    label->SetText(text, redraw);
}

void TGrandParentResultsView::ShowWhole(IDType id, int32_t value, bool redraw) { ShowText(id, Number(value), redraw); }

// Pairs are numbered from 1, so callers treat a result below 1 as no selection. A missing document
// or missing results also give 0.
int32_t TGrandParentResultsView::SelectedPair() const {
  TDNAPCRDocument* document = Document();
  CPCRResults* results = document ? document->GetPCRResults() : nullptr;
  return results ? results->GetSelectedPairIndex() : 0;
}

// The first load comes before AddDependent, so the page is filled before change messages can reach
// it. LoadPage calls the derived LoadKindFields, so a derived page must prepare its own controls
// before calling this method.
void TGrandParentResultsView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  if (TView* help = FindSubView(Id("HELP"))) help->Show(false, false);
  SetFieldRanges(this, kAmountRanges);
  // The names go into the stored record's string fields, which hold no
  // more: a key past them rings the bell.
  for (IDType id : {Id("NAME"), Id("USER")})
    if (auto* field = FindSubViewAs<TEditText>(id)) field->SetMaxChars(kLongestStoredString);
  LoadPage(false);
  if (document) document->AddDependent(this);
  ShowPageStatus(Document());
}

void TGrandParentResultsView::Activate(bool entering) {
  Inherited::Activate(entering);
  // Virtual, so a derived page's own fields are stored too. Entering the page stores nothing.
  if (!entering) StorePageToDocument();
}

// A selection change refills the whole page, the common fields included, and not just the primer
// fields. Other changes go straight to the inherited handling.
void TGrandParentResultsView::DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) {
  if (change == kSelectedPairChange) LoadPage(true);
  Inherited::DoUpdate(change, changedObject, changedBy);
}

void TGrandParentResultsView::DoChoice(TView* origin, EventNumber eventNumber) {
  // An event without an origin gets identifier 0, which matches neither button and falls through
  // to the inherited handler.
  const IDType source = origin ? origin->GetIdentifier() : 0;
  if (eventNumber == mButtonHit && source == Id("SAVE")) return SaveResultsRecord();
  if (eventNumber == mButtonHit && source == Id("PICT")) return OpenPictureWindow();
  Inherited::DoChoice(origin, eventNumber);
}

TView* TGrandParentResultsView::GetFirstTargetView() {
  TView* name = FindSubView(Id("NAME"));
  return name ? name : Inherited::GetFirstTargetView();
}

// Fills the page from the document and finishes with the derived page's fields. Nothing is touched
// without a design document.
void TGrandParentResultsView::LoadPage(bool redraw) {
  TDNAPCRDocument* document = Document();
  if (!document) return;
  // Starts as an empty Pascal string, so 'NAME' is shown empty when the document has no results to
  // supply a file name.
  Str255 text = {0};
  if (CPCRResults* results = document->GetPCRResults()) results->GetFileName(text);
  ShowText(Id("NAME"), PStrToString(text), redraw);
  document->GetRecordName(text);
  ShowText(Id("USER"), PStrToString(text), redraw);
  // The date field takes the clock's time at each load. SaveResultsRecord later reads the field
  // and not the clock, so the record carries the date that was on the page.
  uint32_t now = 0;
  GetDateTime(&now);
  if (auto* date = FindSubViewAs<TDateStaticText>(Id("DATE"))) date->SetDate(now, redraw);
  auto real = [&](IDType id, double value) {
    if (auto* field = FindSubViewAs<TFloatNumberText>(id)) field->SetFloatValue(float(value), redraw);
  };
  real(Id("DNAC"), document->GetTemplateConc());
  real(Id("PRIC"), document->GetPrimer1Conc());
  real(Id("NACL"), document->GetSaltConcentration());
  real(Id("MGCL"), document->GetMgConcentration());
  document->GetText1(text);
  ShowText(Id("COMM"), PStrToString(text), redraw);
  if (fPicture) DisposeHandle(fPicture);
  fPicture = CopyHandle(document->GetResultsPicture());
  // Comes last so that a derived page works on common fields that are already filled.
  LoadKindFields(redraw);
}

// Writes the amounts, concentrations, comment and picture back to the document. 'NAME' and 'USER'
// aren't among them: they are read from the page when a record is saved.
void TGrandParentResultsView::StorePageToDocument() {
  TDNAPCRDocument* document = Document();
  if (!document) return;
  auto real = [this](IDType id) {
    auto* field = FindSubViewAs<TFloatNumberText>(id);
    return field ? field->GetFloatValue() : 0.0f;
  };
  StoreAmount(Id("DNAC"), &TDNAPCRDocument::SetTemplateConc);
  StoreAmount(Id("PRIC"), &TDNAPCRDocument::SetPrimer1Conc);
  // The field's presence is tested first because the lambda reads a missing field as 0, which
  // would otherwise overwrite the document's concentration.
  if (FindSubView(Id("NACL"))) document->SetSaltConcentration(real(Id("NACL")));
  if (FindSubView(Id("MGCL"))) document->SetMgConcentration(real(Id("MGCL")));
  Str255 comment;
  Pascal(comment, TextOf(Id("COMM")));
  document->SetText1(comment);
  document->SetResultsPicture(fPicture);
}

// Takes the document's setter as a member pointer, so one routine serves both amounts. When
// StoredAmountOf gives no value, the setter isn't called and the document keeps the amount it had.
void TGrandParentResultsView::StoreAmount(IDType id, void (TDNAPCRDocument::*set)(int16_t)) {
  TDNAPCRDocument* document = Document();
  auto* field = FindSubViewAs<TFloatNumberText>(id);
  if (!document || !field) return;
  if (const std::optional<int16_t> amount = StoredAmountOf(field->GetFloatValue())) (document->*set)(*amount);
}

// Checks everything that can be refused early, then builds, names and commits the record inside
// one archive change. The list refresh and the closing alert come after that change has ended, so
// they run just for a record that was stored.
void TGrandParentResultsView::SaveResultsRecord() {
  TDNAPCRDocument* document = Document();
  if (!document) return;
  // Both are needed: an open archive to write to, and the document's own record in it, whose ID
  // the results keep as their source.
  if (document->GetArchiveRecordID() == 0 || !gDatabaseDocument) {
    ShowAlert(kNoArchiveRecordAlert);
    return;
  }
  // What stored results need and the page may lack is said before anything
  // is written: the sequence and user names, which the page stores as
  // typed, and a date after 1990 (the clock's as the page was shown; the
  // archive's check of every record it opens refuses an earlier one).
  auto* date = FindSubViewAs<TDateStaticText>(Id("DATE"));
  // Holds the item for the first thing found lacking, in the order name, user, date. Zero means
  // nothing is lacking.
  int16_t lacking = 0;
  if (TextOf(Id("NAME")).empty())
    lacking = kResultsNoSequenceNameWords;
  else if (TextOf(Id("USER")).empty())
    lacking = kResultsNoUserWords;
  else if (!IsYearAfter1990(date ? date->GetDate() : 0))
    lacking = kResultsClockWords;
  // The message packs the string list's ID in the upper 16 bits and the item in the lower 16. A
  // list ID of 1000 with item 2 would give 1000 * 65536 + 2 = 65536002.
  if (lacking) RaiseFailure(paramErr, (int32_t(kResultsNotStoredWordsID) << 16) | lacking);
  TOVDatabaseDocument* archive = gDatabaseDocument;
  // A store that fails leaves nothing of the results in the archive, in its
  // file or in memory, for a later commit to store, and says why.
  // The name the results are stored under, whole with its positions.
  std::string storedName;
  bool nameTooLong = false;
  // The work runs as a callback, so a return inside it ends just the callback. Results needed
  // afterwards, the stored name and the too-long flag, therefore live in variables outside it.
  archive->ChangeAndCommit(kResultsNotStoredWordsID, [&] {
    // The document chooses the class of the record. The derived FillResultsRecord methods test for
    // that class before setting their own fields.
    CRecordRef<CResultsData> record(document->DoMakeResultsRecord());
    FailNIL(record.Get());
    CResultsData& rec = *record.Get();
    Str255 name, user;
    Pascal(name, TextOf(Id("NAME")));
    Pascal(user, TextOf(Id("USER")));
    rec.SetSequenceName(name);
    rec.SetUserName(user);
    if (date) rec.SetDate(date->GetDate());
    // Has to run before the name search, because the primer positions it sets are part of the text
    // that is compared with the stored names.
    FillResultsRecord(rec);
    auto real = [this](IDType id) -> double {
      auto* field = FindSubViewAs<TFloatNumberText>(id);
      return field ? field->GetFloatValue() : 0.0;
    };
    // The record takes the amounts as they stand in the page's fields, without the range test that
    // StoreAmount applies for the document. A field the page lacks counts as 0.
    rec.SetTemplateConc(CExtendedDouble(real(Id("DNAC"))));
    rec.SetPrimerConc(CExtendedDouble(real(Id("PRIC"))));
    rec.SetSaltConc(CExtendedDouble(real(Id("NACL"))));
    rec.SetMagnesiumConc(CExtendedDouble(real(Id("MGCL"))));

    // A name unique among the stored results, ignoring case: the first free
    // of "name (…)", "name #2 (…)", "name #3 (…)"… The stored names are read
    // once; each further number is compared with them again. The texts are
    // whole: cut to 255 characters, a name as long as a record stores would
    // leave no room for the positions or the number.
    std::vector<std::string> stored;
    const int32_t count = archive->CountResults();
    // Results are counted from 1. A nil record ends the reading early, and the names gathered up
    // to there are the ones compared.
    for (int32_t position = 1; position <= count; ++position) {
      CResultsData* other = archive->GetNthResults(position);
      if (!other) break;
      stored.push_back(other->WholeAmpliconText(0));
    }
    // The sizes are compared first, which also keeps std::equal from reading past the end of the
    // shorter text. The casts to uint8_t keep Mac Roman characters above 127 from turning negative
    // where char is signed.
    const auto sameIgnoringCase = [](const std::string& a, const std::string& b) {
      return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldMacRomanCase(uint8_t(x)) == FoldMacRomanCase(uint8_t(y));
             });
    };
    auto taken = [&](const std::string& text) {
      return std::any_of(stored.begin(), stored.end(), [&](const std::string& s) { return sameIgnoringCase(s, text); });
    };
    // The plain name is asked for with 0 and numbered ones from 2 up. If "ABC" and "ABC #2" are
    // both stored with the same positions, n goes from 1 to 2 to 3 and the record is named "ABC
    // #3".
    int32_t n = 1;
    while (taken(rec.WholeAmpliconText(n == 1 ? 0 : n))) ++n;
    if (n > 1) {
      // The number has to fit in the stored name as well. " #2" adds three characters and " #10"
      // four, so a name that fits by itself can still be refused here.
      const std::string numbered = PStrToString(name) + " #" + Number(n);
      if (numbered.size() > size_t(kLongestStoredString)) {
        // Refused before anything is added: the archive stays as it was.
        nameTooLong = true;
        return;
      }
      Str255 numberedName;
      PStrFromBytes(numberedName, numbered);
      rec.SetSequenceName(numberedName);
    }
    rec.SetSourceDocumentID(document->GetArchiveRecordID());
    // The record keeps the whole comment; the document only 255 characters.
    rec.SetComments(TextHandle(TextOf(Id("COMM"))));
    // The record gets a duplicate, because the page goes on using its own handle and disposes of
    // it later.
    rec.SetPicture(CopyHandle(fPicture));
    archive->AddRecord(&rec);
    rec.setDirty(kNeoChanged);
    archive->CommitRecords();
    // Read while the record is still held, and after any renaming, so the alert shows the name
    // that was stored.
    storedName = rec.WholeAmpliconText(0);
  });
  if (nameTooLong) {
    ShowAlert(kResultsNameTooLongAlert);
    return;
  }
  archive->ResultsListChanged();
  Str255 title;
  document->GetTitle(title);
  ShowAlert(kResultsStoredAlert, {PStrToString(title), storedName});
}

// Replaces the page's picture with a copy of the given one, and nil clears it. Passing the handle
// the page already holds changes nothing.
void TGrandParentResultsView::SetPicture(Handle picture) {
  if (picture == fPicture) return;
  // Copied before the old picture is freed: if the copy fails, the page still has its previous
  // picture.
  Handle copy = CopyHandle(picture);
  if (fPicture) DisposeHandle(fPicture);
  fPicture = copy;
}

// A page has at most one picture window. A second request brings the existing one to the front.
void TGrandParentResultsView::OpenPictureWindow() {
  if (fPictureWindow) {
    fPictureWindow->Select();
    return;
  }
  auto* window = dynamic_cast<TWindow*>(DoCreateViews(GetDocument(), nullptr, kAttachPictureWindowID));
  FailNIL(window);
  // Closes the new window if a later step raises, for example when the picture view isn't found,
  // so a half-made window isn't left behind.
  CUndoOnFailure close([window] { window->Close(); });
  if (auto* status = window->FindSubViewAs<TStaticText>(Id("stat"))) status->SetText("Paste a PICT here.", false);
  auto* view = window->FindSubViewAs<TAttachPICTView>(kAttachPICTViewID);
  FailNIL(view);
  // The view must know its page before the window opens, since the page is where the picture is
  // kept.
  view->BindToResultsPage(this);
  fPictureWindow = window;
  window->Open();
  window->Select();
}

// ---- forward primer ----------------------------------------------------------------------

void TParentResultsView::LoadKindFields(bool redraw) {
  Inherited::LoadKindFields(redraw);
  const int32_t i = SelectedPair();
  CPCRResults* results = Document() ? Document()->GetPCRResults() : nullptr;
  auto* save = FindSubViewAs<TControl>(Id("SAVE"));
  // Without a selected pair the forward fields are emptied, so the previous pair's primer doesn't
  // linger, and 'SAVE' is dimmed.
  if (i < 1 || !results) {
    for (IDType id : {Id("1PRM"), Id("1RS1"), Id("1RS2"), Id("1TM ")}) ShowText(id, "", redraw);
    if (save) save->DimState(true, redraw);
    return;
  }
  Str255 bases;
  results->GetForwardSequence(i, bases);
  ShowText(Id("1PRM"), PStrToString(bases), redraw);
  ShowWhole(Id("1RS1"), results->GetForwardStartOf(i), redraw);
  ShowWhole(Id("1RS2"), results->GetForwardStopOf(i), redraw);
  ShowWhole(Id("1TM "), results->GetForwardTmOf(i), redraw);
  if (save) save->DimState(false, redraw);
}

// Takes the primer from the page's fields and not from the results, so the record holds what the
// page shows at the time of saving.
void TParentResultsView::FillResultsRecord(CResultsData& record) {
  Str255 bases;
  Pascal(bases, TextOf(Id("1PRM")));
  record.SetForwardPrimer(bases);
  record.SetForwardPrimerStart(WholeOf(Id("1RS1")));
  record.SetForwardPrimerStop(WholeOf(Id("1RS2")));
  record.SetForwardPrimerTm(int16_t(WholeOf(Id("1TM "))));
}

// ---- thermal profile -----------------------------------------------------------------------

namespace {

// Ties one numeric field to the document's getter and setter and to the record's setter. Loading,
// storing and filling all walk the same table, so a new profile value needs one row here and can't
// be left out of one direction.
struct ProfileField {
  IDType id;
  int16_t (CPCRRXNParams::*get)() const;
  void (CPCRRXNParams::*set)(int16_t);
  void (CResultsData::*fill)(int16_t);
};
const ProfileField kProfile[] = {
    {Id("DTMP"), &CPCRRXNParams::GetDenatureTemp, &CPCRRXNParams::SetDenatureTemp, &CResultsData::SetDenatureTemp},
    {Id("DTIM"), &CPCRRXNParams::GetDenatureTime, &CPCRRXNParams::SetDenatureTime, &CResultsData::SetDenatureTime},
    {Id("ATMP"), &CPCRRXNParams::GetAnnealTemp, &CPCRRXNParams::SetAnnealTemp, &CResultsData::SetAnnealTemp},
    {Id("ATIM"), &CPCRRXNParams::GetAnnealTime, &CPCRRXNParams::SetAnnealTime, &CResultsData::SetAnnealTime},
    {Id("ETMP"), &CPCRRXNParams::GetExtendTemp, &CPCRRXNParams::SetExtendTemp, &CResultsData::SetExtendTemp},
    {Id("ETIM"), &CPCRRXNParams::GetExtendTime, &CPCRRXNParams::SetExtendTime, &CResultsData::SetExtendTime},
    {Id("CYCL"), &CPCRRXNParams::GetNumCycles, &CPCRRXNParams::SetNumCycles, &CResultsData::SetNumCycles},
};

// Limits a typed number to what 16 bits hold instead of letting it wrap: 40000 becomes 32767.
int16_t Clamp16(int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); }

}  // namespace

// Shows the document's profile on the page. Each control is looked up first, so a page may carry
// just some of them.
void MThermalProfileFields::LoadProfile(TGrandParentResultsView& page, bool redraw) {
  auto* document = dynamic_cast<TDNAPCRDocument*>(page.GetDocument());
  if (!document) return;
  for (const ProfileField& f : kProfile)
    if (auto* field = page.FindSubViewAs<TNumberText>(f.id)) field->SetValue((document->*f.get)(), redraw);
  if (auto* steps = page.FindSubViewAs<TPopup>(Id("STEP"))) steps->SetCurrentItem(document->GetProtocolSetting6(), redraw);
  if (auto* yield = page.FindSubViewAs<TPopup>(Id("YIEL"))) yield->SetCurrentItem(document->GetProtocolSetting7(), redraw);
  if (auto* hot = page.FindSubViewAs<TControl>(Id("HOTS"))) hot->SetValue(document->GetProtocolFlag() ? 1 : 0, redraw);
  // Needed after the pop-up is set, so that the extension fields match the loaded number of steps.
  ShowStepFields(page);
}

// Counterpart of LoadProfile. The pop-up settings are written only when the pop-up exists, because
// PopupItem's 0 for a missing one would replace the stored choice.
void MThermalProfileFields::StoreProfile(TGrandParentResultsView& page) {
  auto* document = dynamic_cast<TDNAPCRDocument*>(page.GetDocument());
  if (!document) return;
  page.StoreAmount(Id("DNAC"), &TDNAPCRDocument::SetTemplateConc);
  for (const ProfileField& f : kProfile)
    if (auto* field = page.FindSubViewAs<TNumberText>(f.id)) (document->*f.set)(Clamp16(field->GetValue()));
  if (page.FindSubView(Id("STEP"))) document->SetProtocolSetting6(PopupItem(page, Id("STEP")));
  if (page.FindSubView(Id("YIEL"))) document->SetProtocolSetting7(PopupItem(page, Id("YIEL")));
  if (auto* hot = page.FindSubViewAs<TControl>(Id("HOTS"))) document->SetProtocolFlag(int16_t(hot->GetValue()));
}

void MThermalProfileFields::FillProfile(TGrandParentResultsView& page, CResultsData& record) {
  // The document keeps the item, but the record keeps the number of steps: item 1 becomes 2 and
  // item 2 becomes 3.
  record.SetNumSteps(int16_t(PopupItem(page, Id("STEP")) + 1));
  if (auto* hot = page.FindSubViewAs<TControl>(Id("HOTS"))) record.SetHotStart(hot->GetValue() != 0);
  for (const ProfileField& f : kProfile)
    if (auto* field = page.FindSubViewAs<TNumberText>(f.id)) (record.*f.fill)(Clamp16(field->GetValue()));
  record.SetYield(PopupItem(page, Id("YIEL")));
}

// Fills the pop-ups and gives them a starting choice. It must run before the page is loaded,
// because LoadProfile then sets the document's items over these starting ones.
void MThermalProfileFields::PrepareProfile(TView& page) {
  SetPopupItems(page, Id("STEP"), kStepItems);
  SetPopupItems(page, Id("YIEL"), kYieldItems);
  if (auto* steps = page.FindSubViewAs<TPopup>(Id("STEP"))) steps->SetCurrentItem(2, false);
  if (auto* yield = page.FindSubViewAs<TPopup>(Id("YIEL"))) yield->SetCurrentItem(2, false);
}

// Returns true when it has dealt with the event, and the caller then doesn't pass it on. A 'YIEL'
// choice returns false and needs no work here, since its item is read when the page is stored or
// saved.
bool MThermalProfileFields::ProfileChoice(TView& page, TView* origin, EventNumber eventNumber) {
  if (eventNumber != mPopupHit || !origin || origin->GetIdentifier() != Id("STEP")) return false;
  ShowStepFields(page);
  return true;
}

// Everything but item 1 counts as three steps, including the 0 of a missing pop-up. Hiding doesn't
// clear the fields, so their values are back when three steps are chosen again.
void MThermalProfileFields::ShowStepFields(TView& page) {
  const bool three = PopupItem(page, Id("STEP")) != 1;
  for (IDType id : {Id("ETMP"), Id("ETIM"), Id("LBL3"), Id("SLSH"), Id("DEG3")})
    if (TView* view = page.FindSubView(id)) view->Show(three, true);
}

// ---- reverse primer and profile --------------------------------------------------------------

void TResultsView::DoPostCreate(TDocument* document) {
  // Comes before the inherited call, which loads the page. The other way round, the starting items
  // would replace the choices just loaded from the document.
  PrepareProfile(*this);
  Inherited::DoPostCreate(document);
}

void TResultsView::DoChoice(TView* origin, EventNumber eventNumber) {
  if (!ProfileChoice(*this, origin, eventNumber)) Inherited::DoChoice(origin, eventNumber);
}

void TResultsView::LoadKindFields(bool redraw) {
  const int32_t i = SelectedPair();
  CPCRResults* results = Document() ? Document()->GetPCRResults() : nullptr;
  if (i >= 1 && results) {
    Str255 bases;
    results->GetReverseSequence(i, bases);
    ShowText(Id("2PRM"), PStrToString(bases), redraw);
    // The reverse positions cross over: the first field shows the results' stop and the second
    // their start. With a stop of 480 and a start of 500 the page reads 480, 500, and
    // FillResultsRecord stores 480 as the record's start and 500 as its stop. The nested and
    // multiplex pages cross them in the same way.
    ShowWhole(Id("2RS1"), results->GetReverseStop(i), redraw);
    ShowWhole(Id("2RS2"), results->GetReverseStart(i), redraw);
    ShowWhole(Id("2TM "), results->GetReverseTm(i), redraw);
  } else {
    for (IDType id : {Id("2PRM"), Id("2RS1"), Id("2RS2"), Id("2TM ")}) ShowText(id, "", redraw);
  }
  // Loaded with or without a selected pair, because the profile belongs to the document and not to
  // a pair.
  LoadProfile(*this, redraw);
  Inherited::LoadKindFields(redraw);
}

// The base stores the common fields first, then the profile is added.
void TResultsView::StorePageToDocument() {
  Inherited::StorePageToDocument();
  StoreProfile(*this);
}

void TResultsView::FillResultsRecord(CResultsData& record) {
  Inherited::FillResultsRecord(record);
  Str255 bases;
  Pascal(bases, TextOf(Id("2PRM")));
  record.SetReversePrimer(bases);
  record.SetReversePrimerStart(WholeOf(Id("2RS1")));
  record.SetReversePrimerStop(WholeOf(Id("2RS2")));
  record.SetReversePrimerTm(int16_t(WholeOf(Id("2TM "))));
  FillProfile(*this, record);
}

// ---- probe and inner pair --------------------------------------------------------------------

void TTaqManResultsView::LoadKindFields(bool redraw) {
  Inherited::LoadKindFields(redraw);
  const int32_t i = SelectedPair();
  // The cast gives nil when the document's results are of another kind, and the probe fields are
  // then left alone.
  auto* results = Document() ? dynamic_cast<CTaqManResults*>(Document()->GetPCRResults()) : nullptr;
  if (i < 1 || !results) return;
  Str255 bases;
  results->GetProbeSequence(i, bases);
  ShowText(Id("TAQM"), PStrToString(bases), redraw);
  ShowWhole(Id("3RS1"), results->GetProbeStartOf(i), redraw);
  ShowWhole(Id("3RS2"), results->GetProbeStopOf(i), redraw);
  ShowWhole(Id("3TM "), results->GetProbeTmOf(i), redraw);
}

void TTaqManResultsView::FillResultsRecord(CResultsData& record) {
  Inherited::FillResultsRecord(record);
  // For a record of another class the method stops here, with the fields shared by the PCR pages
  // already filled.
  auto* probe = dynamic_cast<CTaqManResultsData*>(&record);
  if (!probe) return;
  Str255 bases;
  Pascal(bases, TextOf(Id("TAQM")));
  probe->SetTaqManProbe(bases);
  probe->SetTaqManProbeStart(WholeOf(Id("3RS1")));
  probe->SetTaqManProbeStop(WholeOf(Id("3RS2")));
  probe->SetTaqManProbeTm(int16_t(WholeOf(Id("3TM "))));
}

// Adds the inner pair to what the PCR page shows. '3RS1', '3RS2' and '3TM ' hold the inner forward
// primer here, while the probe page uses the same identifiers for its probe.
void TNestedPCRResultsView::LoadKindFields(bool redraw) {
  Inherited::LoadKindFields(redraw);
  const int32_t i = SelectedPair();
  auto* results = Document() ? dynamic_cast<CNestedPCRResults*>(Document()->GetPCRResults()) : nullptr;
  if (i < 1 || !results) return;
  Str255 bases;
  results->GetInnerForwardSequence(i, bases);
  ShowText(Id("3PRM"), PStrToString(bases), redraw);
  results->GetInnerReverseSequence(i, bases);
  ShowText(Id("4PRM"), PStrToString(bases), redraw);
  ShowWhole(Id("3RS1"), results->GetInnerForwardStart(i), redraw);
  // The inner reverse primer crosses stop and start as the outer one does, so '4RS1' ends up as
  // the record's start.
  ShowWhole(Id("4RS1"), results->GetInnerReverseStop(i), redraw);
  ShowWhole(Id("3RS2"), results->GetInnerForwardStop(i), redraw);
  ShowWhole(Id("4RS2"), results->GetInnerReverseStart(i), redraw);
  ShowWhole(Id("3TM "), results->GetInnerForwardTm(i), redraw);
  ShowWhole(Id("4TM "), results->GetInnerReverseTm(i), redraw);
}

void TNestedPCRResultsView::FillResultsRecord(CResultsData& record) {
  Inherited::FillResultsRecord(record);
  auto* nested = dynamic_cast<CNestedPCRResultsData*>(&record);
  if (!nested) return;
  Str255 bases;
  Pascal(bases, TextOf(Id("3PRM")));
  nested->SetForwardInternalPrimer(bases);
  Pascal(bases, TextOf(Id("4PRM")));
  nested->SetReverseInternalPrimer(bases);
  nested->SetForwardInternalPrimerStart(WholeOf(Id("3RS1")));
  nested->SetReverseInternalPrimerStart(WholeOf(Id("4RS1")));
  nested->SetForwardInternalPrimerStop(WholeOf(Id("3RS2")));
  nested->SetReverseInternalPrimerStop(WholeOf(Id("4RS2")));
  nested->SetForwardInternalPrimerTm(int16_t(WholeOf(Id("3TM "))));
  nested->SetReverseInternalPrimerTm(int16_t(WholeOf(Id("4TM "))));
}

// ---- sequencing primer -----------------------------------------------------------------------

void TSequencingPrimerResultsView::LoadKindFields(bool redraw) {
  Inherited::LoadKindFields(redraw);
  if (TDNAPCRDocument* document = Document()) {
    Str255 text;
    document->GetText2(text);
    ShowText(Id("SEQ "), PStrToString(text), redraw);
  }
}

// The document's copy of the sequence is cut to 255 characters, whereas FillResultsRecord passes
// the text as a handle and so keeps its full length.
void TSequencingPrimerResultsView::StorePageToDocument() {
  Inherited::StorePageToDocument();
  if (TDNAPCRDocument* document = Document()) {
    Str255 text;
    Pascal(text, TextOf(Id("SEQ ")));
    document->SetText2(text);
  }
}

void TSequencingPrimerResultsView::FillResultsRecord(CResultsData& record) {
  Inherited::FillResultsRecord(record);
  if (auto* sequencing = dynamic_cast<CSequencingPrimerResultsData*>(&record))
    sequencing->SetSequenceText(TextHandle(TextOf(Id("SEQ "))));
}

// ---- multiplex ---------------------------------------------------------------------------------

void TMultiResultsView::DoPostCreate(TDocument* document) {
  // As on the PCR page, the pop-ups need their items before the inherited call loads the profile.
  PrepareProfile(*this);
  Inherited::DoPostCreate(document);
}

void TMultiResultsView::DoChoice(TView* origin, EventNumber eventNumber) {
  if (!ProfileChoice(*this, origin, eventNumber)) Inherited::DoChoice(origin, eventNumber);
}

// The list reads its cells from the results itself, so here it just needs its rows matched to the
// selected set. 'SAVE' is dimmed while no set is selected.
void TMultiResultsView::LoadKindFields(bool redraw) {
  if (auto* list = FindSubViewAs<TMultiResultsList>(Id("LIST"))) list->Refresh(redraw);
  LoadProfile(*this, redraw);
  if (auto* save = FindSubViewAs<TControl>(Id("SAVE"))) save->DimState(SelectedPair() < 1, redraw);
}

void TMultiResultsView::StorePageToDocument() {
  Inherited::StorePageToDocument();
  StoreProfile(*this);
}

// Copies the amplicons from the document's results, since the list only displays them. The profile
// is still read from the page's controls.
void TMultiResultsView::FillResultsRecord(CResultsData& record) {
  FillProfile(*this, record);
  auto* multiplex = dynamic_cast<CMultiplexPCRResultsData*>(&record);
  auto* results = Document() ? dynamic_cast<CMultiplexPCRResults*>(Document()->GetPCRResults()) : nullptr;
  if (!multiplex || !results) return;
  const int32_t set = SelectedPair();
  const int16_t count = results->GetNumAmplicons();
  multiplex->SetNumAmplicons(count);
  // Amplicons are counted from 0, unlike the set, which is counted from 1.
  for (int16_t k = 0; k < count; ++k) {
    Str255 bases;
    results->GetPairFieldText(set, k, eForwardSequenceField, bases);
    multiplex->SetMForwardPrimer(k, bases);
    multiplex->SetMForwardPrimerStart(k, results->GetPairFieldValue(set, k, eForwardStartField));
    multiplex->SetMForwardPrimerStop(k, results->GetPairFieldValue(set, k, eForwardStopField));
    multiplex->SetMForwardPrimerTm(k, Clamp16(results->GetPairFieldValue(set, k, eForwardTmField)));
    results->GetPairFieldText(set, k, eReverseSequenceField, bases);
    multiplex->SetMReversePrimer(k, bases);
    // The record's start comes from the results' stop field and its stop from their start field,
    // the same crossing as on the single-pair page.
    multiplex->SetMReversePrimerStart(k, results->GetPairFieldValue(set, k, eReverseStopField));
    multiplex->SetMReversePrimerStop(k, results->GetPairFieldValue(set, k, eReverseStartField));
    multiplex->SetMReversePrimerTm(k, Clamp16(results->GetPairFieldValue(set, k, eReverseTmField)));
  }
}

// Matches the grid to the selected set. Columns are rebuilt only when there aren't six, and rows
// are added or removed at the end: going from 3 amplicons to 5 inserts two rows, and having no
// selected set removes them all.
void TMultiResultsList::Refresh(bool redraw) {
  static constexpr int16_t kWidths[6] = {160, 30, 30, 160, 30, 30};
  if (GetNumCols() != 6) {
    if (GetNumCols() > 0) DelColLast(GetNumCols());
    for (int16_t width : kWidths) InsColLast(1, width);
  }
  auto* document = dynamic_cast<TDNAPCRDocument*>(GetDocument());
  auto* results = document ? dynamic_cast<CMultiplexPCRResults*>(document->GetPCRResults()) : nullptr;
  const int32_t n = results && results->GetSelectedPairIndex() >= 1 ? results->GetNumAmplicons() : 0;
  if (GetNumRows() < n) InsRowLast(n - GetNumRows(), 16);
  if (GetNumRows() > n) DelRowLast(GetNumRows() - n);
  if (redraw) ForceRedraw();
}

// Supplies a cell's text on demand from the results, so the list holds no copy that could go
// stale. Without a selected set, or outside the six columns, the text stays empty.
void TMultiResultsList::GetCellText(GridCell cell, std::string& text) {
  static constexpr int16_t kColumns[6] = {eForwardSequenceField, eForwardStartField, eForwardTmField,
                                         eReverseSequenceField, eReverseStopField,  eReverseTmField};
  text.clear();
  auto* document = dynamic_cast<TDNAPCRDocument*>(GetDocument());
  auto* results = document ? dynamic_cast<CMultiplexPCRResults*>(document->GetPCRResults()) : nullptr;
  if (!results || results->GetSelectedPairIndex() < 1 || cell.h < 1 || cell.h > 6) return;
  Str255 cellText;
  // Grid cells count from 1, while amplicons and the column table count from 0. Column 5 of row 2
  // therefore reads eReverseStopField of amplicon 1.
  results->GetPairFieldText(results->GetSelectedPairIndex(), int16_t(cell.v - 1), kColumns[cell.h - 1], cellText);
  text = PStrToString(cellText);
}

// Covers the two base pages and the drop command as well as the classes that
// OfferResultsPageClasses lists.
void RegisterResultsPageClasses() {
  RegisterClass<TGrandParentResultsView>();
  RegisterClass<TParentResultsView>();
  RegisterClass<TResultsView>();
  RegisterClass<TTaqManResultsView>();
  RegisterClass<TNestedPCRResultsView>();
  RegisterClass<TSequencingPrimerResultsView>();
  RegisterClass<TMultiResultsView>();
  RegisterClass<TMultiResultsList>();
  RegisterClass<TAttachPICTView>();
  RegisterClass<TAttachedPicture>();
  RegisterClass<TDropPICTIconCommand>();
}

// Names the concrete pages, the list and the picture views. The two base pages are left out, as is
// the drop command.
void OfferResultsPageClasses() {
  ProvideViewClass<TResultsView>();
  ProvideViewClass<TTaqManResultsView>();
  ProvideViewClass<TNestedPCRResultsView>();
  ProvideViewClass<TSequencingPrimerResultsView>();
  ProvideViewClass<TMultiResultsView>();
  ProvideViewClass<TMultiResultsList>();
  ProvideViewClass<TAttachPICTView>();
  ProvideViewClass<TAttachedPicture>();
}
