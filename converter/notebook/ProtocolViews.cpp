/*
 * Runs the protocol pages: it moves values between the page's fields and the reaction and stock
 * records, keeps the calculated volumes in step with the typing and opens the finished protocol as
 * a text document. DoPostCreate fills the pop-ups, loads the fields and calculates once;
 * StoreFields writes the fields back when the page is deactivated. While a number field is edited,
 * a behaviour attached to it posts a command that recalculates the page, and both hold a life
 * token so that a page that has gone is not touched. The protocol button checks the worksheet of
 * the last calculation, writes the text and hands it over through the global gOrderText before
 * posting the command that makes the document.
 */
#include "converter/notebook/ProtocolViews.h"

#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentAlerts.h"
#include "converter/documents/OVDocument.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/documents/TextDocument.h"
#include "converter/model/base/TextHelpers.h"
#include "converter/model/params/RXNParams.h"
#include "converter/notebook/PageFields.h"
#include "converter/notebook/ReactionArithmetic.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/TApplication.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cstring>

namespace {

// Takes a reference to an array of five characters, four and the closing zero, so a code of any
// other length does not compile.
constexpr IDType Id(const char (&code)[5]) { return FourCharCode(code); }

// The volume fields in the order the worksheet's texts come.
constexpr IDType kVolumeFields[13] = {Id("PCRB"), Id("DATP"), Id("DCTP"), Id("DGTP"), Id("DTTP"), Id("PRI5"), Id("PRI3"),
                                      Id("TAQP"), Id("MGCL"), Id("TEMP"), Id("USR1"), Id("USR2"), Id("DH2O")};
// Stock and final fields of each reagent, in ProtocolReagent order.
struct ReagentFields {
  IDType stock, final;
};
// Identifiers differ by case alone: Datp is the stock field, datp the final and DATP the
// calculated volume. The rows must follow the ProtocolReagent order, because ReadFieldValues uses
// the enum value as the index.
constexpr ReagentFields kReagentFields[kProtocolReagentCount] = {
    {Id("Datp"), Id("datp")}, {Id("Dctp"), Id("dctp")}, {Id("Dgtp"), Id("dgtp")}, {Id("Dttp"), Id("dttp")},
    {Id("Pri5"), Id("pri5")}, {Id("Pri3"), Id("pri3")}, {Id("Taqp"), Id("taqp")}, {Id("Mgcl"), Id("mgcl")},
    {Id("Temp"), Id("temp")}, {Id("Usr1"), Id("usr1")}, {Id("Usr2"), Id("usr2")}};

// The position counts: item 1 to 3 is the number that ProtocolReagents and WriteProtocol switch on
// and that the reaction record stores, so entries must not be reordered on their own.
const std::vector<std::string> kProtocolItems = {"Hot Start", "Magnesium Titration", "Polymerase Titration"};
const std::vector<std::string> kUnitItems = {"mM", "uM", "nM", "X", "%", "ng/ul", "U/ul"};
// The order matches the rows of CycleSequencingTemplate.
const std::vector<std::string> kTemplateItems = {"PCR product", "Double-stranded plasmid", "Single-stranded DNA"};

// Every field the records keep as a whole number in 16 bits (all but the
// magnesium final, a real) takes 0 to 32767, as the amounts of the Rxn Cond
// and Results pages do: the field refuses any other value with the
// validation alert when it is left.
const FieldRange kWholeNumberRanges[] = {
    {"RVOL", 0, kMaxStoredAmount}, {"TUBE", 0, kMaxStoredAmount}, {"SLOP", 0, kMaxStoredAmount},
    {"Pcrb", 0, kMaxStoredAmount}, {"Datp", 0, kMaxStoredAmount}, {"datp", 0, kMaxStoredAmount},
    {"Dctp", 0, kMaxStoredAmount}, {"dctp", 0, kMaxStoredAmount}, {"Dgtp", 0, kMaxStoredAmount},
    {"dgtp", 0, kMaxStoredAmount}, {"Dttp", 0, kMaxStoredAmount}, {"dttp", 0, kMaxStoredAmount},
    {"Pri5", 0, kMaxStoredAmount}, {"pri5", 0, kMaxStoredAmount}, {"Pri3", 0, kMaxStoredAmount},
    {"pri3", 0, kMaxStoredAmount}, {"Taqp", 0, kMaxStoredAmount}, {"taqp", 0, kMaxStoredAmount},
    {"Mgcl", 0, kMaxStoredAmount}, {"Temp", 0, kMaxStoredAmount}, {"temp", 0, kMaxStoredAmount},
    {"Usr1", 0, kMaxStoredAmount}, {"usr1", 0, kMaxStoredAmount}, {"Usr2", 0, kMaxStoredAmount},
    {"usr2", 0, kMaxStoredAmount},
};

// The records keep whole numbers in 16 bits: a value beyond them (one that
// never passed a field's check) is stored at the nearest end instead of
// wrapping.
int16_t Clamp16(double value) {
  // Only NaN differs from itself. It has to be caught here, since clamp would let it through and
  // its conversion to an integer is undefined.
  if (!(value == value)) return 0;
  // The fraction is cut off, not rounded: 3.7 is stored as 3, and 40000 as 32767.
  return int16_t(std::clamp(value, -32768.0, 32767.0));
}

float RealIn(const TView* page, IDType id) {
  // The const_cast lets const readers such as ReadFieldValues search the page; nothing is changed
  // through it. A field the page does not have reads as 0, and a stock of 0 makes its reagent
  // blank.
  auto* field = dynamic_cast<const TFloatNumberText*>(const_cast<TView*>(page)->FindSubView(id));
  return field ? field->GetFloatValue() : 0.0f;
}

int32_t WholeIn(const TView* page, IDType id) {
  const float value = RealIn(page, id);
  // Clamped before the conversion so the value fits 32 bits; a value that is not a number becomes
  // 0.
  return value == value ? TruncateToLong(std::clamp(double(value), -2147483648.0, 2147483647.0)) : 0;
}

void ShowReal(TView* page, IDType id, double value, bool redraw) {
  // Here and in the helpers below, an identifier the page does not have is passed over, which lets
  // pages with different sets of fields share LoadFields and CalculateVolumes.
  if (auto* field = page->FindSubViewAs<TFloatNumberText>(id)) field->SetFloatValue(float(value), redraw);
}

void ShowWhole(TView* page, IDType id, int32_t value, bool redraw) {
  if (auto* field = page->FindSubViewAs<TNumberText>(id)) field->SetValue(value, redraw);
}

void ShowText(TView* page, IDType id, const std::string& text, bool redraw) {
  TView* view = page->FindSubView(id);
  if (auto* edit = dynamic_cast<TEditText*>(view))
    edit->SetText(text, redraw);
  else if (auto* label = dynamic_cast<TStaticText*>(view))
    label->SetText(text, redraw);
}

std::string TextIn(TView* page, IDType id) {
  TView* view = page->FindSubView(id);
  // An edit field is asked through GetEditText, any other view through GetText; an absent view
  // gives an empty text.
  if (auto* edit = dynamic_cast<TEditText*>(view)) return edit->GetEditText();
  return view ? view->GetText() : std::string();
}

void SetPopupItems(TView* page, IDType id, const std::vector<std::string>& items) {
  if (auto* popup = page->FindSubViewAs<TPopup>(id)) {
    popup->SetItems(items, false);
    // Items are numbered from 1, so the range runs from 1 to the number of items.
    popup->SetMinimum(1, false);
    popup->SetMaximum(int32_t(items.size()), false);
  }
}

int16_t PopupItem(TView* page, IDType id) {
  auto* popup = page->FindSubViewAs<TPopup>(id);
  // 0 stands for no pop-up on this page; ProtocolReagents and WriteProtocol treat it as no
  // protocol.
  return popup ? popup->GetCurrentItem() : 0;
}

void ShowPopupItem(TView* page, IDType id, int16_t item, bool redraw) {
  if (auto* popup = page->FindSubViewAs<TPopup>(id)) popup->SetCurrentItem(item, redraw);
}

// The unit a user reagent's pop-up shows, repeated beside its final.
void RepeatUnit(TView* page, IDType popupID, IDType textID) {
  auto* popup = page->FindSubViewAs<TPopup>(popupID);
  if (!popup) return;
  const int16_t item = popup->GetCurrentItem();
  const auto& items = popup->GetItems();
  // An item outside the list clears the unit text instead of reading past the items.
  ShowText(page, textID, item >= 1 && size_t(item) <= items.size() ? items[size_t(item) - 1] : std::string(), true);
}

TProtocolView* EnclosingProtocolPage(TView* view) {
  // Starts with the view itself and climbs through its superviews to the nearest protocol page.
  for (; view; view = view->GetSuperView())
    if (auto* page = dynamic_cast<TProtocolView*>(view)) return page;
  return nullptr;
}

}  // namespace

