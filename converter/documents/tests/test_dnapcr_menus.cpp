// The DNA PCR document's menus, order text, help on an empty search and the
// results report in optimal mode (the sequence tools on their drawn
// dialogs are converter/notebook's test_tool_dialogs).
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/FloatingWindows.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/documents/tests/GoldenFiles.h"
#include "converter/model/base/TextBuffer.h"
#include "converter/model/base/TextHelpers.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/Feature.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/Scripting.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TView.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

class DNAPCRMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    AEResetManager();
    InstallScriptingHandlers(app);
    ClearRecordedAlerts();
    ClearRecordedDialogs();
    ClearScriptedDialogs();
    Menu menu;
    menu.menuID = 20;
    menu.title = "PCR";
    for (CommandNumber c : {8200, 8201, 1992, 1991, 1990, 4002, 4003, 4004, 10201, 32})
      menu.items.push_back({c, "item"});
    app.GetMenuBar().AddMenu(menu);
  }
  void TearDown() override {
    ClearScriptedDialogs();
    AEResetManager();
  }
  TApplication app{FourCharCode("PCR "), FourCharCode("PCR ")};
};

TEST_F(DNAPCRMenus, AutoFindDecidesWhatTheFindItemsSay) {
  std::unique_ptr<TDNAPCRDocument> doc(DesignedDocument(false));
  struct Case {
    bool autoFind;
    bool hasSequence;
    const char* autoText;
    bool findNow;
  } cases[] = {
      {true, true, "Turn AutoFind OFF", false},
      {false, true, "Turn AutoFind ON", true},
      {false, false, "Turn AutoFind ON", false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TDNAPCRDocument> subject(c.hasSequence ? DesignedDocument(false) : NewDNAPCRDocument());
    subject->SetAutoFind(c.autoFind);
    app.GetMenuBar().DisableAll();
    subject->DoSetupMenus();
    EXPECT_EQ(app.GetMenuBar().GetCmdName(8200), c.autoText);
    EXPECT_EQ(app.GetMenuBar().IsEnabled(8201), c.findNow) << c.autoFind << c.hasSequence;
    EXPECT_EQ(app.GetMenuBar().GetCmdName(8201), "Find Primers Now");
    EXPECT_EQ(app.GetMenuBar().IsEnabled(32), c.hasSequence);
    EXPECT_EQ(app.GetMenuBar().IsEnabled(10201), c.hasSequence);
    // Without a notebook no page is current: the tools stay off.
    EXPECT_FALSE(app.GetMenuBar().IsEnabled(4002));
  }
  // 8200 toggles the flag.
  doc->SetAutoFind(false);
  EXPECT_TRUE(doc->DoMenuCommand(8200));
  EXPECT_TRUE(doc->GetAutoFind());
  EXPECT_TRUE(doc->DoMenuCommand(8200));
  EXPECT_FALSE(doc->GetAutoFind());
}

TEST_F(DNAPCRMenus, TheFloatingWindowItemsFollowTheirWindows) {
  TFloatingWndMgr manager;
  TFloatingWndMgr* saved = gFloatingWndMgr;
  gFloatingWndMgr = &manager;
  std::unique_ptr<TDNAPCRDocument> doc(DesignedDocument(false));
  doc->DoSetupMenus();
  EXPECT_EQ(app.GetMenuBar().GetCmdName(1992), "Show Primer Data");
  EXPECT_EQ(app.GetMenuBar().GetCmdName(1991), "Show Interim Results");
  EXPECT_EQ(app.GetMenuBar().GetCmdName(1990), "Show Primer Secondary Structure");
  gFloatingWndMgr = saved;
}

// The results report while only optimal pairs are shown counts them and
// names the best optimal pair.
TEST_F(DNAPCRMenus, TheReportInOptimalModeNamesTheBestOptimalPair) {
  std::unique_ptr<TDNAPCRDocument> doc(DesignedDocument(false));
  CPCRResults& r = *doc->GetPCRResults();
  doc->SetShowOptimalPairs(true);
  ASSERT_TRUE(r.IsShowingOptimalPairs());
  ASSERT_GE(r.GetPairCount(), 1);
  CTextBuffer buffer;
  doc->WriteResultsReport(buffer);
  const std::string report(buffer.GetBytes(), size_t(buffer.GetLength()));
  const std::string first = report.substr(0, report.find('\r'));
  EXPECT_EQ(first, std::to_string(r.GetPairCount()) + " PCR Primer Pairs found for the sequence cloned gene");
  Str255 forward;
  r.GetForwardSequence(r.GetBestOptimalPairIndex(), forward);
  EXPECT_NE(report.find("     Forward Primer:  " + PStrToString(forward) + " ("), std::string::npos) << report;
}

// The order text of a pair, byte for byte against the golden file
// tests/golden/dnapcr_order.txt. That file was written out by hand from the
// order's wording (the greeting line and two carriage returns, a name line
// and a sequence line with an empty line after each of the two primers, a
// carriage return, the thanks, two carriage returns and the user's name)
// with the pair's positions and bases filled in, and read through before it
// was kept; AMPLI_WRITE_GOLDEN=1 writes it again from the program.
TEST_F(DNAPCRMenus, TheOrderTextAndItsTitle) {
  std::unique_ptr<TDNAPCRDocument> doc(DesignedDocument(false));
  Str255 title;
  PStrFromBytes(title, "Clone 7");
  doc->SetTitle(title);
  PStrFromBytes(gUserName, "Ann");
  const int32_t before = app.GetPendingCommandCount();
  doc->MakeOrder(1);
  EXPECT_EQ(PStrToString(gOrderTitle), "Clone 7 Order");
  ASSERT_NE(gOrderText, nullptr);
  const std::string text(*gOrderText, size_t(GetHandleSize(gOrderText)));
  EXPECT_EQ(app.GetPendingCommandCount(), before + 1);  // the text document's command 10014

  // The frame worked out here from the wording, around the results' lines.
  CPCRResults& r = *doc->GetPCRResults();
  Str255 fwd, rev;
  r.GetForwardSequence(1, fwd);
  r.GetReverseSequence(1, rev);
  const std::string expected =
      "Please synthesize the following oligos for me and bill my account:\r\r"
      "Name:      cloned gene-" + std::to_string(r.GetForwardStartOf(1)) + "F\rSequence:  " + PStrToString(fwd) +
      "\r\rName:      cloned gene-" + std::to_string(r.GetReverseStop(1)) + "R\rSequence:  " + PStrToString(rev) +
      "\r\r\rThanks very much,\r\rAnn";
  EXPECT_EQ(text, expected);
  EXPECT_EQ(text, GoldenFile("dnapcr_order.txt", text));
  app.RunPendingCommands();
  DisposeHandle(gOrderText);
  gOrderText = nullptr;
}

// The Primers page's Order Primers... of a design whose sequence name has
// 250 characters: each block names its oligo by the name cut to leave room
// for "-<position><suffix>", which tells the two apart.
TEST_F(DNAPCRMenus, AnOrderOfALongNameKeepsEachOligosPosition) {
  std::unique_ptr<TDNAPCRDocument> doc(DesignedDocument(false));
  const std::string name = std::string(246, 'w') + " end";
  Str255 text;
  PStrFromBytes(text, name);
  doc->GetPCRResults()->SetFileName(text);
  doc->MakeOrder(1);
  ASSERT_NE(gOrderText, nullptr);
  const std::string order(*gOrderText, size_t(GetHandleSize(gOrderText)));
  CPCRResults& r = *doc->GetPCRResults();
  for (const std::string& end : {"-" + std::to_string(r.GetForwardStartOf(1)) + "F",
                                "-" + std::to_string(r.GetReverseStop(1)) + "R"}) {
    const std::string line = "Name:      " + name.substr(0, 255 - 11 - end.size()) + end;
    EXPECT_NE(order.find("\r" + line + "\rSequence:  "), std::string::npos) << end << "\n" << order;
  }
  app.RunPendingCommands();
  DisposeHandle(gOrderText);
  gOrderText = nullptr;
}

TEST_F(DNAPCRMenus, ExplainNoPrimersNamesTheFirstLimitingTest) {
  std::unique_ptr<TDNAPCRDocument> doc(NewDNAPCRDocument());
  EXPECT_EQ(doc->GetNoPrimersHelpTopic(), kNoLimitHelpTopic);
  doc->ExplainNoPrimers();  // no application of the program here: nothing shown
}

}  // namespace

