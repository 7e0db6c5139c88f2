// A command given while a field of a design's window is being typed in
// travels from that field (the application's target) up its chain, and may
// close the field's window or page and free the field on its way: the
// close (Control+W, its question answered Don't Save or Save, or after a
// save), the quit (Control+Q) and a page switch (Control+4). Each field
// kind of the pages, and the sequence editor, is the target of each of
// them: the program goes on (the sanitized build sees any use of a freed
// field), the command does what it does, and the other design open keeps
// its window and its unsaved work.
#include "converter/archive/ArchiveDocument.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/TEditText.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Events.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A view of a page that is made the target and typed into.
struct TypedView {
  const char* name;
  int16_t page;
  char id[5];
  const char* text;
};

const TypedView kTypedViews[] = {
    {"ResultsComment", 6, "COMM", "kept comment"},  // an edit text
    {"ResultsDenature", 6, "DTMP", "95"},           // a whole number text
    {"ParamsMinimumTm", 1, "MINT", "47"},           // a number its page checks as well
    {"RxnCondSalt", 2, "NACL", "75"},               // a real field the page recalculates from
    {"RecipeVolume", 5, "RVOL", "50"},              // a real field the page recalculates from
    {"SequenceEditor", 0, "DNA ", "acgt"},          // the sequence editor
};

enum class Given { kPageSwitch, kCloseDontSave, kCloseSave, kSaveThenClose, kQuitDontSave };

// In this order: the quit ends the program.
const Given kGivenCommands[] = {Given::kPageSwitch, Given::kCloseDontSave, Given::kCloseSave, Given::kSaveThenClose,
                                Given::kQuitDontSave};

// The program with its archive holding two designs, both reopened from it:
// the other one first, with a value committed on its Params page and not
// saved, then the one typed in, which is the last design opened.
struct CommandsThatFreeTheTarget : StartedProgram, ::testing::WithParamInterface<TypedView> {
  TDNAPCRDocument* other = nullptr;
  TDNAPCRDocument* typed = nullptr;

  CommandsThatFreeTheTarget() {
    ClearScriptedAlertAnswers();
    app->OpenStartupDocuments();
    for (int i = 0; i < 2; ++i) {
      std::unique_ptr<TDNAPCRDocument> designed(DesignedDocument(false));
      designed->SaveToArchive(kRecordForBatch);  // no names dialog
    }
    other = Reopen(1);
    if (TEditText* field = other ? ParamsField(other) : nullptr) {
      field->SetText("46");
      other->CommitWindowEdits();
    }
  }
  ~CommandsThatFreeTheTarget() override { ClearScriptedAlertAnswers(); }

  TDNAPCRDocument* Reopen(int32_t row) {
    gDatabaseDocument->SetSelectedRow(row);
    app->PostCommandNumber(10101);
    app->RunPendingCommands();
    auto* document = dynamic_cast<TDNAPCRDocument*>(app->DocumentAt(app->GetDocumentCount()));
    return document && document != other ? document : nullptr;
  }
  TEditText* ParamsField(TDNAPCRDocument* document) {
    document->GetNotebook()->ShowPage(1);
    app->RunPendingCommands();
    return document->GetNotebook()->GetPageView(1)->FindSubViewAs<TEditText>(FourCharCode("MINT"));
  }
  bool IsOpen(TDocument* document) const {
    for (ArrayIndex i = 1; i <= app->GetDocumentCount(); ++i)
      if (app->DocumentAt(i) == document) return true;
    return false;
  }
  static void Press(char key, uint16_t modifiers = 0) {
    PostEventRecord(EventRecord{keyDown, uint8_t(key), 0, {}, modifiers});
  }
  // The view is clicked into (it becomes the target) and typed into.
  void TypeIntoView(const TypedView& view) {
    typed->WindowAt(0)->Select();
    typed->GetNotebook()->ShowPage(view.page);
    app->RunUntilIdle();
    TView* target = typed->GetNotebook()->GetPageView(view.page)->FindSubView(FourCharCode(view.id));
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->BecomeTarget());
    for (const char* c = view.text; *c; ++c) Press(*c);
    app->RunUntilIdle();
    ASSERT_EQ(app->GetTarget(), target);
  }
};

TEST_P(CommandsThatFreeTheTarget, TheProgramGoesOn) {
  const TypedView& view = GetParam();
  ASSERT_NE(other, nullptr);
  const int32_t otherChanges = other->GetChangeCount();
  ASSERT_GT(otherChanges, 0);
  for (Given given : kGivenCommands) {
    SCOPED_TRACE(int(given));
    if (!typed || !IsOpen(typed)) typed = Reopen(2);
    ASSERT_NE(typed, nullptr);
    TypeIntoView(view);
    ClearRecordedAlerts();
    switch (given) {
      case Given::kPageSwitch:
        Press('4', cmdKey);
        break;
      case Given::kCloseDontSave:
        ScriptAlertAnswer(kSaveChangesDiscard);
        Press('w', cmdKey);
        break;
      case Given::kCloseSave:
        ScriptAlertAnswer(kSaveChangesSave);
        Press('w', cmdKey);
        break;
      case Given::kSaveThenClose:
        Press('s', cmdKey);
        Press('w', cmdKey);
        break;
      case Given::kQuitDontSave:
        ScriptAlertAnswer(kSaveChangesDiscard);
        ScriptAlertAnswer(kSaveChangesDiscard);
        Press('q', cmdKey);
        break;
    }
    app->RunUntilIdle();
    ClearScriptedAlertAnswers();
    // No alert but the close's question.
    for (const RecordedAlert& alert : GetRecordedAlerts())
      EXPECT_TRUE(alert.kind != RecordedAlert::kAlert || alert.id == kSaveChangesAlertID) << alert.id;
    if (given == Given::kQuitDontSave) {
      EXPECT_TRUE(app->IsDone());
      EXPECT_FALSE(IsOpen(typed));
      EXPECT_FALSE(IsOpen(other));
      return;
    }
    if (given == Given::kPageSwitch) {
      ASSERT_TRUE(IsOpen(typed));
      EXPECT_EQ(typed->GetNotebook()->GetCurrentPage(), 3);
    } else {
      EXPECT_FALSE(IsOpen(typed));
    }
    // The other design keeps its window and its unsaved work, and its
    // window in front takes the commands.
    ASSERT_TRUE(IsOpen(other));
    EXPECT_EQ(other->GetChangeCount(), otherChanges);
    ASSERT_EQ(other->CountWindows(), 1);
    other->WindowAt(0)->Select();
    app->RunUntilIdle();
    auto* target = dynamic_cast<TView*>(app->GetTarget());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetWindow(), other->WindowAt(0));
    app->SetupTheMenus();
    EXPECT_TRUE(app->GetMenuBar().IsEnabled(cClose));
    EXPECT_FALSE(app->IsDone());
  }
}

INSTANTIATE_TEST_SUITE_P(EachField, CommandsThatFreeTheTarget, ::testing::ValuesIn(kTypedViews),
                         [](const ::testing::TestParamInfo<TypedView>& info) { return std::string(info.param.name); });

}  // namespace
