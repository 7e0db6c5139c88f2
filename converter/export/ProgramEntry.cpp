/*
 * Takes the converter from its raw command line to an exit status. ConverterWinMain drives the
 * steps in a fixed order, and they share their results through two file-level objects: gEntry for
 * the recorded values and gMainWindow, which owns the frame. The frame exists from
 * SetUpRuntimeAndFrame until ShutDown, so the window utilities test for null. The byte tables for
 * the runtime are built at static initialisation, and the menu records are completed during
 * set-up. The command-line and path helpers keep no state, so they can be called without the
 * start-up.
 */
#include "converter/export/ProgramEntry.h"

#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Files.h"
#include "platform/win32/Desktop.h"
#include "platform/win32/IniFile.h"
#include "platform/win32/MacWinRuntime.h"

#include <array>
#include <cstring>

const char* const kWindowClassNames[6] = {
    "XMLToOVXMainWndClass",   "XMLToOVXSubWndClass",     "XMLToOVXDialogWndClass",
    "XMLToOVXSubMDIWndClass", "XMLToOVXDeskSDIWndClass", "XMLToOVXSubSDIWndClass",
};

namespace {

// Source of one table row: the type goes to offset 0, the extension to 4 and the filter text to
// 14. An extension therefore has 10 bytes and a filter the rest of the 48-byte row, terminators
// included.
struct FileTypeSpec {
  OSType type;
  const char* extension;
  const char* filter;
};

// The rows of the file-type table, in order.
const FileTypeSpec kFileTypes[] = {
    {FourCharCode("PCR "), "PCR", "REZezazad (*.pcr)"},
    {FourCharCode("TEXT"), "TXT", "Text (*.txt)"},
    {FourCharCode("PICT"), "PCT", "PICT (*.pct)"},
    {FourCharCode("DNA "), "DNA", "DNA  (*.dna)"},
    {FourCharCode("NRV1"), "NR1", "NRV1 (*.nr1)"},
    {FourCharCode("NRVI"), "NRV", "NRVI (*.nrv)"},
    {FourCharCode("OVEX"), "OVX", "OVEX (*.ovx)"},
    {FourCharCode("LAyO"), "LAY", "LAyO (*.lay)"},
    {FourCharCode("OVPr"), "OVP", "OVPr (*.ovp)"},
    {0, "???", ""},  // the end row
};
constexpr size_t kFileTypeCount = sizeof kFileTypes / sizeof kFileTypes[0];

struct MenuSpec {
  uint16_t flags;
  int16_t menu, position;
};
const MenuSpec kMenuSpecs[] = {{kMenuCountsFromEnd, 1, 6}, {kMenuCountsFromEnd, 1, 1}};
constexpr size_t kMenuCount = sizeof kMenuSpecs / sizeof kMenuSpecs[0];

// The array starts zeroed and the copies leave out the terminators, so the zero bytes behind a
// text end it. A text that filled its field would run into the next one.
std::array<uint8_t, kFileTypeCount * kFileTypeRowSize> MakeFileTypeTable() {
  std::array<uint8_t, kFileTypeCount * kFileTypeRowSize> table{};
  for (size_t i = 0; i < kFileTypeCount; ++i) {
    uint8_t* row = table.data() + i * kFileTypeRowSize;
    bytes::PutHost32(row, kFileTypes[i].type);
    std::memcpy(row + 4, kFileTypes[i].extension, std::strlen(kFileTypes[i].extension));
    std::memcpy(row + 14, kFileTypes[i].filter, std::strlen(kFileTypes[i].filter));
  }
  return table;
}

// One record more than kMenuSpecs has rows, to hold the end mark. The blank at offset 6 is a
// placeholder that SetUpRuntimeAndFrame overwrites.
std::array<uint8_t, (kMenuCount + 1) * kMenuRecordSize> MakeMenuRecords() {
  std::array<uint8_t, (kMenuCount + 1) * kMenuRecordSize> records{};
  for (size_t i = 0; i < kMenuCount; ++i) {
    uint8_t* r = records.data() + i * kMenuRecordSize;
    bytes::PutHost16(r, kMenuSpecs[i].flags);
    bytes::PutHost16(r + 2, uint16_t(kMenuSpecs[i].menu));
    bytes::PutHost16(r + 4, uint16_t(kMenuSpecs[i].position));
    r[6] = ' ';
  }
  // SetUpRuntimeAndFrame walks the records until it meets this mark and has no other bound;
  // without it the walk would leave the array.
  bytes::PutHost16(records.data() + kMenuCount * kMenuRecordSize, kMenuRecordsEnd);
  return records;
}

const std::array<uint8_t, kFileTypeCount * kFileTypeRowSize> gFileTypeTable = MakeFileTypeTable();
std::array<uint8_t, (kMenuCount + 1) * kMenuRecordSize> gMenuRecords = MakeMenuRecords();

EntryState gEntry;
std::unique_ptr<FrameWindow> gMainWindow;

// The colon and the backslash are both required: "C:\a" passes, "C:a" does not. The letter itself
// is not checked beyond not being a dot.
bool IsDrivePath(std::string_view name) {
  return name.size() >= 3 && name[0] != '.' && name[1] == ':' && name[2] == '\\';
}

}  // namespace

