#include "platform/classlib/Printing.h"

#include "platform/classlib/Menus.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TDocument.h"
#include "platform/classlib/TView.h"
#include "platform/classlib/base/Failure.h"
#include "platform/quickdraw/PngOutput.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool gPrintingAvailable = true;
bool gPrintingBusy = false;

// The folder the program was told to print into; empty: its own.
std::string& Destination() {
  static std::string destination;
  return destination;
}

// The program's own print folder: made on the first print with mkdtemp in
// the system's temporary folder (mode 0700, a name nobody could take
// first), kept for the run, and made anew should it be gone.
std::string& PrivateFolder() {
  static std::string folder;
  return folder;
}

// Whether the program's own folder is made and still its own.
bool PrivateFolderStands() {
  const std::string& folder = PrivateFolder();
  struct stat st;
  return !folder.empty() && ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

std::string TemporaryFolder() {
  std::error_code ec;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  return ec ? std::string("/tmp") : temp.string();
}

// The most bytes a file's name holds.
constexpr size_t kMaxFileNameBytes = 255;

// The error of a file call that failed with `error` (errno).
OSErr FileError(int error) {
  return error == ELOOP || error == ENXIO || error == EISDIR ? OSErr(notAFileErr) : OSErrFromErrno(error);
}

std::string PrivateDestination() {
  std::string& folder = PrivateFolder();
  if (PrivateFolderStands()) return folder;
  std::string pattern = (std::filesystem::path(TemporaryFolder()) / "ampliscribe-print-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    const int error = errno;
    throw CPrintFileFailure(Failure(FileError(error), kNoMessage), pattern);
  }
  folder = pattern;
  return folder;
}

// The page written as PNG into a new file of the open folder under a name
// of its own (".page-<process>-<n>.png", which no page's name takes: a job's
// name never begins with '.'), made exclusively and never through a link.
// Only when it is whole does the file take the page's name, replacing a
// regular file of that name (anything else there is refused with
// notAFileErr and stays); a page that could not be written whole leaves
// nothing behind, and an earlier page of its name stays as it was.
void WritePage(int folder, const std::string& leaf, const PixMap& page) {
  static uint32_t made = 0;
  std::string temporary;
  int fd = -1;
  for (int tries = 0; fd < 0; ++tries) {
    temporary = ".page-" + std::to_string(::getpid()) + "-" + std::to_string(++made) + ".png";
    fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || tries >= 100)) FailOSErr(FileError(errno));
  }
  bool placed = false;
  CScopeExit removeUnplaced([&] {
    if (!placed) ::unlinkat(folder, temporary.c_str(), 0);
  });
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    ::close(fd);
    FailOSErr(ioErr);
  }
  // A write the file system refused (a full disk, the file-size limit)
  // says why through errno.
  errno = 0;
  OSErr written = WritePixMapPNG(page, file);
  if (written == ioErr && errno != 0) written = FileError(errno);
  const bool closed = std::fclose(file) == 0;
  const int closeError = closed ? 0 : errno;
  FailOSErr(written != noErr ? written : closed ? OSErr(noErr) : FileError(closeError));
  struct stat there;
  if (::fstatat(folder, leaf.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(there.st_mode))
    FailOSErr(notAFileErr);
  if (::renameat(folder, temporary.c_str(), folder, leaf.c_str()) != 0) FailOSErr(FileError(errno));
  placed = true;
}

// An open folder, closed when the scope ends.
class FolderOwner {
 public:
  explicit FolderOwner(const std::string& path) : fFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fFd < 0) {
      const int error = errno;
      throw CPrintFileFailure(Failure(FileError(error), kNoMessage), path);
    }
  }
  ~FolderOwner() { ::close(fFd); }
  FolderOwner(const FolderOwner&) = delete;
  FolderOwner& operator=(const FolderOwner&) = delete;
  int Get() const { return fFd; }

 private:
  int fFd;
};

constexpr Rect kDefaultMargins{36, 36, 36, 36};

// The current port and device, given back when the scope ends.
class PortSaver {
 public:
  PortSaver() { GetGWorld(&fPort, &fDevice); }
  ~PortSaver() { SetGWorld(fPort, fDevice); }
  PortSaver(const PortSaver&) = delete;
  PortSaver& operator=(const PortSaver&) = delete;

 private:
  CGrafPtr fPort;
  GDHandle fDevice;
};

// An offscreen world, disposed when the scope ends.
class WorldOwner {
 public:
  explicit WorldOwner(const Rect& bounds) { FailOSErr(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0)); }
  ~WorldOwner() { DisposeGWorld(fWorld); }
  WorldOwner(const WorldOwner&) = delete;
  WorldOwner& operator=(const WorldOwner&) = delete;
  GWorldPtr Get() const { return fWorld; }

 private:
  GWorldPtr fWorld = nullptr;
};
}  // namespace

