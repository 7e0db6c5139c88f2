// The reaction-condition pages in the started program: the PCR and the
// sequencing kinds build their page, the fields follow each other while
// the user types (keys and editing commands reaching the field post the
// recalculation, Tab and Copy do not), a template kind and a buffer preset
// fill their fields, a refused text gives way to the last one that passed,
// and leaving the page hands the amounts to the document as whole numbers.
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/model/results/PCRResults.h"
#include "converter/notebook/FieldText.h"
#include "converter/notebook/ReactionPages.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TEditText.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace {

struct ReactionPages : StartedProgram {
  std::unique_ptr<TDNAPCRDocument> document;
  TDocumentNotebook* notebook = nullptr;

  void Make(int32_t kindCommand) {
    document.reset(dynamic_cast<TDNAPCRDocument*>(MakeDocumentForCommand(kindCommand, nullptr)));
    ASSERT_NE(document, nullptr);
    Show();
  }
  void Show() {
    if (document->CountWindows() == 0) document->MakeWindows();
    notebook = document->GetNotebook();
    ASSERT_NE(notebook, nullptr);
    document->WindowAt(0)->Open();
    notebook->ShowPage(2);
    app->RunPendingCommands();
  }
  ~ReactionPages() override {
    if (document) document->Close();
    document.release();
  }
  TSequencingRxnCondView* Page() const { return dynamic_cast<TSequencingRxnCondView*>(notebook->GetPageView(2)); }
  TView* Field(const char (&id)[5]) const { return Page()->FindSubView(FourCharCode(id)); }
  TEditText* Entry(const char (&id)[5]) const { return dynamic_cast<TEditText*>(Field(id)); }
  std::string Shown(const char (&id)[5]) const {
    if (TEditText* field = Entry(id)) return field->GetEditText();
    TView* view = Field(id);
    return view ? view->GetText() : "?";
  }
  // Types into the field as a person does: the field becomes the target
  // (its text selected), each key reaches it, the posted commands run.
  void Type(const char (&id)[5], const std::string& text) {
    TEditText* field = Entry(id);
    ASSERT_NE(field, nullptr) << id;
    ASSERT_TRUE(field->BecomeTarget()) << id;
    for (char c : text) Key(field, c);
    app->RunPendingCommands();
  }
  // Puts the text into the field as one edit and lets the page
  // recalculate from it, as after a key.
  void Enter(const char (&id)[5], const std::string& text) {
    TEditText* field = Entry(id);
    ASSERT_NE(field, nullptr) << id;
    ASSERT_TRUE(field->IsTarget() || field->BecomeTarget()) << id;
    field->GetFloatingEditor()->SetText(text);
    Page()->PostRecalculation(field);
    app->RunPendingCommands();
  }
  // The one alert shown since the last clearing: the validation alert's
  // words.
  std::string AlertWords() const {
    if (GetRecordedAlerts().size() != 1 || GetRecordedAlerts()[0].id != kValidationAlertID) return "?";
    return GetRecordedAlerts()[0].params[0];
  }
  void Key(TEditText* field, char c) {
    EventRecord event;
    event.what = keyDown;
    event.message = uint8_t(c);
    field->HandleKeyEvent(event);
  }
  void Press(const char (&id)[5]) {
    auto* button = dynamic_cast<TControl*>(Field(id));
    ASSERT_NE(button, nullptr) << id;
    button->DoHit();
  }
  void Choose(const char (&id)[5], int16_t item) {
    auto* popup = dynamic_cast<TPopup*>(Field(id));
    ASSERT_NE(popup, nullptr) << id;
    popup->SetCurrentItem(item, false);
    popup->DoHit();
  }
};

