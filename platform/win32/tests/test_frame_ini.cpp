// INI files, the headless frame window with its geometry keys, the runtime
// tables and the desktop services' defaults.
#include "platform/display/OffscreenDisplay.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Time.h"
#include "platform/win32/Desktop.h"
#include "platform/win32/FrameWindow.h"
#include "platform/win32/IniFile.h"
#include "platform/win32/MacWinRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

void PrintTo(const FrameRect& r, std::ostream* out) {
  *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

struct Scratch {
  std::string path;
  Scratch() {
    std::string base = std::filesystem::temp_directory_path() / "ampli-win32-XXXXXX";
    std::vector<char> buf(base.begin(), base.end());
    buf.push_back(0);
    path = ::mkdtemp(buf.data());
  }
  ~Scratch() { std::filesystem::remove_all(path); }
};

// The offscreen display every test starts on.
OffscreenDisplay* Offscreen() { return dynamic_cast<OffscreenDisplay*>(CurrentDisplay()); }

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(IniFile, ReadsWritesAndKeepsOrder) {
  Scratch dir;
  const std::string path = dir.path + "/sub/OVXToXML.INI";
  IniFile ini(path);
  EXPECT_EQ(ini.GetInt("FRAME", "left", 7), 7);
  ini.SetInt("FRAME", "left", -5);
  ini.SetString("MDI", "3D", "0");
  ini.SetInt("frame", "LEFT", 12);  // names compare without case
  ASSERT_EQ(ini.Save(), noErr);
  EXPECT_EQ(Read(path), "[FRAME]\nleft=12\n[MDI]\n3D=0\n");
  IniFile again(path);
  EXPECT_EQ(again.GetInt("Frame", "Left", 0), 12);
  EXPECT_EQ(again.GetInt("MDI", "3D", 1), 0);
  again.SetString("MDI", "ScrollBars", "many");
  EXPECT_EQ(again.GetInt("MDI", "ScrollBars", 1), 1);  // no number: the default
}

// Records the flushes of a save: how many of a file, and each folder's
// with the text the INI file's path holds at that moment.
struct SaveFlushes : FileFaultHook {
  explicit SaveFlushes(std::string path) : fPath(std::move(path)) {}
  OSErr BeforeWrite(int16_t) override { return noErr; }
  OSErr BeforeFlush(int16_t) override {
    ++fileFlushes;
    return failFileFlush;
  }
  OSErr BeforeFolderFlush(const std::string&) override {
    folderFlushes.push_back(Read(fPath));
    return noErr;
  }
  std::string fPath;
  int fileFlushes = 0;
  std::vector<std::string> folderFlushes;
  OSErr failFileFlush = noErr;
};

std::vector<std::string> Leaves(const std::string& folder) {
  std::vector<std::string> leaves;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) leaves.push_back(entry.path().filename());
  std::sort(leaves.begin(), leaves.end());
  return leaves;
}

// The settings file is replaced as the preference file is: written under a
// temporary name of its own (another copy's temporary, here one of the
// fixed name such a copy once used, stays untouched), made durable,
// renamed into place and its folder made durable after the rename; a save
// that fails leaves the old file whole and no temporary behind.
TEST(IniFile, ASaveReplacesTheFileDurablyThroughATemporaryOfItsOwn) {
  Scratch dir;
  const std::string path = dir.path + "/OVXToXML.INI";
  std::ofstream(path) << "[FRAME]\nleft=1\n";
  std::filesystem::create_directory(path + ".new");
  SaveFlushes hook(path);
  SetFileFaultHook(&hook);
  IniFile ini(path);
  ini.SetInt("FRAME", "left", 2);
  EXPECT_EQ(ini.Save(), noErr);
  EXPECT_EQ(Read(path), "[FRAME]\nleft=2\n");
  EXPECT_EQ(hook.fileFlushes, 1);
  EXPECT_EQ(hook.folderFlushes, (std::vector<std::string>{"[FRAME]\nleft=2\n"}));  // after the rename
  EXPECT_EQ(Leaves(dir.path), (std::vector<std::string>{"OVXToXML.INI", "OVXToXML.INI.new"}));

  hook.failFileFlush = ioErr;
  ini.SetInt("FRAME", "left", 3);
  EXPECT_EQ(ini.Save(), ioErr);
  EXPECT_EQ(Read(path), "[FRAME]\nleft=2\n");
  EXPECT_EQ(Leaves(dir.path), (std::vector<std::string>{"OVXToXML.INI", "OVXToXML.INI.new"}));
  SetFileFaultHook(nullptr);
}

