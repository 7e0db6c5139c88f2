// The primer-selection pages in the started program: every kind's
// parameter tab builds its page class from its description (and the other
// of its two pages after a swap), leaving a page hands the changed values
// to the document and announces the edit only when something was stored,
// the fields check each other, 'MORE' stores before the swap, and the
// reset buttons write the record without set-data events.
#include "converter/documents/AlleleSpecificPCRDocument.h"
#include "converter/documents/AssayDocuments.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/MultiplexDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/notebook/SelectionPages.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/TEditText.h"
#include "platform/classlib/tests/FieldTestKit.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts the document's announcements of one change.
class TChangeWatcher : public TObject {
 public:
  explicit TChangeWatcher(ChangeID watched) : fWatched(watched) {}
  void DoUpdate(ChangeID change, TObject*, TObject*) override {
    if (change == fWatched) ++count;
  }
  int count = 0;

 private:
  ChangeID fWatched;
};

struct SelectionPages : StartedProgram {
  std::unique_ptr<TDNAPCRDocument> document;
  TDocumentNotebook* notebook = nullptr;

  void Make(int32_t kindCommand) {
    document.reset(dynamic_cast<TDNAPCRDocument*>(MakeDocumentForCommand(kindCommand, nullptr)));
    ASSERT_NE(document, nullptr);
    document->MakeWindows();
    notebook = document->GetNotebook();
    ASSERT_NE(notebook, nullptr);
    document->WindowAt(0)->Open();
    notebook->ShowPage(1);
    app->RunPendingCommands();
  }
  ~SelectionPages() override {
    if (document) document->Close();
    document.release();
  }
  TPrimerSelectionViewParent* Page() const {
    return dynamic_cast<TPrimerSelectionViewParent*>(notebook->GetPageView(1));
  }
  TView* Field(const char (&id)[5]) const { return Page()->FindSubView(FourCharCode(id)); }
  void Type(const char (&id)[5], const std::string& text) {
    auto* field = dynamic_cast<TEditText*>(Field(id));
    ASSERT_NE(field, nullptr) << id;
    field->SetText(text);
  }
  std::string Shown(const char (&id)[5]) const {
    auto* field = dynamic_cast<TEditText*>(Field(id));
    return field ? field->GetEditText() : "?";
  }
  void Press(const char (&id)[5]) {
    auto* button = dynamic_cast<TControl*>(Field(id));
    ASSERT_NE(button, nullptr) << id;
    button->DoHit();
  }
  // Leaves the parameters page for the sequence page.
  void Leave() {
    notebook->ShowPage(0);
    app->RunPendingCommands();
  }
};

TEST_F(SelectionPages, EachKindsTabBuildsItsPagesAfterTheStartUpRegisteredThem) {
  const std::vector<std::string>& log = app->GetStartupLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "RegisterSelectionViewClasses"), log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), "-RegisterSelectionViewClasses"), log.end());
  const struct {
    int32_t command;
    const char* page;
    const char* other;  // after a swap; null without a second page
  } kKinds[] = {
      {10001, "TPrimerSelectionView", "TIntensePrimerSelectionView"},
      {10002, "TPrimerSelectionView", "TIntensePrimerSelectionView"},
      {10003, "TPrimerSelectionView", "TIntensePrimerSelectionView"},
      {10004, "TAlleleSpecificPrimerSelectionView", "TPrimerSelectionView"},
      {10005, "TMultiplexPrimerSelection", nullptr},
      {10012, "TTaqManPrimerSelectionView", "TIntenseTaqManPrimerSelectionView"},
      {10016, "TTaqManPrimerSelectionView", "TIntenseTaqManPrimerSelectionView"},
      {10006, "TSequencingPrimerSelectionView", nullptr},
      {10013, "TSequencingPrimerSelectionView", nullptr},
  };
  for (const auto& kind : kKinds) {
    Make(kind.command);
    ASSERT_NE(Page(), nullptr) << kind.command;
    EXPECT_EQ(Page()->GetClassName(), std::string(kind.page)) << kind.command;
    // The help button is hidden, the 'MORE' button only where there is a
    // second page, the status line says where to go next.
    EXPECT_FALSE(Field("HELP")->IsShown()) << kind.command;
    EXPECT_EQ(Field("MORE") != nullptr, kind.other != nullptr) << kind.command;
    Str255 status;
    notebook->GetStatusText(status);
    EXPECT_EQ(PStrToString(status), SelectionStatusText(false)) << kind.command;
    if (kind.other) {
      Press("MORE");
      app->RunPendingCommands();
      ASSERT_NE(Page(), nullptr) << kind.command;
      EXPECT_EQ(Page()->GetClassName(), std::string(kind.other)) << kind.command;
    }
    document->Close();
    document.release();
  }
}

