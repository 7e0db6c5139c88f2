// RandNum: pseudo-random 32-bit numbers between a lower and an upper limit.
// Every object draws from one shared subtractive generator (55 entries, lag
// 31) under one lock, seeded from the clock when the first object is made, so
// the numbers of several objects interleave in one sequence.
#pragma once

#include <cstdint>

class RandNum {
 public:
  // Seeds the shared table when it is not seeded yet; limits 0 and
  // 4294967295.
  RandNum();
  virtual ~RandNum() = default;

  // Seeds the shared table from the clock when forced or not seeded yet.
  void seed(bool force);
  // The next number: (entry mod range) + lower; lower when the range is 0.
  uint32_t rVal();
  // Each reports "Upper limit must exceed lower limit" when upper <= lower
  // and stores the values anyway.
  void limit(uint32_t lower, uint32_t upper);
  void lower(uint32_t n);
  void upper(uint32_t n);

 private:
  uint32_t fRange = 4294967295u;
  uint32_t fLower = 0;
  uint32_t fUpper = 4294967295u;
};

namespace krn {
// The seed for a clock value in whole seconds: x = 5723 t mod 2^32, less x
// lowered to the nearest step of a ten-thousandth of a decade; 0 for x = 0.
uint32_t seedFromTime(int64_t seconds);

namespace test {
// Seeds the shared table with `seed`, as the clock's seed would.
void seedRandom(uint32_t seed);
}  // namespace test
}  // namespace krn