// ---- the page ------------------------------------------------------------------------------

void TProtocolView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  // CalculateVolumes returns at once without a worksheet, so it is made before anything can ask
  // for a calculation.
  fWorksheet = std::make_unique<CProtocolWorksheet>();
  // The items come before LoadFields, which selects the stored ones among them.
  SetPopupItems(this, Id("PPOP"), kProtocolItems);
  SetPopupItems(this, Id("POP1"), kUnitItems);
  SetPopupItems(this, Id("POP2"), kUnitItems);
  if (TView* help = FindSubView(Id("HELP"))) help->Show(false, false);
  SetFieldRanges(this, kWholeNumberRanges);
  // A user reagent's long name leaves a mark where its words are cut.
  if (auto* words = FindSubViewAs<TStaticText>(Id("OVER"))) words->fEndMark = true;
  LoadFields(false);
  // Needs the loaded fields; in the other order the volumes would be worked out from the fields'
  // earlier contents.
  CalculateVolumes(false);
  ShowPageStatus(dynamic_cast<TDNAPCRDocument*>(GetDocument()));
}

void TProtocolView::Activate(bool entering) {
  Inherited::Activate(entering);
  // Only leaving the page writes to the records; until then edits live in the fields alone.
  if (!entering) StoreFields();
}

void TProtocolView::DoChoice(TView* origin, EventNumber eventNumber) {
  const IDType source = origin ? origin->GetIdentifier() : 0;
  switch (eventNumber) {
    case mButtonHit:
      // Any other button goes on to the inherited handling.
      if (source == Id("MAKE")) return MakeProtocol();
      break;
    case mPopupHit:
      RepeatUnit(this, Id("POP1"), Id("pop1"));
      RepeatUnit(this, Id("POP2"), Id("pop2"));
      return;
    case mScrollBarHit:
      return CalculateVolumes(true);
    case mBecameTarget:
      // Moving to another field recalculates at once, and the event is still passed on, unlike the
      // pop-up and scroll bar events, which end here.
      CalculateVolumes(true);
      break;
    default:
      break;
  }
  Inherited::DoChoice(origin, eventNumber);
}

