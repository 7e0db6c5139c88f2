// Entry fields: text edited in place by a floating editor while the field
// is the target, checked when the user leaves it; number fields and their
// validation codes, and the alert that keeps the user in a refused field.
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TEditText.h"
#include "platform/classlib/tests/FieldTestKit.h"
#include "platform/managers/Screen.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

// Validation of a number field from -5 to 100: the text must be an optional
// sign and digits, within the limits (both included); numbers past what 32
// or 64 bits hold fall outside the limits rather than wrapping.
TEST(NumberText, ValidationCodes) {
  struct Case {
    const char* text;
    int16_t code;
    int32_t value;
  };
  const Case cases[] = {
      {"42", kValidValue, 42},
      {"-5", kValidValue, -5},
      {"100", kValidValue, 100},
      {"+7", kValidValue, 7},
      {"-6", kValueTooSmall, -6},
      {"101", kValueTooLarge, 101},
      {"", kNonNumericCharacters, 0},
      {"-", kNonNumericCharacters, 0},
      {"12 ", kNonNumericCharacters, 0},
      {" 12", kNonNumericCharacters, 0},
      {"1a", kNonNumericCharacters, 0},
      {"4294967338", kValueTooLarge, INT32_MAX},
      {"99999999999999999999999", kValueTooLarge, INT32_MAX},
      {"-99999999999999999999999", kValueTooSmall, INT32_MIN},
  };
  TNumberText field;
  field.INumberText(nullptr, nullptr, kNoIdentifier, {0, 0, 20, 80}, 0, -5, 100);
  field.SetMaxChars(kTEMaxLength);
  for (const Case& c : cases) {
    field.SetText(c.text);
    EXPECT_EQ(field.Validate(), c.code) << c.text;
    EXPECT_EQ(field.GetValue(), c.value) << c.text;
  }
  // The full 32-bit range by default.
  TNumberText wide;
  wide.SetText("-2147483648");
  EXPECT_EQ(wide.Validate(), kValidValue);
  wide.SetText("2147483648");
  EXPECT_EQ(wide.Validate(), kValueTooLarge);
}

// Typing goes through the floating editor (and stops at the field's most
// characters); leaving a refused number keeps the user in the field with
// the validation alert; a corrected number lets him go and is the field's
// value.
TEST_F(FieldFixture, LeavingARefusedFieldKeepsTheUserInIt) {
  auto* count = new TNumberText;
  count->INumberText(nullptr, window, FourCharCode("NMBR"), {10, 10, 30, 110}, 5, 1, 50);
  auto* name = new TEditText;
  name->IEditText(nullptr, window, FourCharCode("NAME"), {40, 10, 60, 210}, 4);
  app.RunUntilIdle();

  ClickIn(count);
  ASSERT_TRUE(count->IsTarget());
  ASSERT_NE(count->GetFloatingEditor(), nullptr);
  count->GetFloatingEditor()->SetSelection(0, kTEMaxLength, false);
  Type("75");
  EXPECT_EQ(count->GetEditText(), "75");
  ClickIn(name);
  EXPECT_TRUE(count->IsTarget());
  EXPECT_NE(count->GetFloatingEditor(), nullptr);
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, kValidationAlertID);
  EXPECT_EQ(GetRecordedAlerts()[0].params[0], "Please enter a number no larger than 50.");

  // The refused text is selected: typing replaces it.
  Type("3x");
  ClickIn(name);
  ASSERT_EQ(GetRecordedAlerts().size(), 2u);
  EXPECT_EQ(GetRecordedAlerts()[1].params[0], "Please enter a whole number.");
  Type("\b\b12");
  ClickIn(name);
  EXPECT_EQ(GetRecordedAlerts().size(), 2u);
  EXPECT_TRUE(name->IsTarget());
  EXPECT_EQ(count->GetFloatingEditor(), nullptr);
  EXPECT_EQ(count->GetText(), "12");
  EXPECT_EQ(count->GetValue(), 12);

  // The name field holds four characters at most; the fifth beeps.
  Type("ACGTA");
  EXPECT_EQ(name->GetEditText(), "ACGT");
  bool beeped = false;
  for (const RecordedAlert& a : GetRecordedAlerts()) beeped = beeped || a.kind == RecordedAlert::kBeep;
  EXPECT_TRUE(beeped);
  ClickIn(count);
  EXPECT_EQ(name->GetText(), "ACGT");
  EXPECT_EQ(name->GetFloatingEditor(), nullptr);
}