std::string LoadProgramString(int16_t id) {
  switch (id) {
    case kApplicationNameString: return "OVXToXML";
    case kRuntimeFileString: return "OVXToXML.RSR";
    default: return std::string();  // the menu key and text strings are empty
  }
}

const uint8_t* ConverterFileTypeTable() { return gFileTypeTable.data(); }
size_t ConverterFileTypeTableSize() { return gFileTypeTable.size(); }
uint8_t* ConverterMenuRecords() { return gMenuRecords.data(); }
size_t ConverterMenuRecordsSize() { return gMenuRecords.size(); }

// Quotes may open and close inside an argument, so a"b c"d is the single argument ab cd. An
// unclosed quote runs to the end of the line.
std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      if (line[i] == '\\') {
        // The whole run is counted first, because its meaning depends on what follows. Three
        // backslashes and a quote give one backslash and a literal quote; two give one backslash
        // and leave the quote for the next pass, which toggles grouping. Before anything else the
        // run is kept as written.
        size_t n = 0;
        while (i < line.size() && line[i] == '\\') ++n, ++i;
        if (i < line.size() && line[i] == '"') {
          arg.append(n / 2, '\\');
          if (n % 2) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(n, '\\');
        }
      } else if (line[i] == '"') {
        // The doubled quote adds one quote and grouping stays on: "a""b" gives a"b.
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += line[i++];
      }
    }
    // Pushed even when empty, so a bare "" still counts as an argument and later ones keep their
    // positions.
    args.push_back(std::move(arg));
  }
  return args;
}

std::vector<std::string> CommandLineFilesToOpen(std::string_view commandLine,
                                                const std::function<bool(const std::string&)>& exists) {
  std::vector<std::string> open;
  std::vector<std::string> args = SplitCommandLine(commandLine);
  for (size_t k = 1; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (arg.empty() || !exists(arg)) continue;
    // Looks for the split text in the raw line. An argument whose escapes were resolved by the
    // splitting may no longer occur there and is then passed over.
    const size_t at = commandLine.find(arg);
    if (at == std::string_view::npos) continue;
    // With prog "C:\a.ovx" C:\b.ovx the first path follows a quote and is skipped, the second is
    // opened.
    if (at > 0 && commandLine[at - 1] == '"') continue;
    open.push_back(arg);
  }
  return open;
}

void OpenCommandLineFiles(std::string_view commandLine) {
  auto exists = [](const std::string& path) { return FSpExists(MakeFSSpec(path)); };
  for (const std::string& path : CommandLineFilesToOpen(commandLine, exists)) ShellOpen(path);
}

