#include "platform/classlib/FileDialogs.h"

#include "platform/classlib/Controls.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TEditText.h"
#include "platform/classlib/TScroller.h"
#include "platform/managers/Screen.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/FileAccess.h"
#include "platform/toolbox/FileTypeTable.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr IDType kDialogViewID = 0x646C6F67;  // 'dlog'
constexpr IDType kPromptTextID = 0x70726D74;  // 'prmt'
constexpr int16_t kRowHeight = 16;
constexpr int16_t kScrollBarWidth = 16;
constexpr int16_t kListRows = 10;
// Two clicks on one entry this close (ticks) are a double click.
constexpr uint32_t kDoubleClickTicks = 30;
// The name field takes what a field may hold, so that a path past the
// system's limit is said in words rather than cut.
constexpr int32_t kMaxNameChars = kTEMaxLength;
// The longest path and name the file system takes, in bytes (PATH_MAX
// counts the closing zero).
constexpr size_t kMaxPathBytes = PATH_MAX - 1;
constexpr size_t kMaxNameBytes = NAME_MAX;

std::string DialogWords(int16_t item, std::initializer_list<std::string_view> params) {
  Str255 words;
  GetIndString(words, kFileDialogWordsID, item);
  return WithParams(PStrToString(words), params);
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

bool IsFile(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

std::string FolderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? std::string("/") : parent.string();
}

// The folder's sub-folders (with a final '/') and then the files the
// request offers, each sorted by their bytes; hidden entries are left out.
// A file counts as the type the platform gives it (FileTypeOf): its stored
// type, else its extension's in the program's table, else 'TEXT'.
std::vector<std::string> FolderEntries(const std::string& folder, const FileDialogRequest& request) {
  std::vector<std::string> folders, files;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code kindError;
    if (it->is_directory(kindError)) folders.push_back(name + "/");
  }
  const FSSpec spec = MakeFSSpec(folder);
  std::vector<std::string> names;
  if (FSpListFolderFiles(&spec, &names) == noErr) {
    for (const std::string& name : names) {
      if (name.empty() || name[0] == '.') continue;
      const FSSpec file = MakeFSSpec(folder == "/" ? "/" + name : folder + "/" + name);
      if (FileDialogOffers(request, FileTypeOf(file), file.name)) files.push_back(name);
    }
  }
  std::sort(folders.begin(), folders.end());
  folders.insert(folders.end(), files.begin(), files.end());
  return folders;
}

