// The launcher: heap sizes, the class path, and the built program run inside
// installations laid out by the tests, with a recording stub runtime and
// with the real Java runtime.
#include "launchers/launcher/Launcher.h"
#include "launchers/launcher/tests/LauncherTestKit.h"

#include <gtest/gtest.h>

using namespace launcher_test;

// The table holds both sides of each step, so it fixes which size a bound belongs to: 314 MiB
// still gives 196m, 315 gives 256m. The last row is past 32 bits: 2^40 cut to 32 bits would be 0
// and give 196m instead of 900m.
TEST(Launcher, HeapSizeFollowsPhysicalMemory) {
  const struct {
    uint64_t mib;
    const char* heap;
  } cases[] = {{0, "196m"},   {314, "196m"}, {315, "256m"}, {499, "256m"},  {500, "400m"},
               {749, "400m"}, {750, "600m"}, {995, "600m"}, {996, "900m"}, {8192, "900m"},
               {uint64_t(1) << 40, "900m"}};
  for (const auto& c : cases) EXPECT_EQ(HeapSizeForMemory(c.mib), c.heap) << c.mib;
  EXPECT_GT(PhysicalMemoryMiB(), 0u);
}

TEST(Launcher, ClassPathPutsArchivesThenJarsInByteOrderEachOneEntry) {
  Scratch dir;
  const std::string libs = dir.path + "/libs";
  std::string classPath, error;
  // A missing folder counts as success and leaves just the two fixed entries.
  ASSERT_TRUE(BuildClassPath(libs, &classPath, &error));  // no libs folder
  EXPECT_EQ(classPath, ".:Ovx.jar");

  fs::create_directories(libs);
  // The names probe the order and the filter. 'Z' (0x5A) comes before 'a' (0x61), and 0xff comes
  // last, which holds only if bytes compare as unsigned. An ending counts only with its dot and in
  // lower case, so "jar", "y.JAR" and "x.jar.bak" stay out.
  for (const char* name : {"b.jar", "a.zip", "c.jar", "d e.jar", "-x.jar", "q'\".zip", "\xff.jar", "Z.zip",
                           "readme.txt", "jar", "y.JAR", "x.jar.bak"})
    WriteFile(libs + "/" + name, "");
  std::vector<std::string> skipped;
  ASSERT_TRUE(BuildClassPath(libs, &classPath, &error, &skipped));
  EXPECT_EQ(classPath,
            ".:Ovx.jar:libs/Z.zip:libs/a.zip:libs/q'\".zip:libs/-x.jar:libs/b.jar:libs/c.jar:libs/d e.jar:"
            "libs/\xff.jar");
  // Files that are no archives are passed over without being reported.
  EXPECT_TRUE(skipped.empty());

  // A ':' would make two entries of one name: such names are left out.
  for (const char* name : {"a:b.jar", ":.zip", "c:.jar", "x:y.txt"}) WriteFile(libs + "/" + name, "");
  ASSERT_TRUE(BuildClassPath(libs, &classPath, &error, &skipped));
  EXPECT_EQ(classPath,
            ".:Ovx.jar:libs/Z.zip:libs/a.zip:libs/q'\".zip:libs/-x.jar:libs/b.jar:libs/c.jar:libs/d e.jar:"
            "libs/\xff.jar");
  // The order in which names are reported is not fixed, so the list is sorted before comparing.
  std::sort(skipped.begin(), skipped.end());
  // "x:y.txt" has a ':' too but is missing here: it would not have been on the class path anyway.
  EXPECT_EQ(skipped, (std::vector<std::string>{":.zip", "a:b.jar", "c:.jar"}));
}

TEST(Launcher, SearchListsKeepTheInheritedListWithoutEmptyEntries) {
  EXPECT_EQ(SearchList("/a:/b", "/usr/bin:/bin"), "/a:/b:/usr/bin:/bin");
  // An empty inherited list and an absent one give the same result, with no ':' at the end.
  EXPECT_EQ(SearchList("/a:/b", ""), "/a:/b");
  EXPECT_EQ(SearchList("/a:/b", nullptr), "/a:/b");
}

