// Scaffolding of the launcher's tests: scratch installations laid out as the
// launcher expects, stub runtimes that record how they were started, and
// runs of the built program with an environment of the test's choosing.
#pragma once

#include "launchers/launcher/Launcher.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace launcher_test {

namespace fs = std::filesystem;

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& text, bool executable = false) {
  std::ofstream(path, std::ios::binary) << text;
  if (executable) ::chmod(path.c_str(), 0755);
}

// Waits up to 20 s for the file to exist and end with `tail`; answers its
// text, or nothing.
inline std::optional<std::string> WaitForFile(const std::string& path, const std::string& tail = "") {
  for (int i = 0; i < 2000; ++i) {
    std::error_code ec;
    if (fs::exists(path, ec)) {
      std::string text = ReadFile(path);
      if (text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
        return text;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

// A scratch folder, removed afterwards.
struct Scratch {
  std::string path;
  Scratch() {
    std::string base = fs::temp_directory_path() / "ampli-launch-XXXXXX";
    std::vector<char> buf(base.begin(), base.end());
    buf.push_back(0);
    path = ::mkdtemp(buf.data());
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// An installation: <root>/app/launcher (a copy of the built program),
// <root>/app/Ovx.jar and <root>/JRE/bin, with the runtime left to the test.
struct Installation {
  Scratch scratch;
  std::string root = scratch.path;
  std::string app = root + "/app";
  std::string runtime = root + "/JRE/bin/Ovxrun";
  std::string record = root + "/record";  // what a stub runtime writes

  Installation() {
    fs::create_directories(app);
    fs::create_directories(root + "/JRE/bin");
    fs::create_directories(record);
    fs::copy_file(LAUNCHER_PROGRAM, app + "/launcher");
    WriteFile(app + "/Ovx.jar", "");
  }

  void AddLibraries(const std::vector<std::string>& names) {
    fs::create_directories(app + "/libs");
    for (const std::string& name : names) WriteFile(app + "/libs/" + name, "");
  }

  // A runtime that records its arguments (each ending in NUL), working
  // folder, PATH and LD_LIBRARY_PATH, then waits for the file "go" in the
  // record folder before it writes "done" there.
  void AddRecordingRuntime() {
    WriteFile(runtime,
              "#!/bin/sh\n"
              "r='" + record + "'\n"
              "printf '%s\\0' \"$0\" \"$@\" > \"$r/args.tmp\"\n"
              "pwd > \"$r/cwd\"\n"
              "printf '%s' \"$PATH\" > \"$r/path\"\n"
              "printf '%s' \"$LD_LIBRARY_PATH\" > \"$r/ldpath\"\n"
              "mv \"$r/args.tmp\" \"$r/args\"\n"
              "while [ ! -e \"$r/go\" ]; do sleep 0.01; done\n"
              "echo done > \"$r/done\"\n",
              true);
  }

  // The recorded arguments, argv[0] first, once they are all written.
  std::optional<std::vector<std::string>> RecordedArguments() const {
    const std::optional<std::string> text = WaitForFile(record + "/args");
    if (!text) return std::nullopt;
    std::vector<std::string> args;
    std::string arg;
    for (char c : *text) {
      if (c) {
        arg += c;
      } else {
        args.push_back(arg);
        arg.clear();
      }
    }
    return args;
  }

  void ReleaseRuntime() const { WriteFile(record + "/go", ""); }
};

struct RunResult {
  int status = -1;      // the exit status, or -1 when it did not exit normally
  std::string errors;   // what it wrote on standard error
  std::string output;   // what it (and what it started, until then) wrote on standard output
};

// Runs the program in `folder` with this process's environment changed by
// `changes` (a value of nullopt removes the variable) and waits for it.
// Standard output and error go to files in `folder`'s scratch `logs`.
inline RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::string& folder, const std::string& logs,
                            const std::map<std::string, std::optional<std::string>>& changes = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (!changes.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
  }
  for (const auto& [name, value] : changes)
    if (value) env.push_back(name + "=" + *value);
  std::vector<char*> envp, argv{const_cast<char*>(program.c_str())};
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::string out = logs + "/stdout", err = logs + "/stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  RunResult result;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return result;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.errors = ReadFile(err);
  result.output = ReadFile(out);
  return result;
}

// The -Xmx size the launcher gives on this computer, worked out from
// /proc/meminfo (MemTotal in kB) rather than the system call it uses.
inline std::string ExpectedHeapSize() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  unsigned long long kb = 0;
  while (in >> key) {
    if (key == "MemTotal:") {
      in >> kb;
      break;
    }
    in.ignore(1 << 10, '\n');
  }
  return HeapSizeForMemory(kb >> 10);
}

}  // namespace launcher_test