// The prompt's words in lines no wider than `width` in the current port's
// font, broken at spaces (a word wider than a line stands alone on its
// line).
std::vector<std::string> BreakAtSpaces(const std::string& text, int16_t width) {
  const auto widthOf = [](const std::string& t) { return TextWidth(t.data(), 0, int16_t(std::min<size_t>(t.size(), 255))); };
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    const std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && widthOf(longer) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
    start = end + 1;
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

// Where a prompt of two lines and the folder's line below it lie.
constexpr Rect kTwoPromptLines{3, 12, 33, 420};
constexpr Rect kFolderBelowTwoPromptLines{35, 12, 51, 420};

// Sets the current port to the window of a static text, in the text's
// font, for measuring; answers the port to set back, or nothing (and sets
// nothing) when the text has no window yet.
std::optional<GrafPtr> MeasureIn(const TStaticText& text) {
  TWindow* window = text.GetWindow();
  if (!window || !window->GetGrafPort()) return std::nullopt;
  GrafPtr saved;
  GetPort(&saved);
  SetPort(window->GetGrafPort());
  TextFont(text.fFont);
  TextSize(text.fSize);
  TextFace(text.fFace);
  return saved;
}

// The prompt's lines in its face: the text as it is when it fits its
// line, else broken at spaces into two, the second cut with an ellipsis
// when more is left.
std::vector<std::string> PromptLines(TStaticText& prompt, const std::string& text) {
  const std::optional<GrafPtr> saved = MeasureIn(prompt);
  if (!saved) return {text};
  const int16_t width = int16_t(prompt.GetFrame().Width());
  std::vector<std::string> lines = BreakAtSpaces(text, width);
  if (lines.size() > 2) {
    std::string rest = lines[1];
    for (size_t i = 2; i < lines.size(); ++i) rest += " " + lines[i];
    Str255 cut;
    PStrFromBytes(cut, rest);
    TruncString(width, cut, truncEnd);
    lines = {lines[0], PStrToString(cut)};
  }
  SetPort(*saved);
  return lines;
}

// The folder's path as its line shows it: whole when it fits, else an
// ellipsis and as much of the path's end as fits after it, so that the
// folder's own name stays in view. The end starts on a character, never
// inside one of UTF-8's several bytes.
std::string FolderLine(TStaticText& line, const std::string& folder) {
  const std::optional<GrafPtr> saved = MeasureIn(line);
  if (!saved) return folder;
  const int32_t width = line.GetFrame().Width();
  const auto widthOf = [](const std::string& t) {
    return TextWidth(t.data(), 0, int16_t(std::min<size_t>(t.size(), INT16_MAX)));
  };
  std::string shown = folder;
  if (widthOf(folder) > width) {
    const char ellipsis = char(0xC9);
    int32_t room = width - CharWidth(uint8_t(ellipsis));
    size_t start = folder.size();
    while (start > 0) {
      const int32_t w = CharWidth(uint8_t(folder[start - 1]));
      if (w > room) break;
      room -= w;
      --start;
    }
    while (start < folder.size() && (uint8_t(folder[start]) & 0xC0) == 0x80) ++start;
    shown = ellipsis + folder.substr(start);
  }
  SetPort(*saved);
  return shown;
}

std::string DialogTitle(const FileDialogRequest& request) {
  if (!request.prompt.empty()) return request.prompt;
  return request.kind == FileDialogKind::kPutFile ? "Save As" : "Open";
}

}  // namespace

void PutListInBox(TView* dialog, TGridView* list, IDType listID, const Rect& box) {
  const Rect shown{box.top, box.left, box.bottom, int16_t(box.right - kScrollBarWidth)};
  auto* scroller = new TScroller;
  scroller->IView(nullptr, dialog, kNoIdentifier, shown);
  scroller->fScrollUnit = {kRowHeight, kRowHeight};
  list->IView(nullptr, scroller, listID, VRect{0, 0, 0, shown.right - shown.left});
  list->InsColLast(1, int16_t(shown.right - shown.left));
  auto* bar = new TScrollBar;
  bar->IControl(nullptr, dialog, kNoIdentifier, VRect{box.top, shown.right, box.bottom, box.right});
  bar->AddScroller(scroller);
}

void FitListToBox(TGridView* list) {
  auto* scroller = dynamic_cast<TScroller*>(list->GetSuperView());
  if (!scroller) return;
  const int32_t beyond = std::max(0, list->GetExtent().Height() - scroller->GetExtent().Height());
  scroller->SetScrollLimits({beyond, 0}, true);
  scroller->ScrollTo({0, 0}, true);
}

Rect FileDialogItemFrame(IDType item) {
  switch (item) {
    case kFileFolderTextID: return {32, 12, 50, 420};
    case kFileEntriesListID: return {56, 12, int16_t(56 + kRowHeight * kListRows), 312};
    case kFileNameFieldID: return {224, 64, 244, 420};
    case kOKItem: return {56, 330, 76, 420};
    case kCancelItem: return {88, 330, 108, 420};
    default: return {0, 0, 0, 0};
  }
}

