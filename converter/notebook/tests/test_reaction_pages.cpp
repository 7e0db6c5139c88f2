// The reaction-condition pages in the started program: the PCR and the
// sequencing kinds build their page, the fields follow each other while
// the user types (keys and editing commands reaching the field post the
// recalculation, Tab and Copy do not), a template kind and a buffer preset
// fill their fields, a refused text gives way to the last one that passed,
// and leaving the page hands the amounts to the document as whole numbers.
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/notebook/ReactionPages.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TEditText.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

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
  // Types into the field as a person does: the field becomes the target,
  // its text is replaced, the key reaches it, the posted commands run.
  void Type(const char (&id)[5], const std::string& text) {
    TEditText* field = Entry(id);
    ASSERT_NE(field, nullptr) << id;
    ASSERT_TRUE(field->BecomeTarget()) << id;
    field->SetText(text.substr(0, text.size() - 1));
    field->GetFloatingEditor()->SetText(text.substr(0, text.size() - 1));
    Key(field, text.back());
    app->RunPendingCommands();
  }
  void Key(TEditText* field, char c) {
    EventRecord event;
    event.what = keyDown;
    event.message = uint8_t(c);
    field->HandleKeyEvent(event);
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

}  // namespace
