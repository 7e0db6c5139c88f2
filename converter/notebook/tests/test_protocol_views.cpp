// The protocol pages as the program builds them from their view
// descriptions in a new document's notebook: the volumes of the default
// reaction, the recalculation posted while a field is edited, the fields
// stored into the records when the page is left, the protocol handed to a
// new text window, and the two sequencing pages.
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentAlerts.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/documents/TextDocument.h"
#include "converter/notebook/ProtocolViews.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TEditText.h"
#include "platform/classlib/tests/FieldTestKit.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr CommandNumber kNewDNAPCR = 10001, kNewSequencing = 10013, kNewCycleSequencing = 10006;

struct ProtocolPage : StartedProgram {
  TDNAPCRDocument* document = nullptr;
  TNotebookView* notebook = nullptr;
  TProtocolView* page = nullptr;

  void Open(CommandNumber kind) {
    app->OpenNew(kind);
    document = dynamic_cast<TDNAPCRDocument*>(app->DocumentAt(app->GetDocumentCount()));
    ASSERT_NE(document, nullptr);
    notebook = dynamic_cast<TNotebookView*>(document->GetNotebook());
    ASSERT_TRUE(notebook->ShowRecipePage(false, false));
    app->RunPendingCommands();
    page = dynamic_cast<TProtocolView*>(notebook->GetPageView(notebook->GetCurrentPage()));
    ASSERT_NE(page, nullptr);
  }
  static IDType Code(const std::string& id) {
    return IDType(uint8_t(id[0])) << 24 | IDType(uint8_t(id[1])) << 16 | IDType(uint8_t(id[2])) << 8 | uint8_t(id[3]);
  }
  std::string Text(const std::string& id) const {
    TView* view = page->FindSubView(Code(id));
    auto* edit = dynamic_cast<TEditText*>(view);
    return edit ? edit->GetEditText() : view->GetText();
  }
  TEditText* Field(const std::string& id) const { return page->FindSubViewAs<TEditText>(Code(id)); }
  // The field becomes the one edited, holding `text`.
  void Edit(const std::string& id, const std::string& text) {
    TEditText* field = Field(id);
    ASSERT_TRUE(field->BecomeTarget());
    ASSERT_NE(field->GetFloatingEditor(), nullptr);
    field->SetText(text);
  }
  int PostedCalculations() const {
    int n = 0;
    for (int32_t i = 0; i < app->GetPendingCommandCount(); ++i)
      n += dynamic_cast<TCalculateVolumesCommand*>(app->GetPendingCommand(i)) != nullptr;
    return n;
  }
  void Choose(TView* control, EventNumber kind) { control->HandleEvent(kind, control, nullptr); }
  // The words of the validation alerts shown.
  static std::vector<std::string> ValidationAlerts() {
    std::vector<std::string> words;
    for (const RecordedAlert& alert : GetRecordedAlerts())
      if (alert.kind == RecordedAlert::kAlert && alert.id == kValidationAlertID) words.push_back(alert.params[0]);
    return words;
  }
  static std::string Pending() { return gOrderText ? std::string(*gOrderText, size_t(GetHandleSize(gOrderText))) : ""; }
};

// The start-up offers the page classes; a DNA PCR document's recipe tab
// shows the page with the default reaction's volumes, 'HELP' hidden and
// the status line of a document without a sequence.
TEST_F(ProtocolPage, DefaultsGiveTheReactionsVolumes) {
  const auto& log = app->GetStartupLog();
  for (const char* name : {"TProtocolView", "TSequencingPrimerProtocolView", "TCycleSequencingProtocolView",
                           "TReportNumberText"})
    EXPECT_NE(std::find(log.begin(), log.end(), name), log.end()) << name;
  Open(kNewDNAPCR);
  EXPECT_EQ(page->GetClassName(), std::string("TProtocolView"));
  const std::pair<const char*, const char*> shown[] = {
      {"PCRB", "10.0"}, {"DATP", "2.0"}, {"DCTP", "2.0"}, {"DGTP", "2.0"}, {"DTTP", "2.0"},
      {"PRI5", "0.1"},  {"PRI3", "0.1"}, {"TAQP", "0.5"}, {"MGCL", "4.0"}, {"TEMP", "2.0"},
      {"USR1", "0.00"}, {"USR2", "0.00"}, {"DH2O", "75.3"}, {"RVOL", "100"}, {"TUBE", "1"},
      {"SLOP", "20"},   {"Pcrb", "10"},  {"Mgcl", "25"},   {"mgcl", "1.0"},  {"cus1", "User 1"}};
  for (const auto& [id, text] : shown) EXPECT_EQ(Text(id), text) << id;
  EXPECT_FALSE(page->FindSubView(FourCharCode("HELP"))->IsShown());
  Str255 status;
  notebook->GetStatusText(status);
  EXPECT_EQ(PStrToString(status), "You need a DNA sequence for primers to be found.  Return to the Sequence page to enter one.");
}

