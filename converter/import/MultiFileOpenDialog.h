// The multi-file Open dialog: the user collects any number of files, from
// any folders, into a list before confirming; only files whose extension
// stands in the dialog's filter are accepted. The chosen paths are handed
// back one by one (GetNextFile).
//
// Headless, a script answers the user's actions while the dialog is shown
// (ScriptMultiFileDialog): add what is selected in the system part (one
// path, or a folder and several names), drop paths on the list, remove the
// selected items, clear, add every matching file of a folder, confirm (the
// confirm button is enabled only while the list is not empty), cancel, or
// the system dialog failing with an extended error. Without such a script
// the system part is posed as a file dialog of the platform
// (StandardFile.h, kind kGetFiles, with the dialog's filter list): the
// files its answer chooses are added and the list confirmed; no answer is
// a cancel. Drawn for a person at the display, files dropped on its list
// from another program are added as the drop action adds them. Messages go to the alerts (kMultiFileAlertID
// with the text as the first parameter), recorded while no display shows
// them.
//
// A dialog may cap its list (SetMaxFiles): once the list holds that many
// files, adding, adding all and dropping add no more (the caller's prompt
// says how many may be chosen); removing or clearing makes room again.
//
// Application-wide state (one set for every dialog object): the chosen
// files (paths kept whole), the extension table, the extension-warning flag
// and the done flag.
#pragma once

#include "platform/toolbox/MacTypes.h"
#include "platform/toolbox/StandardFile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The alert that carries the dialog's messages (text in ^0, an OK button).
constexpr int16_t kMultiFileAlertID = 130;
// The extended error of a selection too large for the file buffer.
constexpr int32_t kBufferTooSmallError = 12291;

constexpr char kTooManyFilesText[] =
    "You have selected too many files to add at once.  Try adding files individually or use the Add All button.";
constexpr char kOpenDialogErrorText[] = "An error occurred in the Open dialog and it had to be closed.";
constexpr char kUnsupportedExtensionText[] =
    "Only files with a supported file extension can be added; all other files will be ignored.";
// The program's words that follow that sentence (a 'STR#' list in its
// resources): which extensions the list takes (^0, written out from the
// extension table) and that a sequence file of another name can be
// dropped where the files are wanted.
constexpr int16_t kMultiFileWordsID = 1051;
enum : int16_t { kOtherExtensionsWords = 1 };

struct CMultiFileAction {
  enum Kind { kAddSelection, kDrop, kRemoveSelected, kClear, kAddAll, kConfirm, kCancel, kFail };
  Kind kind = kCancel;
  // kAddSelection: a folder and several names, or no folder and one path;
  // kAddAll: the folder.
  std::string folder;
  // kAddSelection: the names (or the one path); kDrop: the dropped paths.
  std::vector<std::string> paths;
  // kRemoveSelected: the selected items (0 is the list's first).
  std::vector<int32_t> items;
  // kAddAll: the selected filter (1 is the first pair).
  int16_t filterIndex = 1;
  // kFail: the extended error.
  int32_t error = 0;
};

// The actions of the next dialogs, used in order across showings.
void ScriptMultiFileDialog(std::vector<CMultiFileAction> actions);
// How many times the system dialog was shown since the last clear.
int32_t CountMultiFileDialogShowings();
void ClearMultiFileDialogShowings();

class CMultiFileOpenDialog {
 public:
  // The filter list: pairs of description and pattern strings, each ended
  // by a zero byte, the list by a further zero byte (empty: none). The
  // title keeps at most 255 characters, the list at most 255 up to its
  // double zero. The pair "All Files (*.*)" / "*.*" is appended when the
  // list up to its final zero plus 24 bytes fits in 254; without a list it
  // is that pair alone. The extension table is rebuilt from the list's
  // strings of exactly five characters beginning with '*' (a list of
  // patterns joined by ';' contributes nothing).
  CMultiFileOpenDialog(std::string_view title, std::string_view filterList);
  CMultiFileOpenDialog(const CMultiFileOpenDialog&) = delete;
  CMultiFileOpenDialog& operator=(const CMultiFileOpenDialog&) = delete;
  // Empties the chosen files.
  virtual ~CMultiFileOpenDialog();

  // Shows the dialog until the user confirms (non-zero), cancels or an
  // error ends it (0).
  virtual int32_t Run();

  // Index -1 means from the start. Answers index + 1 (also in `index`) and
  // the path there, or -1 and an empty path past the last.
  static int32_t GetNextFile(int32_t& index, std::string& path);

  // The request the system part is posed with when no action is scripted
  // (its kind and filter list set here; the caller may give its types and
  // resource).
  FileDialogRequest& SystemRequest() { return fRequest; }

  // At most `maxFiles` files on the list; 0 (as made) for no limit.
  void SetMaxFiles(int32_t maxFiles) { fMaxFiles = maxFiles > 0 ? maxFiles : 0; }
  int32_t GetMaxFiles() const { return fMaxFiles; }

  const std::string& GetTitle() const { return fTitle; }
  // The list with its final double zero.
  const std::string& GetFilterList() const { return fFilterList; }
  static const std::vector<std::string>& GetExtensionTable();

 private:
  std::string fTitle;
  std::string fFilterList;
  FileDialogRequest fRequest;
  int32_t fMaxFiles = 0;
};

// The drawn dialog's own items (below the standard part of the file
// dialog: its Open button, relabelled Add, is kOKItem), where they lie in
// the dialog view, and the dialog's height.
enum : int32_t {
  kChosenListID = 1000,
  kClearButtonID = 1002,
  kConfirmButtonID = 1003,
  kCancelButtonID = 1004,
  kRemoveButtonID = 1018,
  kAddAllButtonID = 1024,
};
Rect MultiFileDialogItemFrame(int32_t item);
int16_t MultiFileDialogHeight();

// Where the dialog's frame goes: centred over the owner (the main window,
// or the screen without one), a position below 0 moved to 0 and one that
// would put the frame past the screen's right or bottom edge moved back to
// end at that edge; the size stays.
Rect CentreDialogFrame(const Rect& frame, const Rect& owner, int16_t screenWidth, int16_t screenHeight);