TEST_F(ReactionPages, ThePCRAndSequencingKindsBuildTheirPage) {
  const struct {
    int32_t command;
    const char* page;
  } kKinds[] = {{10001, "TRxnCondView"}, {10012, "TRxnCondView"}, {10013, "TSequencingRxnCondView"},
                {10006, "TSequencingRxnCondView"}};
  for (const auto& kind : kKinds) {
    Make(kind.command);
    ASSERT_NE(Page(), nullptr) << kind.command;
    EXPECT_STREQ(Page()->GetClassName(), kind.page);
    EXPECT_FALSE(Field("HELP")->IsShown());
    // A new document: template kind 1 ("As Entered", no sequence: no
    // weight, no molar amount), the kind's default buffer preset.
    EXPECT_EQ(dynamic_cast<TPopup*>(Field("T MW"))->GetCurrentItem(), 1);
    EXPECT_EQ(dynamic_cast<TPopup*>(Field("T MW"))->GetItems()[0], "As Entered (0 Daltons)");
    EXPECT_EQ(dynamic_cast<TPopup*>(Field("ENZ "))->GetCurrentItem(), document->GetDefaultBufferPreset());
    EXPECT_EQ(Shown("MANT"), "0");
    EXPECT_EQ(Shown("TMOL"), "0");
    EXPECT_EQ(Field("RMOL") != nullptr, std::string(kind.page) == "TRxnCondView");
    document->Close();
    document.release();
  }
}

// Template kind 2 shows 3.2 x 10^7; the molar amount is then computed with
// the 32,000,000 read back from the two fields. Each key but Tab posts the
// recalculation, Copy posts none, Paste does; the page recalculates from
// the text as the key left it.
TEST_F(ReactionPages, TheFieldsFollowWhatIsTyped) {
  Make(10001);
  Choose("T MW", 2);
  EXPECT_EQ(Shown("MANT"), "3.2");
  EXPECT_EQ(Shown("EXPO"), "7");
  EXPECT_EQ(Page()->GetTemplateWeight(), double(3.2f) * 1e7);
  Type("TCNC", "5");
  EXPECT_EQ(Shown("T OD"), "0.1");
  // 5 x 10^12 / 32,000,000 fM = 156.25 pM.
  EXPECT_EQ(Shown("TMOL"), "156.3");
  EXPECT_EQ(Shown("sta4"), "pM");

  TEditText* od = Entry("T OD");
  ASSERT_TRUE(od->BecomeTarget());
  od->GetFloatingEditor()->SetText("0.2");
  Key(od, '\t');
  app->RunPendingCommands();
  EXPECT_EQ(Shown("TCNC"), "5");  // Tab: nothing recalculated
  EXPECT_FALSE(od->IsTarget());    // it moved on to the next field
  ASSERT_TRUE(od->BecomeTarget());
  app->RunPendingCommands();
  EXPECT_EQ(Shown("TCNC"), "5");
  od->HandleMenuCommand(cCopy);
  app->RunPendingCommands();
  EXPECT_EQ(Shown("TCNC"), "5");  // Copy: nothing either
  od->HandleMenuCommand(cPaste);
  app->RunPendingCommands();
  EXPECT_EQ(Shown("TCNC"), "10.0");  // Paste: from the field's text
  EXPECT_EQ(Shown("TMOL"), "312.5");

  // A molar amount in the unit shown gives the concentration back.
  Type("TMOL", "156.25");
  EXPECT_EQ(Shown("TCNC"), "5.0");

  // With no pair selected the primer weight is 0: a concentration leaves
  // the amount, an amount shows a concentration of 0.
  const std::string amount = Shown("FMOL");
  Type("FCNC", "12");
  EXPECT_EQ(Shown("F OD"), "0.3");
  EXPECT_EQ(Shown("FMOL"), amount);
  Type("FMOL", "40");
  EXPECT_EQ(Shown("FCNC"), "0.00");
}

// A text the field refuses is reported, the last text that passed comes
// back, and the page recalculates from it.
TEST_F(ReactionPages, ARefusedTextGivesWayToTheLastOneThatPassed) {
  Make(10001);
  Choose("T MW", 2);
  Type("TCNC", "5");
  ClearRecordedAlerts();
  Type("TCNC", "5x");
  ASSERT_FALSE(GetRecordedAlerts().empty());
  EXPECT_EQ(GetRecordedAlerts()[0].id, kValidationAlertID);
  EXPECT_EQ(Shown("TCNC"), "5");
  EXPECT_EQ(Shown("T OD"), "0.1");
  EXPECT_EQ(Shown("TMOL"), "156.3");
}