// While a field is edited: a typed key and Tab post one calculation each,
// Paste posts one, Copy, Cut and Clear none; the calculation takes the
// edited text. A calculation posted for a page that has gone does nothing.
TEST_F(ProtocolPage, EditingPostsTheCalculation) {
  Open(kNewDNAPCR);
  Edit("RVOL", "5");
  struct Case {
    const char* what;
    std::function<void()> act;
    int posted;
  } cases[] = {
      {"key", [&] { app->GetTarget()->HandleKeyEvent(KeyEventOf('0')); }, 1},
      {"Copy", [&] { app->GetTarget()->HandleMenuCommand(cCopy); }, 0},
      {"Cut", [&] { app->GetTarget()->HandleMenuCommand(cCut); }, 0},
      {"Clear", [&] { app->GetTarget()->HandleMenuCommand(cClear); }, 0},
      {"Paste", [&] { app->GetTarget()->HandleMenuCommand(cPaste); }, 1},
  };
  for (const Case& c : cases) {
    app->RunPendingCommands();
    Edit("RVOL", "5");
    c.act();
    EXPECT_EQ(PostedCalculations(), c.posted) << c.what;
  }
  app->RunPendingCommands();
  Edit("RVOL", "50");
  app->GetTarget()->HandleKeyEvent(KeyEventOf('\t'));
  EXPECT_EQ(PostedCalculations(), 1);
  app->RunPendingCommands();
  EXPECT_EQ(Text("PCRB"), "5.0");
  EXPECT_EQ(Text("DH2O"), "37.7");  // 50 - 5 - 4 x 1 - 2 x 0.05 - 0.25 - 2 - 1 = 37.65

  Edit("RVOL", "20");
  app->GetTarget()->HandleKeyEvent(KeyEventOf('0'));
  ASSERT_EQ(PostedCalculations(), 1);
  ASSERT_TRUE(notebook->ShowPrimersPage(false, false));
  app->RunPendingCommands();  // the page is gone: nothing to compute
}

// A behaviour on the page that notes, for each key reaching the page from
// the edited field, how many calculations were already waiting.
class TKeyWitness : public TBehavior {
 public:
  explicit TKeyWitness(std::function<int()> pending) : fPending(std::move(pending)) {}
  bool DoKeyEvent(const EventRecord& event) override {
    seen.push_back(fPending());
    return TBehavior::DoKeyEvent(event);
  }
  std::vector<int> seen;

 private:
  std::function<int()> fPending;
};

// Tab posts its calculation before the key goes on from the field (to the
// page and the window, which move to the next field); another key that goes
// on from the field, Return, posts it afterwards. Each posts one.
TEST_F(ProtocolPage, TabPostsBeforeItsHandlingOtherKeysAfter) {
  Open(kNewDNAPCR);
  auto* witness = new TKeyWitness([this] { return PostedCalculations(); });
  page->AddBehavior(witness);
  for (const auto& [key, before] : {std::pair{'\t', 1}, std::pair{'\r', 0}}) {
    app->RunPendingCommands();
    witness->seen.clear();
    Edit("TUBE", "2");
    app->GetTarget()->HandleKeyEvent(KeyEventOf(key));
    EXPECT_EQ(witness->seen, std::vector<int>{before}) << int(key);
    EXPECT_EQ(PostedCalculations(), 1) << int(key);
  }
  app->RunPendingCommands();
  page->RemoveBehavior(witness);
  witness->Free();
}

