// The find dialog: the find tool reads what the user left in its controls
// and refuses short patterns; the remembered sites live in the preference
// file; the default button is drawn with its heavy outline.
#include "converter/notebook/tests/ToolDialogTestKit.h"

namespace {

using namespace tool_dialogs_kit;

struct FindDialog : ToolDialogs {};

// Fills the find dialog's controls as the user would and answers OK.
DialogScript FindWith(const std::string& pattern, const std::string& name, bool clear, bool all, bool fromStart) {
  return [=](TWindow& window) -> IDType {
    auto* view = dynamic_cast<TFindDialogView*>(window.FindSubView(kDialogViewID));
    EXPECT_NE(view, nullptr);
    if (!view) return kCancelItem;
    static_cast<TEditText*>(view->FindSubView(Id("SEQ ")))->SetText(pattern, false);
    static_cast<TEditText*>(view->FindSubView(Id("LABL")))->SetText(name, false);
    static_cast<TControl*>(view->FindSubView(Id("DEL ")))->SetValue(clear ? 1 : 0, false);
    static_cast<TControl*>(view->FindSubView(Id("ALL ")))->SetValue(all ? 1 : 0, false);
    ToolDialogs::ChooseInCluster(view, fromStart ? 2 : 1);
    return kOKItem;
  };
}

TEST_F(FindDialog, TheFindToolReadsTheDrawnDialogAndRefusesShortPatterns) {
  std::unique_ptr<TDNAPCRDocument> doc(DesignedDocument(false));
  CDNAObj& sequence = *doc->GetPCRResults()->GetSequenceObject();
  const std::string nowhere(30, 'T');
  const struct {
    const char* what;
    DialogScript answer;
    int16_t alert;          // 0: none
    std::string alertText;  // the alert's first parameter, when it has one
    bool marked;            // search hits in the sequence afterwards
  } steps[] = {
      {"three bases: too short", FindWith("ACG", "short", false, true, true), 1004, "", false},
      {"bases of the design", FindWith(DesignTemplate().substr(200, 8), "hit", false, true, true), 0, "", true},
      // The earlier marks are removed first, as asked.
      {"a pattern that is nowhere", FindWith(nowhere, "none", true, true, true), 1002, nowhere, false},
      {"Cancel changes nothing", [](TWindow&) { return kCancelItem; }, 0, "", false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    ClearRecordedAlerts();
    ScriptModalDialog(step.answer);
    doc->FindSequencePattern();
    if (step.alert == 0) {
      EXPECT_TRUE(GetRecordedAlerts().empty());
    } else {
      ASSERT_EQ(GetRecordedAlerts().size(), 1u);
      EXPECT_EQ(GetRecordedAlerts()[0].id, step.alert);
      if (!step.alertText.empty()) {
        EXPECT_EQ(GetRecordedAlerts()[0].params[0], step.alertText);
      }
    }
    EXPECT_EQ(CountSearchHits(sequence) > 0, step.marked);
    EXPECT_FALSE(doc->IsBusy());
  }
}

// Find Sequence in a new design's window: bases typed that end on the
// design's last base are found and selected, as are those a base before.
TEST_F(FindDialog, BasesEndingOnTheLastBaseAreFoundAndSelected) {
  const struct {
    int32_t length, first, count;
  } cases[] = {{1000, 976, 25}, {1000, 975, 25}, {100, 93, 8}, {100, 93, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.first + c.count - 1));
    const std::string bases = DesignTemplate(c.length);
    TDNAPCRDocument* design = NewDesignOf(*app, bases);
    ASSERT_NE(design, nullptr);
    ClearRecordedAlerts();
    ScriptModalDialog(FindWith(bases.substr(size_t(c.first - 1), size_t(c.count)), "", false, false, true));
    ChooseInWindow(*design, kFindPatternCommand);
    EXPECT_TRUE(GetRecordedAlerts().empty());
    EXPECT_EQ(design->GetSequence()->GetSelectionStart(), c.first - 1);
    EXPECT_EQ(design->GetSequence()->GetSelectionEnd(), c.first - 1 + c.count);
    EXPECT_EQ(CountSearchHits(*design->GetSequence()), 1);
  }
}

TEST_F(FindDialog, TheFindDialogsControlsGiveItsAnswers) {
  TView* view = nullptr;
  TWindow* window = MakeToolDialog(kFindDialogViewID, view);
  auto* find = static_cast<TFindDialogView*>(view);
  // As made: nothing checked, from the selection.
  EXPECT_FALSE(find->IsFindAllChecked());
  EXPECT_FALSE(find->IsClearPreviousChecked());
  EXPECT_FALSE(find->IsSearchFromStart());
  ChooseInCluster(find, 2);
  EXPECT_TRUE(find->IsSearchFromStart());
  ChooseInCluster(find, 1);
  EXPECT_FALSE(find->IsSearchFromStart());
  // A text longer than a string holds is cut at 255 characters.
  Sub<TEditText>(find, "SEQ ")->SetText(std::string(300, 'A'), false);
  Str255 pattern, name;
  find->GetSearchTexts(pattern, name);
  EXPECT_EQ(pattern[0], 255);
  EXPECT_EQ(name[0], 0);
  window->Close();
}

TEST_F(FindDialog, RememberedSitesComeFromThePreferenceFile) {
  ASSERT_NE(gPreferenceDocument, nullptr);
  TView* view = nullptr;
  TWindow* window = MakeToolDialog(kFindDialogViewID, view);
  auto* find = static_cast<TFindDialogView*>(view);
  auto* sites = Sub<TPopup>(find, "SITE");
  auto* name = Sub<TEditText>(find, "LABL");
  auto* pattern = Sub<TEditText>(find, "SEQ ");
  // Item 1 is the pop-up's title; the program's first sites follow.
  ASSERT_EQ(sites->GetItems().size(), 5u);
  EXPECT_EQ(sites->GetItems()[1], "Target");
  EXPECT_EQ(sites->GetCurrentItem(), 1);

  // Choosing item 1 changes nothing; item 3 fills both fields.
  sites->SetCurrentItem(1, false);
  sites->DoHit();
  EXPECT_EQ(name->GetEditText(), "");
  sites->SetCurrentItem(3, false);
  sites->DoHit();
  EXPECT_EQ(name->GetEditText(), "Exon");
  EXPECT_EQ(pattern->GetEditText(), "GGATCC");
  EXPECT_EQ(sites->GetCurrentItem(), 1);

  // 'ADD ' with an empty field remembers nothing; with both it appends to
  // the file's two lists and the pop-up.
  auto* add = Sub<TControl>(find, "ADD ");
  name->SetText("", false);
  add->DoHit();
  EXPECT_EQ(sites->GetItems().size(), 5u);
  name->SetText("EcoRV", false);
  pattern->SetText("GATATC", false);
  add->DoHit();
  ASSERT_EQ(sites->GetItems().size(), 6u);
  EXPECT_EQ(sites->GetItems()[5], "EcoRV");
  std::vector<std::string> names, sequences;
  gPreferenceDocument->GetRememberedSites(names, sequences);
  ASSERT_EQ(names.size(), 6u);
  ASSERT_EQ(sequences.size(), 6u);
  EXPECT_EQ(names[5], "EcoRV");
  EXPECT_EQ(sequences[5], "GATATC");
  window->Close();
}

// A preference file whose lists were removed (or one of them damaged): the
// first site remembered goes under the lists' titles, so that it is item 2
// of the pop-up and can be chosen; a list that exists keeps its strings.
TEST_F(FindDialog, TheFirstRememberedSiteGoesUnderTheListsTitles) {
  ASSERT_NE(gPreferenceDocument, nullptr);
  enum Damage { kBothRemoved, kSequencesRemoved, kBothDamaged };
  for (Damage damage : {kBothRemoved, kSequencesRemoved, kBothDamaged}) {
    gPreferenceDocument->InstallFindLists();
    gPreferenceDocument->WithResourceAccess([&] {
      for (int16_t id : {kFindNamesListID, kFindSequencesListID}) {
        Handle list = Get1Resource(FourCharCode("STR#"), id);
        if (!list) continue;
        if (damage == kBothRemoved || (damage == kSequencesRemoved && id == kFindSequencesListID)) {
          RemoveResource(list);
          DisposeHandle(list);
        } else if (damage == kBothDamaged) {
          SetHandleSize(list, 1);  // a count with no room for it
          ChangedResource(list);
        }
      }
    });
    gPreferenceDocument->AddRememberedSite("GATATC", "EcoRV");
    std::vector<std::string> names, sequences;
    gPreferenceDocument->GetRememberedSites(names, sequences);
    if (damage == kSequencesRemoved) {
      EXPECT_EQ(names, (std::vector<std::string>{"Sites", "Target", "Exon", "Intron", "Promoter", "EcoRV"}));
      EXPECT_EQ(sequences, (std::vector<std::string>{"-", "GATATC"}));
      continue;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Sites", "EcoRV"})) << damage;
    EXPECT_EQ(sequences.size(), 2u) << damage;
    TView* view = nullptr;
    TWindow* window = MakeToolDialog(kFindDialogViewID, view);
    auto* sites = Sub<TPopup>(view, "SITE");
    ASSERT_EQ(sites->GetItems().size(), 2u);
    sites->SetCurrentItem(2, false);
    sites->DoHit();
    EXPECT_EQ(Sub<TEditText>(view, "LABL")->GetEditText(), "EcoRV");
    EXPECT_EQ(Sub<TEditText>(view, "SEQ ")->GetEditText(), "GATATC");
    window->Close();
  }
}

// The default button's heavy outline (probed on the composed screen; a
// person looked at the PNG of the same window, written while the dialog was
// laid out) and the cluster's first radio on.
TEST_F(FindDialog, TheDefaultButtonIsDrawnWithItsHeavyOutline) {
  TView* view = nullptr;
  TWindow* window = MakeToolDialog(kFindDialogViewID, view);
  window->Open();
  app->RunUntilIdle();
  // The window's content starts at (80, 80): 'ok  ' at 136 290 156 368,
  // 'cncl' at 136 200 156 280; the second line of a default button is
  // black, that of another button white.
  EXPECT_EQ(CountBlack({80 + 137, 80 + 295, 80 + 138, 80 + 363}), 68);
  EXPECT_EQ(CountBlack({80 + 137, 80 + 205, 80 + 138, 80 + 275}), 0);
  EXPECT_EQ(ClusterValue(view->FindSubView(Id("STRT"))), 1);
  window->Close();
}

}  // namespace