// A preset sets the forward amount, salt and magnesium and leaves the
// reverse amount; the defaults forget both remembered items, and a page
// made afterwards shows template kind 1 and leaves the weight fields as
// they are without a sequence.
TEST_F(ReactionPages, PresetsDefaultsAndTheRememberedItems) {
  Make(10001);
  const std::string reverse = Shown("RMOL");
  Choose("ENZ ", 2);
  EXPECT_EQ(Shown("FMOL"), "50.0");
  EXPECT_EQ(Shown("NACL"), "10.0");
  EXPECT_EQ(Shown("MG++"), "2.0");
  EXPECT_EQ(Shown("RMOL"), reverse);
  Choose("T MW", 3);
  notebook->ShowPage(0);
  app->RunPendingCommands();
  EXPECT_EQ(document->GetBufferPresetItem(), 2);
  EXPECT_EQ(document->GetTemplateKindItem(), 3);
  EXPECT_EQ(document->GetSaltConcentration(), double(10.0f));

  notebook->ShowPage(2);
  app->RunPendingCommands();
  EXPECT_EQ(dynamic_cast<TPopup*>(Field("ENZ "))->GetCurrentItem(), 2);
  EXPECT_EQ(Shown("EXPO"), "9");
  Press("DFLT");
  EXPECT_EQ(document->GetBufferPresetItem(), -1);
  EXPECT_EQ(document->GetTemplateKindItem(), -1);
  notebook->ShowPage(0);
  app->RunPendingCommands();
  document->SetTemplateKindItem(-1);
  notebook->ShowPage(2);
  app->RunPendingCommands();
  EXPECT_EQ(dynamic_cast<TPopup*>(Field("T MW"))->GetCurrentItem(), 1);
  EXPECT_EQ(Shown("MANT"), "0");
  EXPECT_EQ(Shown("TMOL"), "0");
}

// Leaving the page hands the amounts over as whole numbers: 5.5 against a
// stored 5 is no change.
TEST_F(ReactionPages, LeavingStoresTheAmountsAsWholeNumbers) {
  Make(10001);
  document->CPCRRXNParams::SetTemplateConc(5);
  notebook->ShowPage(0);
  notebook->ShowPage(2);
  app->RunPendingCommands();
  Type("TCNC", "5.5");
  Type("FMOL", "60.7");
  notebook->ShowPage(0);
  app->RunPendingCommands();
  EXPECT_EQ(document->GetTemplateConc(), 5);
  EXPECT_EQ(document->GetPrimer1Conc(), 60);
}

// The record holds the template and primer amounts in 16 bits: a larger
// amount is refused with the alert naming the limit, the field shows its
// last value again, and leaving the page stores nothing and keeps the
// design's pairs.
TEST_F(ReactionPages, AnAmountTheRecordCannotHoldIsRefusedAndResetsNothing) {
  document.reset(DesignedDocument(false));
  Show();
  const int32_t pairs = document->GetPCRResults()->GetPairCount();
  ASSERT_GT(pairs, 0);
  const int16_t stored[3] = {document->GetTemplateConc(), document->GetPrimer1Conc(), document->GetPrimer2Conc()};
  const struct {
    const char (&field)[5];
    const char* typed;
  } cases[] = {{"TCNC", "70000"}, {"TCNC", "40000"}, {"FMOL", "40000"}, {"RMOL", "100000"}};
  for (const auto& c : cases) {
    const std::string before = Shown(c.field);
    ClearRecordedAlerts();
    Enter(c.field, c.typed);
    EXPECT_EQ(AlertWords(), "Please enter a number no larger than 32767.") << c.field << " " << c.typed;
    EXPECT_EQ(Shown(c.field), before) << c.field << " " << c.typed;
  }
  notebook->ShowPage(0);
  app->RunPendingCommands();
  EXPECT_EQ(document->GetTemplateConc(), stored[0]);
  EXPECT_EQ(document->GetPrimer1Conc(), stored[1]);
  EXPECT_EQ(document->GetPrimer2Conc(), stored[2]);
  EXPECT_EQ(document->GetPCRResults()->GetPairCount(), pairs);
}