// Leaving the page stores every field directly: stocks of the program's
// record and the reaction record, no change to the document.
TEST_F(ProtocolPage, LeavingThePageStoresTheFields) {
  Open(kNewDNAPCR);
  const int32_t changes = document->GetChangeCount();
  Field("RVOL")->SetText("50");
  Field("Pcrb")->SetText("20");
  Field("pri5")->SetText("37.9");
  Field("mgcl")->SetText("2.5");
  Field("cus2")->SetText("Betaine");
  Field("TUBE")->SetText("32767");
  ASSERT_TRUE(notebook->ShowPrimersPage(false, false));
  app->RunPendingCommands();
  EXPECT_EQ(document->GetReactionVolume(), 50);
  EXPECT_EQ(gStockSolutions->GetBufferStock(), 20);
  EXPECT_EQ(document->GetPrimer1Conc(), 37);
  EXPECT_EQ(document->GetMgConcentration(), 2.5);
  EXPECT_EQ(document->GetProtocolSetting1(), 32767);  // the most the record's 16 bits hold
  Str255 name;
  document->GetUserReagent2Name(name);
  EXPECT_EQ(PStrToString(name), "Betaine");
  EXPECT_EQ(document->GetChangeCount(), changes);
  // Shown again from the records.
  ASSERT_TRUE(notebook->ShowRecipePage(false, false));
  page = dynamic_cast<TProtocolView*>(notebook->GetPageView(notebook->GetCurrentPage()));
  EXPECT_EQ(Text("pri5"), "37.0");
  EXPECT_EQ(Text("PCRB"), "2.5");
}

// Every field the records keep as a whole number takes 0 to 32767, as the
// Rxn Cond page's amounts do; a value beyond is refused with the validation
// alert when the field is left, the page stays and nothing is stored. The
// real magnesium final has no such limit.
TEST_F(ProtocolPage, WholeNumbersBeyondTheRecordsAreRefused) {
  Open(kNewDNAPCR);
  const char* const whole[] = {"RVOL", "TUBE", "SLOP", "Pcrb", "Datp", "datp", "Dctp", "dctp", "Dgtp",
                               "dgtp", "Dttp", "dttp", "Pri5", "pri5", "Pri3", "pri3", "Taqp", "taqp",
                               "Mgcl", "Temp", "temp", "Usr1", "usr1", "Usr2", "usr2"};
  const std::pair<const char*, int16_t> values[] = {
      {"0", kValid}, {"32767", kValid}, {"32768", kAboveMaximum}, {"40000", kAboveMaximum}, {"-1", kBelowMinimum}};
  for (const char* id : whole) {
    for (const auto& [text, code] : values) {
      Field(id)->SetText(text);
      EXPECT_EQ(Field(id)->Validate(), code) << id << " " << text;
    }
    Field(id)->SetText("1");
  }
  Field("mgcl")->SetText("40000");
  EXPECT_EQ(Field("mgcl")->Validate(), kValid);
  Field("mgcl")->SetText("1.0");

  // Typed and left: the alert in the Rxn Cond page's words, the page stays.
  ClearRecordedAlerts();
  Edit("TUBE", "40000");
  EXPECT_FALSE(notebook->ShowPrimersPage(false, false));
  ASSERT_EQ(ValidationAlerts().size(), 1u);
  EXPECT_EQ(ValidationAlerts()[0], "Please enter a number no larger than 32767.");
  EXPECT_EQ(notebook->GetCurrentPage(), 5);
  EXPECT_EQ(document->GetProtocolSetting1(), 1);
  Field("TUBE")->SetText("2");
  ASSERT_TRUE(notebook->ShowPrimersPage(false, false));
  app->RunPendingCommands();
  EXPECT_EQ(document->GetProtocolSetting1(), 2);
}

// 'MAKE' hands the hot-start text to the next text document, which opens
// with it; a titration leaves 'TUBE' as it was.
TEST_F(ProtocolPage, MakeOpensTheProtocolInATextWindow) {
  Open(kNewDNAPCR);
  Choose(page->FindSubView(FourCharCode("MAKE")), mButtonHit);
  const std::string text = Pending();
  EXPECT_EQ(text.rfind("Hot-Start PCR Amplification Protocol\r\rMake up Master Mix as follows:\r", 0), 0u);
  EXPECT_NE(text.find("       90.4 ul of Sterile H2O\r"), std::string::npos);
  const ArrayIndex before = app->GetDocumentCount();
  app->RunPendingCommands();
  ASSERT_EQ(app->GetDocumentCount(), before + 1);
  auto* window = dynamic_cast<TTEDocument*>(app->DocumentAt(app->GetDocumentCount()));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetText(), text);

  page->FindSubViewAs<TPopup>(FourCharCode("PPOP"))->SetCurrentItem(2, false);
  Choose(page->FindSubView(FourCharCode("MAKE")), mButtonHit);
  EXPECT_EQ(Pending().rfind("Magnesium Titration Protocol\r\r", 0), 0u);
  EXPECT_NE(Pending().find("     7         0.0          9.0\r"), std::string::npos);
  EXPECT_EQ(page->GetWorksheet()->GetSlot(CProtocolWorksheet::kTubesSlot), 1.0f);
  app->RunPendingCommands();
}