// Inverse of SplitCommandLine for ordinary arguments. Quoting has a second effect:
// CommandLineFilesToOpen passes over arguments written in quotes.
std::string JoinCommandLine(int argc, const char* const* argv) {
  std::string line;
  for (int k = 0; k < argc; ++k) {
    if (k) line += ' ';
    std::string_view arg = argv[k];
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string_view::npos) {
      line += arg;
      continue;
    }
    line += '"';
    // Length of the backslash run just written. At a quote, n + 1 more are added: one backslash
    // and a quote become three and a quote, which split back to the original.
    size_t backslashes = 0;
    for (char c : arg) {
      if (c == '\\') {
        ++backslashes;
      } else {
        // Backslashes before a quote are doubled, and the quote escaped.
        if (c == '"') line.append(backslashes + 1, '\\');
        backslashes = 0;
      }
      line += c;
    }
    // Doubles a run at the end of the argument, since the closing quote follows it and would
    // otherwise be read as a literal one.
    line.append(backslashes, '\\');
    line += '"';
  }
  return line;
}

// For C:\bin\conv.exe, the name x.RSR gives C:\bin\x.RSR and .INI gives C:\bin\conv.INI. The scan
// runs backwards and stops at the first separator, so a dot in a folder name is not taken for the
// extension. A module path with no separator contributes nothing to a plain name.
std::string MakePathBesideProgram(std::string_view modulePath, std::string_view name) {
  if (IsDrivePath(name) || (!name.empty() && name[0] == '/')) return std::string(name);
  const bool replacesExtension = !name.empty() && name[0] == '.';
  size_t keep = 0;
  for (size_t i = modulePath.size(); i > 0; --i) {
    const char c = modulePath[i - 1];
    if (c == '\\' || c == '/' || c == ':') {
      // A program without an extension (the rule on Linux) takes the name
      // after its whole path.
      keep = replacesExtension ? modulePath.size() : i;
      break;
    }
    if (replacesExtension && c == '.') {
      keep = i - 1;
      break;
    }
  }
  return std::string(modulePath.substr(0, keep)) + std::string(name);
}

std::string MakePathBesideProgram(std::string_view name) { return MakePathBesideProgram(GetModulePath(), name); }

std::string RuntimeIniPath() {
  std::string path = MakePathBesideProgram(LoadProgramString(kRuntimeFileString));
  const size_t slash = path.find_last_of('/');
  std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  // The length test keeps the subtraction from wrapping below zero on a short leaf.
  if (leaf.size() >= 3) leaf.replace(leaf.size() - 3, 3, "INI");
  return UserConfigFolder() + "/" + leaf;
}

EntryState& GetEntryState() { return gEntry; }
FrameWindow* GetMainWindow() { return gMainWindow.get(); }

// Saving is done by destroying the window, but the object stays in gMainWindow until ShutDown.
// IsDestroyed makes a second call harmless.
OSErr SaveMainWindowSettings() {
  if (!gMainWindow || gMainWindow->IsDestroyed()) return noErr;
  return gMainWindow->Destroy();
}

void StoreCommandLine(std::string_view commandLine) { gEntry.commandLine = std::string(commandLine); }

void EmptyCommandLine() { gEntry.commandLine.clear(); }

void RecordStartupFolder() { gEntry.startupFolder = GetCurrentDirectoryPath(); }

// A minimised copy is restored whatever showCommand says; a hidden one is shown unless showCommand
// is 0. Either way it is then raised.
bool BringForwardRunningCopy(int16_t showCommand) {
  std::unique_ptr<RunningCopy> other = FindRunningCopy(kMainWindowClass);
  if (!other) return false;
  if (other->IsMinimized()) {
    other->Restore();
  } else if (!other->IsVisible() && showCommand != 0) {
    other->Show(showCommand);
  }
  other->BringToFront();
  return true;
}

bool RegisterWindowClasses() {
  gEntry.classesRegistered = true;
  return true;
}

