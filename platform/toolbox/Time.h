// Time services: TickCount (1/60 s) from an injectable clock and the
// calendar clock in seconds since 1 January 1904, local time.
#pragma once

#include <cstdint>
#include <functional>

uint32_t TickCount();
// The system's monotonic clock in ticks since the first call: TickCount's
// source unless another is set (a display back end, a test's clock).
uint32_t MonotonicTicks();
// Sleeps for `ticks` ticks of real time.
void SleepTicks(uint32_t ticks);
void GetDateTime(uint32_t* secs);

// A calendar date and time of the clock above. dayOfWeek: 1 Sunday to 7
// Saturday.
struct DateTimeRec {
  int16_t year = 0;
  int16_t month = 0;
  int16_t day = 0;
  int16_t hour = 0;
  int16_t minute = 0;
  int16_t second = 0;
  int16_t dayOfWeek = 0;
};

// The date of a clock value. The value is unsigned: every date from 1904 to
// early 2040 has one, and a date after 1972 is not negative.
void SecondsToDate(uint32_t secs, DateTimeRec* date);

enum DateForm : int8_t { shortDate = 0, longDate = 1, abbrevDate = 2 };

// The date as text in the United States form of the system's date
// formats. Only the short form is kept: month/day/two-digit year with no
// leading zeros on month and day ("1/5/91", "12/31/07"). The other forms
// give the short one too.
void IUDateString(uint32_t dateTime, DateForm form, unsigned char* result);
// The time of day in the United States form, 12-hour clock without a
// leading zero on the hour: "5:07 PM", or with seconds "5:07:09 PM".
void IUTimeString(uint32_t dateTime, bool wantSeconds, unsigned char* result);

// Replaces the tick source (tests use a fake clock); an empty function
// restores the real one.
void SetTickSource(std::function<uint32_t()> source);
// Replaces the calendar clock of GetDateTime (a program that must write the
// same bytes on every run sets a fixed date); an empty function restores
// the real one.
void SetDateTimeSource(std::function<uint32_t()> source);