Rect FileDialogFrame(int16_t height) {
  const Rect screen = GetScreenBounds();
  const int16_t width = TFileDialogView::kWidth;
  const int32_t left = std::max(0, (screen.right - screen.left - width) / 2 + screen.left);
  const int32_t top = std::max(0, (screen.bottom - screen.top - height) / 2 + screen.top);
  return {int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
}

std::optional<std::string> PathTooLongWords(const std::string& path) {
  if (path.size() > kMaxPathBytes)
    return DialogWords(2, {GroupedDigits(int64_t(path.size())), GroupedDigits(int64_t(kMaxPathBytes))});
  for (size_t start = 0; start < path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end - start > kMaxNameBytes)
      return DialogWords(3, {path.substr(start, end - start), GroupedDigits(int64_t(end - start)),
                             GroupedDigits(int64_t(kMaxNameBytes))});
    start = end + 1;
  }
  return std::nullopt;
}

std::string ResolveTypedPath(const std::string& folder, const std::string& typed) {
  fs::path path = !typed.empty() && typed[0] == '/' ? fs::path(typed) : fs::path(folder) / typed;
  std::string out = path.lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// ---- the entries ----------------------------------------------------------------------

void TFileEntriesView::GetCellText(GridCell cell, std::string& text) {
  const size_t row = size_t(cell.v) - 1;
  text = cell.v >= 1 && row < fEntries.size() ? fEntries[row] : std::string();
}

void TFileEntriesView::DoMouseCommand(const VPoint& where, const EventRecord& event) {
  GridCell cell;
  if (!IdentifyPoint(where, &cell) || !fDialog) return;
  const bool twice = cell.v == fLastRow && event.when - fLastClick <= kDoubleClickTicks;
  fLastRow = cell.v;
  fLastClick = event.when;
  SelectCell(cell, false, true, true);
  fDialog->EntryClicked(size_t(cell.v) - 1, twice);
}

// ---- the dialog -----------------------------------------------------------------------

void TFileDialogView::IFileDialogView(const FileDialogRequest& request) {
  fRequest = request;
  fDefaultItem = kOKItem;
  fCancelItem = kCancelItem;
  const bool saving = request.kind == FileDialogKind::kPutFile;

  // The prompt on its line above the folder's; a prompt wider than its
  // line is broken at a space onto two lines over the band both share,
  // the folder's line moved down below them (the items below stay where
  // they are), and what a third line would hold is cut with an ellipsis.
  auto* prompt = new TStaticText;
  const Rect promptLine{10, 12, 28, 420};
  prompt->IView(nullptr, this, kPromptTextID, promptLine);
  std::vector<std::string> lines = PromptLines(*prompt, DialogTitle(request));
  Rect folderLine = FileDialogItemFrame(kFileFolderTextID);
  if (lines.size() > 1) {
    prompt->SetFrame(ToVRect(kTwoPromptLines), false);
    folderLine = kFolderBelowTwoPromptLines;
  }
  std::string shown = lines[0];
  if (lines.size() > 1) shown += "\r" + lines[1];
  prompt->SetText(shown);
  fFolderText = new TStaticText;
  fFolderText->IView(nullptr, this, kFileFolderTextID, folderLine);

  // The entries, on a white ground framed like the Dialog Manager's (Draw).
  fList = new TFileEntriesView;
  PutListInBox(this, fList, kFileEntriesListID, FileDialogItemFrame(kFileEntriesListID));
  fList->fDialog = this;

  auto* nameLabel = new TStaticText;
  nameLabel->IView(nullptr, this, kNoIdentifier, {226, 12, 244, 60});
  nameLabel->SetText("Name:");
  fName = new TEditText;
  fName->IEditText(nullptr, this, kFileNameFieldID, FileDialogItemFrame(kFileNameFieldID), kMaxNameChars);

  fOpen = new TButton;
  fOpen->IControl(nullptr, this, kOKItem, FileDialogItemFrame(kOKItem));
  fOpen->SetText(saving ? "Save" : "Open");
  fOpen->fDefault = true;
  fCancel = new TButton;
  fCancel->IControl(nullptr, this, kCancelItem, FileDialogItemFrame(kCancelItem));
  fCancel->SetText("Cancel");

  ShowFolder(request.folder.empty() ? GetStandardFileFolder() : request.folder);
  if (saving && !request.suggestedName.empty()) fName->SetText(request.suggestedName, false);
}

void TFileDialogView::ShowFolder(const std::string& folder) {
  fFolder = ResolveTypedPath("/", folder);
  fFolderText->SetText(FolderLine(*fFolderText, fFolder), true);
  fList->SelectNone(false);
  if (fList->GetNumRows() > 0) fList->DelRowLast(fList->GetNumRows());
  fList->fEntries = FolderEntries(fFolder, fRequest);
  if (!fList->fEntries.empty()) fList->InsRowLast(int16_t(std::min<size_t>(fList->fEntries.size(), 32767)), kRowHeight);
  FitListToBox(fList);
  fList->ForceRedraw();
  fName->SetText("", true);
}

void TFileDialogView::EntryClicked(size_t entry, bool twice) {
  if (entry >= fList->fEntries.size()) return;
  fName->SetText(fList->fEntries[entry], true);
  if (twice) OpenNamed();
}

void TFileDialogView::OpenNamed() {
  std::string typed = fName->GetEditText();
  if (typed.empty()) {
    const GridCell selected = fList->FirstSelectedCell();
    if (selected.v >= 1 && size_t(selected.v) <= fList->fEntries.size()) typed = fList->fEntries[size_t(selected.v) - 1];
  }
  if (typed.empty()) return;
  const std::string path = ResolveTypedPath(fFolder, typed);
  if (const std::optional<std::string> why = PathTooLongWords(path)) {
    // Nothing could be there: the person is told why, in words.
    ShowAlert(kErrorAlertID, {std::to_string(bdNamErr), *why, DialogWords(1, {})});
    return;
  }
  if (IsFolder(path)) {
    ShowFolder(path);
    return;
  }
  const bool saving = fRequest.kind == FileDialogKind::kPutFile;
  if (saving ? IsFolder(FolderOf(path)) : IsFile(path)) {
    ChooseFile(path);
    return;
  }
  // Nothing there to open (or no folder to save in): the person is told
  // by a beep and may type again.
  SysBeep(1);
}

void TFileDialogView::ChooseFile(const std::string& path) {
  fChosen.push_back(MakeFSSpec(path));
  DismissDialog(kOKItem, true);
}

void TFileDialogView::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  TView* origin = source && source->IsMemberClass(TView::kClassName) ? static_cast<TView*>(source) : nullptr;
  if (origin && origin->GetIdentifier() == kOKItem && (eventNumber == mButtonHit || eventNumber == mDismiss)) {
    OpenNamed();
    return;
  }
  TDialogView::DoEvent(eventNumber, source, event);
}