TEST_F(SelectionPages, LeavingStoresWhatChangedAsTheFieldShowsIt) {
  Make(10001);
  notebook->SwapParameterPages();  // the extended page
  app->RunPendingCommands();
  ASSERT_EQ(Page()->GetClassName(), std::string("TIntensePrimerSelectionView"));
  CPCRParamRecord& record = *document->GetParamRecord();
  TChangeWatcher edits(kSearchParamsEditedChange);
  document->AddDependent(&edits);

  // Nothing changed: no edit announced.
  Leave();
  EXPECT_EQ(edits.count, 0);

  // A stored 0.29 shows 29 and stays; a tail changed only in case is not
  // stored; a stored 0.857 shows 85.
  record.fMaxPercentMatch = 0.29;
  Str255 tail;
  PStrFromBytes(tail, "gatc");
  document->SetForwardTail(tail);
  notebook->ShowPage(1);
  app->RunPendingCommands();
  EXPECT_EQ(Shown("%MCH"), "29");
  Type("FPRE", "GATC");
  Leave();
  EXPECT_EQ(double(record.fMaxPercentMatch), 0.29);
  document->GetForwardTail(tail);
  EXPECT_EQ(PStrToString(tail), "gatc");
  EXPECT_EQ(edits.count, 0);

  record.fMaxPercentMatch = 0.857;
  notebook->ShowPage(1);
  app->RunPendingCommands();
  EXPECT_EQ(Shown("%MCH"), "85");
  // 85 is what it shows: no change. 70 stores 0.70, a new maximum Tm its
  // whole number, and the edit is announced once.
  Leave();
  EXPECT_EQ(double(record.fMaxPercentMatch), 0.857);
  notebook->ShowPage(1);
  app->RunPendingCommands();
  Type("%MCH", "70");
  Type("MAXT", "71");
  Leave();
  EXPECT_EQ(double(record.fMaxPercentMatch), 0.70);
  EXPECT_EQ(double(record.fMaxPrimerTm), 71.0);
  EXPECT_EQ(edits.count, 1);
  document->RemoveDependent(&edits);
}

TEST_F(SelectionPages, FieldsCheckEachOtherAndMoreStoresBeforeTheSwap) {
  Make(10001);
  Type("MINT", "55");
  Type("OPTT", "60");
  Type("MAXT", "58");
  auto* maxTm = dynamic_cast<TEditText*>(Field("MAXT"));
  auto* optTm = dynamic_cast<TEditText*>(Field("OPTT"));
  EXPECT_EQ(maxTm->Validate(), 2);
  EXPECT_EQ(optTm->Validate(), 3);
  Type("MAXT", "65");
  EXPECT_EQ(maxTm->Validate(), 0);
  Type("MING", "60");
  Type("MAXG", "40");
  EXPECT_EQ(dynamic_cast<TEditText*>(Field("MAXG"))->Validate(), 2);
  Type("MAXG", "70");

  // 'MORE' hands the page's values to the document before the other page
  // is shown.
  Type("AMXL", "777");
  Press("MORE");
  EXPECT_EQ(document->GetMaxAmpliconLength(), 777);
  EXPECT_EQ(document->GetMaxPrimerTm(), 65);
  app->RunPendingCommands();
  EXPECT_EQ(Page()->GetClassName(), std::string("TIntensePrimerSelectionView"));
  EXPECT_EQ(Shown("AMXL"), "777");
}

