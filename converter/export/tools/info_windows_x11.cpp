// info_windows_x11: the program's start-up on the X display, then the
// floating primer data, structure and interim results windows of a DNA PCR
// document, for the end-to-end screenshots (tests/info_windows_x11.sh).
// The document is made by the program's New command (10001), its sequence
// searched with the primer engine as a finished search leaves it; the
// windows are reached the way the program reaches them: the document's own
// operations that its primer list calls when it comes in front or is left
// (ShowPrimerDataWindow and the others), a selection announced with change
// 2003 as a click on a row makes it, and the View menu's commands (1990 to
// 1992) chosen through the menu handler.
//
// After each step the screen is presented and "step NAME" printed (the
// primer data window's content rectangle after "step row", as "data TOP
// LEFT BOTTOM RIGHT"), then the driver waits for a line on its standard
// input before it goes on, so that the script photographs each step and
// may click between steps. Exit 77 without a display.
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/FloatingWindows.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/export/ProgramStartup.h"
#include "platform/classlib/TCommand.h"
#include "platform/display/Display.h"
#include "platform/display/DisplayStartup.h"
#include "platform/managers/Screen.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

// Lets the loop handle what came (clicks, posted commands) and draw.
void Settle() {
  for (int i = 0; i < 20; ++i) {
    gApplication->RunUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
  gApplication->UpdateWindows();
  PresentNow();
}

void Step(const char* name) {
  Settle();
  std::printf("step %s\n", name);
  std::fflush(stdout);
  char line[64];
  if (!std::fgets(line, sizeof line, stdin)) std::exit(1);
}

class TScene : public TCommand {
 public:
  void DoIt() override {
    gApplication->OpenNewForCommand(10001);
    TWindow* window = gApplication->FrontWindow();
    auto* document = window ? dynamic_cast<TDNAPCRDocument*>(window->GetDocument()) : nullptr;
    if (!document) std::exit(2);
    CPCRResults& results = *document->GetPCRResults();
    NameTemplateWithSite(results, DesignTemplate());
    results.SetTarget(250, 320);
    RunPrimerSearch(*document, false);
    document->Changed(kPairListsChange, nullptr);
    std::printf("pairs %d\n", results.GetPairCount());

    // The Primers tab: the page comes in front and the windows follow it.
    document->DoMenuCommand(8003);
    document->ShowPrimerDataWindow(true);
    document->ShowSecondaryStructureWindow(true);
    document->ShowInterimResultsWindow(true);
    Step("primers");
    // The first row clicked.
    results.SelectPair(1);
    document->Changed(kSelectedPairChange, nullptr);
    Settle();
    const VRect& data = gFloatingWndMgr->GetEntry(3).window->GetFrame();
    std::printf("data %d %d %d %d\n", data.top, data.left, data.bottom, data.right);
    Step("row");
    gApplication->MenuCommand(1990);  // View > Show Primer Secondary Structure
    Step("structure");
    gApplication->MenuCommand(1991);  // View > Show Interim Results
    Step("interim");
    // (the script clicks the data window's close box here)
    Step("closed");
    // Map, then Primers again: the page is left and comes back.
    document->DoMenuCommand(8004);
    document->ShowPrimerDataWindow(false);
    document->ShowSecondaryStructureWindow(false);
    document->ShowInterimResultsWindow(false);
    Settle();
    document->DoMenuCommand(8003);
    document->ShowPrimerDataWindow(true);
    document->ShowSecondaryStructureWindow(true);
    document->ShowInterimResultsWindow(true);
    Step("primers-again");
    gApplication->MenuCommand(1992);  // View > Show Primer Data
    Step("shown-again");
    std::printf("data window %s\n", gFloatingWndMgr->IsShown(3) ? "shown" : "hidden");
    document->SetChangeCount(0);
    gApplication->DoMenuCommand(cQuit);
  }
};

}  // namespace

int main() {
  if (!StartWindowedDisplay("AmpliscribeWindows")) {
    std::fprintf(stderr, "info_windows_x11: needs a display (set DISPLAY)\n");
    return 77;
  }
  if (DisplayBackEnd* display = CurrentDisplay()) {
    display->SetFrameTitle("Ampliscribe");
    display->SetFrameState(FrameState::kNormal);
  }
  TAmpliScribeApplication* application = StartProgramApplication();
  application->PostCommand(new TScene);
  application->Run();
  delete application;
  return 0;
}
