/*
 * Draws numbers from one process-wide table and scales them to the limits of the calling object.
 * The first constructor fills the table from the clock; a draw moves two indexes and changes one
 * entry, all under the generator's lock. The limits belong to the object and are read and written
 * outside that lock.
 */
#include "core/krnLib/RandNum.h"

#include <chrono>
#include <cmath>

#include "core/krnLib/KrnHooks.h"
#include "core/krnLib/KrnTerminate.h"
#include "core/krnLib/MutexMgt.h"

namespace {

struct Generator {
  MutexMgt lock;
  uint32_t table[55] = {};
  int i = 0;
  int j = 31;
  bool seeded = false;
  uint32_t lastSeed = 0;

  // Under the lock.
  void seedWith(uint32_t s) {
    seeded = true;
    lastSeed = s;
    uint32_t prev = s, k = 1;
    // 21 and 55 share no factor, so the steps reach each slot once. Seed 5 puts 1 in slot 0, 4 in
    // slot 21 and -3 mod 2^32 in slot 42.
    for (int n = 0; n < 55; ++n) {
      table[(21 * n) % 55] = k;
      uint32_t next = prev - k;
      prev = k;
      k = next;
    }
    for (int round = 0; round < 4; ++round) {
      for (int e = 0; e < 55; ++e) table[e] -= table[(e + 31) % 55];
    }
    i = 0;
    j = 31;
  }
};

Generator& generator() {
  static Generator* g = new Generator;  // lives as long as the process
  return *g;
}

int64_t clockSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(krn::now().time_since_epoch()).count();
}

}  // namespace

namespace krn {

uint32_t seedFromTime(int64_t seconds) {
  uint32_t x = uint32_t(5723u * uint64_t(seconds));
  if (x == 0) return 0;  // log10(0) has no value
  // For seconds = 1, x is 5723, f is 37576 and p is 5722, so the seed is 1.
  int64_t f = int64_t(10000.0 * std::log10(double(x)));
  int64_t p = int64_t(std::pow(10.0, double(f) / 10000.0));
  return x - uint32_t(p);
}

namespace test {
void seedRandom(uint32_t seed) {
  Generator& g = generator();
  MutexHold hold(g.lock);
  g.seedWith(seed);
}
}  // namespace test

}  // namespace krn

RandNum::RandNum() { seed(false); }

void RandNum::seed(bool force) {
  Generator& g = generator();
  uint32_t s = krn::seedFromTime(clockSeconds());
  MutexHold hold(g.lock);
  // Tested under the lock, so two first objects made at once cannot both fill the table.
  if (force || !g.seeded) g.seedWith(s);
}

// Limits 10 and 20 turn an entry of 37 into 37 % 10 + 10 = 17; 20 itself does not come up.
uint32_t RandNum::rVal() {
  Generator& g = generator();
  uint32_t entry;
  {
    MutexHold hold(g.lock);
    // Both indexes step together, which keeps j 31 places ahead of i modulo 55.
    g.i = (g.i + 1) % 55;
    g.j = (g.j + 1) % 55;
    g.table[g.i] -= g.table[g.j];
    entry = g.table[g.i];
  }
  // Equal limits leave no range: the lower limit is the only value.
  return fRange == 0 ? fLower : entry % fRange + fLower;
}

void RandNum::limit(uint32_t lower, uint32_t upper) {
  if (upper <= lower) KRN_REPORT("Upper limit must exceed lower limit");
  fLower = lower;
  fUpper = upper;
  fRange = upper - lower;
}

void RandNum::lower(uint32_t n) {
  if (fUpper <= n) KRN_REPORT("Upper limit must exceed lower limit");
  fLower = n;
  fRange = fUpper - n;
}

void RandNum::upper(uint32_t n) {
  if (n <= fLower) KRN_REPORT("Upper limit must exceed lower limit");
  fUpper = n;
  fRange = n - fLower;
}
