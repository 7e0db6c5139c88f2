// document_windows_x11: the program's start-up on the X display, then one
// of the windows of the documents that keep no notebook, for the end-to-end
// screenshots (tests/document_windows_x11.sh). The windows come the way the
// program's own commands make them: the request queue (command 4001) with
// three queued design requests, the preferences dialog (8100, its first
// page, until it is answered), the about box (until it is clicked), a
// primer test window (10015) to type into, and a batch (10008) on whose
// table the files of a folder are dropped as another program drops them,
// and an allele-specific document (10004) whose alignment page shows an
// imported alignment file, two of its sequences excluded, sorted by column
// 4, with bases 3 .. 5 of the consensus selected; and a generated text
// (10014) whose first word is selected when Style > Text Color… (761) asks
// the colour picker (the text colour is printed once it is answered, and
// the program ends); an allele-specific document on the frame of the
// desktop program's default size (its status bar); and a generated text
// of 200 lines (to move through with the keys and the wheel); the memory
// monitor (1999) showing the largest figures it can meet.
//
// Usage: document_windows_x11 queue|preferences|about|primer|batch|alignment|colour|status|longtext|memory [FOLDER|FILE]
// Prints "ready" once the window shows. Exit 77 without a display.
#include "converter/documents/AlleleSpecificPCRDocument.h"
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/BatchDocument.h"
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/SchedulerDocument.h"
#include "converter/documents/TextDocument.h"
#include "converter/documents/tests/RequestTestKit.h"
#include "converter/export/ProgramStartup.h"
#include "platform/classlib/DragDrop.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/TTEView.h"
#include "platform/display/Display.h"
#include "platform/display/DisplayStartup.h"
#include "platform/managers/Drag.h"
#include "platform/managers/Screen.h"
#include "platform/toolbox/Aliases.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::unique_ptr<TTestRequester>> gRequesters;

// The scene runs as a command once the start-up documents are open.
class TSceneCommand : public TCommand {
 public:
  TSceneCommand(std::string scene, std::string folder) : fScene(std::move(scene)), fFolder(std::move(folder)) {}
  void DoIt() override {
    TApplication* app = gApplication;
    if (fScene == "queue") {
      // Three requests of this copy's own, each searching a long template,
      // so that they stay in the queue (their answers are never fetched).
      for (uint32_t seed : {41u, 42u, 43u}) {
        gRequesters.push_back(std::make_unique<TTestRequester>(RandomTemplate(seed, 6000)));
        gRequesters.back()->FindPrimers();
      }
      app->RunPendingCommands();
      app->HandleMenuCommand(kShowQueueCommand);
    } else if (fScene == "preferences") {
      Ready();
      app->HandleMenuCommand(kPreferencesCommand);
      app->DoMenuCommand(cQuit);
      return;
    } else if (fScene == "about") {
      Ready();
      app->HandleMenuCommand(cAboutApp);
      app->DoMenuCommand(cQuit);
      return;
    } else if (fScene == "primer") {
      app->OpenNewForCommand(10015);
    } else if (fScene == "batch") {
      app->OpenNewForCommand(10008);
      DropFolder();
    } else if (fScene == "alignment") {
      app->OpenNewForCommand(10004);
      ImportAlignment();
    } else if (fScene == "colour") {
      ChooseTextColour();
      app->DoMenuCommand(cQuit);
      return;
    } else if (fScene == "status") {
      // The frame the desktop program shows by default, 1016 x 711, and an
      // allele-specific document, whose alignment page tells in the status
      // bar what to do first.
      SetScreenSize(1016, 711);
      app->OpenNewForCommand(10004);
    } else if (fScene == "longtext") {
      ShowLongText();
    } else if (fScene == "memory") {
      // The memory monitor (command 1999) measures the largest figure of
      // 32 bits, what the program reads on a machine with more than 2 GiB
      // free; its next measure (Measure, clicked by the run) finds none
      // free, a change of as much the other way.
      SetFreeMemFigure(0x7FFFFFFF);
      app->DoMenuCommand(kMemoryMonitorCommand);
      SetFreeMemFigure(0);
    }
    Ready();
  }