bool PrintingAvailable() { return gPrintingAvailable; }
void SetPrintingAvailable(bool available) { gPrintingAvailable = available; }
bool PrintingBusy() { return gPrintingBusy; }
void SetPrintingBusy(bool busy) { gPrintingBusy = busy; }

std::string GetPrintDestination() { return Destination().empty() ? PrivateDestination() : Destination(); }
void SetPrintDestination(const std::string& folder) { Destination() = folder; }

std::string MadePrintDestination() {
  if (!Destination().empty()) return Destination();
  return PrivateFolderStands() ? PrivateFolder() : std::string();
}

std::string PrintFolderParent() { return TemporaryFolder(); }

// ---- the print port ------------------------------------------------------------

TPrintPort::~TPrintPort() { DisposeGWorld(fMeasure); }

GrafPtr TPrintPort::UsePort() {
  GrafPtr port = fPage;
  if (!port) {
    if (!fMeasure) {
      const Rect one{0, 0, 1, 1};
      FailOSErr(NewGWorld(&fMeasure, 32, &one, nullptr, nullptr, 0));
    }
    port = fMeasure;
  }
  SetPort(port);
  SetOrigin(0, 0);
  ::TextFont(fFont);
  ::TextFace(uint8_t(fFace));
  ::TextSize(fSize);
  return port;
}

FontInfo TPrintPort::GetFontInfo() {
  PortSaver saved;
  UsePort();
  FontInfo info;
  ::GetFontInfo(&info);
  return info;
}

void TPrintPort::TextBox(const std::string& text, const Rect& box, TextJustification justification) {
  fTexts.push_back(DrawnText{text, fFont, fFace, fSize, box, justification});
  if (!fPage) return;
  PortSaver saved;
  UsePort();
  FontInfo info;
  ::GetFontInfo(&info);
  const int16_t n = int16_t(std::min<size_t>(text.size(), 255));
  const int16_t width = TextWidth(text.data(), 0, n);
  int16_t h = box.left;
  if (justification == teJustCenter) h = int16_t(box.left + (box.right - box.left - width) / 2);
  if (justification == teJustRight) h = int16_t(box.right - width);
  ClipRect(&box);
  MoveTo(h, int16_t(box.top + info.ascent));
  DrawText(text.data(), 0, n);
  const Rect all{-32768, -32768, 32767, 32767};
  ClipRect(&all);
}

// ---- the standard print handler ------------------------------------------------

void TStdPrintHandler::IStdPrintHandler(TDocument* document, TView* view) {
  fDocument = document;
  fView = view;
  if (view) view->AddBehavior(this);
}

void TStdPrintHandler::GetMargins(Rect* margins) const {
  margins->top = int16_t(fPageInterior.top - fPaperRect.top);
  margins->left = int16_t(fPageInterior.left - fPaperRect.left);
  margins->bottom = int16_t(fPaperRect.bottom - fPageInterior.bottom);
  margins->right = int16_t(fPaperRect.right - fPageInterior.right);
}

void TStdPrintHandler::SetMargins(const Rect& margins) {
  fPageInterior = {int16_t(fPaperRect.top + margins.top), int16_t(fPaperRect.left + margins.left),
                   int16_t(fPaperRect.bottom - margins.bottom), int16_t(fPaperRect.right - margins.right)};
}

void TStdPrintHandler::ResetMargins() { SetMargins(kDefaultMargins); }

int32_t TStdPrintHandler::BreakFollowing(bool vertical, int32_t previousBreak) {
  const int32_t page = vertical ? fPageInterior.bottom - fPageInterior.top : fPageInterior.right - fPageInterior.left;
  const int32_t proposed = std::min(previousBreak + std::max(page, 1), vertical ? fPrintBottom : fPrintRight);
  return fView ? fView->BreakFollowing(vertical, previousBreak, proposed) : proposed;
}

std::vector<int32_t> TStdPrintHandler::Breaks(bool vertical, int32_t end) {
  std::vector<int32_t> breaks{0};
  while (breaks.back() < end) {
    int32_t next = BreakFollowing(vertical, breaks.back());
    // A hook that does not move on ends the view there, never loops.
    if (next <= breaks.back() || next > end) next = end;
    breaks.push_back(next);
  }
  if (breaks.size() == 1) breaks.push_back(0);  // an empty view still prints one page
  return breaks;
}