// A template of 500 ng/ul against its stock of 250 takes 200 ul of a
// 100 ul reaction: the water keeps its negative volume, the words beside
// it say by how much the reagents exceed the reaction volume, and Make
// Protocol refuses with the alert naming it, writing no protocol. Reagents
// that fit again take the words away.
TEST_F(ProtocolPage, ReagentsBeyondTheReactionVolumeMakeNoProtocol) {
  for (CommandNumber kind : {kNewDNAPCR, kNewCycleSequencing}) {
    SCOPED_TRACE(kind);
    Open(kind);
    ASSERT_NE(page->FindSubView(FourCharCode("OVER")), nullptr);
    if (kind == kNewCycleSequencing) Field("Pri5")->SetText("10");  // its primer's stock
    page->CalculateVolumes(false);
    EXPECT_EQ(Text("OVER"), "");
    Field("temp")->SetText("500");
    page->CalculateVolumes(false);
    const std::string water = Text("DH2O");
    ASSERT_EQ(water[0], '-');
    if (kind == kNewDNAPCR) {
      EXPECT_EQ(water, "-122.7");
    }
    const std::string words = "Reagents exceed the reaction volume by " + water.substr(1) + " ul";
    EXPECT_EQ(Text("OVER"), words);
    // The words fit their view, in its face.
    auto* over = page->FindSubViewAs<TStaticText>(FourCharCode("OVER"));
    ASSERT_NE(over, nullptr);
    ASSERT_TRUE(over->Focus());
    TextFont(over->fFont);
    TextSize(over->fSize);
    TextFace(over->fFace);
    EXPECT_LE(TextWidth(words.data(), 0, int16_t(words.size())), over->GetExtent().Width());
    if (gOrderText) DisposeHandle(gOrderText);
    gOrderText = nullptr;
    ClearRecordedAlerts();
    Choose(page->FindSubView(FourCharCode("MAKE")), mButtonHit);
    ASSERT_EQ(GetRecordedAlerts().size(), 1u);
    EXPECT_EQ(GetRecordedAlerts()[0].id, kReagentsExceedVolumeAlert);
    EXPECT_EQ(GetRecordedAlerts()[0].params[0], water.substr(1));
    EXPECT_EQ(gOrderText, nullptr);
    EXPECT_EQ(app->GetPendingCommandCount(), 0);
    Field("temp")->SetText("5");
    page->CalculateVolumes(false);
    EXPECT_EQ(Text("OVER"), "");
  }
  ClearRecordedAlerts();
}