 private:
  static void Ready() {
    PresentNow();
    std::printf("ready\n");
    std::fflush(stdout);
  }
  // The folder dropped from another program at the middle of the batch
  // window's table.
  void DropFolder() {
    TWindow* window = gApplication->FrontWindow();
    if (!window || fFolder.empty()) return;
    window->UpdateNow();
    HFSFlavor file;
    file.fileType = FourCharCode("fold");
    file.fileSpec.path = fFolder;
    const std::vector<uint8_t> bytes = FlattenHFSFlavor(file);
    DragRef drag = nullptr;
    if (NewDrag(&drag) != noErr) return;
    AddDragItemFlavor(drag, 1, kFlavorTypeHFS, bytes.data(), Size(bytes.size()), 0);
    const VRect& frame = window->GetFrame();
    DropOnViewsFromOutside(drag, Point{int16_t(frame.top + 120), int16_t(frame.left + 200)}, 0);
    DisposeDrag(drag);
  }
  // The alignment file named on the command line, imported as the page's
  // button imports a chosen file; then a few consensus bases selected.
  void ImportAlignment() {
    TWindow* window = gApplication->FrontWindow();
    auto* document = window ? dynamic_cast<TAlleleSpecificPCRDocument*>(window->GetDocument()) : nullptr;
    if (!document || fFolder.empty()) return;
    FSSpec spec = MakeFSSpec(fFolder);
    AliasHandle alias = nullptr;
    if (NewAlias(nullptr, &spec, &alias) != noErr) return;
    document->ImportAlignmentFile(alias);
    DisposeHandle(alias);
    // The last two sequences excluded (their differences are marked under
    // the consensus), the alignment sorted by column 4 (framed).
    const int32_t count = document->GetAlignedSequenceCount();
    for (int32_t n = 3; n <= count; ++n) document->SetSequenceIncluded(int16_t(n), false);
    document->SortByColumn(4);
    document->GetConsensus()->SetSelection(2, 5);
    document->SelectionChanged();
    window->UpdateNow();
  }
  // A generated text with its first word selected; the text colour picker
  // runs until it is answered.
  static void ChooseTextColour() {
    const std::string text = "Colour\rThe first word takes the colour chosen in the picker.";
    gOrderText = NewHandle(Size(text.size()));
    if (!gOrderText) return;
    std::copy(text.begin(), text.end(), *gOrderText);
    PStrFromBytes(gOrderTitle, "Colours");
    gApplication->OpenNewForCommand(10014);
    TWindow* window = gApplication->FrontWindow();
    auto* document = window ? dynamic_cast<TTEDocument*>(window->GetDocument()) : nullptr;
    if (!document || !document->GetTextView()) return;
    document->GetTextView()->SetSelection(0, 6, true);
    window->UpdateNow();
    Ready();
    document->DoMenuCommand(761);
    gApplication->RunPendingCommands();
    const RGBColor& colour = document->GetTextStyle().textColor;
    std::printf("colour %u %u %u\n", unsigned(colour.red), unsigned(colour.green), unsigned(colour.blue));
    std::fflush(stdout);
    // The scene's text is not kept: the program ends without asking.
    document->SetChangeCount(0);
  }
  // A generated text of 200 numbered lines, its window in front and the
  // text view the target.
  static void ShowLongText() {
    std::string text;
    for (int i = 1; i <= 200; ++i) text += "Line " + std::to_string(i) + " of the generated text\r";
    gOrderText = NewHandle(Size(text.size()));
    if (!gOrderText) return;
    std::copy(text.begin(), text.end(), *gOrderText);
    PStrFromBytes(gOrderTitle, "Long text");
    gApplication->OpenNewForCommand(10014);
    TWindow* window = gApplication->FrontWindow();
    auto* document = window ? dynamic_cast<TTEDocument*>(window->GetDocument()) : nullptr;
    if (!document) return;
    window->UpdateNow();
    // The scene's text is not kept: the program ends without asking.
    document->SetChangeCount(0);
  }
  std::string fScene;
  std::string fFolder;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s queue|preferences|about|primer|batch|alignment|colour|status|longtext|memory [FOLDER|FILE]\n",
                 argv[0]);
    return 64;
  }
  if (!StartWindowedDisplay("AmpliscribeWindows")) {
    std::fprintf(stderr, "document_windows_x11: needs a display (set DISPLAY)\n");
    return 77;
  }
  if (DisplayBackEnd* display = CurrentDisplay()) {
    display->SetFrameTitle("Ampliscribe");
    display->SetFrameState(FrameState::kNormal);
  }
  TAmpliScribeApplication* application = StartProgramApplication();
  application->PostCommand(new TSceneCommand(argv[1], argc > 2 ? argv[2] : ""));
  application->Run();
  gRequesters.clear();
  delete application;
  return 0;
}
