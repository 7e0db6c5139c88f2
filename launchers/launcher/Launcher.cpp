/*
 * Carries out one launch from start to finish: a running copy is looked for first, and only when
 * none is found is a Java runtime command line built and spawned. Physical memory picks the heap
 * size, a scan of the libs folder gives the class path, and both are joined with the user's
 * arguments into the runtime's argv. The working folder and the search lists are changed on this
 * process itself before the spawn. Failures come back as exit status 1 with a message on the given
 * stream.
 */
#include "launchers/launcher/Launcher.h"

#include "launchers/launcher/WindowSearch.h"
#include "platform/win32/Spawn.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace fs = std::filesystem;

std::string HeapSizeForMemory(uint64_t mebibytes) {
  // Limits are inclusive and tested in ascending order: 499 gives 256m, 500 gives 400m. An
  // unreadable size, passed as 0, gets the smallest heap.
  if (mebibytes <= 314) return "196m";
  if (mebibytes <= 499) return "256m";
  if (mebibytes <= 749) return "400m";
  if (mebibytes <= 995) return "600m";
  return "900m";
}

uint64_t PhysicalMemoryMiB() {
  struct sysinfo info {};
  if (::sysinfo(&info) != 0) return 0;
  // totalram counts blocks of mem_unit bytes, so it is widened before multiplying: 524288 blocks
  // of 4096 bytes shift down to 2048 MiB.
  return (uint64_t(info.totalram) * info.mem_unit) >> 20;
}

namespace {

bool EndsWith(const std::string& name, std::string_view suffix) {
  // The length test must come first, or the subtraction would wrap around for names shorter than
  // the suffix.
  return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

bool BuildClassPath(const std::string& libs, std::string* classPath, std::string* error,
                    std::vector<std::string>* skipped) {
  *classPath = ".:Ovx.jar";
  std::error_code ec;
  fs::directory_iterator it(libs, ec);
  if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) return true;
  std::vector<std::string> zips, jars;
  // A failed increment sets ec and ends the loop, so the check below can tell a broken scan from a
  // finished one.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().native();
    if (name.empty() || !(EndsWith(name, ".zip") || EndsWith(name, ".jar"))) continue;
    if (name.find(':') != std::string::npos) {
      if (skipped) skipped->push_back(name);
      continue;
    }
    (EndsWith(name, ".zip") ? zips : jars).push_back(name);
  }
  if (ec) {
    *error = "cannot read the folder " + libs + ": " + ec.message();
    return false;
  }
  // std::string orders by unsigned bytes, whatever the locale.
  std::sort(zips.begin(), zips.end());
  std::sort(jars.begin(), jars.end());
  // With b.zip, A.zip and a.jar the result is ".:Ovx.jar:libs/A.zip:libs/b.zip:libs/a.jar". The
  // entries are relative, so they resolve only from the program folder.
  for (const auto* group : {&zips, &jars})
    for (const std::string& name : *group) *classPath += ":libs/" + name;
  return true;
}

std::vector<std::string> JavaArguments(const std::string& classPath, const std::string& heapSize,
                                       const std::vector<std::string>& userArguments) {
  // Options must precede the class name; java hands whatever follows it to the application.
  std::vector<std::string> argv{"-cp", classPath, "-Xmx" + heapSize, "-Dsun.java2d.noddraw=true",
                                kApplicationClass};
  argv.insert(argv.end(), userArguments.begin(), userArguments.end());
  return argv;
}

std::string SearchList(const std::string& front, const char* inherited) {
  if (!inherited || !*inherited) return front;
  return front + ":" + inherited;
}

namespace {

int Fail(std::ostream& err, const std::string& message) {
  err << "launcher: " << message << '\n';
  return 1;
}

// The system's default command search list, for a process started without
// PATH (the list the C library's exec functions fall back on).
std::string DefaultSearchPath() {
  const size_t size = ::confstr(_CS_PATH, nullptr, 0);
  if (size == 0) return "/bin:/usr/bin";
  std::string path(size, '\0');
  ::confstr(_CS_PATH, path.data(), size);
  // confstr counts the terminating NUL in its size, so it is cut off here.
  path.resize(size - 1);
  return path;
}

}  // namespace

int RunLauncher(const std::vector<std::string>& arguments, std::ostream& err) {
  // A running copy is brought to the front and nothing is started.
  if (BringRunningWindowToFront()) return 0;

  const std::string heapSize = HeapSizeForMemory(PhysicalMemoryMiB());

  // Work in the program folder, where the class path's relative entries lie.
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return Fail(err, "cannot read the program folder: " + ec.message());
  const std::string folder = exe.parent_path().native();
  const fs::path current = fs::current_path(ec);
  // An unreadable current folder is no failure: chdir is simply tried.
  if (ec || current.native() != folder) {
    if (::chdir(folder.c_str()) != 0)
      return Fail(err, "cannot change to the program folder " + folder + ": " + std::strerror(errno));
  }

  // The program folder, its libraries and the runtime's folder come first in
  // the search lists; the inherited lists are kept behind them.
  const std::string runtimeFolder = folder + "/../JRE/bin";
  const char* inheritedPath = std::getenv("PATH");
  // Held in a named string because its c_str() is used below. A PATH that is set but empty gets no
  // fallback.
  const std::string fallbackPath = inheritedPath ? std::string() : DefaultSearchPath();
  const std::string path = SearchList(folder + ":" + folder + "/libs:" + runtimeFolder,
                                      inheritedPath ? inheritedPath : fallbackPath.c_str());
  const std::string libraryPath = SearchList(folder + ":" + folder + "/libs", std::getenv("LD_LIBRARY_PATH"));
  if (::setenv("PATH", path.c_str(), 1) != 0 || ::setenv("LD_LIBRARY_PATH", libraryPath.c_str(), 1) != 0)
    return Fail(err, std::string("cannot set the environment: ") + std::strerror(errno));

  std::string classPath, error;
  std::vector<std::string> skipped;
  if (!BuildClassPath(folder + "/libs", &classPath, &error, &skipped)) return Fail(err, error);
  // Directory order is unspecified; sorting keeps the warnings in a stable order.
  std::sort(skipped.begin(), skipped.end());
  for (const std::string& name : skipped)
    err << "launcher: libs/" << name << " is left out of the class path: a ':' in its name would split it\n";

  SpawnRequest request{runtimeFolder + "/Ovxrun", {"Ovxrun"}};
  for (std::string& arg : JavaArguments(classPath, heapSize, arguments)) request.argv.push_back(std::move(arg));
  pid_t pid = 0;
  // A nonzero result is reported as an errno value. The runtime is not waited for.
  if (const int result = SpawnProgram(request, &pid))
    return Fail(err, "cannot start " + request.program + ": " + std::strerror(result));
  return 0;
}