// A text the field refuses is given up without an alert (the system's
// request to end does so): the field shows the text it last accepted
// again, as its editing began or as its check last passed it (a save
// taking the page's values, the field still edited). A text it takes, or a
// field not being edited, is left as it is.
TEST_F(FieldFixture, ARefusedTextIsGivenUpForTheLastAccepted) {
  auto* count = new TNumberText;
  count->INumberText(nullptr, window, FourCharCode("NMBR"), {10, 10, 30, 110}, 5, 1, 50);
  app.RunUntilIdle();
  count->SetText("75");
  EXPECT_FALSE(count->GiveUpRefusedEntry());
  EXPECT_EQ(count->GetText(), "75");
  count->SetText("5");

  ClickIn(count);
  ASSERT_NE(count->GetFloatingEditor(), nullptr);
  count->GetFloatingEditor()->SetSelection(0, kTEMaxLength, false);
  Type("75");
  EXPECT_TRUE(count->GiveUpRefusedEntry());
  EXPECT_EQ(count->GetEditText(), "5");
  // Put back selected: what is typed next replaces it.
  Type("12");
  EXPECT_FALSE(count->GiveUpRefusedEntry());
  EXPECT_EQ(count->CheckEntry(), kValidValue);
  Type("3");
  EXPECT_EQ(count->GetEditText(), "123");
  EXPECT_TRUE(count->GiveUpRefusedEntry());
  EXPECT_EQ(count->GetEditText(), "12");
  EXPECT_TRUE(count->IsTarget());
  EXPECT_TRUE(GetRecordedAlerts().empty());
}

// A field is drawn in one face, edited or not: the label before it leaves
// the port in the system font as the field is drawn, the small label after
// it leaves the port in its own small face, in which the field's editor
// was made (and a dialog's first field, made the target as the dialog
// opens, in the face of whichever port was current). The field's text has
// the same pixels while it is edited (the caret and selection aside) as
// before.
TEST_F(FieldFixture, AFieldKeepsItsFaceWhileItIsEdited) {
  auto* before = new TStaticText;
  before->IView(nullptr, window, kNoIdentifier, {10, 10, 30, 60});
  before->SetText("Tm");
  auto* field = new TEditText;
  field->IEditText(nullptr, window, kNoIdentifier, {10, 70, 30, 170}, 20);
  field->SetText("58.0");
  auto* after = new TStaticText;
  after->IView(nullptr, window, kNoIdentifier, {40, 10, 60, 200});
  after->fFont = monaco;
  after->fSize = 9;
  after->SetText("small print");
  auto* behind = new TWindow;
  behind->IWindow(nullptr, "Behind", {320, 100, 420, 400});
  behind->Open();
  app.RunUntilIdle();
  // The field's text rectangle on the screen (the window's content at 100,
  // 100), black pixels as 1.
  const auto text = [&] {
    window->ForceRedraw();
    window->UpdateNow();
    const PixelSurface& screen = ComposeScreen();
    std::vector<int> dark;
    for (int32_t v = 112; v < 128; ++v)
      for (int32_t h = 173; h < 267; ++h) dark.push_back(screen.Row(v)[h] == 0 ? 1 : 0);
    return dark;
  };
  const std::vector<int> shown = text();
  ASSERT_GT(std::count(shown.begin(), shown.end(), 1), 20);
  SetPort(behind->GetGrafPort());
  TextFont(geneva);
  TextSize(9);
  ASSERT_TRUE(field->BecomeTarget());
  TFloatingTEView* editor = field->GetFloatingEditor();
  ASSERT_NE(editor, nullptr);
  editor->SetSelection(kTEMaxLength, kTEMaxLength, false);
  TEDeactivate(editor->GetHTE());
  EXPECT_EQ(text(), shown);
  // The port that was current keeps its font.
  EXPECT_EQ(behind->GetGrafPort()->txSize, 9);
  behind->Free();
}

// Tab and return are not typed into a field: they go on to the field's
// superview (the dialog that moves the target or hits its default item).
TEST_F(FieldFixture, TabAndReturnGoOnToTheDialog) {
  class TKeyPanel : public TView {
   public:
    bool DoKeyEvent(const EventRecord& event) override {
      heard += char(event.message & charCodeMask);
      return true;
    }
    std::string heard;
  };
  auto* panel = new TKeyPanel;
  panel->IView(nullptr, window, kNoIdentifier, {0, 0, 200, 300});
  auto* field = new TEditText;
  field->IEditText(nullptr, panel, kNoIdentifier, {10, 10, 30, 110}, 20);
  ClickIn(field);
  Type("ab\tc\r");
  EXPECT_EQ(field->GetEditText(), "abc");
  EXPECT_EQ(panel->heard, "\t\r");
}

}  // namespace
