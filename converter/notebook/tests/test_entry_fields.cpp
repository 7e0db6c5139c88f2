// The pages' entry fields on the class library's edit and number texts:
// real numbers shown and checked, whole numbers a page checks as well,
// sequence fields that filter what is typed and pasted while they are
// edited, date fields, and how the kit's fields draw their background.
#include "converter/drawing/ThreeDLook.h"
#include "converter/notebook/EntryFields.h"
#include "converter/notebook/SequenceFilter.h"
#include "platform/classlib/Clipboard.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/tests/FieldTestKit.h"
#include "platform/quickdraw/Devices.h"
#include "platform/quickdraw/tests/QuickDrawTestKit.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Memory.h"
#include "platform/win32/Desktop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The fields in a window, with the beeps heard and the clipboard's text.
struct Fields : FieldFixture {
  int Beeps() const {
    int n = 0;
    for (const RecordedAlert& a : GetRecordedAlerts()) n += a.kind == RecordedAlert::kBeep;
    return n;
  }
  static std::string ClipboardText() {
    Handle h = NewHandle(0);
    const int32_t n = gClipboardMgr->GetDataToPaste(FourCharCode("TEXT"), h);
    std::string text(*h, size_t(n > 0 ? n : 0));
    DisposeHandle(h);
    return text;
  }
};

// A real field from 0 to 10: the text is read by the decimal scanner (a
// blank after the number makes it no number), compared as a double with
// the whole-number limits, both included.
TEST(FloatNumberText, ValueAndValidationCodes) {
  struct Case {
    const char* text;
    int16_t code;
    float value;
  };
  const Case cases[] = {
      {"2.5", kValid, 2.5f},        {"0", kValid, 0.0f},         {"10", kValid, 10.0f},
      {"10.0", kValid, 10.0f},      {"10.4", kAboveMaximum, 10.4f}, {"-0.1", kBelowMinimum, -0.1f},
      {"12.5 ", kNotANumber, 0.0f}, {"", kNotANumber, 0.0f},     {"1.5x", kNotANumber, 0.0f},
      {"abc", kNotANumber, 0.0f},   {"1,5", kNotANumber, 0.0f},
  };
  TFloatNumberText field;
  field.INumberText(nullptr, nullptr, kNoIdentifier, {0, 0, 20, 80}, 0, 0, 10);
  field.SetMaxChars(kTEMaxLength);
  for (const Case& c : cases) {
    field.SetText(c.text);
    EXPECT_EQ(field.Validate(), c.code) << '"' << c.text << '"';
    EXPECT_EQ(field.GetFloatValue(), c.value) << '"' << c.text << '"';
  }
  // Shown with one or two decimals.
  for (const auto& [value, shown] : std::vector<std::pair<float, std::string>>{
           {60.0f, "60.0"}, {0.08f, "0.08"}, {2.25f, "2.2"}, {0.004f, "0.00"}}) {
    field.SetFloatValue(value, false);
    EXPECT_EQ(field.GetText(), shown) << value;
  }
  // A value whose whole part a field cannot hold leaves the text alone;
  // the largest it holds and negatives are shown.
  for (const auto& [value, shown] : std::vector<std::pair<float, std::string>>{
           {INFINITY, "7"}, {-INFINITY, "7"}, {NAN, "7"}, {3e9f, "7"}, {-3e9f, "7"}, {2147483520.0f, "2147483520.0"},
           {-2147483520.0f, "-2147483520.0"}, {-2.25f, "-2.2"}}) {
    field.SetText("7");
    field.SetFloatValue(value, false);
    EXPECT_EQ(field.GetText(), shown) << value;
  }
}

