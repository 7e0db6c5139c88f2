/*
 * Supplies a tick count at 60 per second and a local calendar clock in seconds, and turns calendar
 * values into date fields and length-prefixed text. TickCount and GetDateTime ask a replaceable
 * source first and use the system's clock when it is empty, while SleepTicks and MonotonicTicks
 * bypass the sources. Both text routines split the caller's value through SecondsToDate.
 */
#include "platform/toolbox/Time.h"

#include "platform/toolbox/Seams.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {
std::function<uint32_t()> gTickSource;
std::function<uint32_t()> gDateTimeSource;

}  // namespace

uint32_t MonotonicTicks() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  auto elapsed = duration_cast<microseconds>(steady_clock::now() - start).count();
  // Multiplying before dividing keeps part seconds: 1,500,000 microseconds give 90 ticks. The cast
  // wraps modulo 2^32.
  return uint32_t(elapsed * 60 / 1000000);
}

void SleepTicks(uint32_t ticks) {
  if (ticks == 0) return;
  // Widened first, since the product overflows 32 bits; even the largest tick count fits in 64. 90
  // ticks become 1 s and 500,000,000 ns.
  const long long nanoseconds = (long long)ticks * 1000000000LL / 60;
  timespec pause{time_t(nanoseconds / 1000000000LL), long(nanoseconds % 1000000000LL)};
  nanosleep(&pause, nullptr);
}

uint32_t TickCount() { return gTickSource ? gTickSource() : MonotonicTicks(); }

void SetTickSource(std::function<uint32_t()> source) { gTickSource = std::move(source); }

void SetDateTimeSource(std::function<uint32_t()> source) { gDateTimeSource = std::move(source); }

void GetDateTime(uint32_t* secs) {
  if (gDateTimeSource) {
    *secs = gDateTimeSource();
    return;
  }
  constexpr int64_t kUnixTo1904 = 2082844800;  // seconds from 1904-01-01 to 1970-01-01
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  *secs = uint32_t(int64_t(now) + local.tm_gmtoff + kUnixTo1904);
}

void SecondsToDate(uint32_t secs, DateTimeRec* date) {
  const uint32_t days = secs / 86400;
  const uint32_t rest = secs % 86400;
  date->hour = int16_t(rest / 3600);
  date->minute = int16_t(rest / 60 % 60);
  date->second = int16_t(rest % 60);
  // 1 January 1904 was a Friday (6).
  date->dayOfWeek = int16_t((days + 5) % 7 + 1);
  // Civil date from a day count (days from 1 March 0000, 400-year eras).
  const int64_t z = int64_t(days) + 695361;  // 1904-01-01 is day 695361 after 0000-03-01
  const int64_t era = z / 146097;
  const int64_t doe = z - era * 146097;
  // Years start in March, so a leap day comes last. Day 59 (29 February 1904) has doe 111032, yoe
  // 303 and doy 365, hence mp 11, d 29, m 2, and y is carried to 1904.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  date->year = int16_t(y);
  date->month = int16_t(m);
  date->day = int16_t(d);
}

void IUDateString(uint32_t dateTime, DateForm, unsigned char* result) {
  DateTimeRec d;
  SecondsToDate(dateTime, &d);
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%d/%d/%02d", d.month, d.day, d.year % 100);
  result[0] = uint8_t(n);
  std::memcpy(result + 1, text, size_t(n));
}

void IUTimeString(uint32_t dateTime, bool wantSeconds, unsigned char* result) {
  DateTimeRec d;
  SecondsToDate(dateTime, &d);
  // Hours 0 and 12 both show as 12.
  const int hour12 = d.hour % 12 == 0 ? 12 : d.hour % 12;
  const char* half = d.hour < 12 ? "AM" : "PM";
  char text[32];
  const int n = wantSeconds ? std::snprintf(text, sizeof text, "%d:%02d:%02d %s", hour12, d.minute, d.second, half)
                            : std::snprintf(text, sizeof text, "%d:%02d %s", hour12, d.minute, half);
  // The length byte replaces the terminator, so result needs n + 1 bytes, at most 12 here
  // ("12:59:59 PM").
  result[0] = uint8_t(n);
  std::memcpy(result + 1, text, size_t(n));
}

namespace {
// Seams: the real clocks again.
const SeamReset kTickSourceSeam(kToolboxSeams, [] {
  gTickSource = nullptr;
  gDateTimeSource = nullptr;
});
}  // namespace
