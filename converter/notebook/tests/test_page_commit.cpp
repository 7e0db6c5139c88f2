// What is typed on the page shown reaches the document before it is saved,
// asked about at its close, or searched, as leaving the page hands it over:
// a design reopened from the archive saves into its record without a
// dialog (so that no window deactivation hands the page over first), and a
// value the page's field refuses stops the save with the field's alert.
#include "converter/archive/ArchiveDocument.h"
#include "converter/archive/DocRecords.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/notebook/NotebookView.h"
#include "converter/notebook/Validation.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/Clipboard.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TEditText.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

// The program started with its archive open, and a designed document
// stored in it, then opened from the archive as the archive window opens
// it: its record attached, its window shown.
struct PageCommit : StartedProgram {
  TDNAPCRDocument* document = nullptr;
  TDocumentNotebook* notebook = nullptr;
  NeoID recordID = 0;

  PageCommit() {
    ClearScriptedAlertAnswers();
    app->OpenStartupDocuments();
    {
      std::unique_ptr<TDNAPCRDocument> designed(DesignedDocument(false));
      designed->SaveToArchive(kRecordForBatch);  // no names dialog
    }
    gDatabaseDocument->SetSelectedRow(1);
    app->PostCommandNumber(10101);
    app->RunPendingCommands();
    for (ArrayIndex i = 1; i <= app->GetDocumentCount() && !document; ++i)
      document = dynamic_cast<TDNAPCRDocument*>(app->DocumentAt(i));
  }
  ~PageCommit() override { ClearScriptedAlertAnswers(); }
  void SetUp() override {
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->GetStoredRecord(), nullptr);
    recordID = document->GetStoredRecord()->fID;
    notebook = document->GetNotebook();
    ASSERT_NE(notebook, nullptr);
    ASSERT_EQ(document->GetChangeCount(), 0);
  }
  // Shows the page and types the text into its field, made the target (as
  // a click in it does), without leaving the field.
  void TypeOnPage(int16_t page, const char (&id)[5], const std::string& text) {
    notebook->ShowPage(page);
    app->RunPendingCommands();
    TView* view = notebook->GetPageView(page);
    ASSERT_NE(view, nullptr) << page;
    auto* field = dynamic_cast<TEditText*>(view->FindSubView(FourCharCode(id)));
    ASSERT_NE(field, nullptr) << id;
    ASSERT_TRUE(field->IsTarget() || field->BecomeTarget()) << id;
    field->SetText(text);
  }
  // The document's record as the archive holds it.
  template <typename F>
  void WithStoredRecord(F&& check) {
    auto* record = dynamic_cast<CPCRDocData*>(gDatabaseDocument->FindDocument(recordID));
    ASSERT_NE(record, nullptr);
    check(*record);
    record->decRefCnt();
  }
  bool DocumentOpen() const {
    for (ArrayIndex i = 1; i <= app->GetDocumentCount(); ++i)
      if (app->DocumentAt(i) == document) return true;
    return false;
  }
};

// A typed value of each page that hands its values over when left, and
// where the archive's record keeps it.
struct TypedValue {
  const char* name;
  int16_t page;
  char field[5];
  const char* text;
  std::function<double(const CPCRParamRecord&)> stored;
  double value;
};

const TypedValue kTypedValues[] = {
    {"Params' Minimum Tm", 1, "MINT", "47", [](const CPCRParamRecord& p) { return double(p.fMinPrimerTm); }, 47},
    {"Rxn Cond's salt", 2, "NACL", "75", [](const CPCRParamRecord& p) { return double(p.fSaltConcentration); }, 75},
    {"Results' salt", 6, "NACL", "65", [](const CPCRParamRecord& p) { return double(p.fSaltConcentration); }, 65},
};

