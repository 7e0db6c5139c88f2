#include "converter/documents/ToolDialogs.h"

#include "converter/documents/ProgramResources.h"
#include "platform/classlib/Failure.h"
#include "platform/classlib/ViewServer.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

namespace {

constexpr uint32_t kProgressTicks = 10;
constexpr uint32_t kPollTicks = 20;

}  // namespace

void TFindDialogView::GetSearchTexts(StringPtr pattern, StringPtr name) const {
  PStrFromBytes(pattern, fPattern.substr(0, 255));
  PStrFromBytes(name, fName.substr(0, 255));
}

void TFindDialogView::SetFields(const std::string& pattern, const std::string& name, bool clearPrevious,
                                bool findAll, bool fromStart) {
  fPattern = pattern;
  fName = name;
  fClearPrevious = clearPrevious;
  fFindAll = findAll;
  fFromStart = fromStart;
}

void TTargetDialogView::GetTargetAndRepeats(StringPtr motif, int32_t& repeats) const {
  PStrFromBytes(motif, fMotif.substr(0, 255));
  repeats = fRepeats;
}

void TTargetDialogView::SetFields(const std::string& motif, int32_t repeats, bool fromStart) {
  fMotif = motif;
  fRepeats = repeats;
  fFromStart = fromStart;
}

TFindAndExcludeDialog::~TFindAndExcludeDialog() {
  for (TTempDNADocument* document : fSequences) document->Free();
}

void TFindAndExcludeDialog::SetUpExcludeList() {
  for (TTempDNADocument* document : fSequences) document->Free();
  fSequences.clear();
}

void TFindAndExcludeDialog::AddSequence(TTempDNADocument* document) {
  FailNIL(document);
  fSequences.push_back(document);
}

void TFindAndExcludeDialog::GetSimilaritySettings(double& fraction, int32_t& window) const {
  fraction = fFraction;
  window = fWindow;
}

void TFindAndExcludeDialog::SetSimilaritySettings(double fraction, int32_t window) {
  fFraction = fraction;
  fWindow = window;
}

void TFindAndExcludeDialog::ShowProgress(int32_t total, int32_t done) {
  const uint32_t now = TickCount();
  if (fPercent >= 0 && now - fLastProgressTick < kProgressTicks) return;
  fLastProgressTick = now;
  fPercent = total > 0 ? int32_t(int64_t(done) * 100 / total) : 0;
}

bool TFindAndExcludeDialog::PollEvents() {
  const uint32_t now = TickCount();
  if (!fPolled || now - fLastPollTick >= kPollTicks) {
    fPolled = true;
    fLastPollTick = now;
    if (fOnPoll) fOnPoll(*this);
  }
  return fCancelled;
}

void TServerChooserView::SetPrompt(const std::string& prompt, const std::string& listLabel) {
  fPrompt = prompt;
  fListLabel = listLabel;
}

std::string TServerChooserView::GetSelectedName() const {
  if (fSelected < 1 || fSelected > int32_t(fNames.size())) return {};
  return fNames[size_t(fSelected - 1)];
}

TWindow* MakeToolDialog(int16_t viewID, TView*& dialogView) {
  RegisterToolDialogClasses();
  if (Handle given = GetResource(kViewResourceType, viewID)) {
    ReleaseResource(given);
  } else {
    RegisterProgramResources();
  }
  TView* root = DoCreateViews(nullptr, nullptr, viewID);
  auto* window = dynamic_cast<TWindow*>(root);
  dialogView = window ? window->FindSubView(kDialogViewID) : nullptr;
  if (!dialogView) {
    if (window) {
      window->Close();
    } else if (root) {
      root->Free();
    }
    FailNIL(dialogView);
  }
  return window;
}

void RegisterToolDialogClasses() {
  RegisterClass<TWindow>();
  if (!FindClassInfo(TFindDialogView::kClassName)) RegisterClass<TFindDialogView>();
  if (!FindClassInfo(TTargetDialogView::kClassName)) RegisterClass<TTargetDialogView>();
  if (!FindClassInfo(TFindAndExcludeDialog::kClassName)) RegisterClass<TFindAndExcludeDialog>();
  if (!FindClassInfo(TServerChooserView::kClassName)) RegisterClass<TServerChooserView>();
}
