// The launcher of the Java desktop application: brings a running copy's
// window to the front, or starts the Java runtime kept beside the
// installation with a heap sized to the computer's memory.
//
// Installation layout (the program folder is the launcher's own folder):
//   <prog>/launcher            this program
//   <prog>/Ovx.jar             the application
//   <prog>/libs/*.zip, *.jar   its libraries
//   <prog>/../JRE/bin/Ovxrun   the Java runtime's `java` (a copy or a link)
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// The class the Java runtime starts.
inline constexpr char kApplicationClass[] = "com.halvex.pcr.gui.PcrApplication";

// The -Xmx size for a computer with this much physical memory in MiB.
std::string HeapSizeForMemory(uint64_t mebibytes);

// The computer's physical memory in MiB (0 when it cannot be read).
uint64_t PhysicalMemoryMiB();

// The class path: ".", "Ovx.jar", then "libs/NAME" for every NAME ending in
// ".zip" in the folder `libs`, then for every NAME ending in ".jar", each
// group in byte order of the names, joined with ':'. A name that holds ':'
// cannot be carried by the class path (it would be split into two entries
// naming other files): it is left out and added to `skipped`. A missing
// `libs` adds nothing; a `libs` that cannot be read answers false with a
// message.
bool BuildClassPath(const std::string& libs, std::string* classPath, std::string* error,
                    std::vector<std::string>* skipped = nullptr);

// The Java runtime's arguments after argv[0]: the class path, the heap
// size, the drawing option, the class, then the launcher's own arguments,
// each its own element.
std::vector<std::string> JavaArguments(const std::string& classPath, const std::string& heapSize,
                                       const std::vector<std::string>& userArguments);

// `front` followed by ':' and `inherited`; without the separator when the
// inherited list is empty, since an empty entry would name the current
// folder.
std::string SearchList(const std::string& front, const char* inherited);

// The whole launcher: answers the exit status (0 when the running window was
// found or the runtime started, 1 with a one-line message on `err`
// otherwise).
int RunLauncher(const std::vector<std::string>& arguments, std::ostream& err);
