// The penalty score dialog made from its view descriptions as command 8101
// makes it: the kind pop-up, the pages with their weights, the working
// copies that only OK hands to the preference document, and a page whose
// description cannot be made.
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/notebook/EntryFields.h"
#include "converter/notebook/NamedControls.h"
#include "converter/notebook/NotebookView.h"
#include "converter/notebook/FieldText.h"
#include "converter/notebook/PenaltyWindow.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/ClassLibRegistration.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/TFile.h"
#include "platform/classlib/ViewServer.h"
#include "platform/managers/Dialogs.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr IDType kOK = 0x4F4B2020;  // 'OK  '

struct PenaltyDialog : ::testing::Test {
  PenaltyDialog() {
    StartDrawnManagers();
    RegisterLibraryViewClasses();
    OfferNotebookViewClasses();
    Register3DControlClasses();
    RegisterClass<TFloatNumberText>();
    RegisterPenaltyViews();
    preferences = MakePreferences();
    gLastDocumentKind = 10001;
    ClearScriptedDialogs();
  }
  ~PenaltyDialog() override {
    while (app.GetDocumentCount() > 0) app.DocumentAt(app.GetDocumentCount())->Free();
    ClearScriptedDialogs();
    gLastDocumentKind = 0;
  }
  TOVPreferenceDocument* MakePreferences() {
    auto* document = new TOVPreferenceDocument;
    const FSSpec spec = MakeFSSpec(dir.File("prefs.ovp"));
    FSpCreateResFile(&spec, FourCharCode("PCR "), FourCharCode("OVPr"));
    auto* file = new TFile(FourCharCode("OVPr"), FourCharCode("PCR "));
    file->Specify(spec);
    document->IOVPreferenceDocument(file);
    app.AddDocument(document);
    return document;
  }
  // The sets as the preference file holds them (read by a second document).
  std::vector<CPenaltyParams> SetsInFile() {
    TOVPreferenceDocument* reader = MakePreferences();
    gPreferenceDocument = preferences;
    reader->DoRead(nullptr, false);
    std::vector<CPenaltyParams> sets;
    for (int16_t k = 0; k < kPreferenceKindCount; ++k) sets.push_back(*reader->GetPenalty(PreferenceKind(k)));
    reader->Free();
    return sets;
  }
  static TDefinePenaltyView* DialogView(TWindow& dialog) {
    return dynamic_cast<TDefinePenaltyView*>(dialog.FindSubView(FourCharCode("dlog")));
  }
  static TFloatNumberText* Field(TDefinePenaltyView* view, const char (&id)[5]) {
    return dynamic_cast<TFloatNumberText*>(view->GetCurrentPage()->FindSubView(FourCharCode(id)));
  }
  // The dialog drawn; the pixels of `r` (in 'BASE') that are not white.
  static int32_t MarkedPixelsInBase(TWindow& dialog, TDefinePenaltyView* view, const Rect& r) {
    dialog.UpdateNow();
    const PixMap& pm = dialog.GetGrafPort()->portBits;
    const VPoint o = view->FindSubView(FourCharCode("BASE"))->GetOffsetInWindow();
    int32_t marked = 0;
    for (int32_t v = o.v + r.top; v < o.v + r.bottom; ++v)
      for (int32_t h = o.h + r.left; h < o.h + r.right; ++h)
        marked += (pm.baseAddr[size_t(v) * size_t(pm.rowWords) + size_t(h)] & 0xFFFFFF) != 0xFFFFFF;
    return marked;
  }
  static void ChooseKind(TDefinePenaltyView* view, int16_t item) {
    auto* kinds = dynamic_cast<TPopup*>(view->FindSubView(FourCharCode("DOCS")));
    kinds->SetCurrentItem(item, false);
    kinds->DoHit();
  }

  TempDir dir;
  TApplication app{FourCharCode("PCR "), FourCharCode("PCR ")};
  TOVPreferenceDocument* preferences = nullptr;
};

}  // namespace

TEST(PenaltyKinds, TheLastDocumentsKindChoosesTheItem) {
  const std::pair<int32_t, int16_t> cases[] = {{10001, 1}, {10002, 2}, {10003, 3}, {10004, 4}, {10005, 5}, {10006, 7},
                                               {10012, 6}, {10013, 8}, {10016, 9}, {10008, 1}, {0, 1}};
  for (auto [command, item] : cases) EXPECT_EQ(PenaltyItemForDocumentKind(command), item) << command;
}

