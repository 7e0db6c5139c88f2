#include "platform/toolbox/StandardFile.h"

#include "platform/toolbox/Seams.h"

#include <algorithm>
#include <deque>

namespace {

std::deque<FileDialogScript>& Scripts() {
  static std::deque<FileDialogScript> scripts;
  return scripts;
}

std::vector<RecordedFileDialog>& Recorded() {
  static std::vector<RecordedFileDialog> recorded;
  return recorded;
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
    FileDialogScript step = std::move(Scripts().front());
    Scripts().pop_front();
    record.scripted = true;
    if (step) chosen = step(request);
    if (request.kind != FileDialogKind::kGetFiles && chosen.size() > 1) chosen.resize(1);
  }
  record.chosen = chosen.size();
  Recorded().push_back(std::move(record));
  return chosen;
}

const std::vector<RecordedFileDialog>& GetRecordedFileDialogs() { return Recorded(); }

void ClearRecordedFileDialogs() { Recorded().clear(); }

namespace {
// Seams: no scripted file dialogs; nothing recorded.
const SeamReset kFileDialogSeams(0, [] {
  Scripts().clear();
  Recorded().clear();
});
}  // namespace
