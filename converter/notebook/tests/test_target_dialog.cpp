// The target dialog: the target tool reads the motif and its repeats from
// the drawn dialog, marks the first repeat found as the target, and names
// the repeat in the alert when there is none.
#include "converter/notebook/tests/ToolDialogTestKit.h"

namespace {

using namespace tool_dialogs_kit;

struct TargetDialog : ToolDialogs {};

TEST_F(TargetDialog, TheTargetToolReadsTheDrawnDialog) {
  std::unique_ptr<TDNAPCRDocument> doc(NewDNAPCRDocument());
  const std::string bases = DesignTemplate(200) + "CACACACACACACACACACA" + DesignTemplate(100);
  doc->GetPCRResults()->SetSequenceText(bases.data(), int32_t(bases.size()));
  auto target = [](const std::string& motif, int32_t repeats) {
    return [=](TWindow& window) -> IDType {
      auto* view = dynamic_cast<TTargetDialogView*>(window.FindSubView(kDialogViewID));
      EXPECT_NE(view, nullptr);
      if (!view) return kCancelItem;
      static_cast<TEditText*>(view->FindSubView(Id("SEQ ")))->SetText(motif, false);
      static_cast<TNumberText*>(view->FindSubView(Id("NMBR")))->SetValue(repeats, false);
      ChooseInCluster(view, 2);
      return kOKItem;
    };
  };
  ScriptModalDialog(target("GT", 9));
  doc->TargetRepeat();
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, 1002);
  EXPECT_EQ(GetRecordedAlerts()[0].params[0], "GTGTGTGTGTGTGTGTGT");  // the motif nine times
  ClearRecordedAlerts();
  ScriptModalDialog(target("CA", 8));
  doc->TargetRepeat();
  EXPECT_TRUE(GetRecordedAlerts().empty());
  int32_t start = 0, stop = 0;
  doc->GetSequence()->GetTargetRange(start, stop, 1);
  EXPECT_EQ(start, 201);
  EXPECT_EQ(doc->GetPCRResults()->GetStatus(), CStatus::eShouldCalculate);
  EXPECT_FALSE(doc->IsBusy());
}

}  // namespace
