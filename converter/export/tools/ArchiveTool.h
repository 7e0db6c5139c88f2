// The frame of the tools that write an archive for a drawn run: a program
// that makes one archive (the file the program opens beside its preference
// file) into the folder named by its one argument, with the program
// started headless on a fresh preference file in a scratch folder there,
// its archive open; `fill` makes and saves the designs, as the program
// makes and saves them. The archive's path is printed; a failure says its
// error and ends with 1, wrong use with 2.
#pragma once

#include "converter/archive/ArchiveDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/export/DocumentConversion.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/base/Failure.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

inline int MakeArchiveInto(int argc, char** argv, const std::function<void()>& fill) {
  namespace fs = std::filesystem;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path folder = fs::absolute(argv[1]);
  const fs::path config = folder / ".making";
  fs::remove_all(folder);
  fs::create_directories(config);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  int status = 0;
  try {
    CHeadlessConverter program(fsRdWrPerm);
    std::unique_ptr<TDocument> archive(gDatabaseDocument ? nullptr : MakeDocumentForCommand(9997, nullptr));
    if (!gDatabaseDocument) RaiseFailure(fnfErr);
    fill();
    gApplication->RunPendingCommands();
    gDatabaseDocument->CommitChanges();
    const fs::path stored = gDatabaseDocument->GetArchiveSpec().path;
    fs::copy_file(stored, folder / stored.filename());
    std::printf("%s\n", (folder / stored.filename()).c_str());
  } catch (const Failure& failure) {
    std::fprintf(stderr, "%s: the archive could not be made (error %d)\n", argv[0], int(failure.GetError()));
    status = 1;
  }
  fs::remove_all(config);
  return status;
}