// A coupled field's edit that gives another field of its three a value
// that field cannot take (beyond its range, or beyond 32 bits) is refused
// with the alert naming that field's limit, and the three fields and the
// unit show again what they showed before.
TEST_F(ReactionPages, AnEditGivingAnotherFieldAValueItCannotTakeIsRefused) {
  document.reset(DesignedDocument(false));
  Show();
  Choose("T MW", 2);  // 3.2 x 10^7 daltons
  // The three fields of the template or of the forward primer, and the
  // template's unit.
  auto three = [this](bool primer) {
    return primer ? std::array{Shown("FCNC"), Shown("F OD"), Shown("FMOL"), Shown("sta4")}
                  : std::array{Shown("TCNC"), Shown("T OD"), Shown("TMOL"), Shown("sta4")};
  };
  const struct {
    const char (&start)[5];
    const char* startText;
    const char (&field)[5];
    const char* typed;
    bool primer;
  } cases[] = {
      // 2,000,000 pM: 64,000 ng/ul.
      {"TCNC", "5", "TMOL", "2000000", false},
      // OD 1000: 50,000 ng/ul.
      {"TCNC", "5", "T OD", "1000", false},
      // 900,000,000 uM: beyond 2^31 ng/ul.
      {"TCNC", "32767", "TMOL", "900000000", false},
      // A primer concentration giving an amount beyond the record's.
      {"FMOL", "50", "FCNC", "100000", true},
  };
  for (const auto& c : cases) {
    Enter(c.start, c.startText);
    const auto agreed = three(c.primer);
    ClearRecordedAlerts();
    Enter(c.field, c.typed);
    EXPECT_EQ(AlertWords(), "Please enter a number no larger than 32767.") << c.field << " " << c.typed;
    EXPECT_EQ(three(c.primer), agreed) << c.field << " " << c.typed;
  }
  // A mantissa giving a molar amount beyond its field is refused the same
  // way, the mantissa back with the rest.
  Enter("TCNC", "32767");
  Enter("EXPO", "0");
  const auto agreed = three(false);
  const std::string mantissa = Shown("MANT");
  ClearRecordedAlerts();
  Enter("MANT", "0.001");
  EXPECT_EQ(AlertWords(), "Please enter a number no larger than 1000000000.");
  EXPECT_EQ(three(false), agreed);
  EXPECT_EQ(Shown("MANT"), mantissa);
}

// A selected pair's primers give their weights, and the amounts follow.
TEST_F(ReactionPages, TheSelectedPairsWeightsAreShown) {
  document.reset(DesignedDocument(false));
  Show();
  const CPCRResults& results = *document->GetPCRResults();
  ASSERT_GT(results.GetSelectedForwardMW(), 0);
  EXPECT_EQ(Shown("F MW"), std::to_string(results.GetSelectedForwardMW()));
  EXPECT_EQ(Shown("R MW"), std::to_string(results.GetSelectedReverseMW()));
  Type("FCNC", "60");
  EXPECT_EQ(Shown("FMOL"), FormatFloatValue(float(60.0 * 1000000 / results.GetSelectedForwardMW())));
  // Another pair selected (change 2003): the weights follow, and the
  // concentrations follow the amounts with them.
  const int32_t before = results.GetSelectedForwardMW();
  int32_t other = 1;
  for (; other <= results.GetPairCount(); ++other) {
    document->GetPCRResults()->SelectPair(other);
    if (results.GetSelectedForwardMW() != before) break;
  }
  ASSERT_NE(results.GetSelectedForwardMW(), before);
  document->PairSelectionChanged();
  EXPECT_EQ(Shown("F MW"), std::to_string(results.GetSelectedForwardMW()));
  EXPECT_EQ(Shown("R MW"), std::to_string(results.GetSelectedReverseMW()));
  EXPECT_EQ(Shown("FCNC"),
            FormatFloatValue(float(double(FloatValueOf(Shown("FMOL"))) * results.GetSelectedForwardMW() / 1000000)));
}

}  // namespace