CPCRRXNParams* TProtocolView::ReactionRecord() const {
  // Null when the page belongs to another kind of document; LoadFields and StoreFields then do
  // nothing.
  auto* document = dynamic_cast<TOVDocument*>(GetDocument());
  return document ? document->GetReactionParams() : nullptr;
}

ProtocolFieldValues TProtocolView::ReadFieldValues() const {
  ProtocolFieldValues v;
  v.reactionVolume = WholeIn(this, Id("RVOL"));
  v.tubes = WholeIn(this, Id("TUBE"));
  v.extraPercent = WholeIn(this, Id("SLOP"));
  v.bufferStock = RealIn(this, Id("Pcrb"));
  for (int i = 0; i < kProtocolReagentCount; ++i) {
    v.stock[size_t(i)] = RealIn(this, kReagentFields[i].stock);
    v.final[size_t(i)] = RealIn(this, kReagentFields[i].final);
  }
  return v;
}

void TProtocolView::CalculateVolumes(bool redraw) {
  // Each run reads all the fields anew, fills the worksheet through the global function of the
  // same name and shows the 13 texts in the order of kVolumeFields.
  if (!fWorksheet) return;
  Str255 name1, name2;
  PStrFromBytes(name1, TextIn(this, Id("cus1")));
  PStrFromBytes(name2, TextIn(this, Id("cus2")));
  ::CalculateVolumes(*fWorksheet, ReadFieldValues(), name1, name2, GetPageKind());
  const std::array<std::string, 13> texts = ShownVolumes(*fWorksheet);
  for (size_t i = 0; i < texts.size(); ++i) ShowText(this, kVolumeFields[i], texts[i], redraw);
  // Under the water: a reagent asked for without a stock, whose volume
  // the water still holds, else by how much the reagents exceed the
  // reaction volume.
  std::string words;
  // Asks about every reagent, whichever protocol is chosen. A missing stock is reported ahead of
  // an excess, because the water is not meaningful while a volume is unknown.
  const ProtocolReagent missing = FirstStockMissing(*fWorksheet);
  const std::string excess = ReagentExcess(*fWorksheet);
  if (missing != kProtocolReagentCount)
    words = ReagentName(*fWorksheet, missing) + " has no stock: its volume is missing, so the water is too high";
  else if (!excess.empty())
    words = "Reagents exceed the reaction volume by " + excess + " ul";
  // Also runs with empty words, which removes an earlier message once the figures are in order.
  ShowText(this, Id("OVER"), words, redraw);
}