TEST_F(PageCommit, ControlSSavesWhatIsTypedOnThePageShown) {
  for (const TypedValue& typed : kTypedValues) {
    SCOPED_TRACE(typed.name);
    TypeOnPage(typed.page, typed.field, typed.text);
    EXPECT_TRUE(document->HandleMenuCommand(cSave));
    EXPECT_EQ(document->GetChangeCount(), 0);
    EXPECT_EQ(notebook->GetCurrentPage(), typed.page);
    WithStoredRecord([&](CPCRDocData& record) { EXPECT_EQ(typed.stored(record.GetSearchParams()), typed.value); });
    EXPECT_TRUE(GetRecordedAlerts().empty());
  }
}

TEST_F(PageCommit, FindPrimersNowSearchesWithWhatIsTypedOnThePageShown) {
  for (const TypedValue& typed : kTypedValues) {
    SCOPED_TRACE(typed.name);
    TypeOnPage(typed.page, typed.field, typed.text);
    EXPECT_TRUE(document->HandleMenuCommand(kFindNowMenuCommand));
    EXPECT_EQ(typed.stored(*document->GetParamRecord()), typed.value);
  }
}

// Each kind's Find command takes the value typed on its Params page.
TEST_F(PageCommit, EachKindsFindTakesTheValueTypedOnParams) {
  for (int32_t kind : {10001, 10012, 10016}) {
    SCOPED_TRACE(kind);
    // The application frees it at its end.
    auto* made = dynamic_cast<TDNAPCRDocument*>(MakeDocumentForCommand(kind, nullptr));
    ASSERT_NE(made, nullptr);
    made->MakeWindows();
    made->WindowAt(0)->Open();
    TDocumentNotebook* shown = made->GetNotebook();
    shown->ShowPage(1);
    app->RunPendingCommands();
    auto* field = dynamic_cast<TEditText*>(shown->GetPageView(1)->FindSubView(FourCharCode("MINT")));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->IsTarget());
    field->SetText("46");
    EXPECT_TRUE(made->HandleMenuCommand(kFindNowMenuCommand));
    EXPECT_EQ(double(made->GetParamRecord()->fMinPrimerTm), 46);
    made->Close();
  }
}

// The close's question sees the typed value as a change, and its Save
// keeps it: a reopened design goes into its record, without a dialog.
TEST_F(PageCommit, TheClosesQuestionAsksAboutAndSavesWhatIsTyped) {
  TypeOnPage(1, "MINT", "47");
  ScriptAlertAnswer(kSaveChangesSave);
  document->WindowAt(0)->HandleMenuCommand(cClose);
  EXPECT_FALSE(DocumentOpen());
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, kSaveChangesAlertID);
  WithStoredRecord([](CPCRDocData& record) { EXPECT_EQ(double(record.GetSearchParams().fMinPrimerTm), 47); });
}

// The Recipe page's values go to the document's reaction record, and the
// Sequence page's name to the stored record, as their leaving hands them.
TEST_F(PageCommit, RecipeAndSequencePagesHandTheirValuesOverToo) {
  TypeOnPage(5, "RVOL", "40");
  document->HandleMenuCommand(cSave);
  EXPECT_EQ(document->GetReactionVolume(), 40);
  TypeOnPage(0, "NAME", "renamed gene");
  document->HandleMenuCommand(cSave);
  WithStoredRecord([](CPCRDocData& record) {
    Str255 name;
    record.GetDNAFileName(name);
    EXPECT_EQ(PStrToString(name), "renamed gene");
  });
}

// A value the field refuses stops the save, and the close, with the
// field's alert: the record and the document stay as they were.
TEST_F(PageCommit, ARefusedValueStopsTheSaveAndTheClose) {
  const double before = double(document->GetParamRecord()->fMinPrimerTm);
  TypeOnPage(1, "MINT", "4x7");
  document->HandleMenuCommand(cSave);
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, kValidationAlertID);
  EXPECT_EQ(double(document->GetParamRecord()->fMinPrimerTm), before);
  WithStoredRecord([&](CPCRDocData& record) { EXPECT_EQ(double(record.GetSearchParams().fMinPrimerTm), before); });

  ClearRecordedAlerts();
  TypeOnPage(1, "MINT", "4x7");
  try {
    document->WindowAt(0)->HandleMenuCommand(cClose);
    ADD_FAILURE() << "the close went on";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.GetError(), userCanceledErr);
  }
  EXPECT_TRUE(DocumentOpen());
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);  // the field's, no question
  EXPECT_EQ(GetRecordedAlerts()[0].id, kValidationAlertID);
}