TEST(FrameWindow, GeometryFromTheIniFileAndBackOnShutDown) {
  Scratch dir;
  const std::string path = dir.path + "/f.INI";
  const int32_t width = GetSystemMetrics(SM_CXFULLSCREEN);
  const int32_t height = GetSystemMetrics(SM_CYFULLSCREEN) + GetSystemMetrics(SM_CYCAPTION);
  {
    FrameWindow frame("XMLToOVXMainWndClass", "OVXToXML", IniFile(path));
    EXPECT_TRUE(frame.IsMinimized());  // whatever the show command later
    EXPECT_EQ(frame.GetRect(), (FrameRect{0, 0, width, height}));
    EXPECT_TRUE(frame.Has3DLook());
    EXPECT_TRUE(frame.HasScrollBars());
    frame.SetRect({10, 20, 300, 400});
    frame.Show(SW_HIDE);
    EXPECT_FALSE(frame.IsVisible());
  }
  IniFile ini(path);
  EXPECT_EQ(ini.GetInt("FRAME", "left", -1), 10);
  EXPECT_EQ(ini.GetInt("FRAME", "bottom", -1), 400);
  EXPECT_EQ(ini.GetInt("FRAME", "Maximized", -1), 0);
  {
    FrameWindow frame("c", "t", IniFile(path));
    EXPECT_EQ(frame.GetRect(), (FrameRect{10, 20, 300, 400}));
  }
  // A stored rectangle outside the desktop gives way to the default.
  ini.SetInt("FRAME", "right", width + 1);
  ini.SetInt("MDI", "ScrollBars", 0);
  ASSERT_EQ(ini.Save(), noErr);
  FrameWindow frame("c", "t", IniFile(path));
  EXPECT_EQ(frame.GetRect(), (FrameRect{0, 0, width, height}));
  EXPECT_FALSE(frame.HasScrollBars());
}