// Judges the last calculation and does not read the fields again. Only reagents in the given set
// can be refused for a missing stock: without a polymerase stock the hot start is refused, while
// the polymerase titration passes this test. The excess test that follows always covers the whole
// worksheet. Each refusal shows one alert and returns false.
bool TProtocolView::ReagentsFitTheVolume(ReagentSet pipetted) {
  if (!fWorksheet) return false;
  const ProtocolReagent missing = FirstStockMissing(*fWorksheet, pipetted);
  if (missing != kProtocolReagentCount) {
    Str255 name;
    PStrFromBytes(name, ReagentName(*fWorksheet, missing));
    ShowAlert(kStockMissingAlert, name);
    return false;
  }
  const std::string excess = ReagentExcess(*fWorksheet);
  if (excess.empty()) return true;
  Str255 amount;
  PStrFromBytes(amount, excess);
  ShowAlert(kReagentsExceedVolumeAlert, amount);
  return false;
}

void TProtocolView::LoadFields(bool redraw) {
  CPCRRXNParams* rx = ReactionRecord();
  if (!rx) return;
  ShowWhole(this, Id("RVOL"), rx->GetReactionVolume(), redraw);
  // Settings 1 to 5 of the record hold, in order, the tubes, the extra percent, the protocol item
  // and the two unit items; StoreFields must keep the same assignment.
  ShowWhole(this, Id("TUBE"), rx->GetProtocolSetting1(), redraw);
  ShowWhole(this, Id("SLOP"), rx->GetProtocolSetting2(), redraw);
  ShowPopupItem(this, Id("PPOP"), rx->GetProtocolSetting3(), redraw);
  // Buffer, nucleotide, polymerase and MgCl2 stocks come from the program-wide record, while
  // primer, template and user reagent stocks belong to the reaction. Without the global record
  // those stock fields stay as they are.
  if (const CStockSolutions* stocks = gStockSolutions) {
    ShowWhole(this, Id("Pcrb"), stocks->GetBufferStock(), redraw);
    ShowWhole(this, Id("Datp"), stocks->GetDATPStock(), redraw);
    ShowWhole(this, Id("Dctp"), stocks->GetDCTPStock(), redraw);
    ShowWhole(this, Id("Dgtp"), stocks->GetDGTPStock(), redraw);
    ShowWhole(this, Id("Dttp"), stocks->GetDTTPStock(), redraw);
    ShowWhole(this, Id("Taqp"), stocks->GetTaqStock(), redraw);
    ShowWhole(this, Id("Mgcl"), stocks->GetMgCl2Stock(), redraw);
  }
  ShowWhole(this, Id("Pri5"), rx->GetPrimer1Stock(), redraw);
  ShowWhole(this, Id("Pri3"), rx->GetPrimer2Stock(), redraw);
  ShowWhole(this, Id("Temp"), rx->GetTemplateStock(), redraw);
  ShowWhole(this, Id("datp"), rx->GetDATPConc(), redraw);
  ShowWhole(this, Id("dctp"), rx->GetDCTPConc(), redraw);
  ShowWhole(this, Id("dgtp"), rx->GetDGTPConc(), redraw);
  ShowWhole(this, Id("dttp"), rx->GetDTTPConc(), redraw);
  ShowReal(this, Id("pri5"), rx->GetPrimer1Conc(), redraw);
  ShowReal(this, Id("pri3"), rx->GetPrimer2Conc(), redraw);
  ShowWhole(this, Id("taqp"), rx->GetTaqConc(), redraw);
  // Shown as a real because the record keeps its fraction: 1.5 must not turn into 1.
  ShowReal(this, Id("mgcl"), rx->GetMgConcentration(), redraw);
  ShowWhole(this, Id("temp"), rx->GetTemplateConc(), redraw);
  Str255 name;
  rx->GetUserReagent1Name(name);
  ShowText(this, Id("cus1"), PStrToString(name), redraw);
  rx->GetUserReagent2Name(name);
  ShowText(this, Id("cus2"), PStrToString(name), redraw);
  ShowWhole(this, Id("Usr1"), rx->GetUserReagent1ValueA(), redraw);
  ShowWhole(this, Id("usr1"), rx->GetUserReagent1ValueB(), redraw);
  ShowWhole(this, Id("Usr2"), rx->GetUserReagent2ValueA(), redraw);
  ShowWhole(this, Id("usr2"), rx->GetUserReagent2ValueB(), redraw);
  ShowPopupItem(this, Id("POP1"), rx->GetProtocolSetting4(), redraw);
  ShowPopupItem(this, Id("POP2"), rx->GetProtocolSetting5(), redraw);
}

