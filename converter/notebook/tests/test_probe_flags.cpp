// A TaqMan or TaqMan MGB design's search finds the probes of its own probe
// Tm flag (the T correction of a TaqMan design, the alternative MGB
// parameters of an MGB design: the box of its Sequence page), however the
// search was started and whatever was searched or ticked before it, in the
// program as its start-up makes it. Every design takes the same template
// from a file that a script sets as its sequence file ('seqf'); a search
// is started by Control+R or by itself (AutoFind on, when the script's
// file arrives). Where Control+R left the design's flag in the program's
// switch of its kind for every search after it, a plain design's search
// that started by itself found the probes of the flagged design searched
// before it, or of the primer test window's box.
#include "converter/documents/AssayDocuments.h"
#include "converter/documents/tests/RequestTestKit.h"
#include "converter/model/base/SearchSwitches.h"
#include "converter/notebook/tests/ToolDialogTestKit.h"
#include "platform/classlib/Controls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace tool_dialogs_kit;
using Sets = std::vector<std::vector<uint8_t>>;

struct ProbeFlags : StartedProgram {
  std::string file = config.File("template.fasta");

  ProbeFlags() { std::ofstream(file, std::ios::binary) << ">template\n" << DesignTemplate(900) << "\n"; }
  ~ProbeFlags() override {
    SetProbeTmTCorrection(0);
    SetMGBTmAltParameters(0);
  }

  // Ticks the box `id` of the window in front, as a click does.
  void Tick(IDType id) {
    auto* box = dynamic_cast<TControl*>(app->FrontWindow()->FindSubView(id));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsShown());
    box->DoHit();
    app->RunPendingCommands();
  }

  // The design's search, started by Control+R or by itself once the
  // script has set its sequence file, to its end; its sets.
  Sets Search(TTaqManDocument& design) {
    const bool byItself = design.GetAutoFind();
    EXPECT_EQ(SetSequenceFileByScript(*app, design, file), noErr);
    if (!byItself) ChooseInWindow(design, kFindNowMenuCommand);
    CPCRResults& results = *design.GetPCRResults();
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (results.GetStatus() != CStatus::eDoneCalculating && std::chrono::steady_clock::now() < end) app->RunOnce();
    app->RunPendingCommands();
    EXPECT_EQ(results.GetStatus(), CStatus::eDoneCalculating);
    return RecordsOf(*results.GetAllPairs());
  }
};

TEST_F(ProbeFlags, EachSearchFindsTheProbesOfItsOwnDesign) {
  const struct {
    const char* name;
    int32_t design;
    // The box of the design's Sequence page; the TaqMan page has none, and
    // its design is told the change that box would announce.
    IDType designBox;
    int32_t fourthChange;
    int32_t testWindow;
    IDType testBox;
    uint8_t (*programSwitch)();
  } kinds[] = {{"TaqMan", TTaqManDocument::kNewCommand, 0, TTaqManDocument::kTCorrectionChange, 10015, Id("ppT "),
                GetProbeTmTCorrection},
               {"TaqMan MGB", TTaqManMGBDocument::kNewCommand, Id("ppG "), TTaqManMGBDocument::kAlternativeMGBChange,
                10017, Id("ppG "), GetMGBTmAltParameters}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    // A new design of the kind from the New menu, flagged or not, AutoFind
    // turned on from the Options menu when the search is to start by
    // itself; its search's sets.
    const auto search = [&](bool flag, bool byItself) {
      app->OpenNewForCommand(kind.design);
      app->RunUntilIdle();
      auto* design = dynamic_cast<TTaqManDocument*>(app->FrontWindow()->GetDocument());
      EXPECT_NE(design, nullptr);
      if (!design) return Sets{};
      if (flag && kind.designBox) Tick(kind.designBox);
      if (flag && !kind.designBox) design->Changed(kind.fourthChange, design);
      EXPECT_EQ(design->GetFourthFlag(), flag);
      if (byItself) ChooseInWindow(*design, kAutoFindCommand);
      EXPECT_EQ(design->GetAutoFind(), byItself);
      return Search(*design);
    };
    // Control+R on a flagged design leaves the program's switch of the kind
    // (the primer test window's) as the program started.
    const Sets flagged = search(true, false);
    EXPECT_EQ(kind.programSwitch(), 0);
    // A plain design's search that starts by itself, then one by Control+R.
    const Sets plainByItself = search(false, true);
    const Sets plain = search(false, false);
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(flagged == plain) << "the flag changes no probe of this template";
    EXPECT_TRUE(plainByItself == plain) << "a search that started by itself took the flag of the design before it";
    // A flagged design's search that starts by itself.
    EXPECT_TRUE(search(true, true) == flagged) << "a search that started by itself took no flag of its own design";
    // The primer test window's box ticked: a plain design's search that
    // starts by itself.
    app->OpenNewForCommand(kind.testWindow);
    app->RunUntilIdle();
    Tick(kind.testBox);
    ASSERT_EQ(kind.programSwitch(), 1);
    EXPECT_TRUE(search(false, true) == plain) << "a search that started by itself took the primer test window's box";
  }
}

}  // namespace