// The alert of a value out of order names the other field's value it has
// to keep to, for a value too small and one too large alike.
TEST_F(SelectionPages, TheAlertNamesTheOtherFieldsValue) {
  Make(10001);
  const struct {
    const char* minimum;
    const char* optimum;
    const char* maximum;
    const char (&field)[5];
    const char* typed;
    const char* words;
  } cases[] = {
      {"40", "40", "60", "MAXT", "30", "Please enter a number no smaller than 40."},
      {"40", "50", "60", "MAXT", "45", "Please enter a number no smaller than 50."},
      {"40", "50", "60", "MINT", "55", "Please enter a number no larger than 50."},
      {"40", "50", "60", "OPTT", "65", "Please enter a number no larger than 60."},
      {"40", "50", "60", "OPTT", "35", "Please enter a number no smaller than 40."},
  };
  for (const auto& c : cases) {
    Type("MINT", c.minimum);
    Type("OPTT", c.optimum);
    Type("MAXT", c.maximum);
    Type(c.field, c.typed);
    ClearRecordedAlerts();
    EXPECT_NE(dynamic_cast<TEditText*>(Field(c.field))->CheckEntry(), 0) << c.field << " " << c.typed;
    ASSERT_EQ(GetRecordedAlerts().size(), 1u) << c.field << " " << c.typed;
    EXPECT_EQ(GetRecordedAlerts()[0].params[0], c.words) << c.field << " " << c.typed;
  }
  Type("MAXT", "60");
  // The pairs name theirs too: %GC and the amplicon's length.
  Type("MING", "45");
  Type("MAXG", "30");
  Type("AMNL", "300");
  Type("AMXL", "200");
  const std::pair<const char*, const char*> pairs[] = {
      {"MAXG", "Please enter a number no smaller than 45."},
      {"AMXL", "Please enter a number no smaller than 300."},
      {"AMNL", "Please enter a number no larger than 200."},
  };
  for (const auto& [id, words] : pairs) {
    ClearRecordedAlerts();
    auto* field = dynamic_cast<TEditText*>(Page()->FindSubView(FieldCodeOf(id)));
    ASSERT_NE(field, nullptr) << id;
    EXPECT_NE(field->CheckEntry(), 0) << id;
    ASSERT_EQ(GetRecordedAlerts().size(), 1u) << id;
    EXPECT_EQ(GetRecordedAlerts()[0].params[0], words) << id;
  }
}

// A value out of order with another field is reported and gives way to
// the field's last value that passed, whether the user leaves the field
// for another (a click, or Tab as the window hands it on) or for another
// tab; the field stays the one edited. A text that is no number stays for
// the user to mend.
TEST_F(SelectionPages, AnOutOfOrderValueGivesWayToTheLastOneThatPassed) {
  Make(10001);
  Type("MINT", "55");
  Type("OPTT", "60");
  Type("MAXT", "65");
  auto* maxTm = dynamic_cast<TEditText*>(Field("MAXT"));
  auto* optTm = dynamic_cast<TEditText*>(Field("OPTT"));
  const struct {
    const char* typed;
    std::function<void()> leave;
    const char* shown;
  } cases[] = {
      {"50", [&] { optTm->BecomeTarget(); }, "65"},
      {"52", [&] { app->GetTarget()->HandleKeyEvent(KeyEventOf('\t')); }, "65"},
      {"58", [&] { notebook->ShowPage(0); }, "65"},
      {"x", [&] { optTm->BecomeTarget(); }, "x"},
  };
  for (const auto& c : cases) {
    ClearRecordedAlerts();
    ASSERT_TRUE(maxTm->IsTarget() || maxTm->BecomeTarget()) << c.typed;
    maxTm->SetText(c.typed);
    c.leave();
    app->RunPendingCommands();
    ASSERT_EQ(GetRecordedAlerts().size(), 1u) << c.typed;
    EXPECT_EQ(GetRecordedAlerts()[0].id, kValidationAlertID) << c.typed;
    EXPECT_TRUE(maxTm->IsTarget()) << c.typed;
    EXPECT_EQ(notebook->GetCurrentPage(), 1) << c.typed;
    EXPECT_EQ(Shown("MAXT"), c.shown) << c.typed;
  }
  // A value that passes: Tab moves to the page's next field, Shift+Tab back.
  maxTm->SetText("66");
  ASSERT_TRUE(app->GetTarget()->HandleKeyEvent(KeyEventOf('\t')));
  auto* next = dynamic_cast<TEditText*>(app->GetTarget());
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, maxTm);
  EXPECT_EQ(next->GetSuperView(), maxTm->GetSuperView());
  EventRecord back = KeyEventOf('\t');
  back.modifiers |= shiftKey;
  ASSERT_TRUE(app->GetTarget()->HandleKeyEvent(back));
  EXPECT_EQ(app->GetTarget(), maxTm);
  Leave();
  EXPECT_EQ(document->GetMaxPrimerTm(), 66);
}