int32_t SetUpRuntimeAndFrame(int16_t /*showCommand*/) {
  gEntry.acceleratorsLoaded = true;
  // The runtime menu records take their key characters and texts from the
  // program's strings: record n from strings 1280 + 2n and 1281 + 2n.
  uint8_t* records = ConverterMenuRecords();
  for (size_t n = 0; bytes::GetHost16(records + n * kMenuRecordSize) != kMenuRecordsEnd; ++n) {
    uint8_t* r = records + n * kMenuRecordSize;
    const std::string key = LoadProgramString(int16_t(kMenuKeyStringBase + 2 * n)).substr(0, 3);
    r[6] = key.empty() ? 0 : uint8_t(key[0]);
    const std::string text = LoadProgramString(int16_t(kMenuKeyStringBase + 2 * n + 1)).substr(0, 63);
    // Clears the whole field first, so no earlier text remains behind a shorter one. The cut to 63
    // characters leaves a terminating zero in the 64 bytes.
    std::memset(r + 8, 0, 64);
    std::memcpy(r + 8, text.data(), text.size());
  }
  ASI_Set_MacWin(ConverterFileTypeTable(), records);
  gEntry.applicationName = LoadProgramString(kApplicationNameString).substr(0, 81);
  // The frame always starts minimised, whatever the show command.
  gMainWindow = std::make_unique<FrameWindow>(kMainWindowClass, gEntry.applicationName, IniFile(RuntimeIniPath()));
  gMainWindow->Show(SW_MINIMIZE);
  return 1;
}

// Serves both the normal end and a failed start, so either part may be absent: an unset service is
// skipped, as calling an empty std::function throws, and resetting a null frame does nothing. The
// server goes first because it was registered with the frame.
void ShutDown(const EntryServices& services) {
  if (services.revokeAutomationServer) services.revokeAutomationServer();
  gMainWindow.reset();  // destroying the frame writes its geometry back, unless the quit did
}

int32_t ConverterWinMain(std::string_view commandLine, int16_t showCommand, const EntryServices& services) {
  StoreCommandLine(commandLine);
  // Runs before the single-instance test, so files named to a second copy are opened even though
  // that copy then ends.
  OpenCommandLineFiles(gEntry.commandLine);
  EmptyCommandLine();
  RecordStartupFolder();
  // Returns without ShutDown, as neither frame nor server has been made yet.
  if (BringForwardRunningCopy(showCommand)) return 0;
  if (!RegisterWindowClasses()) return 0;
  int32_t status = 0;
  try {
    if (SetUpRuntimeAndFrame(showCommand) != 0) {
      if (services.showFrame) services.showFrame(*gMainWindow);
      // The program runs on whether or not the server could be registered.
      if (services.registerAutomationServer) (void)services.registerAutomationServer(*gMainWindow);
      if (services.applicationMain) status = services.applicationMain();
    }
  } catch (...) {
    // A failure that leaves the start (memory refused to it) goes to the
    // caller; the server and the frame are let go first, in order, as at
    // any shut-down (what is left of them at the program's end would
    // outlive the bus connection they belong to).
    try {
      ShutDown(services);
    } catch (...) {
      // The shut-down failed too: the start's failure is the one said.
    }
    throw;
  }
  // Outside the try block, so a failure here reaches the caller without a second shut-down.
  ShutDown(services);
  return status;
}

// A full channel of 255 becomes 65280, not 65535.
void GetMenuBackgroundColor(uint16_t& red, uint16_t& green, uint16_t& blue) {
  const SystemColor c = GetMenuColor();
  red = uint16_t(c.red * 256);
  green = uint16_t(c.green * 256);
  blue = uint16_t(c.blue * 256);
}

void GetMainClientRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
  FrameRect r = gMainWindow ? gMainWindow->GetClientRect() : FrameRect{};
  left = r.left;
  top = r.top;
  right = r.right;
  bottom = r.bottom;
}

int32_t GetWindowFrameWidth() { return GetSystemMetrics(SM_CXFRAME); }
int32_t GetCaptionHeight() { return GetSystemMetrics(SM_CYCAPTION); }

int32_t HideMainWindow() {
  if (gMainWindow) gMainWindow->Show(SW_HIDE);
  return 1;
}

int32_t MinimizeMainWindow() {
  if (gMainWindow) gMainWindow->Show(SW_MINIMIZE);
  return 1;
}