std::vector<Rect> TFileDialogView::GetListBoxes() const { return {FileDialogItemFrame(kFileEntriesListID)}; }

void TFileDialogView::Draw(const VRect&) {
  for (const Rect& box : GetListBoxes()) {
    Rect r = ViewToQDRect(ToVRect(box));
    EraseRect(&r);
    InsetRect(&r, -1, -1);
    FrameRect(&r);
  }
}

std::vector<FSSpec> PresentDrawnFileDialog(const FileDialogRequest& request) {
  const int16_t height = TFileDialogView::kStandardHeight;
  auto* window = new TWindow;
  std::unique_ptr<TWindow, void (*)(TWindow*)> owner(window, [](TWindow* w) { w->Free(); });
  window->IWindow(nullptr, DialogTitle(request), FileDialogFrame(height));
  auto* view = new TFileDialogView;
  view->IView(nullptr, window, kDialogViewID, {0, 0, height, TFileDialogView::kWidth});
  view->IFileDialogView(request);
  const IDType answer = view->PoseModally();
  std::vector<FSSpec> chosen = answer == kOKItem ? view->GetChosen() : std::vector<FSSpec>();
  SetStandardFileFolder(chosen.empty() ? view->GetFolder() : FolderOf(chosen.back().path));
  return chosen;
}

void StartDrawnFileDialogs() {
  if (InputIsInteractive()) SetFileDialogPresenter(PresentDrawnFileDialog);
}
