/*
 * Writes trace lines and formats numbers for them. write drops a line by its level before taking
 * the lock, then tests the trace switch, opens the file if one is wanted and prints under the
 * lock. It calls debugToFile, which takes the same lock again, so that lock must let its holder
 * re-enter. The number functions share no state: printed or radixText makes the padded digits,
 * then finish applies the width limit and the trims.
 */
#include "core/krnLib/Debug.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

#include "core/krnLib/AppPaths.h"
#include "core/krnLib/KrnHooks.h"
#include "core/krnLib/LogError.h"
#include "core/krnLib/MutexMgt.h"
#include "core/krnLib/OSEnv.h"

namespace {

// Lines with a level below this value are dropped, so a higher value means less output. It is
// atomic because write tests it without the lock.
std::atomic<int32_t> gLevel{2};

struct TraceState {
  MutexMgt lock;
  std::FILE* file = nullptr;
  // Remembers an attempt to open the file, so that a failure is not retried and reported again for
  // each line; turning the file off resets it.
  bool tried = false;
};

TraceState& trace() {
  static TraceState* state = new TraceState;  // lives as long as the process
  return *state;
}

MString stamp() {
  auto now = krn::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  MString text = krn::formatTime("%H:%M:%S.");
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", int(ms));
  return text + digits;
}

}  // namespace

Debug::Debug(int32_t level) { gLevel.store(level); }

bool Debug::isOn() {
  MutexHold hold(trace().lock);
  return krn::traceOn();
}

void Debug::setLevel(int32_t level) { gLevel.store(level); }

int32_t Debug::level() { return gLevel.load(); }

void Debug::write(const char* text, int32_t level) {
  if (level < gLevel.load()) return;
  TraceState& t = trace();
  MutexHold hold(t.lock);
  if (!krn::traceOn()) return;
  if (krn::traceToFile() && !t.file) debugToFile(true);
  MString line = stamp() + "|" + krn::threadIdText() + "|" + (text ? text : "") + "\n";
  std::FILE* out = krn::traceToFile() && t.file ? t.file : stderr;
  std::fputs(line.c_str(), out);
  std::fflush(out);
}

void Debug::enter(const char* method, int32_t level) {
  write((MString("--------------------------------> ") + (method ? method : "")).c_str(), level);
}

void Debug::leave(const char* method, int32_t level) {
  write((MString("<-------------------------------- ") + (method ? method : "")).c_str(), level);
}

void Debug::debugToFile(bool on) {
  TraceState& t = trace();
  MutexHold hold(t.lock);
  if (!on) {
    if (t.file) std::fclose(t.file);
    t.file = nullptr;
    t.tried = false;
    return;
  }
  if (t.file || t.tried) return;
  // Set before the work below, so that a trace line written during it returns at the test above
  // instead of starting a second open.
  t.tried = true;
  AppPaths paths(true);
  MString path = paths.logDir() + "/Debug-" + paths.moduleName() + krn::formatTime("-%Y%m%d-%H%M%S") + ".dbg";
  t.file = krn::openPrivateOutput(path.c_str());
  if (!t.file) LogError("Debug", "debugToFile").setKey("ERR_FileCreate").addParam(path.c_str()).logAppError();
}

namespace {

MString finish(std::string text, int32_t width, uint32_t flags) {
  // The limit is tested on the padded text, before blanks are trimmed: 12345 in width 3 gives
  // "###", while 42 in width 6 with the left trim gives "42".
  if (width != 0 && int32_t(text.size()) > width) text.assign(size_t(width), '#');
  if (flags & kNumTrimLeft) text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
  if (flags & kNumTrimRight) {
    size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
  }
  return MString(text.c_str());
}

// snprintf returns the length the whole text needs, so a text of 128 characters or more is printed
// again into a buffer that fits. The type of value must match the conversion in format, which is
// why the callers cast.
std::string printed(const char* format, int32_t width, int32_t precision, auto value) {
  char text[128];
  int n = std::snprintf(text, sizeof text, format, int(width), int(precision), value);
  if (n < 0) return std::string();
  if (size_t(n) < sizeof text) return std::string(text, size_t(n));
  std::string big(size_t(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), format, int(width), int(precision), value);
  big.resize(size_t(n));
  return big;
}

// Digits of `value` in a radix from 2 to 36 (lower-case letters), padded.
std::string radixText(uint64_t value, bool negative, int32_t width, int32_t radix, uint32_t flags) {
  if (radix < 2 || radix > 36) radix = 10;
  std::string digits;
  // The body runs once even for 0, which gives "0". Remainders come lowest digit first, hence the
  // insertion at the front.
  do {
    int d = int(value % uint64_t(radix));
    digits.insert(digits.begin(), char(d < 10 ? '0' + d : 'a' + d - 10));
    value /= uint64_t(radix);
  } while (value);
  if (negative) digits.insert(digits.begin(), '-');
  if (width > 0 && int32_t(digits.size()) < width) {
    std::string pad(size_t(width) - digits.size(), ' ');
    digits = (flags & kNumLeftJustify) ? digits + pad : pad + digits;
  }
  return digits;
}

}  // namespace

MString numberText(uint32_t value, int32_t width, int32_t precision, int32_t radix, uint32_t flags) {
  bool left = flags & kNumLeftJustify;
  std::string text;
  switch (radix) {
    case 8: text = printed(left ? "%-*.*o" : "%*.*o", width, precision, unsigned(value)); break;
    case 10: text = printed(left ? "%-*.*u" : "%*.*u", width, precision, unsigned(value)); break;
    case 16: text = printed(left ? "%-*.*X" : "%*.*X", width, precision, unsigned(value)); break;
    default: text = radixText(value, false, width, radix, flags); break;
  }
  return finish(std::move(text), width, flags);
}

MString signedNumberText(int32_t value, int32_t width, int32_t precision, int32_t radix, uint32_t flags) {
  if (radix != 10) {
    if (radix == 8 || radix == 16) return numberText(uint32_t(value), width, precision, radix, flags);
    // Widening to 64 bits first lets the lowest int32_t be negated. This path writes a sign, so -5
    // in radix 2 is "-101", while radix 16 above shows the bits of -1 as FFFFFFFF.
    uint64_t magnitude = value < 0 ? uint64_t(-int64_t(value)) : uint64_t(value);
    return finish(radixText(magnitude, value < 0, width, radix, flags), width, flags);
  }
  bool left = flags & kNumLeftJustify;
  return finish(printed(left ? "%-*.*d" : "%*.*d", width, precision, int(value)), width, flags);
}

MString fractionText(double value, int32_t width, int32_t precision, uint32_t flags) {
  bool left = flags & kNumLeftJustify;
  return finish(printed(left ? "%-*.*f" : "%*.*f", width, precision, value), width, flags);
}
