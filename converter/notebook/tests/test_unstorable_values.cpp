// What a stored design or stored results cannot hold never reaches the
// archive's record check, in the started program on the roads a person
// takes (keys, the menu, the Save Results button): every value a page, a
// script or the clock can give that a record's check refuses is refused in
// words before anything is written, never with the failed-assertion code
// and words that blame the archive; the multiplex settings' fields take
// only what a stored design holds.
#include "converter/archive/ArchiveDocument.h"
#include "converter/archive/AssayDocRecords.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentAlerts.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/MultiplexDocument.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/model/results/MultiplexResults.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/DNAObj.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TEditText.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/tests/FieldTestKit.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr IDType Id(const char (&code)[5]) { return FourCharCode(code); }

// 1991-01-01 00:00 in the clock's seconds since 1904: the first second a
// stored date may hold.
constexpr uint32_t k1991 = (87u * 365u + 22u) * 86400u;

struct UnstorableValues : StartedProgram {
  UnstorableValues() { app->OpenStartupDocuments(); }
  // The designs still open go with the application.
  ~UnstorableValues() override { SetDateTimeSource(nullptr); }

  // A new design of the kind, its window in front on the page, holding
  // 200 bases of a sequence named "gene" (a multiplex design a second
  // sequence, "gene2").
  TDNAPCRDocument* NewDesign(int32_t kindCommand, int16_t page = 0) {
    auto* design = dynamic_cast<TDNAPCRDocument*>(MakeDocumentForCommand(kindCommand, nullptr));
    EXPECT_NE(design, nullptr);
    if (!design) return nullptr;
    Name(*design->GetPCRResults(), "gene");
    if (auto* results = dynamic_cast<CMultiplexPCRResults*>(design->GetPCRResults()))
      Name(*results->AddSequence(), "gene2");
    Show(*design, page);
    Change(*design);
    return design;
  }
  // A change the design has not stored, as a key typed into it makes one:
  // Save is offered.
  static void Change(TDNAPCRDocument& design) { design.Changed(kFeaturesChange, nullptr); }
  static void Name(CDNAObj& sequence, const char* name) {
    const std::string bases = DesignTemplate(200);
    sequence.SetSequenceText(bases.data(), int32_t(bases.size()));
    Str255 text;
    PStrFromBytes(text, name);
    sequence.SetFileName(text);
  }
  // The designed document of the kit (pairs found, its second selected),
  // stored in the archive, its window in front on the page.
  TDNAPCRDocument* StoredDesign(int16_t page) {
    TDNAPCRDocument* design = DesignedDocument(false);
    app->AddDocument(design);
    design->SaveToArchive(kRecordForBatch);
    Show(*design, page);
    return design;
  }
  void Show(TDNAPCRDocument& design, int16_t page) {
    if (design.CountWindows() == 0) design.MakeWindows();
    design.WindowAt(0)->Open();
    design.WindowAt(0)->Select();
    design.GetNotebook()->ShowPage(page);
    app->RunUntilIdle();
  }
  static TView* PageView(TDNAPCRDocument& design, const char (&id)[5]) {
    TDocumentNotebook* notebook = design.GetNotebook();
    return notebook->GetPageView(notebook->GetCurrentPage())->FindSubView(Id(id));
  }

  // A key as a person presses it, through the program's loop.
  void Press(char key, uint16_t modifiers = 0) {
    EventRecord press = KeyEventOf(key);
    press.modifiers = modifiers;
    PostEventRecord(press);
    app->RunUntilIdle();
  }
  // A click 6 pixels inside the view's top-left corner, through the
  // program's loop.
  void Click(TView* view) {
    ASSERT_NE(view, nullptr);
    const VPoint at = view->GetOffsetInWindow();
    const VRect& frame = view->GetWindow()->GetFrame();
    const Point where{int16_t(frame.top + at.v + 6), int16_t(frame.left + at.h + 6)};
    PostEventRecord(MouseEventAt(mouseDown, where));
    PostEventRecord(MouseEventAt(mouseUp, where));
    app->RunUntilIdle();
  }
  // A menu command as the menu bar gives it, a failure said as the loop
  // says it.
  void Choose(CommandNumber command) {
    try {
      app->MenuCommand(command);
    } catch (const Failure& failure) {
      app->ShowError(failure.GetError(), failure.GetMessage());
    }
  }
  // Types the text into the page's field as a person does: a click into
  // it, every character selected and typed over.
  void TypeInto(TDNAPCRDocument& design, const char (&id)[5], const std::string& text) {
    auto* field = dynamic_cast<TEditText*>(PageView(design, id));
    ASSERT_NE(field, nullptr) << id;
    ASSERT_TRUE(field->IsTarget() || field->BecomeTarget()) << id;
    ASSERT_NE(field->GetFloatingEditor(), nullptr) << id;
    field->GetFloatingEditor()->SetSelection(0, 32767, false);
    if (text.empty()) Press(8);  // Delete
    for (char c : text) Press(c);
  }
};