TEST(Launcher, StartsTheRuntimeFromTheProgramFolderAndDoesNotWait) {
  Installation install;
  install.AddLibraries({"b.jar", "a.zip", "c.jar", "d e.jar", "a:b.jar"});
  install.AddRecordingRuntime();
  // The folders given to the run lie outside the program folder, so the working folder checked
  // below cannot simply have been inherited from them.
  Scratch elsewhere;
  const std::string inheritedPath = std::getenv("PATH");
  // DISPLAY is unset so that a matching window on the tester's own screen cannot be raised in
  // place of a start.
  const RunResult run = RunProgram(install.app + "/launcher", {"x y", "-z"}, elsewhere.path, elsewhere.path,
                                   {{"DISPLAY", std::nullopt}, {"LD_LIBRARY_PATH", "/opt/lib"}});
  // The launcher has ended while the runtime still waits.
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "launcher: libs/a:b.jar is left out of the class path: a ':' in its name would split it\n");
  // The order of the next steps proves that the launcher does not wait: the arguments are
  // recorded, "done" is still absent, and it appears after the release. Releasing earlier would
  // let the runtime finish in either case.
  const auto args = install.RecordedArguments();
  ASSERT_TRUE(args);
  EXPECT_FALSE(fs::exists(install.record + "/done"));
  install.ReleaseRuntime();
  EXPECT_TRUE(WaitForFile(install.record + "/done"));

  const std::vector<std::string> expected{
      "Ovxrun",  // the runtime's own name, as a path in $0
      "-cp",
      ".:Ovx.jar:libs/a.zip:libs/b.jar:libs/c.jar:libs/d e.jar",
      "-Xmx" + ExpectedHeapSize(),
      "-Dsun.java2d.noddraw=true",
      "com.halvex.pcr.gui.PcrApplication",
      "x y",
      "-z"};
  ASSERT_EQ(args->size(), expected.size());
  // $0 holds a path, so its last part alone is compared; the other arguments must match exactly.
  EXPECT_EQ(fs::path((*args)[0]).filename(), "Ovxrun");
  EXPECT_EQ(std::vector<std::string>(args->begin() + 1, args->end()),
            std::vector<std::string>(expected.begin() + 1, expected.end()));

  EXPECT_EQ(ReadFile(install.record + "/cwd"), install.app + "\n");
  // The runtime's folder is expected unresolved, with "/../" in it. It belongs to PATH and not to
  // the library search list checked last.
  const std::string front = install.app + ":" + install.app + "/libs:" + install.app + "/../JRE/bin";
  EXPECT_EQ(ReadFile(install.record + "/path"), front + ":" + inheritedPath);
  EXPECT_EQ(ReadFile(install.record + "/ldpath"), install.app + ":" + install.app + "/libs:/opt/lib");
}

TEST(Launcher, WithoutLibrariesOrRuntime) {
  Installation install;
  install.AddRecordingRuntime();
  const RunResult started = RunProgram(install.app + "/launcher", {}, install.root, install.root,
                                       {{"DISPLAY", std::nullopt}, {"LD_LIBRARY_PATH", std::nullopt}});
  EXPECT_EQ(started.status, 0) << started.errors;
  const auto args = install.RecordedArguments();
  ASSERT_TRUE(args);
  // Stops the test before index 2 is read from a shorter list.
  ASSERT_GE(args->size(), 3u);
  EXPECT_EQ((*args)[2], ".:Ovx.jar");
  // The six are the runtime's name, -cp, the class path, the heap option, the noddraw option and
  // the main class.
  EXPECT_EQ(args->size(), 6u);  // no arguments of its own
  // An unset library search list gets no empty entry (the current folder).
  EXPECT_EQ(ReadFile(install.record + "/ldpath"), install.app + ":" + install.app + "/libs");
  // The first runtime must be finished before its files are removed, or it could still be writing
  // into the record folder.
  install.ReleaseRuntime();
  ASSERT_TRUE(WaitForFile(install.record + "/done"));

  fs::remove(install.runtime);
  // The last check of this test relies on this file being absent, so the first run's copy has to
  // go.
  fs::remove(install.record + "/args");
  RunResult missing = RunProgram(install.app + "/launcher", {}, install.root, install.root, {{"DISPLAY", std::nullopt}});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.errors.find("launcher: cannot start " + install.app + "/../JRE/bin/Ovxrun"), std::string::npos)
      << missing.errors;
  // One line break means one message, so the failure is reported once.
  EXPECT_EQ(std::count(missing.errors.begin(), missing.errors.end(), '\n'), 1);

  // Were this script run after all, it would create "args", which makes a wrong start visible.
  WriteFile(install.runtime, "#!/bin/sh\ntouch '" + install.record + "/args'\n", false);  // not executable
  missing = RunProgram(install.app + "/launcher", {}, install.root, install.root, {{"DISPLAY", std::nullopt}});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.errors.find("Permission denied"), std::string::npos) << missing.errors;
  // Gives a runtime started by mistake in the background time to leave its mark before its absence
  // is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(install.record + "/args"));  // nothing was started
}

