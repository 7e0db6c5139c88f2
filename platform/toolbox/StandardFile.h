// The open and save file dialogs. A dialog is described by a request
// (which files it offers, its resource, the Windows filter list, a prompt,
// a suggested name and the folder it starts in). A scripted answer comes
// first: each scripted step sees the request and answers the chosen files,
// or none for a cancel. Otherwise a display with a person at it installs a
// presenter that draws the dialog and lets the person answer; without one
// the dialog is recorded and counts as cancelled.
//
// The standard-file folder is where the next dialog starts (the process's
// current folder until a dialog moves it): a drawn dialog starts there and
// leaves it at the folder the person ended in.
#pragma once

#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacTypes.h"

#include <functional>
#include <string>
#include <vector>

enum class FileDialogKind : int16_t { kGetFile, kGetFiles, kPutFile };

struct FileDialogRequest {
  FileDialogKind kind = FileDialogKind::kGetFile;
  // The dialog's resource (0: the standard one).
  int16_t dialogID = 0;
  // The file types the dialog offers (empty: every type).
  std::vector<OSType> types;
  // Description and pattern pairs, each ended by a zero byte, the list
  // ended by a further zero byte (empty: none), and the entry selected.
  std::string filterList;
  int16_t filterIndex = 1;
  // The put dialog's prompt, suggested name and file type.
  std::string prompt;
  std::string suggestedName;
  OSType fileType = 0;
  // The folder the dialog starts in (empty: the standard-file folder).
  std::string folder;
  // Hides a file the dialog would offer (true: hidden); none hides nothing.
  std::function<bool(OSType type, ConstStr255Param name)> hides;
};

// Whether the dialog would offer a file of that type and name.
bool FileDialogOffers(const FileDialogRequest& request, OSType type, ConstStr255Param name);

// A step's answer: the chosen files in order; empty for a cancel.
using FileDialogScript = std::function<std::vector<FSSpec>(const FileDialogRequest& request)>;
// The answer of the next file dialog (used once, in order).
void ScriptFileDialog(FileDialogScript step);
void ClearScriptedFileDialogs();

// Poses the dialog: the chosen files, none when cancelled. A get-file
// dialog answers at most one file.
std::vector<FSSpec> RunFileDialog(const FileDialogRequest& request);

// Shows a request to a person and answers the chosen files (none for a
// cancel).
using FileDialogPresenter = std::function<std::vector<FSSpec>(const FileDialogRequest& request)>;
// Installs the presenter; an empty one returns to recording.
void SetFileDialogPresenter(FileDialogPresenter presenter);
bool HasFileDialogPresenter();

// The folder the next file dialog starts in (a path without a final '/').
std::string GetStandardFileFolder();
void SetStandardFileFolder(const std::string& folder);

struct RecordedFileDialog {
  FileDialogRequest request;
  bool scripted = false;
  size_t chosen = 0;
};
// Every file dialog posed so far, oldest first.
const std::vector<RecordedFileDialog>& GetRecordedFileDialogs();
void ClearRecordedFileDialogs();
