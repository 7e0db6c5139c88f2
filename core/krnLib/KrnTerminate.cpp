#include "core/krnLib/KrnTerminate.h"

#include <cstdio>

// Writes a failed check's place and message to standard error, then returns normally.
void krnTerminate(const char* file, int line, const char* message) {
  std::fprintf(stderr, "Assertion failed: file \"%s\", line %d\n%s\n", file ? file : "", line,
               message ? message : "");
  std::fflush(stderr);
}
