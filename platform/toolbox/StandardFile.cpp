/*
 * Answers the program's file dialogs from a queue of scripted steps or, when that is empty, from
 * an installed presenter, and logs the outcome. RunFileDialog takes the answer, cuts it to what
 * the kind of dialog allows and appends a record. The queue, log, presenter and folder are
 * process-wide and unlocked, so calls must not overlap between threads. ResetSeams empties all
 * four.
 */
#include "platform/toolbox/StandardFile.h"

#include "platform/toolbox/Seams.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <system_error>

namespace {

// A function-local static exists from its first use, so a static initialiser in another file may
// already call in.
std::deque<FileDialogScript>& Scripts() {
  static std::deque<FileDialogScript> scripts;
  return scripts;
}

std::vector<RecordedFileDialog>& Recorded() {
  static std::vector<RecordedFileDialog> recorded;
  return recorded;
}

FileDialogPresenter& Presenter() {
  static FileDialogPresenter presenter;
  return presenter;
}

// Empty until a dialog or the program sets it: the process's current folder.
std::string& StandardFileFolder() {
  static std::string folder;
  return folder;
}

}  // namespace

bool FileDialogOffers(const FileDialogRequest& request, OSType type, ConstStr255Param name) {
  if (!request.types.empty() && std::find(request.types.begin(), request.types.end(), type) == request.types.end())
    return false;
  return !(request.hides && request.hides(type, name));
}

void ScriptFileDialog(FileDialogScript step) { Scripts().push_back(std::move(step)); }

void ClearScriptedFileDialogs() { Scripts().clear(); }

std::vector<FSSpec> RunFileDialog(const FileDialogRequest& request) {
  RecordedFileDialog record{request, false, 0};
  std::vector<FSSpec> chosen;
  if (!Scripts().empty()) {
    // The step leaves the queue before it runs, so it may itself script or pose another dialog.
    FileDialogScript step = std::move(Scripts().front());
    Scripts().pop_front();
    record.scripted = true;
    // An empty step still uses up its turn and counts as a scripted cancel; the presenter is not
    // asked.
    if (step) chosen = step(request);
  } else if (Presenter()) {
    chosen = Presenter()(request);
  }
  if (request.kind != FileDialogKind::kGetFiles && chosen.size() > 1) chosen.resize(1);
  record.chosen = chosen.size();
  // Logged after the answer, so a dialog posed from within a step comes before the one around it.
  Recorded().push_back(std::move(record));
  return chosen;
}

const std::vector<RecordedFileDialog>& GetRecordedFileDialogs() { return Recorded(); }

void ClearRecordedFileDialogs() { Recorded().clear(); }

void SetFileDialogPresenter(FileDialogPresenter presenter) { Presenter() = std::move(presenter); }

bool HasFileDialogPresenter() { return static_cast<bool>(Presenter()); }

std::string GetStandardFileFolder() {
  if (!StandardFileFolder().empty()) return StandardFileFolder();
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  return error ? std::string("/") : current.string();
}

void SetStandardFileFolder(const std::string& folder) {
  // "/a/b//" is kept as "/a/b", while "/" keeps its only slash.
  std::string kept = folder;
  while (kept.size() > 1 && kept.back() == '/') kept.pop_back();
  StandardFileFolder() = kept;
}

namespace {
// Seams: no scripted file dialogs; nothing recorded; no presenter; the
// standard-file folder is the current folder again.
const SeamReset kFileDialogSeams(kToolboxSeams, [] {
  Scripts().clear();
  Recorded().clear();
  Presenter() = nullptr;
  StandardFileFolder().clear();
});
}  // namespace