std::string PageFileName(const std::string& job, int32_t page) {
  const std::string suffix = "-page-" + std::to_string(page) + ".png";
  size_t kept = std::min(job.size(), kMaxFileNameBytes - std::min(kMaxFileNameBytes, suffix.size()));
  // Back to the start of a character: never inside a UTF-8 sequence.
  if (kept < job.size())
    while (kept > 0 && (uint8_t(job[kept]) & 0xC0) == 0x80) --kept;
  return job.substr(0, kept) + suffix;
}

std::string TStdPrintHandler::JobName() const {
  Str255 title;
  title[0] = 0;
  if (fDocument) fDocument->GetTitle(title);
  std::string name = PStrToString(title);
  if (name.empty() && fView && fView->GetWindow()) name = fView->GetWindow()->GetTitle();
  if (name.empty()) name = "Untitled";
  name = MacRomanToUTF8(name);
  // The name stays one file inside the destination folder.
  std::replace(name.begin(), name.end(), '/', '_');
  if (name[0] == '.') name[0] = '_';
  return name;
}

void TStdPrintHandler::Print() {
  CL_ASSERT(!gPrintingBusy);
  fPort.Clear();
  fPrintedPages.clear();
  gPrintingBusy = true;
  CScopeExit notBusy([] { gPrintingBusy = false; });
  CScopeExit noPage([this] {
    fPort.SetPage(nullptr);
    fCurrentPage = 0;
  });
  PortSaver savedPort;

  std::vector<int32_t> rows{0, 0}, columns{0, 0};
  if (fView) {
    const VRect extent = fView->GetPrintExtent();
    fPrintBottom = extent.bottom;
    fPrintRight = extent.right;
    rows = Breaks(true, fPrintBottom);
    columns = Breaks(false, fPrintRight);
    fPageCount = int32_t((rows.size() - 1) * (columns.size() - 1));
  }
  const std::string folder = GetPrintDestination();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const FolderOwner opened(folder);
  const std::string job = JobName();

  WorldOwner page(fPaperRect);
  fPort.SetPage(page.Get());
  for (fCurrentPage = 1; fCurrentPage <= fPageCount; ++fCurrentPage) {
    SetGWorld(page.Get(), nullptr);
    SetOrigin(fPaperRect.left, fPaperRect.top);
    const Rect all{-32768, -32768, 32767, 32767};
    ClipRect(&all);
    ForeColor(blackColor);
    BackColor(whiteColor);
    EraseRect(&fPaperRect);
    DrawPageHeader();
    if (fView) {
      // Down the view first, then across.
      const size_t perColumn = rows.size() - 1;
      const size_t row = size_t(fCurrentPage - 1) % perColumn, column = size_t(fCurrentPage - 1) / perColumn;
      const VRect area{rows[row], columns[column], rows[row + 1], columns[column + 1]};
      const Rect clip{fPageInterior.top, fPageInterior.left,
                      int16_t(std::min<int32_t>(fPageInterior.bottom, fPageInterior.top + area.Height())),
                      int16_t(std::min<int32_t>(fPageInterior.right, fPageInterior.left + area.Width()))};
      TDrawingRedirect redirect(fView, page.Get(), VPoint{fPageInterior.top - area.top, fPageInterior.left - area.left},
                                clip);
      fView->DrawContents(area);
    }
    SetGWorld(page.Get(), nullptr);
    SetOrigin(fPaperRect.left, fPaperRect.top);
    const std::string leaf = PageFileName(job, fCurrentPage);
    try {
      WritePage(opened.Get(), leaf, page.Get()->portBits);
    } catch (const Failure& failure) {
      throw CPrintFileFailure(failure, folder + "/" + leaf);
    }
    fPrintedPages.push_back(folder + "/" + leaf);
  }
}

void TStdPrintHandler::DrawPageHeader() {}

void TStdPrintHandler::DoSetupMenus() {
  TPrintHandler::DoSetupMenus();
  if (!gPrintingAvailable || !fView) return;
  if (!gPrintingBusy) {
    Enable(cPageSetup, true);
    Enable(cPrint, true);
    Enable(cPrintOne, true);
  }
}

bool TStdPrintHandler::DoMenuCommand(CommandNumber command) {
  switch (command) {
    case cPrint:
    case cPrintOne:
      Print();
      return true;
    case cShowBreaks:
      fShowBreaks = !fShowBreaks;
      return true;
    case cPageSetup:
      // Pages go on the print port's one paper (fPaperRect): there is no
      // other paper or orientation to choose here. A program's handler
      // shows what printing uses.
      return true;
    default:
      return TPrintHandler::DoMenuCommand(command);
  }
}

namespace {
// Seams: a printer is there and idle; pages go to the program's own folder.
const SeamReset kPrintingSeams(kClassLibSeams, [] {
  gPrintingAvailable = true;
  gPrintingBusy = false;
  Destination().clear();
});
}  // namespace