// Leaving a real field that holds no number keeps the user in it, with
// the wording for a number (not for a whole number).
TEST_F(Fields, ARefusedRealKeepsTheUserInTheField) {
  auto* real = new TFloatNumberText;
  real->INumberText(nullptr, window, FourCharCode("REAL"), {10, 10, 30, 110}, 0, 0, 100);
  real->SetMaxChars(20);
  auto* other = new TEditText;
  other->IEditText(nullptr, window, FourCharCode("NAME"), {40, 10, 60, 210}, 20);
  app.RunUntilIdle();
  ClickIn(real);
  ASSERT_TRUE(real->IsTarget());
  real->GetFloatingEditor()->SetSelection(0, kTEMaxLength, false);
  Type("12.5 ");
  ClickIn(other);
  EXPECT_TRUE(real->IsTarget());
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, kValidationAlertID);
  EXPECT_EQ(GetRecordedAlerts()[0].params[0], "Please enter a number.");
  real->SetText("12.5");
  ClickIn(other);
  EXPECT_TRUE(other->IsTarget());
  EXPECT_EQ(real->GetFloatValue(), 12.5f);
}

// The page's own check is asked only once the field's range check passed.
class TCountingPage : public TValidatingView {
 public:
  int16_t ValidateField(TView* field) override {
    asked.push_back(field);
    return code;
  }
  std::vector<TView*> asked;
  int16_t code = kValid;
};

TEST(ValidatedNumberText, RangeFirstThenThePage) {
  TCountingPage page;
  page.IView(nullptr, nullptr, kNoIdentifier, {0, 0, 100, 100});
  auto* field = new TValidatedNumberText;
  field->INumberText(nullptr, &page, kNoIdentifier, {0, 0, 20, 80}, 5, 1, 50);
  struct Case {
    const char* text;
    int16_t pageCode;
    int16_t code;
    bool asked;
  };
  const Case cases[] = {
      {"75", kValid, kAboveMaximum, false}, {"0", kValid, kBelowMinimum, false},
      {"x", kValid, kNotANumber, false},    {"20", kValid, kValid, true},
      {"20", kAboveMaximum, kAboveMaximum, true},
  };
  for (const Case& c : cases) {
    page.asked.clear();
    page.code = c.pageCode;
    field->SetText(c.text);
    EXPECT_EQ(field->Validate(), c.code) << c.text;
    EXPECT_EQ(page.asked, c.asked ? std::vector<TView*>{field} : std::vector<TView*>{}) << c.text;
  }
  // Outside a validating page only the range is checked.
  TValidatedNumberText alone;
  alone.INumberText(nullptr, nullptr, kNoIdentifier, {0, 0, 20, 80}, 5, 1, 50);
  alone.SetText("20");
  EXPECT_EQ(alone.Validate(), kValid);
}

// While a sequence field is edited its editor carries one sequence
// filter: typed letters come out in upper case, other keys beep, a paste
// keeps the bases and leaves them on the clipboard. Leaving the field and
// coming back gives the editor one filter again.
TEST_F(Fields, SequenceFieldFiltersWhileEdited) {
  auto* primer = new TDNAEditText;
  primer->IEditText(nullptr, window, FourCharCode("PRIM"), {10, 10, 30, 210}, 100);
  auto* other = new TEditText;
  other->IEditText(nullptr, window, FourCharCode("NAME"), {40, 10, 60, 210}, 20);
  app.RunUntilIdle();
  auto Filters = [&] {
    int n = 0;
    TFloatingTEView* editor = primer->GetFloatingEditor();
    for (int32_t i = 0; editor && i < editor->CountBehaviors(); ++i) {
      auto* filter = dynamic_cast<TDNABehavior*>(editor->BehaviorAt(i));
      n += filter && filter->GetIdentifier() == kDNABehaviorID;
    }
    return n;
  };
  for (int round = 0; round < 2; ++round) {
    ClickIn(primer);
    ASSERT_TRUE(primer->IsTarget());
    EXPECT_EQ(Filters(), 1) << round;
    ClickIn(other);
    EXPECT_EQ(primer->GetFloatingEditor(), nullptr);
  }
  ClickIn(primer);
  primer->SetText("");
  Type("acgu-?x1");
  EXPECT_EQ(primer->GetEditText(), "ACGU-?");
  EXPECT_EQ(Beeps(), 2);

  const std::string pasted = "acg t u-n1";
  gClipboardMgr->PutData(FourCharCode("TEXT"), pasted.data(), int32_t(pasted.size()));
  primer->SetText("");
  EXPECT_TRUE(app.GetTarget()->HandleMenuCommand(cPaste));
  app.RunUntilIdle();
  EXPECT_EQ(primer->GetEditText(), "ACGTN");
  EXPECT_EQ(ClipboardText(), "ACGTN");
  // A field freed while it is edited takes its editor and filter along.
}

