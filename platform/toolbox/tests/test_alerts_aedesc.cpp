// Alerts recorded without a screen, and the descriptors of scripting values.
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/AppleEvents.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Views a literal as a Pascal string without copying it, so its first byte must be the length of
// the text after it.
ConstStringPtr P(const char* s) { return reinterpret_cast<ConstStringPtr>(s); }

TEST(Alerts, RecordedWithoutAPresenterAndShownWithOne) {
  ClearRecordedAlerts();
  // With no presenter installed the alert answers 1. The literal is written in two pieces because
  // the digits of "120" would otherwise be read as part of the hex escape.
  EXPECT_EQ(ShowAlert(1003, P("\x03" "120")), 1);
  SysBeep(7);
  ShowHelpTopic(10002);
  const auto& r = GetRecordedAlerts();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].kind, RecordedAlert::kAlert);
  EXPECT_EQ(r[0].id, 1003);
  EXPECT_EQ(r[0].params[0], "120");
  EXPECT_EQ(r[0].params[1], "");
  EXPECT_EQ(r[1].kind, RecordedAlert::kBeep);
  EXPECT_EQ(r[1].id, 7);
  EXPECT_EQ(r[2].kind, RecordedAlert::kHelpTopic);
  EXPECT_EQ(r[2].id, 10002);

  struct Presenter : AlertPresenter {
    int alerts = 0, beeps = 0, topics = 0;
    std::string first;
    int16_t PresentAlert(int16_t, const std::string (&params)[4]) override {
      ++alerts;
      first = params[0];
      return 2;
    }
    void Beep(int16_t) override { ++beeps; }
    void PresentHelpTopic(int32_t) override { ++topics; }
  } presenter;
  SetAlertPresenter(&presenter);
  EXPECT_EQ(ShowAlert(1003, P("\x01" "9")), 2);
  SysBeep(7);
  ShowHelpTopic(10011);
  // The presenter is a local of this test, so it is taken out before it goes out of scope.
  SetAlertPresenter(nullptr);
  EXPECT_EQ(presenter.first, "9");
  EXPECT_EQ(presenter.alerts + presenter.beeps + presenter.topics, 3);
  // The three calls that reached the presenter were not recorded as well: the count is still 3
  // from the first half.
  EXPECT_EQ(GetRecordedAlerts().size(), 3u);
  ClearRecordedAlerts();
}

TEST(AppleEvents, IntegersAndTextCoerce) {
  AEDesc d;
  int32_t v = 0;
  ASSERT_EQ(AECreateShortDesc(-5, &d), noErr);
  EXPECT_EQ(AEGetLong(d, &v), noErr);
  EXPECT_EQ(v, -5);
  ASSERT_EQ(AECreateLongDesc(70000, &d), noErr);
  EXPECT_EQ(AEGetLong(d, &v), noErr);
  EXPECT_EQ(v, 70000);
  // Each text starts with its length byte. Blanks around a number are skipped (" 17 " gives 17),
  // while empty text, a trailing letter and a number beyond 32 bits fail; the lowest 32-bit value
  // still passes.
  const struct {
    const char* text;
    OSErr err;
    int32_t value;
  } texts[] = {{"\x03" "-42", noErr, -42}, {"\x04" " 17 ", noErr, 17}, {"\x00", errAECoercionFail, 0},
               {"\x02" "4x", errAECoercionFail, 0}, {"\x0b" "99999999999", errAECoercionFail, 0},
               {"\x0b" "-2147483648", noErr, INT32_MIN}};
  for (const auto& t : texts) {
    ASSERT_EQ(AECreateTextDesc(P(t.text), &d), noErr);
    v = 0;
    EXPECT_EQ(AEGetLong(d, &v), t.err) << t.text + 1;
    if (t.err == noErr) {
      EXPECT_EQ(v, t.value);
    }
  }
  ASSERT_EQ(AECreateBooleanDesc(true, &d), noErr);
  // AEGetLong refuses a Boolean instead of reading it as 0 or 1.
  EXPECT_EQ(AEGetLong(d, &v), errAECoercionFail);

  Str255 s;
  ASSERT_EQ(AECreateTextDesc(P("\x05" "hello"), &d), noErr);
  // A maximum of 3 cuts "hello" to "hel" and still answers noErr; the length byte then says 3.
  EXPECT_EQ(AEGetPString(d, s, 3), noErr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s + 1), s[0]), "hel");
  ASSERT_EQ(AECreateLongDesc(1, &d), noErr);
  EXPECT_EQ(AEGetPString(d, s), errAECoercionFail);
  EXPECT_EQ(AEDisposeDesc(&d), noErr);
  EXPECT_EQ(d.descriptorType, typeNull);
  EXPECT_EQ(AEGetDescDataSize(&d), 0);
  // Null data with a size above zero is refused as a bad parameter.
  EXPECT_EQ(AECreateDesc(typeChar, nullptr, 3, &d), paramErr);
}

}  // namespace