std::string SaveWords(const std::string& why) {
  return "The design was not saved: " + why + " It is still open as it was, and the archive is as before.";
}
std::string ResultsWords(const std::string& why) {
  return "The results were not stored: " + why + " The archive is as before.";
}

// Every check of the archive's records that a value from a page, a script
// or the clock can break, each broken on the road a person takes: the
// save (Control+S), File > Export and Save Results say why in words, with
// paramErr, before anything is asked or written; the archive and the
// export's place stay as they were.
TEST_F(UnstorableValues, EveryCheckAPageAScriptOrTheClockReachesIsRefusedInWords) {
  enum class Road { kSave, kExport, kSaveResults };
  const std::string clockWords = "the computer's clock reads a date before 1991, which a stored design cannot hold.";
  const std::string settingsWords = "a multiplex setting on its Params page lies outside what a stored design holds.";
  const struct {
    const char* what;
    Road road;
    // Makes the design (or stored design) whose value breaks the check.
    std::function<TDNAPCRDocument*(UnstorableValues&)> make;
    int16_t alert;
    std::string words;
  } cases[] = {
      // COVDocData: "d.year > 1990" of the creation date (a new record)
      // and of the modification date (a re-save), and "fCreationDate != 0
      // && fModificationDate != 0": the clock's.
      {"a new design under a clock of 1990", Road::kSave,
       [](UnstorableValues& t) {
         SetDateTimeSource([] { return k1991 - 1; });
         return t.NewDesign(TDNAPCRDocument::kNewCommand);
       },
       kErrorAlertID, SaveWords(clockWords)},
      {"a stored design saved again under a clock of 1904", Road::kSave,
       [](UnstorableValues& t) {
         TDNAPCRDocument* design = t.StoredDesign(0);
         Change(*design);
         SetDateTimeSource([] { return 0u; });
         return design;
       },
       kErrorAlertID, SaveWords(clockWords)},
      {"an export under a clock of 1990", Road::kExport,
       [](UnstorableValues& t) {
         SetDateTimeSource([] { return k1991 - 1; });
         return t.NewDesign(TDNAPCRDocument::kNewCommand);
       },
       kExportFailedAlert, "The computer's clock reads a date before 1991, which an exported design cannot hold."},
      // CMultiplexPCRDBData: its three settings, however a design came by
      // one outside them.
      {"a multiplex design of spacing 0", Road::kSave,
       [](UnstorableValues& t) {
         TDNAPCRDocument* design = t.NewDesign(TMultiplexPCRDocument::kNewCommand);
         dynamic_cast<TMultiplexPCRDocument*>(design)->SetMinAmpliconSpacing(0);
         return design;
       },
       kErrorAlertID, SaveWords(settingsWords)},
      {"a multiplex export of a Tm difference of 101", Road::kExport,
       [](UnstorableValues& t) {
         TDNAPCRDocument* design = t.NewDesign(TMultiplexPCRDocument::kNewCommand);
         dynamic_cast<TMultiplexPCRDocument*>(design)->SetMaxTmDiffBetweenSets(101);
         return design;
       },
       kExportFailedAlert, "A multiplex setting on its Params page lies outside what an exported design holds."},
      // CResultsData: "!fSequenceName.IsEmpty()", "!fUserName.IsEmpty()"
      // (the page stores them as typed) and "d.year > 1990" of the page's
      // date (the clock's as the page was shown).
      {"results of an emptied Sequence field", Road::kSaveResults,
       [](UnstorableValues& t) {
         TDNAPCRDocument* design = t.StoredDesign(6);
         t.TypeInto(*design, "NAME", "");
         return design;
       },
       kErrorAlertID, ResultsWords("their Sequence field is empty, and stored results need a sequence name.")},
      {"results of an emptied User field", Road::kSaveResults,
       [](UnstorableValues& t) {
         TDNAPCRDocument* design = t.StoredDesign(6);
         t.TypeInto(*design, "USER", "");
         return design;
       },
       kErrorAlertID, ResultsWords("their User field is empty, and stored results need a user name.")},
      {"results shown under a clock of 1990", Road::kSaveResults,
       [](UnstorableValues& t) {
         TDNAPCRDocument* design = t.StoredDesign(0);
         SetDateTimeSource([] { return k1991 - 1; });
         t.Show(*design, 6);
         return design;
       },
       kErrorAlertID,
       ResultsWords("their date, from the computer's clock, is before 1991, which stored results cannot hold.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TDNAPCRDocument* design = c.make(*this);
    ASSERT_NE(design, nullptr);
    const int32_t documents = gDatabaseDocument->CountDocuments();
    const int32_t results = gDatabaseDocument->CountResults();
    const uint32_t stamped = design->GetStoredRecord() ? design->GetStoredRecord()->GetModificationDate() : 0;
    ClearRecordedAlerts();
    ClearRecordedDialogs();
    // Names given, should the save ask for them.
    ScriptModalDialog([](TWindow&) { return kOKItem; });
    switch (c.road) {
      case Road::kSave: Press('s', cmdKey); break;
      case Road::kExport: Choose(kExportCommand); break;
      case Road::kSaveResults: Click(PageView(*design, "SAVE")); break;
    }
    ClearScriptedDialogs();
    EXPECT_EQ(GetRecordedAlerts().size(), 1u);
    for (const RecordedAlert& alert : GetRecordedAlerts()) {
      EXPECT_EQ(alert.id, c.alert);
      const int said = c.alert == kExportFailedAlert ? 1 : 0;  // the error's number, then the words
      EXPECT_EQ(alert.params[said], "-50");
      EXPECT_EQ(alert.params[said + 1], c.words);
    }
    EXPECT_TRUE(GetRecordedDialogs().empty());  // no names asked
    EXPECT_EQ(gDatabaseDocument->CountDocuments(), documents);
    EXPECT_EQ(gDatabaseDocument->CountResults(), results);
    if (design->GetStoredRecord()) {
      EXPECT_EQ(design->GetStoredRecord()->GetModificationDate(), stamped);
    }
    // No export file, whole or begun, beside the archive.
    for (const auto& entry : std::filesystem::directory_iterator(config.File("config") + "/XMLToOVX"))
      EXPECT_EQ(entry.path().string().find(".ovx"), std::string::npos) << entry.path();
    SetDateTimeSource(nullptr);
    design->Close();
    app->RunUntilIdle();
  }
  // From 1991 on the clock's dates are stored.
  SetDateTimeSource([] { return k1991; });
  TDNAPCRDocument* design = NewDesign(TDNAPCRDocument::kNewCommand);
  ScriptModalDialog([](TWindow&) { return kOKItem; });
  ClearRecordedAlerts();
  Press('s', cmdKey);
  EXPECT_TRUE(GetRecordedAlerts().empty());
  ASSERT_NE(design->GetStoredRecord(), nullptr);
  EXPECT_EQ(design->GetStoredRecord()->GetCreationDate(), k1991);
}

// New > Multiplex, two sequences: the Params page's "Min. amplicon spacing"
// typed as 0 and Tab is refused in words, as 100001 is, and the design
// keeps its spacing; 1 and Tab is taken, and Control+S stores the design
// with it (the names dialog answered).
TEST_F(UnstorableValues, TheSpacingFieldTakesWhatAStoredMultiplexDesignHolds) {
  auto* design = dynamic_cast<TMultiplexPCRDocument*>(NewDesign(TMultiplexPCRDocument::kNewCommand, 1));
  ASSERT_NE(design, nullptr);
  ASSERT_EQ(design->GetSequenceCount(), 2);
  const struct {
    const char* typed;
    const char* words;
  } refused[] = {
      {"0", "Please enter a number no smaller than 1."},
      {"100001", "Please enter a number no larger than 100000."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.typed);
    TypeInto(*design, "SPAC", c.typed);
    ClearRecordedAlerts();
    Press('\t');
    ASSERT_EQ(GetRecordedAlerts().size(), 1u);
    EXPECT_EQ(GetRecordedAlerts()[0].id, kValidationAlertID);
    EXPECT_EQ(GetRecordedAlerts()[0].params[0], c.words);
    EXPECT_EQ(app->GetTarget(), PageView(*design, "SPAC"));
    EXPECT_EQ(design->GetMinAmpliconSpacing(), TMultiplexPCRDocument::kDefaultMinAmpliconSpacing);
  }
  TypeInto(*design, "SPAC", "1");
  ClearRecordedAlerts();
  Press('\t');
  EXPECT_TRUE(GetRecordedAlerts().empty());
  EXPECT_NE(app->GetTarget(), PageView(*design, "SPAC"));
  ScriptModalDialog([](TWindow&) { return kOKItem; });
  Press('s', cmdKey);
  EXPECT_TRUE(GetRecordedAlerts().empty());
  auto* stored = dynamic_cast<CMultiplexPCRDBData*>(design->GetStoredRecord());
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->GetMinAmpliconSpacing(), 1);
  EXPECT_EQ(stored->GetNumSequences(), 2);
  EXPECT_EQ(gDatabaseDocument->CountDocuments(), 1);
}

}  // namespace
