// The assertion report of Kestrix. Every check that finds a misuse calls it
// and then carries on: the library never stops the process.
#pragma once

#include "core/krnLib/KrnExport.h"

// Writes "Assertion failed: file "<file>", line <line>" and the message on a
// line of its own to standard error, flushes, and returns.
KRN_EXPORT void krnTerminate(const char* file, int line, const char* message);

// Reports `message` with the file and line of the check that calls it.
#define KRN_REPORT(message) krnTerminate(__FILE__, __LINE__, (message))
