// Paths: the splitter `FilePath` and the installation's folders `AppPaths`.
//
// `FilePath` keeps the desktop application's path text rules as a pure
// function of a flavour. The Windows flavour has a drive letter, backslashes
// and, for program names, the default extension "exe"; the library's own
// paths on Linux use the POSIX flavour: '/' as separator, no drive and no
// default extension.
#pragma once

#include <cstdint>

#include "core/krnLib/MString.h"

enum class PathFlavour { kWindows, kPosix };

class FilePath {
 public:
  explicit FilePath(PathFlavour flavour = PathFlavour::kPosix) : fFlavour(flavour) {}
  virtual ~FilePath() = default;

  // Trims the text and splits it: the drive loses its colon, the folder its
  // trailing separator (unless it is the root), the extension its dot.
  void setPath(const char* text);
  // As setPath, then the file name and extension join the folder, so that the
  // whole text counts as a folder.
  void setDirectoryPath(const char* text);
  // Drive, folder, file name and extension joined again; one separator
  // between the folder and the name, none added after a root.
  MString fullPath() const;

  const MString& drive() const { return fDrive; }
  const MString& directory() const { return fDir; }
  const MString& fileName() const { return fName; }
  const MString& extension() const { return fExt; }
  void setDrive(const char* drive) { fDrive = drive; }
  void setDirectory(const char* dir) { fDir = dir; }
  void setFileName(const char* name) { fName = name; }
  void setExtension(const char* ext) { fExt = ext; }

 private:
  char separator() const { return fFlavour == PathFlavour::kWindows ? '\\' : '/'; }
  bool isSeparator(char c) const { return c == '/' || (fFlavour == PathFlavour::kWindows && c == '\\'); }

  PathFlavour fFlavour;
  MString fDrive, fDir, fName, fExt;
};

// The program path a process start uses for `path`. In the Windows flavour:
// trimmed, split and joined again, with "exe" as the extension of a name
// without one. In the POSIX flavour the path as given: a file name may end
// in a dot or a blank there, and such a name is another file. False for a
// null path.
bool programPathFor(const char* path, PathFlavour flavour, MString& out);

// The installation's folders. Home is the value of NRHome (with the
// use-home-variable flag), else the parent of the running program's folder;
// Config and Lang are folders under home; the log folder is home's Log folder
// when it exists, else the temporary folder. Resolved on first use.
class AppPaths {
 public:
  explicit AppPaths(bool useHomeVariable = true) : fUseHome(useHomeVariable) {}
  virtual ~AppPaths() = default;

  MString homeDir();
  MString logDir();
  MString configDir();
  MString langDir();
  MString programDir();
  MString moduleName();
  int32_t status() const { return fStatus; }

 private:
  void resolve();

  int32_t fStatus = 0;
  MString fHome, fLog, fConfig, fProgramDir, fLang, fProgramName;
  bool fResolved = false;
  bool fUseHome;
};
