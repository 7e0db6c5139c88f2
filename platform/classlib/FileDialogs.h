// The open and save file dialogs drawn for a person at the display. The
// dialog shows its prompt (on two lines when one does not hold it), the
// folder it is in, the folder's entries (sub-folders
// first, marked with a final '/', then the files the request offers), a
// name field and its buttons. A click on an entry puts its name in the
// field, a double click opens it; the name field takes a name in the
// folder or a whole path, as long as the system takes (PATH_MAX: 4,095
// bytes, each name in it at most 255), and says in words (the error alert)
// when what it was given is longer. Opening a folder shows that folder;
// opening a file chooses it (a file to open must exist; a file to save
// needs an existing folder). The standard-file folder follows the dialog: it
// starts there and is left at the folder of what was chosen, or where the
// person was when cancelling.
//
// The dialog view is a base that a custom dialog extends with items of its
// own below the standard ones (the multi-file Open dialog adds its list of
// chosen files).
#pragma once

#include "platform/classlib/TDialogView.h"
#include "platform/classlib/TGridView.h"
#include "platform/toolbox/StandardFile.h"

#include <optional>
#include <string>
#include <vector>

class TEditText;
class TStaticText;
class TButton;
class TFileDialogView;

// The words of a typed path the dialog cannot take, in the class library's
// error alert ("Could not ^2 (^0). ^1", kErrorAlertID): a 'STR#' list of
// the program's resources, item 1 what could not be done, 2 a path longer
// than the system takes (^0 its bytes, ^1 the most), 3 a name in it longer
// than a file's name may be (^0 the name, ^1 its bytes, ^2 the most).
constexpr int16_t kFileDialogWordsID = 352;
// Why a path (the file system's bytes) cannot name a file: its words
// (items 2 and 3 of kFileDialogWordsID); nothing when it can.
std::optional<std::string> PathTooLongWords(const std::string& path);

// Identifiers of the standard items (the open or save button is kOKItem,
// the cancel button kCancelItem).
constexpr IDType kFileNameFieldID = 0x6E616D65;    // 'name'
constexpr IDType kFileEntriesListID = 0x6C697374;  // 'list'
constexpr IDType kFileFolderTextID = 0x666F6C64;   // 'fold'

// The entries of the folder: a click selects one, a double click opens it.
class TFileEntriesView : public TTextGridView {
  CL_DECLARE_CLASS(TFileEntriesView, TTextGridView)

 public:
  TFileEntriesView() = default;
  std::vector<std::string> fEntries;
  TFileDialogView* fDialog = nullptr;
  void GetCellText(GridCell cell, std::string& text) override;
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;

 private:
  int16_t fLastRow = 0;
  uint32_t fLastClick = 0;
};

class TFileDialogView : public TDialogView {
  CL_DECLARE_CLASS(TFileDialogView, TDialogView)

 public:
  TFileDialogView() = default;
  // The standard part's height; a custom part goes below it.
  static constexpr int16_t kStandardHeight = 262;
  static constexpr int16_t kWidth = 440;

  // Makes the standard items in this view (already in its window) for the
  // request and shows its starting folder.
  void IFileDialogView(const FileDialogRequest& request);

  const std::string& GetFolder() const { return fFolder; }
  // Shows a folder's entries (the field is emptied).
  void ShowFolder(const std::string& folder);
  // Opens what the field names (or the selected entry when it is empty).
  void OpenNamed();
  // A file was chosen: the base keeps it and ends the dialog; a custom
  // dialog may keep it and go on.
  virtual void ChooseFile(const std::string& path);
  // An entry was clicked (0-based; `twice` for a double click).
  void EntryClicked(size_t entry, bool twice);

  const std::vector<FSSpec>& GetChosen() const { return fChosen; }
  TEditText* GetNameField() const { return fName; }
  TButton* GetOpenButton() const { return fOpen; }
  TButton* GetCancelButton() const { return fCancel; }

  IDType GetFirstTargetView() override { return kFileNameFieldID; }
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;
  // Each list's box: its white ground inside a black frame, so that rows a
  // list no longer has (another folder shown, items removed) are erased
  // as the list draws its rows over it.
  void Draw(const VRect& area) override;

 protected:
  // The boxes of the dialog's lists in the view (the entries; a custom
  // dialog adds its own).
  virtual std::vector<Rect> GetListBoxes() const;

  FileDialogRequest fRequest;
  std::vector<FSSpec> fChosen;

 private:
  std::string fFolder;
  TStaticText* fFolderText = nullptr;
  TFileEntriesView* fList = nullptr;
  TEditText* fName = nullptr;
  TButton* fOpen = nullptr;
  TButton* fCancel = nullptr;
};

// A dialog's list in its box: the list (a grid of one column as wide as
// the box less a scroll bar) inside a scroller that fills the box left of
// a vertical scroll bar steering it, so that a list longer than its box
// scrolls inside it; the dialog view draws the box (its ground and frame).
void PutListInBox(TView* dialog, TGridView* list, IDType listID, const Rect& box);
// After the list's rows changed: its scroller scrolls as far as the rows
// reach, and back to the first row.
void FitListToBox(TGridView* list);

// Where the standard items lie in the dialog view (kOKItem, kCancelItem,
// kFileNameFieldID, kFileEntriesListID, and kFileFolderTextID below a
// prompt of one line); empty for others.
Rect FileDialogItemFrame(IDType item);
// A dialog of that height centred on the screen (the frame stays on it).
Rect FileDialogFrame(int16_t height);

// Where a typed name leads from a folder: a whole path as it is, anything
// else inside the folder; "." and ".." are resolved.
std::string ResolveTypedPath(const std::string& folder, const std::string& typed);

// Poses a request as a drawn dialog and answers the chosen files.
std::vector<FSSpec> PresentDrawnFileDialog(const FileDialogRequest& request);
// The start-up of the drawn file dialogs: with a person at the display the
// file dialogs are drawn; otherwise they stay recorded.
void StartDrawnFileDialogs();