// Clearing the annotations (4500) is undoable: annotations that do not
// constrain the search go and come back with the features' change alone;
// an ignore region going makes the document ready to search again, on
// undo and redo as well.
TEST_F(DNAPCRMenus, ClearingTheAnnotationsIsUndoable) {
  struct Case {
    uint32_t kind;
    bool constrains;
  };
  for (const Case& c : {Case{kUnderlineFeatureKind, false}, Case{kIgnoreFeatureKind, true}}) {
    // A sequence with a site (no target), and the feature of the case.
    std::unique_ptr<TDNAPCRDocument> doc(NewDNAPCRDocument());
    doc->SetAutoFind(false);
    CPCRResults& results = *doc->GetPCRResults();
    NameTemplateWithSite(results, DesignTemplate());
    CDNAObj& sequence = *results.GetSequenceObject();
    sequence.CreateFeature(c.kind, 30, 60);
    const int32_t annotations = sequence.CountAnnotations();
    ASSERT_GE(annotations, 2);  // the site and the new feature
    results.SetStatus(CStatus::eDoneCalculating);
    int32_t featureChanges = 0;
    struct Watcher : TObject {
      int32_t* count;
      explicit Watcher(int32_t* c) : count(c) {}
      void DoUpdate(ChangeID change, TObject*, TObject*) override {
        if (change == 2004) ++*count;
      }
    } watcher(&featureChanges);
    doc->AddDependent(&watcher);
    ASSERT_TRUE(doc->DoMenuCommand(4500));
    app.RunPendingCommands();
    EXPECT_EQ(sequence.CountAnnotations(), 0) << c.kind;
    EXPECT_EQ(featureChanges, 1) << c.kind;
    EXPECT_EQ(results.GetStatus(), c.constrains ? CStatus::eShouldCalculate : CStatus::eDoneCalculating) << c.kind;
    results.SetStatus(CStatus::eDoneCalculating);
    ASSERT_TRUE(app.HandleMenuCommand(cUndo));
    EXPECT_EQ(sequence.CountAnnotations(), annotations) << c.kind;
    EXPECT_EQ(featureChanges, 2) << c.kind;
    EXPECT_EQ(results.GetStatus(), c.constrains ? CStatus::eShouldCalculate : CStatus::eDoneCalculating) << c.kind;
    ASSERT_TRUE(app.HandleMenuCommand(cUndo));  // redo
    EXPECT_EQ(sequence.CountAnnotations(), 0) << c.kind;
    doc->RemoveDependent(&watcher);
    app.ForgetCommandsOf(doc.get());
  }
}
