// Debug: leveled trace output. All of its state is process-wide: the level
// (2 at start; every constructor sets it to its own level, so the last one
// made wins), the trace switch and the trace-to-file switch (both off for
// users, see KrnHooks.h) and the trace file. A line is written when its level
// reaches the process-wide level, as "HH:MM:SS.mmm|<thread %08X>|text", to
// standard error or to the trace file (the user's alone, 0600, and not
// opened through a link).
#pragma once

#include <cstdint>

#include "core/krnLib/MString.h"

class Debug {
 public:
  explicit Debug(int32_t level = 2);
  virtual ~Debug() = default;

  static bool isOn();
  static void write(const char* text, int32_t level);
  static void write(const MString& text) { write(text.c_str(), 2); }
  // "--------------------------------> " or "<-------------------------------- "
  // followed by the method name.
  static void enter(const char* method, int32_t level = 3);
  static void leave(const char* method, int32_t level = 3);
  // On: opens "Debug-<program>-%Y%m%d-%H%M%S.dbg" in the log folder once (a
  // failure is reported as ERR_FileCreate); off: closes it.
  static void debugToFile(bool on);
  static void setLevel(int32_t level);
  static int32_t level();
};

// Number texts for trace lines. Radix 8, 10 and 16 use printf's o, u (or d
// for the signed form) and X conversions with the width and precision; other
// radixes write the digits in that radix. Flags: kNumLeftJustify pads on the
// right, kNumTrimLeft and kNumTrimRight remove blanks on that side. A text
// longer than a non-zero width becomes that many '#'.
enum : uint32_t { kNumTrimLeft = 1, kNumTrimRight = 2, kNumLeftJustify = 65536 };
MString numberText(uint32_t value, int32_t width, int32_t precision, int32_t radix, uint32_t flags);
MString signedNumberText(int32_t value, int32_t width, int32_t precision, int32_t radix, uint32_t flags);
MString fractionText(double value, int32_t width, int32_t precision, uint32_t flags);
