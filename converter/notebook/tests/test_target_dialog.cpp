// The target dialog: the target tool reads the motif and its repeats from
// the drawn dialog, marks the first repeat found as the target, and names
// the repeat in the alert when there is none.
#include "converter/notebook/tests/ToolDialogTestKit.h"

namespace {

using namespace tool_dialogs_kit;

struct TargetDialog : ToolDialogs {};

// Fills the target dialog's motif and repeats as the user would, from the
// start, and answers OK.
DialogScript TargetWith(const std::string& motif, int32_t repeats) {
  return [=](TWindow& window) -> IDType {
    auto* view = dynamic_cast<TTargetDialogView*>(window.FindSubView(kDialogViewID));
    EXPECT_NE(view, nullptr);
    if (!view) return kCancelItem;
    static_cast<TEditText*>(view->FindSubView(Id("SEQ ")))->SetText(motif, false);
    static_cast<TNumberText*>(view->FindSubView(Id("NMBR")))->SetValue(repeats, false);
    ToolDialogs::ChooseInCluster(view, 2);
    return kOKItem;
  };
}

TEST_F(TargetDialog, TheTargetToolReadsTheDrawnDialog) {
  std::unique_ptr<TDNAPCRDocument> doc(NewDNAPCRDocument());
  const std::string bases = DesignTemplate(200) + "CACACACACACACACACACA" + DesignTemplate(100);
  doc->GetPCRResults()->SetSequenceText(bases.data(), int32_t(bases.size()));
  ScriptModalDialog(TargetWith("GT", 9));
  doc->TargetRepeat();
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, 1002);
  EXPECT_EQ(GetRecordedAlerts()[0].params[0], "GTGTGTGTGTGTGTGTGT");  // the motif nine times
  ClearRecordedAlerts();
  ScriptModalDialog(TargetWith("CA", 8));
  doc->TargetRepeat();
  EXPECT_TRUE(GetRecordedAlerts().empty());
  int32_t start = 0, stop = 0;
  doc->GetSequence()->GetTargetRange(start, stop, 1);
  EXPECT_EQ(start, 201);
  EXPECT_EQ(doc->GetPCRResults()->GetStatus(), CStatus::eShouldCalculate);
  EXPECT_FALSE(doc->IsBusy());
}

// A repeat that ends the sequence is targeted on every road: the target
// dialog of a design, a '*seq:' file whose '*target:' names the motif set
// as a design's sequence file by a script, and the batch's Target Repeat
// over its members.
TEST_F(TargetDialog, ARepeatEndingTheSequenceIsTargeted) {
  std::string ca;
  for (int i = 0; i < 8; ++i) ca += "CA";
  const std::string bases = DesignTemplate(60) + ca;
  const auto targetOf = [](TDNAPCRDocument& design) {
    int32_t start = 0, stop = 0;
    design.GetSequence()->GetTargetRange(start, stop, 1);
    return std::pair{start, stop};
  };
  const std::pair<int32_t, int32_t> expected{61, 76};

  // The target dialog, from the start.
  TDNAPCRDocument* design = NewDesignOf(*app, bases);
  ASSERT_NE(design, nullptr);
  ScriptModalDialog(TargetWith("CA", 8));
  ChooseInWindow(*design, kTargetRepeatCommand);
  EXPECT_TRUE(GetRecordedAlerts().empty());
  EXPECT_EQ(targetOf(*design), expected);

  // The file set as a design's sequence file by a script ('seqf').
  const std::string file = config.File("repeat.txt");
  std::ofstream(file) << "*seq: repeat\n*target: (CA)\n" << bases << "\n";
  TDNAPCRDocument* imported = NewDesignOf(*app, "");
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(SetSequenceFileByScript(*app, *imported, file), noErr);
  EXPECT_EQ(imported->GetSequence()->GetLength(), 76);
  EXPECT_EQ(targetOf(*imported), expected);

  // The batch's Target Repeat over a member of a FASTA file of the bases.
  const std::string fasta = config.File("repeat.fasta");
  std::ofstream(fasta) << ">repeat\n" << bases << "\n";
  app->OpenNewForCommand(10008);
  app->RunUntilIdle();
  auto* batch = dynamic_cast<TBatchPCRDocument*>(app->FrontWindow()->GetDocument());
  ASSERT_NE(batch, nullptr);
  batch->AddMembersForFiles({MakeFSSpec(fasta)});
  ASSERT_EQ(batch->CountMembers(), 1);
  ClearRecordedAlerts();
  ScriptModalDialog(TargetWith("CA", 8));
  app->FrontWindow()->HandleMenuCommand(kTargetRepeatInAllCommand);
  app->RunUntilIdle();
  EXPECT_TRUE(GetRecordedAlerts().empty());
  EXPECT_EQ(targetOf(*batch->GetMemberAt(1)->GetDocument()), expected);
}

}  // namespace
