#include "converter/import/MultiFileOpenDialog.h"

#include "platform/classlib/Controls.h"
#include "platform/classlib/DragDrop.h"
#include "platform/classlib/FileDialogs.h"
#include "platform/classlib/TEditText.h"
#include "platform/classlib/TGridView.h"
#include "platform/managers/Screen.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/FileAccess.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>

namespace {

constexpr size_t kMaxTitle = 255;
constexpr size_t kMaxFilterList = 255;
constexpr size_t kFitLimit = 254;
// What the pair takes in the fit test, with its zeros.
constexpr size_t kAllFilesPairSize = 24;
constexpr char kAllFilesPair[] = "All Files (*.*)\0*.*\0";
constexpr size_t kMaxItemTitle = 64;
constexpr size_t kExtensionPatternLength = 5;
constexpr IDType kMultiFileDialogViewID = 0x6D756C74;  // 'mult'


// One item of the list view: the title shown and the path it stands for.
struct CListItem {
  std::string title;
  std::string path;
};

struct CDialogState {
  std::vector<std::string> chosen;
  std::vector<std::string> extensions;
  bool warningArmed = false;
  bool done = false;
  std::deque<CMultiFileAction> script;
  int32_t showings = 0;
};

CDialogState& State() {
  static auto* state = new CDialogState;
  return *state;
}

// A test's script goes with it.
const SeamReset kMultiFileDialogSeam(kImportSeams, [] {
  State().script.clear();
  State().showings = 0;
});

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

// The strings of a filter list (without its final zero).
std::vector<std::string> Strings(std::string_view list) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < list.size()) {
    const size_t end = list.find('\0', at);
    if (end == std::string_view::npos) {
      out.emplace_back(list.substr(at));
      break;
    }
    out.emplace_back(list.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

std::string LeafName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether a name matches a pattern of '*' and '?' (case ignored, as the
// file search of the original system).
bool Matches(std::string_view name, std::string_view pattern) {
  const std::string n = Upper(std::string(name)), p = Upper(std::string(pattern));
  size_t i = 0, j = 0, star = std::string::npos, mark = 0;
  while (i < n.size()) {
    if (j < p.size() && (p[j] == '?' || p[j] == n[i])) {
      ++i;
      ++j;
    } else if (j < p.size() && p[j] == '*') {
      star = j++;
      mark = i;
    } else if (star != std::string::npos) {
      j = star + 1;
      i = ++mark;
    } else {
      return false;
    }
  }
  while (j < p.size() && p[j] == '*') ++j;
  return j == p.size();
}

void ShowMessage(const char* text) {
  Str255 param;
  PStrFromBytes(param, text);
  ShowAlert(kMultiFileAlertID, param);
}

// The warning of a file refused for its name: the dialog's sentence, then
// the program's words (kMultiFileWordsID) naming the extensions the list
// takes, in the case a person writes them, and what to do with a sequence
// file of another name. The sentence alone where the program has no such
// words.
std::string UnsupportedExtensionWords() {
  std::vector<std::string> extensions;
  for (const std::string& extension : State().extensions) {
    std::string lower = extension;
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (std::find(extensions.begin(), extensions.end(), lower) == extensions.end()) extensions.push_back(lower);
  }
  Str255 words = {0};
  if (!extensions.empty()) GetIndString(words, kMultiFileWordsID, kOtherExtensionsWords);
  if (words[0] == 0) return kUnsupportedExtensionText;
  std::string named;
  for (size_t i = 0; i < extensions.size(); ++i) {
    if (i > 0) named += i + 1 == extensions.size() ? " or " : ", ";
    named += extensions[i];
  }
  return std::string(kUnsupportedExtensionText) + " " + WithParams(PStrToString(words), {named});
}

constexpr int16_t kChosenRowHeight = 16;
constexpr int16_t kChosenRows = 8;
constexpr int16_t kCustomHeight = 24 + kChosenRowHeight * kChosenRows + 16;
// The list's buttons, top to bottom.
constexpr std::pair<int32_t, const char*> kListButtons[] = {{kAddAllButtonID, "Add All"},
                                                            {kRemoveButtonID, "Remove"},
                                                            {kClearButtonID, "Clear"},
                                                            {kConfirmButtonID, "Done"},
                                                            {kCancelButtonID, "Cancel"}};

// The list of chosen files: a click selects or deselects an item.
class TChosenFilesView : public TTextGridView {
 public:
  std::vector<std::string> fTitles;
  void GetCellText(GridCell cell, std::string& text) override {
    const size_t row = size_t(cell.v) - 1;
    text = cell.v >= 1 && row < fTitles.size() ? fTitles[row] : std::string();
  }
  void DoMouseCommand(const VPoint& where, const EventRecord&) override {
    GridCell cell;
    if (IdentifyPoint(where, &cell)) SelectCell(cell, true, true, !IsCellSelected(cell));
  }
  std::vector<int32_t> SelectedItems() const {
    std::vector<int32_t> items;
    for (int16_t row = 1; row <= GetNumRows(); ++row)
      if (IsCellSelected({row, 1})) items.push_back(row - 1);
    return items;
  }
};

// The Open dialog with the list of chosen files below its standard part:
// its Open button is relabelled Add and puts the file on the list, its
// Cancel gives way to the list's own; the list's buttons add every
// matching file of the folder, remove the selected items, clear the list,
// confirm it (only while it holds a file) and cancel; files another
// program drops on the list's box are added as dropped files are (only
// those the filter accepts). Every gesture goes to the showing as the
// action it stands for.
class TMultiFileDialogView : public TFileDialogView, public MDragDropView {
 public:
  using Apply = std::function<bool(const CMultiFileAction& action, int32_t* result)>;
  using Items = std::function<const std::vector<CListItem>&()>;
  using Takes = std::function<bool(const std::vector<std::string>& paths)>;

  void IMultiFileDialogView(const FileDialogRequest& request, Apply apply, Items items, Takes takes) {
    IFileDialogView(request);
    fApply = std::move(apply);
    fItems = std::move(items);
    fTakes = std::move(takes);
    GetOpenButton()->SetText("Add");
    GetCancelButton()->Show(false, false);
    fCancelItem = kCancelButtonID;
    const int16_t top = kStandardHeight;
    auto* heading = new TStaticText;
    heading->IView(nullptr, this, kNoIdentifier, {top, 12, int16_t(top + 18), 312});
    heading->SetText("File Name");
    fList = new TChosenFilesView;
    PutListInBox(this, fList, kChosenListID, MultiFileDialogItemFrame(kChosenListID));
    fList->fSingleSelection = false;
    auto* drops = new TDragDropBehavior;
    drops->IDragDropBehavior(kFlavorTypeHFS, nullptr);
    AddBehavior(drops);
    for (const auto& [id, title] : kListButtons) {
      auto* button = new TButton;
      button->IControl(nullptr, this, id, MultiFileDialogItemFrame(id));
      button->SetText(title);
      if (id == kConfirmButtonID) fConfirm = button;
    }
    ShowItems();
  }

  int32_t GetResult() const { return fResult; }

  void ChooseFile(const std::string& path) override {
    CMultiFileAction add;
    add.kind = CMultiFileAction::kAddSelection;
    add.paths = {path};
    GetNameField()->SetText("", true);
    Do(add);
  }

  std::vector<Rect> GetListBoxes() const override {
    std::vector<Rect> boxes = TFileDialogView::GetListBoxes();
    boxes.push_back(MultiFileDialogItemFrame(kChosenListID));
    return boxes;
  }

  // ---- files dropped on the list's box, whatever rows it holds
  bool CanAcceptDrag(DragRef drag) override {
    const VPoint at = GetDragMouseIn(drag, this);
    const Rect box = MultiFileDialogItemFrame(kChosenListID);
    return at.v >= box.top && at.v < box.bottom && at.h >= box.left && at.h < box.right &&
           ItemsCarryBehaviorFlavor(this, drag);
  }
  RgnHandle GetDragHiliteRegion() override {
    RgnHandle region = NewRgn();
    const Rect box = MultiFileDialogItemFrame(kChosenListID);
    RectRgn(region, &box);
    return region;
  }
  TCommand* DoMakeDragDropCommand(CommandNumber number, DragRef drag) override {
    if (number != cDrop) return nullptr;
    CMultiFileAction drop;
    drop.kind = CMultiFileAction::kDrop;
    for (uint32_t i = 1; i <= CountItems(drag); ++i) {
      HFSFlavor file;
      if (GetItemFile(drag, ItemAt(drag, i), &file)) drop.paths.push_back(file.fileSpec.path);
    }
    // Said before the files are added: the alert about those the filter
    // refuses comes after the source heard whether any was taken.
    SettleDrop(drag, fTakes(drop.paths));
    Do(drop);
    return nullptr;
  }

  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override {
    TView* origin = source && source->IsMemberClass(TView::kClassName) ? static_cast<TView*>(source) : nullptr;
    if (origin && eventNumber == mButtonHit) {
      CMultiFileAction action;
      switch (origin->GetIdentifier()) {
        case kClearButtonID: action.kind = CMultiFileAction::kClear; break;
        case kConfirmButtonID: action.kind = CMultiFileAction::kConfirm; break;
        case kRemoveButtonID:
          action.kind = CMultiFileAction::kRemoveSelected;
          action.items = fList->SelectedItems();
          break;
        case kAddAllButtonID:
          action.kind = CMultiFileAction::kAddAll;
          action.folder = GetFolder();
          action.filterIndex = std::max<int16_t>(fRequest.filterIndex, 1);
          break;
        default: TFileDialogView::DoEvent(eventNumber, source, event); return;
      }
      Do(action);
      return;
    }
    TFileDialogView::DoEvent(eventNumber, source, event);
  }

 private:
  void Do(const CMultiFileAction& action) {
    int32_t result = 0;
    const bool ends = fApply(action, &result);
    ShowItems();
    if (!ends) return;
    fResult = result;
    DismissDialog(result > 0 ? kConfirmButtonID : kCancelButtonID, true);
  }

  // The list shows the showing's items, item 0 first; the confirm button
  // is dimmed while it is empty.
  void ShowItems() {
    const std::vector<CListItem>& items = fItems();
    fList->SelectNone(false);
    if (fList->GetNumRows() > 0) fList->DelRowLast(fList->GetNumRows());
    fList->fTitles.clear();
    for (const CListItem& item : items) fList->fTitles.push_back(item.title);
    if (!items.empty()) fList->InsRowLast(int16_t(std::min<size_t>(items.size(), 32767)), kChosenRowHeight);
    FitListToBox(fList);
    fList->ForceRedraw();
    fConfirm->DimState(items.empty(), true);
  }

  Apply fApply;
  Items fItems;
  Takes fTakes;
  TChosenFilesView* fList = nullptr;
  TButton* fConfirm = nullptr;
  int32_t fResult = 0;
};

// One showing of the system dialog with its custom part.
class CShowing {
 public:
  CShowing(const std::string& filterList, const FileDialogRequest& request, int32_t maxFiles)
      : fFilterList(filterList), fRequest(request), fMaxFiles(maxFiles) {
    // The custom part's initialisation.
    State().warningArmed = true;
    State().done = false;
  }

  // The extended error of a failed showing (negative), 0 for a cancel; 1
  // when the list was confirmed.
  int32_t Run() {
    CDialogState& state = State();
    if (state.script.empty() && HasFileDialogPresenter()) return RunDrawn();
    if (state.script.empty()) {
      // Nothing scripted: the platform's file dialog chooses the files.
      const std::vector<FSSpec> chosen = RunFileDialog(fRequest);
      if (chosen.empty()) return 0;
      CMultiFileAction add;
      add.kind = CMultiFileAction::kAddSelection;
      for (const FSSpec& spec : chosen) add.paths.push_back(spec.path);
      state.script.push_back(add);
      CMultiFileAction confirm;
      confirm.kind = CMultiFileAction::kConfirm;
      state.script.push_back(confirm);
    }
    while (!state.script.empty()) {
      const CMultiFileAction action = state.script.front();
      state.script.pop_front();
      int32_t result = 0;
      if (Apply(action, &result)) return result;
    }
    return 0;
  }

  // Does one of the user's actions; true when it ends the showing (with
  // its result).
  bool Apply(const CMultiFileAction& action, int32_t* result) {
    CDialogState& state = State();
    switch (action.kind) {
      case CMultiFileAction::kAddSelection: AddSelection(action); break;
      case CMultiFileAction::kDrop:
        for (const std::string& path : action.paths) AddPath(path);
        break;
      case CMultiFileAction::kRemoveSelected: RemoveItems(action.items); break;
      case CMultiFileAction::kClear: fItems.clear(); break;
      case CMultiFileAction::kAddAll: AddAll(action); break;
      case CMultiFileAction::kConfirm:
        // The button is disabled while the list is empty.
        if (fItems.empty()) break;
        for (const CListItem& item : fItems) state.chosen.push_back(item.path);
        state.done = true;
        *result = 1;
        return true;
      case CMultiFileAction::kCancel: *result = 0; return true;
      case CMultiFileAction::kFail: *result = -std::max<int32_t>(action.error, 1); return true;
    }
    return false;
  }

  const std::vector<CListItem>& Items() const { return fItems; }

  // Whether adding the paths would list one of them.
  bool WouldAddOneOf(const std::vector<std::string>& paths) const {
    return std::any_of(paths.begin(), paths.end(), [&](const std::string& path) {
      return Room(LeafName(path).substr(0, kMaxItemTitle)) && ExtensionAccepted(path);
    });
  }

 private:
  // The showing drawn for a person at the display: the dialog starts in the
  // standard-file folder and leaves it where the person was.
  int32_t RunDrawn() {
    FileDialogRequest request = fRequest;
    request.folder = GetStandardFileFolder();
    const int16_t width = TFileDialogView::kWidth, height = MultiFileDialogHeight();
    const Rect screen = GetScreenBounds();
    const Rect frame = CentreDialogFrame({0, 0, height, width}, screen, screen.right, screen.bottom);
    auto* window = new TWindow;
    std::unique_ptr<TWindow, void (*)(TWindow*)> owner(window, [](TWindow* w) { w->Free(); });
    window->IWindow(nullptr, "Open", frame);
    auto* view = new TMultiFileDialogView;
    view->IView(nullptr, window, kMultiFileDialogViewID, {0, 0, height, width});
    view->IMultiFileDialogView(
        request, [this](const CMultiFileAction& action, int32_t* result) { return Apply(action, result); },
        [this]() -> const std::vector<CListItem>& { return fItems; },
        [this](const std::vector<std::string>& paths) { return WouldAddOneOf(paths); });
    (void)view->PoseModally();
    SetStandardFileFolder(view->GetFolder());
    return view->GetResult();
  }

 private:
  void AddSelection(const CMultiFileAction& action) {
    if (action.folder.empty()) {
      for (const std::string& path : action.paths) AddPath(path);
    } else {
      for (const std::string& name : action.paths) AddPath(action.folder + "/" + name);
    }
    State().warningArmed = true;
  }

  void AddAll(const CMultiFileAction& action) {
    // The pattern string of the selected filter (the list's last string
    // when the index is past it).
    const std::vector<std::string> strings = Strings(std::string_view(fFilterList).substr(0, fFilterList.size() - 1));
    const size_t at = size_t(std::max<int32_t>(2 * action.filterIndex - 1, 0));
    const std::string patterns = at < strings.size() ? strings[at] : (strings.empty() ? "" : strings.back());
    std::vector<std::string> names;
    const FSSpec folder = MakeFSSpec(action.folder);
    if (FSpListFolderFiles(&folder, &names) != noErr) return;
    size_t start = 0;
    while (start <= patterns.size()) {
      size_t end = patterns.find(';', start);
      if (end == std::string::npos) end = patterns.size();
      const std::string pattern = patterns.substr(start, end - start);
      for (const std::string& name : names)
        if (Matches(name, pattern)) AddPath(action.folder + "/" + name);
      start = end + 1;
    }
    // Each pattern that found files ends with OK, which re-arms the warning.
    State().warningArmed = true;
  }

  void RemoveItems(std::vector<int32_t> items) {
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    for (auto it = items.rbegin(); it != items.rend(); ++it)
      if (*it >= 0 && size_t(*it) < fItems.size()) fItems.erase(fItems.begin() + *it);
  }

  // Whether the list has room and no item of the path's title.
  bool Room(const std::string& title) const {
    // A full list takes nothing more.
    if (fMaxFiles > 0 && fItems.size() >= size_t(fMaxFiles)) return false;
    return std::none_of(fItems.begin(), fItems.end(), [&](const CListItem& item) { return item.title == title; });
  }

  static bool ExtensionAccepted(const std::string& path) {
    const CDialogState& state = State();
    const std::string upper = Upper(path);
    const size_t dot = upper.rfind('.');
    return dot != std::string::npos &&
           std::find(state.extensions.begin(), state.extensions.end(), upper.substr(dot)) != state.extensions.end();
  }

  void AddPath(const std::string& path) {
    CDialogState& state = State();
    const std::string title = LeafName(path).substr(0, kMaxItemTitle);
    if (!Room(title)) return;
    if (!ExtensionAccepted(path)) {
      if (state.warningArmed) {
        ShowAlert(kMultiFileAlertID, {UnsupportedExtensionWords()});
        state.warningArmed = false;
      }
      return;
    }
    fItems.insert(fItems.begin(), CListItem{title, path});
  }


  const std::string& fFilterList;
  const FileDialogRequest& fRequest;
  const int32_t fMaxFiles;
  std::vector<CListItem> fItems;
};

}  // namespace

void ScriptMultiFileDialog(std::vector<CMultiFileAction> actions) {
  for (CMultiFileAction& action : actions) State().script.push_back(std::move(action));
}

int32_t CountMultiFileDialogShowings() { return State().showings; }
void ClearMultiFileDialogShowings() { State().showings = 0; }

CMultiFileOpenDialog::CMultiFileOpenDialog(std::string_view title, std::string_view filterList)
    : fTitle(title.substr(0, kMaxTitle)) {
  // The list up to its double zero, at most 255 characters.
  std::string_view list = filterList;
  const size_t doubleZero = list.find(std::string_view("\0\0", 2));
  if (doubleZero != std::string_view::npos) list = list.substr(0, doubleZero + 1);
  list = list.substr(0, kMaxFilterList);
  fFilterList.assign(list);
  const std::string_view pair(kAllFilesPair, sizeof kAllFilesPair - 1);
  if (fFilterList.empty() || fFilterList.size() + kAllFilesPairSize <= kFitLimit) fFilterList.append(pair);
  fFilterList.push_back('\0');

  fRequest.kind = FileDialogKind::kGetFiles;
  fRequest.filterList = fFilterList;
  fRequest.prompt = fTitle;

  std::vector<std::string>& extensions = State().extensions;
  extensions.clear();
  for (const std::string& s : Strings(std::string_view(fFilterList).substr(0, fFilterList.size() - 1)))
    if (s.size() == kExtensionPatternLength && s[0] == '*') extensions.push_back(Upper(s.substr(1)));
}

CMultiFileOpenDialog::~CMultiFileOpenDialog() { State().chosen.clear(); }

int32_t CMultiFileOpenDialog::Run() {
  for (;;) {
    ++State().showings;
    const int32_t result = CShowing(fFilterList, fRequest, fMaxFiles).Run();
    if (result > 0) return result;
    if (result == 0) return 0;
    const int32_t error = -result;
    if (error == kBufferTooSmallError) {
      ShowMessage(kTooManyFilesText);
      continue;
    }
    ShowMessage(kOpenDialogErrorText);
    return 0;
  }
}

int32_t CMultiFileOpenDialog::GetNextFile(int32_t& index, std::string& path) {
  const std::vector<std::string>& chosen = State().chosen;
  const int32_t at = index < 0 ? 0 : index;
  if (size_t(at) >= chosen.size()) {
    path.clear();
    return -1;
  }
  path = chosen[size_t(at)];
  index = at + 1;
  return index;
}

const std::vector<std::string>& CMultiFileOpenDialog::GetExtensionTable() { return State().extensions; }

Rect MultiFileDialogItemFrame(int32_t item) {
  const int16_t top = int16_t(TFileDialogView::kStandardHeight + 20);
  if (item == kChosenListID) return {top, 12, int16_t(top + kChosenRowHeight * kChosenRows), 312};
  int16_t v = top;
  for (const auto& [id, title] : kListButtons) {
    if (id == item) return {v, 330, int16_t(v + 20), 420};
    v = int16_t(v + 28);
  }
  return FileDialogItemFrame(item);
}

int16_t MultiFileDialogHeight() { return int16_t(TFileDialogView::kStandardHeight + kCustomHeight); }

Rect CentreDialogFrame(const Rect& frame, const Rect& owner, int16_t screenWidth, int16_t screenHeight) {
  const int32_t width = frame.right - frame.left, height = frame.bottom - frame.top;
  int32_t left = (owner.right - owner.left - width) / 2 + owner.left;
  int32_t top = (owner.bottom - owner.top - height) / 2 + owner.top;
  left = std::max(left, 0);
  top = std::max(top, 0);
  if (left + width > screenWidth) left = screenWidth - width;
  if (top + height > screenHeight) top = screenHeight - height;
  return Rect{int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
}