TEST(FrameWindow, OnADisplayTheFrameIsTheDisplaysAndTheUsersGeometryIsKept) {
  Scratch dir;
  const std::string path = dir.path + "/f.INI";
  OffscreenDisplay* display = Offscreen();
  ASSERT_NE(display, nullptr);
  const int32_t frame = GetSystemMetrics(SM_CXFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
  {
    FrameWindow window("XMLToOVXMainWndClass", "OVXToXML", IniFile(path));
    window.SetRect({10, 20, 410, 320});
    window.Show(SW_MINIMIZE);
    EXPECT_EQ(display->GetFrameState(), FrameState::kNormal);  // not on the display yet
    window.ShowOnDisplay();
    // The client area: inside the frame, below the caption.
    EXPECT_EQ(display->Title(), "OVXToXML");
    EXPECT_EQ(display->FrameOrigin(), (Point{int16_t(20 + frame + caption), int16_t(10 + frame)}));
    EXPECT_EQ(display->FrameSize(), (Point{int16_t(300 - 2 * frame - caption), int16_t(400 - 2 * frame)}));
    EXPECT_EQ(display->GetFrameState(), FrameState::kMinimized);
    const struct {
      int16_t command;
      FrameState state;
    } shows[] = {{SW_HIDE, FrameState::kHidden},
                 {SW_SHOW, FrameState::kNormal},
                 {SW_SHOWMAXIMIZED, FrameState::kMaximized},
                 {SW_RESTORE, FrameState::kNormal}};
    for (const auto& s : shows) {
      window.Show(s.command);
      EXPECT_EQ(display->GetFrameState(), s.state) << s.command;
    }
    // The user moves and sizes the frame on the display.
    display->SetFrameOrigin({100, 50});
    display->SetFrameSize({200, 300});
    EXPECT_EQ(window.GetClientRect(), (FrameRect{0, 0, 300, 200}));
    window.Show(SW_HIDE);  // the rectangle is the one it had when shown
    display->SetFrameSize({10, 10});
  }
  IniFile ini(path);
  EXPECT_EQ(ini.GetInt("FRAME", "left", -1), 50 - frame);
  EXPECT_EQ(ini.GetInt("FRAME", "top", -1), 100 - frame - caption);
  EXPECT_EQ(ini.GetInt("FRAME", "right", -1), 50 + 300 + frame);
  EXPECT_EQ(ini.GetInt("FRAME", "bottom", -1), 100 + 200 + frame);
}

// The rectangle the INI file keeps comes back when it lies on the screen of
// the display the frame is shown on (the X screen), whatever its size; one
// reaching outside that screen gives way to the default placement, the
// notional desktop's full-screen area, as does one outside that area
// while the display has no screen of its own.
TEST(FrameWindow, AKeptRectangleComesBackWhenItLiesOnTheDisplaysScreen) {
  Scratch dir;
  const std::string path = dir.path + "/f.INI";
  OffscreenDisplay* display = Offscreen();
  ASSERT_NE(display, nullptr);
  const int32_t frame = GetSystemMetrics(SM_CXFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
  const FrameRect standard{0, 0, GetSystemMetrics(SM_CXFULLSCREEN),
                           GetSystemMetrics(SM_CYFULLSCREEN) + GetSystemMetrics(SM_CYCAPTION)};
  // A client area of 1258 x 1007 at 4, 23.
  const FrameRect large{0, 0, 1258 + 2 * frame, 1007 + 2 * frame + caption};
  const struct {
    Point desktop;  // v, h
    FrameRect kept, placed;
  } cases[] = {
      {{0, 0}, {0, 0, 800, 570}, {0, 0, 800, 570}},
      {{0, 0}, large, standard},
      {{1200, 1600}, large, large},
      {{1200, 1600}, {300, 100, 1600, 1200}, {300, 100, 1600, 1200}},
      {{1024, 1280}, large, standard},
      {{1200, 1600}, {300, 100, 1601, 1200}, standard},
      {{1200, 1600}, {-1, 100, 800, 600}, standard},
      {{1200, 1600}, {300, 100, 300, 600}, standard},
  };
  for (const auto& c : cases) {
    IniFile ini(path);
    ini.SetInt("FRAME", "left", c.kept.left);
    ini.SetInt("FRAME", "top", c.kept.top);
    ini.SetInt("FRAME", "right", c.kept.right);
    ini.SetInt("FRAME", "bottom", c.kept.bottom);
    ASSERT_EQ(ini.Save(), noErr);
    display->SetDesktopSize(c.desktop);
    FrameWindow window("XMLToOVXMainWndClass", "OVXToXML", IniFile(path));
    window.ShowOnDisplay();
    const std::string name = std::to_string(c.kept.right) + " x " + std::to_string(c.kept.bottom) + " on " +
                             std::to_string(c.desktop.h) + " x " + std::to_string(c.desktop.v);
    EXPECT_EQ(window.GetRect(), c.placed) << name;
    EXPECT_EQ(display->FrameOrigin(), (Point{int16_t(c.placed.top + frame + caption), int16_t(c.placed.left + frame)}))
        << name;
    EXPECT_EQ(display->FrameSize(), (Point{int16_t(c.placed.bottom - c.placed.top - 2 * frame - caption),
                                           int16_t(c.placed.right - c.placed.left - 2 * frame)}))
        << name;
    window.Destroy();
  }
}

// The environment's variables as a case sets them (nullptr: unset), put
// back as they were when it goes.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      const char* was = std::getenv(name);
      fSaved.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
      if (value) {
        ::setenv(name, value, 1);
      } else {
        ::unsetenv(name);
      }
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : fSaved) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> fSaved;
};

// The frame's settings file and the preference file (FindFolder) keep to
// one configuration folder whatever HOME and XDG_CONFIG_HOME say: a HOME
// that is relative, empty or missing names no folder of its own, and the
// account's home folder stands in for both, which standard error names.
TEST(UserConfigFolder, FollowsThePreferenceFoldersRuleAndSaysWhenItIsNotHomes) {
  const passwd* entry = ::getpwuid(::getuid());
  ASSERT_NE(entry, nullptr);
  const std::string account = std::string(entry->pw_dir) + "/.config";
  Scratch home;
  const std::string homeConfig = home.path + "/.config";
  const std::string notice = ": the program keeps its files in the account's home folder, under " + account;
  const struct {
    const char* home;
    const char* xdg;
    std::string base;
    std::string notice;
  } cases[] = {
      {home.path.c_str(), nullptr, homeConfig, ""},
      {home.path.c_str(), "relative/config", homeConfig, ""},
      {"relative/home", home.path.c_str(), home.path, ""},
      {"relative/home", nullptr, account, "HOME (relative/home) is not an absolute path" + notice},
      {"relative/home", "relative/config", account, "HOME (relative/home) is not an absolute path" + notice},
      {"", nullptr, account, "HOME is empty" + notice},
      {nullptr, nullptr, account, "HOME is not set" + notice},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "HOME=" << (c.home ? c.home : "(unset)")
                                    << " XDG_CONFIG_HOME=" << (c.xdg ? c.xdg : "(unset)"));
    ScopedEnvironment environment{{"HOME", c.home}, {"XDG_CONFIG_HOME", c.xdg}};
    EXPECT_EQ(UserConfigFolder(), c.base + "/Ampliscribe");
    EXPECT_EQ(UserConfigBase(), c.base);
    EXPECT_EQ(UserConfigBaseNotice(), c.notice);
    // The preference folder, where it is there (it is made only in the
    // case's own folder, never in the account's).
    const bool own = c.base.rfind(home.path, 0) == 0;
    FSSpec folder;
    const OSErr err = FindFolder(kPreferencesFolderType, own, &folder);
    if (own || err == noErr) {
      ASSERT_EQ(err, noErr);
      EXPECT_EQ(folder.path, c.base);
    }
  }
}

