// Memory refused while a person's click is handled, in the started
// program: the click on a design's window at the back, which brings it
// forward (the screen's damage, the window's regions, the notebook's
// drawing), with each Memory Manager allocation of its handling refused in
// turn. The failure is said in the error alert as -108, in words, and the
// program goes on: its loop runs, the design is open as it was, and the
// click given again brings the window forward. Before, a region the
// screen could not have (DamageRect, HideWindow) threw a std::bad_alloc
// that the loop let pass, and the program ended with its designs.
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/model/results/PCRResults.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TView.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Memory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct EventMemoryRefused : StartedProgram {};

TEST_F(EventMemoryRefused, TheProgramSaysItAndGoesOnWithTheDesignAsItWas) {
  std::unique_ptr<TDNAPCRDocument> design(
      dynamic_cast<TDNAPCRDocument*>(MakeDocumentForCommand(TDNAPCRDocument::kNewCommand, nullptr)));
  ASSERT_NE(design, nullptr);
  const std::string bases = DesignTemplate(900);
  design->GetPCRResults()->SetSequenceText(bases.data(), int32_t(bases.size()));
  design->MakeWindows();
  TWindow* window = design->WindowAt(0);
  window->Open();
  auto* front = new TWindow;
  front->IWindow(nullptr, "Front", {60, 60, 200, 300});
  const VRect& f = window->GetFrame();
  const Point at{int16_t(f.top + 3), int16_t(f.left + 3)};  // the window's top-left corner
  int said = 0;
  for (int32_t n = 1; n < 100000; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    front->Open();
    front->Select();
    app->RunUntilIdle();
    ASSERT_EQ(app->FrontWindow(), front);
    ClearRecordedAlerts();
    SetAllocationFailureCountdown(n);
    PostEventRecord(EventRecord{mouseDown, 0, 0, at, 0});
    PostEventRecord(EventRecord{mouseUp, 0, 0, at, 0});
    ASSERT_NO_THROW(app->RunUntilIdle());
    const bool refused = GetAllocationFailureCountdown() == 0;
    SetAllocationFailureCountdown(0);
    // The design is open as it was.
    EXPECT_EQ(design->GetPCRResults()->GetLength(), int32_t(bases.size()));
    EXPECT_TRUE(window->IsOpened());
    if (!refused) {
      // Past the click's last allocation: it brought the window forward.
      EXPECT_EQ(app->FrontWindow(), window);
      EXPECT_TRUE(GetRecordedAlerts().empty());
      break;
    }
    if (GetRecordedAlerts().empty()) continue;  // a step that does without
    ++said;
    ASSERT_EQ(GetRecordedAlerts().size(), 1u);
    const RecordedAlert& alert = GetRecordedAlerts()[0];
    EXPECT_EQ(alert.id, kErrorAlertID);
    EXPECT_EQ(alert.params[0], "-108");
    EXPECT_EQ(alert.params[1], "There was not enough memory for it. The program goes on, with its documents as they are.");
  }
  EXPECT_GT(said, 0);
  // The loop goes on: the click given again, with the memory there.
  front->Select();
  app->RunUntilIdle();
  PostEventRecord(EventRecord{mouseDown, 0, 0, at, 0});
  PostEventRecord(EventRecord{mouseUp, 0, 0, at, 0});
  app->RunUntilIdle();
  EXPECT_EQ(app->FrontWindow(), window);
  front->Close();
  design->Close();
  design.release();
}

}  // namespace