// The counterpart of LoadFields: a field added to one needs its line in the other, or its value is
// lost or overwritten when the page is left.
void TProtocolView::StoreFields() {
  CPCRRXNParams* rx = ReactionRecord();
  if (!rx) return;
  // Cuts the fraction off and limits the value to 16 bits before it reaches a record.
  auto whole = [this](const char (&id)[5]) { return Clamp16(WholeIn(this, Id(id))); };
  rx->SetReactionVolume(whole("RVOL"));
  rx->SetProtocolSetting1(whole("TUBE"));
  rx->SetProtocolSetting2(whole("SLOP"));
  // Asked first because PopupItem gives 0 for a pop-up the page does not have, and that 0 would
  // replace the stored choice. The two unit pop-ups below are guarded in the same way.
  if (FindSubView(Id("PPOP"))) rx->SetProtocolSetting3(PopupItem(this, Id("PPOP")));
  if (CStockSolutions* stocks = gStockSolutions) {
    stocks->SetBufferStock(whole("Pcrb"));
    stocks->SetDATPStock(whole("Datp"));
    stocks->SetDCTPStock(whole("Dctp"));
    stocks->SetDGTPStock(whole("Dgtp"));
    stocks->SetDTTPStock(whole("Dttp"));
    stocks->SetTaqStock(whole("Taqp"));
    stocks->SetMgCl2Stock(whole("Mgcl"));
  }
  rx->SetPrimer1Stock(whole("Pri5"));
  rx->SetPrimer2Stock(whole("Pri3"));
  rx->SetTemplateStock(whole("Temp"));
  rx->SetDATPConc(whole("datp"));
  rx->SetDCTPConc(whole("dctp"));
  rx->SetDGTPConc(whole("dgtp"));
  rx->SetDTTPConc(whole("dttp"));
  rx->SetPrimer1Conc(whole("pri5"));
  rx->SetPrimer2Conc(whole("pri3"));
  rx->SetTaqConc(whole("taqp"));
  // The one amount stored without passing through the whole-number conversion.
  rx->SetMgConcentration(RealIn(this, Id("mgcl")));
  rx->SetTemplateConc(whole("temp"));
  Str255 name;
  PStrFromBytes(name, TextIn(this, Id("cus1")));
  rx->SetUserReagent1Name(name);
  PStrFromBytes(name, TextIn(this, Id("cus2")));
  rx->SetUserReagent2Name(name);
  rx->SetUserReagent1ValueA(whole("Usr1"));
  rx->SetUserReagent1ValueB(whole("usr1"));
  rx->SetUserReagent2ValueA(whole("Usr2"));
  rx->SetUserReagent2ValueB(whole("usr2"));
  if (FindSubView(Id("POP1"))) rx->SetProtocolSetting4(PopupItem(this, Id("POP1")));
  if (FindSubView(Id("POP2"))) rx->SetProtocolSetting5(PopupItem(this, Id("POP2")));
}

