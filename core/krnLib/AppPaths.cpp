/*
 * Splits path text into drive, folder, name and extension, and works out the installation's
 * folders from the environment and the running program's location. setPath fills the four parts,
 * setDirectoryPath builds on it, and fullPath joins them again; programPathFor runs that round
 * trip to normalize a Windows program name. AppPaths uses the splitter once, in resolve, which
 * each folder getter calls first and which keeps its results for later calls.
 */
#include "core/krnLib/AppPaths.h"

#include "core/krnLib/OSEnv.h"

// In the Windows flavour "C:\a\b.tar.gz" gives drive "C", folder "\a", name "b.tar" and extension
// "gz": the last separator and the last dot decide.
void FilePath::setPath(const char* text) {
  MString path(text);
  path.trimLeft().trimRight();
  fDrive = fDir = fName = fExt = "";
  const char* p = path.c_str() ? path.c_str() : "";
  MString rest(p);
  if (fFlavour == PathFlavour::kWindows && rest.length() >= 2 && p[1] == ':') {
    fDrive = rest.left(1);
    rest = rest.subString(2, 0);
  }
  const char* r = rest.c_str();
  int32_t n = rest.length(), lastSep = -1;
  for (int32_t i = 0; i < n; ++i) {
    if (isSeparator(r[i])) lastSep = i;
  }
  MString dir = lastSep >= 0 ? rest.left(lastSep + 1) : MString();
  MString name = rest.subString(lastSep + 1, 0);
  int32_t dot = -1;
  const char* nm = name.c_str();
  for (int32_t i = 0, len = name.length(); i < len; ++i) {
    if (nm[i] == '.') dot = i;
  }
  if (dot >= 0) {
    fExt = name.subString(dot + 1, 0);
    fName = name.left(dot);
  } else {
    fName = name;
  }
  if (dir.length() > 1) dir = dir.left(dir.length() - 1);
  if (fFlavour == PathFlavour::kWindows) dir.replaceChar('/', '\\');
  fDir = dir;
}

void FilePath::setDirectoryPath(const char* text) {
  setPath(text);
  MString leaf = fName;
  if (!fExt.isEmpty()) leaf += "." + fExt;
  if (!leaf.isEmpty()) {
    // A root folder already ends in its separator, so "/" and "usr" join to "/usr", not "//usr".
    bool root = fDir.length() == 1 && isSeparator(fDir.charAt(0));
    if (!fDir.isEmpty() && !root) fDir += separator();
    fDir += leaf;
  }
  fName = fExt = "";
}

MString FilePath::fullPath() const {
  MString path;
  if (!fDrive.isEmpty()) path += fDrive + ":";
  path += fDir;
  // A name like ".profile" is held as an empty name with extension "profile", so either part calls
  // for the separator.
  if (!fName.isEmpty() || !fExt.isEmpty()) {
    // One separator between the folder and the name: none when the folder is
    // a root that already ends in one.
    int32_t n = fDir.length();
    if (n > 0 && !isSeparator(fDir.charAt(n - 1))) path += separator();
    path += fName;
  }
  if (!fExt.isEmpty()) path += "." + fExt;
  if (fFlavour == PathFlavour::kWindows) path.replaceChar('/', '\\');
  return path;
}

bool programPathFor(const char* path, PathFlavour flavour, MString& out) {
  if (!path) return false;
  if (flavour == PathFlavour::kPosix) {
    out = path;
    return true;
  }
  FilePath split(flavour);
  split.setPath(path);
  if (flavour == PathFlavour::kWindows && split.extension().isEmpty()) split.setExtension("exe");
  out = split.fullPath();
  return true;
}

void AppPaths::resolve() {
  if (fResolved) return;
  fResolved = true;
  FilePath program(PathFlavour::kPosix);
  program.setPath(krn::moduleFileName().c_str());
  fProgramName = program.fileName();
  fProgramDir = program.directory();
  if (fUseHome) fHome = OSEnv().getEnv(OSEnv::homeVariable());
  if (fHome.isEmpty()) {
    // The parent of the program's folder.
    int32_t cut = -1;
    const char* dir = fProgramDir.c_str();
    for (int32_t i = 0, len = fProgramDir.length(); i < len; ++i) {
      if (dir[i] == '/') cut = i;
    }
    // "/opt/app/bin" gives "/opt/app"; "/bin" has its only slash at 0 and gives "/"; a folder
    // without a slash leaves home empty.
    fHome = cut > 0 ? fProgramDir.left(cut) : cut == 0 ? MString("/") : MString();
  }
  MString base = fHome;
  // Only this local base loses the trailing slash; homeDir still returns home with it.
  if (base.length() > 1 && base.charAt(base.length() - 1) == '/') base = base.left(base.length() - 1);
  MString sep = base == "/" ? MString() : MString("/");
  fConfig = base + sep + "Config";
  fLang = base + sep + "Lang";
  fLog = base + sep + "Log";
  // Tested once, here, so a Log folder created later is not picked up by this object.
  if (!krn::pathExists(fLog.c_str())) fLog = krn::tempDir();
}

MString AppPaths::homeDir() {
  resolve();
  return fHome;
}
MString AppPaths::logDir() {
  resolve();
  return fLog;
}
MString AppPaths::configDir() {
  resolve();
  return fConfig;
}
MString AppPaths::langDir() {
  resolve();
  return fLang;
}
MString AppPaths::programDir() {
  resolve();
  return fProgramDir;
}
MString AppPaths::moduleName() {
  resolve();
  return fProgramName;
}