// A value refused and put back as it was changes nothing, the design's
// changed mark included: typed on the Params page beyond what the page
// takes (left with Tab), or pasted on the Rxn Cond page beyond what the
// record holds; typed on the Results page beyond the field's own limit
// and mended by hand. A key typed afterwards is a change again, which its
// undo takes back, and the close asks no question.
TEST_F(PageCommit, ARefusedValuePutBackLeavesTheDesignUnchanged) {
  const struct {
    const char* name;
    int16_t page;
    char field[5];
    const char* typed;
    const char* pasted;
  } cases[] = {
      {"Params' Minimum Tm above its maximum", 1, "MINT", "99\t", nullptr},
      {"Rxn Cond's template amount beyond the record", 2, "TCNC", "", "40000"},
      {"Results' template amount beyond the record, mended", 6, "DNAC", "40000\t\b5.0\t", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    notebook->ShowPage(c.page);
    app->RunUntilIdle();
    auto* field = notebook->GetPageView(c.page)->FindSubViewAs<TEditText>(FourCharCode(c.field));
    ASSERT_NE(field, nullptr);
    const std::string before = field->GetText();
    ASSERT_TRUE(field->BecomeTarget());
    ClearRecordedAlerts();
    for (const char* key = c.typed; *key; ++key) PostEventRecord(EventRecord{keyDown, uint8_t(*key), 0, {}, 0});
    if (c.pasted) {
      gClipboardMgr->PutData(FourCharCode("TEXT"), c.pasted, int32_t(std::strlen(c.pasted)));
      app->GetTarget()->HandleMenuCommand(cPaste);
    }
    app->RunUntilIdle();
    ASSERT_EQ(GetRecordedAlerts().size(), 1u);
    EXPECT_EQ(GetRecordedAlerts()[0].id, kValidationAlertID);
    EXPECT_EQ(field->GetEditText(), before);
    EXPECT_EQ(document->GetChangeCount(), 0);
    // A key typed afterwards is a change, and its undo takes it back.
    PostEventRecord(EventRecord{keyDown, '1', 0, {}, 0});
    app->RunUntilIdle();
    EXPECT_EQ(document->GetChangeCount(), 1);
    EXPECT_TRUE(app->MenuCommand(cUndo));
    app->RunUntilIdle();
    EXPECT_EQ(document->GetChangeCount(), 0);
    EXPECT_TRUE(document->CommitWindowEdits());
    EXPECT_EQ(document->GetChangeCount(), 0);
  }
  ClearRecordedAlerts();
  document->WindowAt(0)->HandleMenuCommand(cClose);
  EXPECT_FALSE(DocumentOpen());
  EXPECT_TRUE(GetRecordedAlerts().empty());
}


// The system's request to end (SIGTERM, a client's Quit) does not wait for
// a value to be mended: a value the page's field refuses, left with Tab
// and answered or still being typed, is not the person's work and is given
// up without its alert, the field showing its last accepted value again
// (as its editing began, or as a save on the page last took it). The quit
// asks its question (the keys typed marked a change), and Save keeps that
// value in the record. A person's quit still stops at the refused value
// with the field's alert.
struct RefusedAtTheEnd {
  const char* name;
  int16_t page;
  char field[5];
  const char* accepted;  // typed first, then left with Tab
  bool savedOnPage;      // or kept by Control+S, the field still edited
  const char* refused;   // typed after it (a Tab at its end leaves it)
  const char* shown;     // what the field holds once it was refused
  std::function<double(const CPCRParamRecord&)> stored;
  double value;
};

void PrintTo(const RefusedAtTheEnd& c, std::ostream* os) { *os << c.name; }

struct TheRequestToEnd : PageCommit, ::testing::WithParamInterface<RefusedAtTheEnd> {
  void Type(const std::string& keys) {
    for (const char key : keys) PostEventRecord(EventRecord{keyDown, uint8_t(key), 0, {}, 0});
    app->RunUntilIdle();
  }
};

TEST_P(TheRequestToEnd, GivesARefusedValueUpAndSavesTheLastAccepted) {
  const RefusedAtTheEnd& c = GetParam();
  notebook->ShowPage(c.page);
  app->RunUntilIdle();
  auto* field = notebook->GetPageView(c.page)->FindSubViewAs<TEditText>(FourCharCode(c.field));
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(field->BecomeTarget());
  if (c.savedOnPage) {
    Type(c.accepted);
    ASSERT_TRUE(document->HandleMenuCommand(cSave));
    ASSERT_TRUE(field->IsTarget());
  } else {
    Type(std::string(c.accepted) + "\t");
    ASSERT_TRUE(field->BecomeTarget());
  }
  ClearRecordedAlerts();
  Type(c.refused);
  const bool leftWithTab = std::string(c.refused).back() == '\t';
  ASSERT_EQ(GetRecordedAlerts().size(), leftWithTab ? 1u : 0u);
  ASSERT_EQ(field->GetEditText(), c.shown);  // beyond its limits: kept for the person to mend

  // A person's quit stops at the field's alert, the value as it was.
  ClearRecordedAlerts();
  app->HandleMenuCommand(cQuit);
  app->RunUntilIdle();
  EXPECT_FALSE(app->IsDone());
  EXPECT_TRUE(DocumentOpen());
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, kValidationAlertID);
  EXPECT_EQ(field->GetEditText(), c.shown);

  // The request to end asks its question alone and ends the program.
  ClearRecordedAlerts();
  ScriptAlertAnswer(kSaveChangesSave);
  app->PostEndRequest();
  app->RunUntilIdle();
  EXPECT_TRUE(app->IsDone());
  EXPECT_FALSE(DocumentOpen());
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, kSaveChangesAlertID);
  // Started again, the program's archive holds the design with the last
  // accepted value.
  delete app;
  app = StartAmpliScribeApplication();
  app->OpenStartupDocuments();
  gDatabaseDocument->SetSelectedRow(1);
  app->PostCommandNumber(10101);
  app->RunPendingCommands();
  TDNAPCRDocument* reopened = nullptr;
  for (ArrayIndex i = 1; i <= app->GetDocumentCount() && !reopened; ++i)
    reopened = dynamic_cast<TDNAPCRDocument*>(app->DocumentAt(i));
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(c.stored(*reopened->GetParamRecord()), c.value);
}

double MinimumTm(const CPCRParamRecord& p) { return double(p.fMinPrimerTm); }
double Salt(const CPCRParamRecord& p) { return double(p.fSaltConcentration); }

INSTANTIATE_TEST_SUITE_P(
    RefusedValues, TheRequestToEnd,
    ::testing::Values(RefusedAtTheEnd{"MinimumTmLeftWithTab", 1, "MINT", "47", false, "500\t", "500", MinimumTm, 47},
                      RefusedAtTheEnd{"MinimumTmBeingTyped", 1, "MINT", "47", false, "500", "500", MinimumTm, 47},
                      RefusedAtTheEnd{"MinimumTmSavedThenTyped", 1, "MINT", "47", true, "0\t", "470", MinimumTm, 47},
                      RefusedAtTheEnd{"RxnCondSaltLeftWithTab", 2, "NACL", "75", false, "5000\t", "5000", Salt, 75}),
    [](const ::testing::TestParamInfo<RefusedAtTheEnd>& info) { return std::string(info.param.name); });

}  // namespace