void TProtocolView::OpenProtocolText(const CTextBuffer& text) {
  // A text longer than kMaxTextLength is cut to that length; the copy below takes its size from
  // the handle, so it cannot run past it.
  CHandleOwner handle(NewHandle(Size(std::min<int32_t>(text.GetLength(), kMaxTextLength))));
  // Fails before the global is touched, so a lack of memory leaves the previous gOrderText in
  // place.
  FailNIL(handle.Get());
  if (GetHandleSize(handle.Get()) > 0) std::memcpy(*handle.Get(), text.GetBytes(), size_t(GetHandleSize(handle.Get())));
  if (gOrderText) DisposeHandle(gOrderText);
  // The owner gives up the handle here and the global takes it over. This has to happen before the
  // command is posted, as the new document's text travels in gOrderText and not in the command.
  gOrderText = handle.HandOn();
  // The command travels from the document, which outlives the page.
  auto* make = new TCommandNumberCommand;
  make->ICommand(kMakeTextDocumentCommand, GetDocument(), false, false);
  PostCommand(make);
}

void TProtocolView::MakeProtocol() {
  const int16_t item = PopupItem(this, Id("PPOP"));
  // Also guards the worksheet used below, since the check returns false when there is none.
  if (!ReagentsFitTheVolume(ProtocolReagents(item))) return;
  CTextBuffer text(1000);
  WriteProtocol(*fWorksheet, item, text);
  OpenProtocolText(text);
}

// Posting instead of calculating lets the field finish with the key first, so the calculation
// reads the text as it stands afterwards.
void TProtocolView::PostVolumeCalculation() {
  auto* command = new TCalculateVolumesCommand;
  command->ICalculateVolumesCommand(this, true);
  PostCommand(command);
}

// ---- the cycle-sequencing page -----------------------------------------------------------

void TCycleSequencingProtocolView::DoPostCreate(TDocument* document) {
  SetPopupItems(this, Id("TPOP"), kTemplateItems);
  Inherited::DoPostCreate(document);
}

void TCycleSequencingProtocolView::DoChoice(TView* origin, EventNumber eventNumber) {
  // Handled before the inherited method, which would take any pop-up for a unit pop-up and return
  // without setting the template.
  if (eventNumber == mPopupHit && origin && origin->GetIdentifier() == Id("TPOP")) {
    float stock = 0, final = 0;
    if (!CycleSequencingTemplate(PopupItem(this, Id("TPOP")), stock, final)) return;
    // Choosing the second item puts 200 in the stock and 25 in the final field; in a 20 ul
    // reaction that makes 20 * 25 / 200 = 2.5 ul of template.
    ShowReal(this, Id("Temp"), stock, true);
    ShowReal(this, Id("temp"), final, true);
    CalculateVolumes(true);
    return;
  }
  Inherited::DoChoice(origin, eventNumber);
}

void TCycleSequencingProtocolView::MakeProtocol() {
  // Nucleotides, reverse primer, polymerase and MgCl2 are not written in this protocol, so their
  // missing stocks do not hold it up.
  if (!ReagentsFitTheVolume(CycleSequencingReagents())) return;
  CTextBuffer text(1000);
  WriteCycleSequencingProtocol(*GetWorksheet(), text);
  OpenProtocolText(text);
}

// ---- recalculation while typing ------------------------------------------------------------

TReportNumberText::~TReportNumberText() { RemoveRecalculation(); }

