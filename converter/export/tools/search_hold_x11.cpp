// search_hold_x11: the program's start-up on the X display, then a DNA PCR
// design of 30,000 seeded random bases, a target of 60 bases at the middle
// and loosened limits (maximum consecutive match 16, 3'-end consecutive
// match 12) on its window, whose search (Find Primers Now, as Control+R
// gives it) runs with its compare threads held back at their next start,
// for the drawn run
// tests/search_hold_x11.sh. It prints
//   "held PARAMS-H PARAMS-V SEQUENCE-H SEQUENCE-V" once a compare thread is
//     stopped at the hold (the centres of the design's Params and Sequence
//     tabs, in the frame);
//   "found N: STATUS" once the search has ended (N pairs found, the status
//     line's text);
// and lets the compare threads go when the file LET-GO-FILE exists.
//
// Usage: search_hold_x11 LET-GO-FILE
// Exit 77 without a display.
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/DocumentNotebook.h"
#include "converter/export/ProgramStartup.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/search/HelperTeam.h"
#include "converter/notebook/NotebookView.h"
#include "platform/classlib/TCommand.h"
#include "platform/display/Display.h"
#include "platform/display/DisplayStartup.h"
#include "platform/managers/Screen.h"
#include "platform/toolbox/TextUtils.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

namespace {

constexpr int32_t kLength = 30'000;

TDNAPCRDocument* gDesign = nullptr;

// Watches the design from the loop's idle time: the hold reached, then the
// search's final text.
class TWatcher : public TEventHandler {
 public:
  TWatcher() { SetIdleFreq(3); }
  bool DoIdle(IdlePhase) override {
    if (!gDesign) return false;
    if (!fHeldSaid && CHelperTeam::HeldCount() > 0) {
      fHeldSaid = true;
      auto* notebook = dynamic_cast<TNotebookView*>(gDesign->GetNotebook());
      TWindow* window = gDesign->WindowAt(0);
      if (!notebook || !window) return false;
      const VPoint o = notebook->GetOffsetInWindow();
      const VRect f = window->GetFrame();
      const auto centre = [&](int16_t tab) {
        const Rect& r = notebook->GetTabStrip()->GetTabRect(tab);
        return std::to_string(f.left + o.h + (r.left + r.right) / 2) + " " +
               std::to_string(f.top + o.v + (r.top + r.bottom) / 2);
      };
      std::printf("held %s %s\n", centre(1).c_str(), centre(0).c_str());
      std::fflush(stdout);
    }
    CPCRResults& results = *gDesign->GetPCRResults();
    if (!fFoundSaid && results.GetStatus() == CStatus::eDoneCalculating) {
      fFoundSaid = true;
      Str255 text;
      text[0] = 0;
      gDesign->GetNotebook()->GetStatusText(text);
      std::printf("found %d: %s\n", int(results.GetPairCount()), PStrToString(text).c_str());
      std::fflush(stdout);
    }
    return false;
  }

 private:
  bool fHeldSaid = false;
  bool fFoundSaid = false;
};

class TSceneCommand : public TCommand {
 public:
  void DoIt() override {
    auto* design =
        dynamic_cast<TDNAPCRDocument*>(MakeDocumentForCommand(TDNAPCRDocument::kNewCommand, nullptr));
    if (!design) std::exit(1);
    std::mt19937 random(30'000);
    std::string bases(size_t(kLength), 'A');
    for (char& c : bases) c = "ACGT"[random() % 4];
    design->GetPCRResults()->SetSequenceText(bases.data(), kLength);
    design->GetPCRResults()->SetTarget(kLength / 2 + 1, kLength / 2 + 60);
    design->GetParamRecord()->fMaxConsecutiveMatch = 16;
    design->GetParamRecord()->fMax3PrimeConsecutiveMatch = 12;
    design->SetAutoFind(false);
    design->MakeWindows();
    design->WindowAt(0)->Open();
    design->GetNotebook()->ShowPage(0);
    gDesign = design;
    CHelperTeam::HoldHelpers(true);
    design->HandleMenuCommand(kFindNowMenuCommand);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s LET-GO-FILE\n", argv[0]);
    return 64;
  }
  if (!StartWindowedDisplay("AmpliscribeWindows")) {
    std::fprintf(stderr, "search_hold_x11: needs a display (set DISPLAY)\n");
    return 77;
  }
  if (DisplayBackEnd* display = CurrentDisplay()) {
    display->SetFrameTitle("Ampliscribe");
    display->SetFrameState(FrameState::kNormal);
  }
  // The compare threads are let go once the file exists.
  const std::string letGo = argv[1];
  std::atomic<bool> ending{false};
  std::thread watch([&] {
    while (!ending && access(letGo.c_str(), F_OK) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    CHelperTeam::HoldHelpers(false);
  });
  TAmpliScribeApplication* application = StartProgramApplication();
  TWatcher watcher;
  application->PostCommand(new TSceneCommand);
  application->Run();
  ending = true;
  watch.join();
  delete application;
  return 0;
}