TEST(DateEditText, CodesFollowTheText) {
  TDateEditText date;
  date.IEditText(nullptr, nullptr, kNoIdentifier, {0, 0, 20, 80}, 20);
  date.SetText("1/2/98");
  EXPECT_EQ(date.GetDate(), ParseShortDate("1/2/98"));
  EXPECT_NE(date.GetDate(), 0u);
  EXPECT_EQ(date.Validate(), kValid);
  for (const char* text : {"", "13/2/98", "soon"}) {
    date.SetText(text);
    EXPECT_EQ(date.GetDate(), 0u) << text;
    EXPECT_EQ(date.Validate(), kNotADate) << text;
  }
}

// The kit's fields erase their text's rectangle before drawing the text;
// the frameless real field takes the page's grey instead of the kit's
// frame and white background, and draws its text over the grey.
TEST(KitFieldDrawing, EraseOrGreyBehindTheText) {
  ConfigureScreens({ScreenSpec{Rect{0, 0, 480, 640}, 32}});
  SetMenuColorForTesting(SystemColor{0xD4, 0xD0, 0xC8});
  constexpr uint32_t kUntouched = 0x123456, kMenu = 0xD4D0C8;
  auto DrawInto = [](TView& field, TestWorld& world) {
    for (int32_t v = 0; v < 20; ++v)
      for (int32_t h = 0; h < 80; ++h) world.Set(h, v, kUntouched);
    // As the view's drawing does it: the adorners below the view, then the view.
    for (IDType id : {kGrayBackgroundID, kWhiteBackgroundID})
      if (TAdorner* adorner = field.FindAdorner(id)) adorner->Draw(&field, field.GetExtent());
    field.Draw(field.GetExtent());
  };
  {
    T3DNumberText number;
    number.INumberText(nullptr, nullptr, kNoIdentifier, {0, 0, 20, 80}, 7, 0, 10);
    number.fEraseFirst = false;
    number.DoPostCreate(nullptr);
    EXPECT_TRUE(number.fEraseFirst);
    TestWorld world(32, Rect{0, 0, 20, 80});
    DrawInto(number, world);
    EXPECT_EQ(world.At(0, 0), 0u);              // the frame
    EXPECT_EQ(world.At(70, 10), 0xFFFFFFu);     // erased behind the text
  }
  {
    TFloatNumberText2 real;
    real.INumberText(nullptr, nullptr, kNoIdentifier, {0, 0, 20, 80}, 0, 0, 100);
    real.AddAdorner(new T3DFrameAdorner, 200, false);
    real.AddAdorner(new TWhiteBackgroundAdorner, 0, false);
    real.DoPostCreate(nullptr);
    EXPECT_EQ(real.FindAdorner(k3DFrameID), nullptr);
    EXPECT_EQ(real.FindAdorner(kWhiteBackgroundID), nullptr);
    ASSERT_NE(real.FindAdorner(kGrayBackgroundID), nullptr);
    EXPECT_EQ(real.CountAdorners(), 1);
    EXPECT_FALSE(real.fEraseFirst);
    real.SetFloatValue(8.0f, false);
    TestWorld world(32, Rect{0, 0, 20, 80});
    DrawInto(real, world);
    EXPECT_EQ(world.At(0, 0), kMenu);   // no frame
    EXPECT_EQ(world.At(70, 10), kMenu); // grey behind the text
    int black = 0;
    for (int32_t v = 0; v < 20; ++v)
      for (int32_t h = 0; h < 40; ++h) black += world.At(h, v) == 0u;
    EXPECT_GT(black, 5);  // the text "8.0" over the grey
  }
}

}  // namespace