void TReportNumberText::InstallEditor(bool selectAll) {
  Inherited::InstallEditor(selectAll);
  TProtocolView* page = EnclosingProtocolPage(GetSuperView());
  // Outside a protocol page, or when no editor was installed, the field works as a plain number
  // field.
  if (!page || !GetFloatingEditor()) return;
  // Removes a behaviour left from an earlier call; with two of them each key would post two
  // recalculations.
  RemoveRecalculation();
  auto* behavior = new TProtocolBehavior;
  behavior->IProtocolBehavior(page);
  AddBehavior(behavior);
}

void TReportNumberText::RemoveEditor() {
  // The behaviour goes before the editor, so none is left on a field that is no longer edited.
  RemoveRecalculation();
  Inherited::RemoveEditor();
}

void TReportNumberText::RemoveRecalculation() {
  // Runs from the end because removing an entry moves the later ones down. The behaviour is taken
  // out of the list before it is freed, so the list does not hold a dead pointer.
  for (int32_t i = CountBehaviors() - 1; i >= 0; --i) {
    auto* behavior = dynamic_cast<TProtocolBehavior*>(BehaviorAt(i));
    if (!behavior) continue;
    RemoveBehavior(behavior);
    behavior->Free();
  }
}

void TProtocolBehavior::IProtocolBehavior(TProtocolView* page) {
  fPage = page;
  // The token expires with the page. The plain pointer may be used only after asking it, as the
  // behaviour does not own the page.
  fPageLife = page->GetLife();
}

bool TProtocolBehavior::DoKeyEvent(const EventRecord& event) {
  // The key may end the editing, and this behaviour with it: what the
  // posting needs is taken first.
  TProtocolView* page = fPage;
  const std::weak_ptr<const char> life = fPageLife;
  const bool tab = (event.message & charCodeMask) == '\t';
  // A tab posts before it is handled, so the recalculation is queued ahead of whatever leaving the
  // field posts. Other keys post afterwards, once they have changed the text.
  if (tab && !life.expired()) page->PostVolumeCalculation();
  const bool handled = Inherited::DoKeyEvent(event);
  // From here on only the local copies may be used, as the object itself may already have been
  // freed by RemoveRecalculation.
  if (!tab && !life.expired()) page->PostVolumeCalculation();
  return handled;
}

bool TProtocolBehavior::DoMenuCommand(CommandNumber command) {
  // Copied for the same reason as in DoKeyEvent: the inherited call may end the editing.
  TProtocolView* page = fPage;
  const std::weak_ptr<const char> life = fPageLife;
  const bool handled = Inherited::DoMenuCommand(command);
  // Paste is the only command that posts here, and it does so after the text has been inserted.
  if (command == cPaste && !life.expired()) page->PostVolumeCalculation();
  return handled;
}

void TCalculateVolumesCommand::ICalculateVolumesCommand(TProtocolView* page, bool redraw) {
  // Neither undoable nor a change to the document: the command only refreshes calculated figures.
  ICommand(cNoCommand, page, false, false);
  fPage = page;
  fPageLife = page->GetLife();
  fRedraw = redraw;
}

void TCalculateVolumesCommand::DoIt() {
  // The page may close between posting and running; the command then does nothing.
  if (!fPageLife.expired()) fPage->CalculateVolumes(fRedraw);
}

void RegisterProtocolPageClasses() {
  RegisterClass<TProtocolView>();
  RegisterClass<TSequencingPrimerProtocolView>();
  RegisterClass<TCycleSequencingProtocolView>();
  RegisterClass<TReportNumberText>();
  RegisterClass<TProtocolBehavior>();
  RegisterClass<TCalculateVolumesCommand>();
}

// Offers the page and field classes only. The behaviour and the command are created with new in
// the code above, so they are registered but not offered as views.
void OfferProtocolViewClasses() {
  ProvideViewClass<TProtocolView>();
  ProvideViewClass<TSequencingPrimerProtocolView>();
  ProvideViewClass<TCycleSequencingProtocolView>();
  ProvideViewClass<TReportNumberText>();
}