TEST(MacWinRuntime, TablesMapExtensionsWithoutCase) {
  uint8_t table[3 * kFileTypeRowSize] = {};
  bytes::PutHost32(table, FourCharCode("OVEX"));
  std::memcpy(table + 4, "OVX", 3);
  std::memcpy(table + 14, "OVEX (*.ovx)", 12);
  bytes::PutHost32(table + kFileTypeRowSize, FourCharCode("TEXT"));
  std::memcpy(table + kFileTypeRowSize + 4, "TXT", 3);
  uint8_t menus[2 * kMenuRecordSize] = {};
  bytes::PutHost16(menus, kMenuCountsFromEnd);
  bytes::PutHost16(menus + 2, 1);
  bytes::PutHost16(menus + 4, 6);
  menus[6] = 'Q';
  bytes::PutHost16(menus + kMenuRecordSize, kMenuRecordsEnd);
  ASI_Set_MacWin(table, menus);
  ASSERT_EQ(GetFileTypeTable().size(), 2u);
  EXPECT_EQ(GetFileTypeTable()[0].filter, "OVEX (*.ovx)");
  EXPECT_EQ(FileTypeForPath("/a/b/doc.ovx"), FourCharCode("OVEX"));
  EXPECT_EQ(FileTypeForPath("DOC.OvX"), FourCharCode("OVEX"));
  EXPECT_EQ(FileTypeForPath("notes.txt"), FourCharCode("TEXT"));
  EXPECT_EQ(FileTypeForPath("dir.ovx/noext"), 0u);
  EXPECT_EQ(FileTypeForPath("x.pct"), 0u);
  ASSERT_EQ(GetRuntimeMenuRecords().size(), 1u);
  EXPECT_EQ(GetRuntimeMenuRecords()[0].itemPosition, 6);
  EXPECT_EQ(GetRuntimeMenuRecords()[0].key, 'Q');
}

TEST(Desktop, ServicesDoNothingUntilInstalled) {
  EXPECT_EQ(FindRunningCopy("XMLToOVXMainWndClass"), nullptr);
  ShellOpen("/nonexistent");  // no service: nothing happens
  EXPECT_FALSE(GetModulePath().empty());
  EXPECT_FALSE(GetCurrentDirectoryPath().empty());
}

TEST(Desktop, AnEndRequestIsNotedOnceWatched) {
  WatchForEndRequest();
  EXPECT_FALSE(IsEndRequested());
  ASSERT_EQ(::raise(SIGTERM), 0);  // the process goes on
  EXPECT_TRUE(IsEndRequested());
}

// A request repeated while a wait that serves no source runs (a modal
// alert's, the quit's "Save the changes") wakes that wait once: the next
// wait lasts its whole time instead of ending at once, again and again,
// which spun the alert's loop at a whole core until the person answered.
TEST(Desktop, ARepeatedEndRequestWakesTheWaitOnce) {
  WatchForEndRequest();
  ASSERT_EQ(::raise(SIGTERM), 0);
  ASSERT_EQ(::raise(SIGTERM), 0);
  WaitForDescriptors(-1, kWaitWithoutEnd);  // woken by the requests
  EXPECT_TRUE(IsEndRequested());
  const uint32_t start = MonotonicTicks();
  WaitForDescriptors(-1, 3);
  EXPECT_GE(MonotonicTicks() - start, 2u);
}

}  // namespace