// libX11 is loaded only when a display is named (the dynamic loader's own
// account of what it loads, LD_DEBUG, shows it).
TEST(Launcher, LoadsTheXLibraryOnlyForANamedDisplay) {
  Installation install;
  install.AddRecordingRuntime();
  // Released before the runs, so that no runtime started in the loop is held up.
  install.ReleaseRuntime();
  const struct {
    std::optional<std::string> display;
    bool loads;
  } cases[] = {{std::nullopt, false}, {"", false}, {":65533", true}};  // no server on the last
  for (const auto& c : cases) {
    Scratch logs;
    const RunResult run = RunProgram(install.app + "/launcher", {}, install.root, logs.path,
                                     {{"DISPLAY", c.display}, {"LD_DEBUG", "files"},
                                      {"LD_DEBUG_OUTPUT", logs.path + "/ld"}});
    EXPECT_EQ(run.status, 0) << run.errors;
    // Waiting lets the runtime end before the logs are read. Removing the file afterwards keeps
    // the next round from taking this round's "done" for its own.
    ASSERT_TRUE(WaitForFile(install.record + "/done"));
    fs::remove(install.record + "/done");
    std::string loaded;
    // The loader adds a process id to the name given in LD_DEBUG_OUTPUT, as in "ld.1234", so the
    // logs are found by their beginning and joined.
    for (const auto& e : fs::directory_iterator(logs.path))
      if (e.path().filename().string().rfind("ld.", 0) == 0) loaded += ReadFile(e.path());
    // Without this check an empty log would pass the two cases that expect no libX11.
    EXPECT_NE(loaded.find("file="), std::string::npos) << "no account of the loader";
    EXPECT_EQ(loaded.find("libX11") != std::string::npos, c.loads) << (c.display ? *c.display : "(unset)");
  }
}

TEST(Launcher, StartsTheRealJavaRuntime) {
  Installation install;
  fs::create_symlink(JAVA_PROGRAM, install.runtime);
  // copy_file fails on an existing target unless told to overwrite.
  fs::copy_file(LAUNCHER_TEST_JAR, install.app + "/Ovx.jar", fs::copy_options::overwrite_existing);
  install.AddLibraries({"unused.jar"});
  Scratch elsewhere;
  const RunResult run = RunProgram(install.app + "/launcher", {"x y", "-z"}, elsewhere.path, elsewhere.path,
                                   {{"DISPLAY", std::nullopt}});
  ASSERT_EQ(run.status, 0) << run.errors;
  // The runtime writes on the launcher's standard output, after it ended.
  const auto output = WaitForFile(elsewhere.path + "/stdout", "end\n");
  ASSERT_TRUE(output) << ReadFile(elsewhere.path + "/stdout");
  EXPECT_NE(output->find("option -Xmx" + ExpectedHeapSize() + "\n"), std::string::npos) << *output;
  EXPECT_NE(output->find("option -Dsun.java2d.noddraw=true\n"), std::string::npos) << *output;
  // Searching for the three lines as one string also checks their order, and that "x y" arrives as
  // one argument.
  EXPECT_NE(output->find("arg x y\narg -z\ncwd " + install.app + "\n"), std::string::npos) << *output;
}