TEST_F(SelectionPages, TheResetButtonsWriteTheRecordWithoutEvents) {
  Make(10001);
  CPCRParamRecord& record = *document->GetParamRecord();
  CPCRParamRecord builtIn;
  builtIn.SetDefaults();
  const int32_t preferred = record.fMaxAmpliconLength;
  ASSERT_NE(preferred, builtIn.fMaxAmpliconLength);
  record.fMaxAmpliconLength = 999;
  const int32_t changes = document->GetChangeCount();
  Press("FACT");
  EXPECT_EQ(record.fMaxAmpliconLength, builtIn.fMaxAmpliconLength);
  EXPECT_EQ(Shown("AMXL"), std::to_string(builtIn.fMaxAmpliconLength));
  Press("DFLT");
  EXPECT_EQ(record.fMaxAmpliconLength, preferred);
  EXPECT_EQ(Shown("AMXL"), std::to_string(preferred));
  EXPECT_EQ(document->GetChangeCount(), changes);
  // The entry fields were widened 8 pixels to the left when built.
  EXPECT_EQ(Field("MINT")->GetFrame().left, 196 - 8);
}

// The kinds' own settings and the tails are written straight into the
// document when the page is left.
TEST_F(SelectionPages, TheKindsSettingsAreWrittenDirectly) {
  Make(10005);  // multiplex
  auto* multiplex = dynamic_cast<TMultiplexPCRDocument*>(document.get());
  ASSERT_NE(multiplex, nullptr);
  dynamic_cast<TPopup*>(Field("LAST"))->SetCurrentItem(3, false);
  Type("SPAC", "321");
  Type("DIF2", "7");
  Type("RPRE", "ACGT");
  Leave();
  EXPECT_EQ(multiplex->GetThreePrimeEndPreference(), 3);
  EXPECT_EQ(multiplex->GetMinAmpliconSpacing(), 321);
  EXPECT_EQ(multiplex->GetMaxTmDiffBetweenSets(), 7);
  Str255 tail;
  document->GetReverseTail(tail);
  EXPECT_EQ(PStrToString(tail), "ACGT");
  document->Close();
  document.release();

  Make(10004);  // allele-specific
  Type("DISC", "12");
  Leave();
  EXPECT_EQ(dynamic_cast<TAlleleSpecificPCRDocument*>(document.get())->GetDiscriminationWindow(), 12);
  document->Close();
  document.release();

  Make(10012);  // TaqMan
  auto* taqman = dynamic_cast<TTaqManDocument*>(document.get());
  ASSERT_NE(taqman, nullptr);
  Type("TQTM", "7.5");
  dynamic_cast<TControl*>(Field("NO G"))->SetValue(taqman->GetNoFiveG() ? 0 : 1, false);
  const bool noG = !taqman->GetNoFiveG();
  Leave();
  EXPECT_EQ(taqman->GetProbeTmOffset(), double(7.5f));
  EXPECT_EQ(taqman->GetNoFiveG(), noG);
}

}  // namespace