// A reagent asked for (its final above 0) whose stock is 0 has no volume
// and the water holds its share: the words under the water name it, and
// Make Protocol refuses with the alert naming it, when the protocol
// pipettes it, writing nothing. A cycle-sequencing design's primer has no
// stock until one is typed; then the protocol pipettes it.
TEST_F(ProtocolPage, AReagentWithoutStockIsNamedAndMakesNoProtocol) {
  const auto make = [&] {
    if (gOrderText) DisposeHandle(gOrderText);
    gOrderText = nullptr;
    ClearRecordedAlerts();
    Choose(page->FindSubView(FourCharCode("MAKE")), mButtonHit);
  };
  const auto refusedNaming = [&](const std::string& name) {
    ASSERT_EQ(GetRecordedAlerts().size(), 1u);
    EXPECT_EQ(GetRecordedAlerts()[0].id, kStockMissingAlert);
    EXPECT_EQ(GetRecordedAlerts()[0].params[0], name);
    EXPECT_EQ(gOrderText, nullptr);
    EXPECT_EQ(app->GetPendingCommandCount(), 0);
  };
  const std::string noStock = " has no stock: its volume is missing, so the water is too high";

  Open(kNewCycleSequencing);
  EXPECT_EQ(Text("Pri5"), "0");
  EXPECT_EQ(Text("pri5"), "160.0");
  EXPECT_EQ(Text("PRI5"), "");
  EXPECT_EQ(Text("DH2O"), "17.0");
  EXPECT_EQ(Text("OVER"), "Forward primer" + noStock);
  make();
  refusedNaming("Forward primer");
  Field("Pri5")->SetText("10");
  page->CalculateVolumes(false);
  EXPECT_EQ(Text("OVER"), "");
  make();
  EXPECT_TRUE(GetRecordedAlerts().empty());
  // The mix, before the cycling the protocol always closes with.
  const std::string text = Pending();
  EXPECT_EQ(text.substr(0, text.find("Mix.  Overlay")),
            "Cycle Sequencing Protocol\r\r"
            "Mix the following:\r"
            "       16.7 ul of Sterile H2O\r"
            "        2.0 ul of Terminator RR premix\r"
            "        0.3 ul of Sequencing Primer Stock Solution\r"
            "        1.0 ul of Template DNA Stock Solution\r"
            "\r");
  app->RunPendingCommands();

  Open(kNewSequencing);
  EXPECT_EQ(Text("OVER"), "Forward primer" + noStock);

  // A PCR protocol refuses a stock missing for what it pipettes: the
  // magnesium titration takes its MgCl2 from its own tubes, the polymerase
  // titration its polymerase from its dilutions. A user reagent is named
  // by its own name.
  Open(kNewDNAPCR);
  EXPECT_EQ(Text("OVER"), "");
  Field("cus1")->SetText("Betaine");
  Field("usr1")->SetText("1");
  const struct {
    const char* stock;
    int16_t item;
    std::string named, refused;  // refused empty: the protocol is written
  } cases[] = {{"Mgcl", 1, "MgCl2", "MgCl2"},           {"Mgcl", 2, "MgCl2", ""},
               {"Taqp", 3, "Polymerase", ""},           {"Taqp", 2, "Polymerase", "Polymerase"},
               {"Datp", 3, "dATP", "dATP"},             {"Usr1", 1, "Betaine", "Betaine"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stock) + " " + std::to_string(c.item));
    Field(c.stock)->SetText("0");
    page->FindSubViewAs<TPopup>(FourCharCode("PPOP"))->SetCurrentItem(c.item, false);
    page->CalculateVolumes(false);
    EXPECT_EQ(Text("OVER"), c.named + noStock);
    make();
    if (c.refused.empty()) {
      EXPECT_TRUE(GetRecordedAlerts().empty());
      EXPECT_NE(gOrderText, nullptr);
      app->RunPendingCommands();
    } else {
      refusedNaming(c.refused);
    }
    Field(c.stock)->SetText("5");
  }
  ClearRecordedAlerts();
}

// The sequencing-primer page pipettes nucleotides from stocks in their
// finals' unit and writes no text; the cycle-sequencing page's template
// items set the template's stock and final and write its own text.
TEST_F(ProtocolPage, SequencingPages) {
  Open(kNewSequencing);
  EXPECT_EQ(page->GetClassName(), std::string("TSequencingPrimerProtocolView"));
  Field("RVOL")->SetText("100");
  Field("Datp")->SetText("10");
  Field("datp")->SetText("1");
  page->CalculateVolumes(false);
  EXPECT_EQ(Text("DATP"), "10.0");  // 100 x 1 / 10, no factor 1000
  if (gOrderText) DisposeHandle(gOrderText);
  gOrderText = nullptr;
  page->MakeProtocol();
  EXPECT_EQ(gOrderText, nullptr);
  EXPECT_EQ(app->GetPendingCommandCount(), 0);

  Open(kNewCycleSequencing);
  EXPECT_EQ(page->GetClassName(), std::string("TCycleSequencingProtocolView"));
  Field("RVOL")->SetText("100");
  auto* templates = page->FindSubViewAs<TPopup>(FourCharCode("TPOP"));
  templates->SetCurrentItem(2, false);
  Choose(templates, mPopupHit);
  EXPECT_EQ(Text("Temp"), "200.0");
  EXPECT_EQ(Text("temp"), "25.0");
  EXPECT_EQ(Text("TEMP"), "12.5");
  Field("Pri5")->SetText("10");
  page->CalculateVolumes(false);
  page->MakeProtocol();
  EXPECT_EQ(Pending().rfind("Cycle Sequencing Protocol\r\rMix the following:\r", 0), 0u);
  app->RunPendingCommands();
}

}  // namespace
