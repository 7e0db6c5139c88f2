// Process-wide settings of Kestrix that only tests change. For users every
// one keeps its default: single-byte stepping, every switch off and the
// system clock. None of them is reachable from Java.
#pragma once

#include <chrono>
#include <functional>

namespace krn {

// How `MString` steps through characters. Texts on Linux pass through as
// bytes, so the library steps byte by byte; the double-byte (lead bytes
// 0x81-0x9F and 0xE0-0xFC, each followed by one trail byte) and UTF-8
// stepping exist for tests of the multi-byte rules.
enum class CodePage { kSingleByte, kDoubleByte, kUtf8 };
CodePage codePage();

// The clock of time texts, report lines and trace lines.
std::chrono::system_clock::time_point now();

// Error reports go to an XML log file instead of the console.
bool logToFile();
// Console reports leave out their time, class/method and closing lines.
bool briefConsole();
// Trace lines are written.
bool traceOn();
// Trace lines go to a trace file in the log folder.
bool traceToFile();

namespace test {
void setCodePage(CodePage page);
void setLogToFile(bool on);
void setBriefConsole(bool on);
void setTrace(bool on);
void setTraceToFile(bool on);
// An empty function restores the system clock.
void setClock(std::function<std::chrono::system_clock::time_point()> clock);
}  // namespace test

}  // namespace krn
