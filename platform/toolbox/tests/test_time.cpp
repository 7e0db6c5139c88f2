/*
 * Checks the tick counter, the calendar clock, and the turning of seconds since 1904 into date
 * records and into short date and time texts. Both clock sources outlive a test, so a test that
 * installs one ends by passing nullptr; otherwise later tests would read its values. The
 * conversion tests pass their seconds in directly and depend on neither clock.
 */
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

TEST(Time, TickCountFollowsInjectedClock) {
  uint32_t fake = 100;
  // The source reads fake by reference, so the later += 10 shows at the next call; it must be
  // removed before fake goes out of scope.
  SetTickSource([&] { return fake; });
  EXPECT_EQ(TickCount(), 100u);
  fake += 10;
  EXPECT_EQ(TickCount(), 110u);
  SetTickSource(nullptr);
  uint32_t a = TickCount();
  // Two calls may fall within the same tick, so equal counts pass.
  EXPECT_GE(TickCount(), a);
}

TEST(Time, DateTimeCountsFrom1904) {
  uint32_t secs = 0;
  GetDateTime(&secs);
  // 2020-01-01 is 3660681600 seconds after 1904-01-01; local offsets are within a day.
  EXPECT_GT(secs, 3660681600u - 86400u);
}

}  // namespace

// Days of the week count from 1 for Sunday, so Friday is 6. Day 59 passes January's 31 days and 28
// of February, landing on the 29th.
TEST(Time, SecondsToDateReadsTheClockUnsigned) {
  struct Case {
    uint32_t secs;
    int16_t year, month, day, hour, minute, second, dayOfWeek;
  } cases[] = {
      {0, 1904, 1, 1, 0, 0, 0, 6},                 // a Friday
      {86400u * 59, 1904, 2, 29, 0, 0, 0, 2},      // leap day
      {2745532799u, 1990, 12, 31, 23, 59, 59, 2},  // beyond 2^31: signed, it would be negative
      {2745532800u, 1991, 1, 1, 0, 0, 0, 3},
      {3029529600u, 2000, 1, 1, 0, 0, 0, 7},
      {4294967295u, 2040, 2, 6, 6, 28, 15, 2},
  };
  for (const Case& c : cases) {
    DateTimeRec d;
    SecondsToDate(c.secs, &d);
    EXPECT_EQ(d.year, c.year) << c.secs;
    EXPECT_EQ(d.month, c.month) << c.secs;
    EXPECT_EQ(d.day, c.day) << c.secs;
    EXPECT_EQ(d.hour, c.hour) << c.secs;
    EXPECT_EQ(d.minute, c.minute) << c.secs;
    EXPECT_EQ(d.second, c.second) << c.secs;
    EXPECT_EQ(d.dayOfWeek, c.dayOfWeek) << c.secs;
  }
}

TEST(Time, ShortDateHasNoLeadingZerosAndTwoYearDigits) {
  Str255 text;
  IUDateString(2745532800u, shortDate, text);
  EXPECT_EQ(PStrToString(text), "1/1/91");
  // 2000 has 366 days, so 365 days after 1 January is 31 December; the year keeps its zeros as
  // "00".
  IUDateString(3029529600u + 86400u * 365, shortDate, text);
  EXPECT_EQ(PStrToString(text), "12/31/00");
}

TEST(Time, TimeOfDayOnATwelveHourClock) {
  struct Case {
    uint32_t secs;
    const char* withSeconds;
    const char* without;
  } cases[] = {
      {2745532800u, "12:00:00 AM", "12:00 AM"},                    // midnight
      {2745532800u + 9 * 3600 + 5 * 60 + 7, "9:05:07 AM", "9:05 AM"},
      {2745532800u + 12 * 3600 + 59, "12:00:59 PM", "12:00 PM"},   // noon
      {2745532800u + 23 * 3600 + 59 * 60 + 59, "11:59:59 PM", "11:59 PM"},
  };
  // Hours 0 and 12 both print as 12, and leaving out the seconds truncates: 12:00:59 gives 12:00.
  for (const Case& c : cases) {
    Str255 text;
    IUTimeString(c.secs, true, text);
    EXPECT_EQ(PStrToString(text), c.withSeconds);
    IUTimeString(c.secs, false, text);
    EXPECT_EQ(PStrToString(text), c.without);
  }
}

namespace {

// A program that must write the same bytes on every run holds the calendar
// clock at a fixed date; an empty source gives the real clock back.
TEST(Time, TheCalendarClockCanBeHeldAtADate) {
  SetDateTimeSource([] { return 3061152000u; });
  uint32_t secs = 0;
  GetDateTime(&secs);
  EXPECT_EQ(secs, 3061152000u);
  SetDateTimeSource(nullptr);
  GetDateTime(&secs);
  EXPECT_GT(secs, 3061152000u);
}

}  // namespace