TEST_F(PenaltyDialog, EditsSurviveASwitchAndOKWritesTheKindsVisited) {
  // The document's sets differ from the file's, so that a set written by
  // OK is seen in the file.
  for (int16_t k = 0; k < kPreferenceKindCount; ++k) preferences->GetPenalty(PreferenceKind(k))->fTmWeight = 50 + k;
  const std::vector<CPenaltyParams> before = SetsInFile();
  ScriptModalDialog([&](TWindow& dialog) {
    TDefinePenaltyView* view = DialogView(dialog);
    EXPECT_EQ(dialog.GetTitle(), "Penalty Score");
    EXPECT_EQ(view->GetCurrentKind(), 1);
    EXPECT_EQ(Field(view, "TM  ")->GetText(), "50.0");
    Field(view, "LENG")->SetText("12.34");
    ChooseKind(view, 6);
    EXPECT_NE(dynamic_cast<TTaqManPenaltyView*>(view->GetCurrentPage()), nullptr);
    EXPECT_EQ(Field(view, "TM  ")->GetText(), "55.0");
    // The field shown when OK is hit is stored too.
    Field(view, "DIST")->SetText("0.05");
    // The TaqMan page's seventh field stood below the six of DNA PCR; the
    // page that replaces it leaves nothing of it drawn there.
    const Rect seventh{148, 260, 168, 330};
    EXPECT_GT(MarkedPixelsInBase(dialog, view, seventh), 0);
    ChooseKind(view, 1);
    EXPECT_EQ(MarkedPixelsInBase(dialog, view, seventh), 0);
    EXPECT_EQ(Field(view, "LENG")->GetText(), "12.3");
    ChooseKind(view, 6);
    EXPECT_EQ(Field(view, "DIST")->GetText(), "0.05");
    Field(view, "DIST")->SetText("3");
    return kOK;
  });
  EXPECT_EQ(ShowPenaltyDialog(preferences), kOK);
  const std::vector<CPenaltyParams> after = SetsInFile();
  for (int16_t k = 0; k < kPreferenceKindCount; ++k) {
    if (k == kPrefDNAPCR || k == kPrefTaqMan) continue;
    EXPECT_EQ(after[size_t(k)], before[size_t(k)]) << "kind " << k << " was not visited";
  }
  EXPECT_EQ(after[kPrefDNAPCR].fTmWeight, 50);
  EXPECT_EQ(after[kPrefDNAPCR].fLengthWeight, double(12.3f));
  EXPECT_EQ(after[kPrefTaqMan].fTmWeight, 55);
  EXPECT_EQ(after[kPrefTaqMan].GetWeight(6), 3);

  // A later OK that visits nothing new writes the kept copies again.
  preferences->GetPenalty(kPrefTaqMan)->fTmWeight = 7;
  ScriptModalDialog([&](TWindow&) { return kOK; });
  EXPECT_EQ(ShowPenaltyDialog(preferences), kOK);
  EXPECT_EQ(SetsInFile()[kPrefTaqMan].fTmWeight, 55);
}

TEST_F(PenaltyDialog, DefaultsTouchTheShownKindAndCancelKeepsEverySet) {
  preferences->SetPenalty(kPrefRTPCR, CPenaltyParams(1, 1, 1, 1, 1, 1, 1));
  preferences->SetPenalty(kPrefMultiplex, CPenaltyParams(2, 2, 2, 2, 2, 2, 2));
  gLastDocumentKind = 10005;
  CPenaltyParams multiplexDefaults;
  multiplexDefaults.SetMultiplexDefaults();
  ScriptModalDialog([&](TWindow& dialog) {
    TDefinePenaltyView* view = DialogView(dialog);
    EXPECT_EQ(view->GetCurrentKind(), 5);
    EXPECT_NE(dynamic_cast<TMultiplexPenaltyView*>(view->GetCurrentPage()), nullptr);
    ChooseKind(view, 2);
    Field(view, "AMBG")->SetText("9");
    ChooseKind(view, 5);
    view->DoEvent(mButtonHit, view->FindSubView(FourCharCode("DFLT")), nullptr);
    EXPECT_EQ(*view->GetWorkingSet(kPrefMultiplex), multiplexDefaults);
    EXPECT_EQ(Field(view, "TM  ")->GetText(), FormatFloatValue(float(multiplexDefaults.fTmWeight)));
    // RT-PCR keeps its edit.
    EXPECT_EQ(view->GetWorkingSet(kPrefRTPCR)->fAmbiguityWeight, 9);
    return FourCharCode("CNCL");
  });
  ShowPenaltyDialog(preferences);
  EXPECT_EQ(*preferences->GetPenalty(kPrefRTPCR), CPenaltyParams(1, 1, 1, 1, 1, 1, 1));
  EXPECT_EQ(*preferences->GetPenalty(kPrefMultiplex), CPenaltyParams(2, 2, 2, 2, 2, 2, 2));
  EXPECT_EQ(SetsInFile()[kPrefMultiplex], CPenaltyParams(2, 2, 2, 2, 2, 2, 2));
  // After Cancel the dialog shows DNA PCR with a fresh copy and no other.
  auto* view = static_cast<TDefinePenaltyView*>(preferences->fPenaltyView);
  EXPECT_EQ(view->GetCurrentKind(), 1);
  EXPECT_NE(view->GetWorkingSet(kPrefDNAPCR), nullptr);
  EXPECT_EQ(view->GetWorkingSet(kPrefRTPCR), nullptr);
  EXPECT_EQ(view->GetWorkingSet(kPrefMultiplex), nullptr);
}

TEST_F(PenaltyDialog, APageThatCannotBeMadeLeavesThePreviousKind) {
  // The allele-specific page names a class nobody registered.
  RegisterBuiltInResource(kViewResourceType, 11003, "",
                          MakeViewResource({{0, "TNoSuchPage", FourCharCode("PAGE"), Rect{0, 0, 40, 40}, true, ""}}));
  ScriptModalDialog([&](TWindow& dialog) {
    TDefinePenaltyView* view = DialogView(dialog);
    ChooseKind(view, 2);
    Field(view, "TM  ")->SetText("4.5");
    EXPECT_THROW(ChooseKind(view, 4), Failure);
    EXPECT_EQ(view->GetCurrentKind(), 2);
    EXPECT_EQ(dynamic_cast<TPopup*>(view->FindSubView(FourCharCode("DOCS")))->GetCurrentItem(), 2);
    EXPECT_EQ(Field(view, "TM  ")->GetText(), "4.5");
    // Leaving the page again stores it, as the page shown is a live one.
    ChooseKind(view, 1);
    EXPECT_EQ(view->GetWorkingSet(kPrefRTPCR)->fTmWeight, 4.5);
    try {
      view->ShowKind(10);
      ADD_FAILURE() << "a kind outside 1-9 fails";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.GetError(), 0);
      EXPECT_EQ(failure.GetMessage(), 0);
    }
    return FourCharCode("CNCL");
  });
  ShowPenaltyDialog(preferences);
}
