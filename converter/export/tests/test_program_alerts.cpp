// Every alert and dialog the program's code asks for is among the resources
// the program's own start-up enters. The tables below are made of the
// code's own constants: each alert has its item list, whose first item is
// the default button and whose buttons are as many as the answers its
// callers tell apart, with a text to show; no two alerts share a number;
// each dialog's view description is made whole by the classes the
// start-up registers, and each Dialog Manager dialog with its items.
#include "converter/archive/ArchiveDocument.h"
#include "converter/archive/DatabaseDocument.h"
#include "converter/documents/AboutBox.h"
#include "converter/documents/ApplicationArchiveHost.h"
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/ArchiveNamesDialog.h"
#include "converter/documents/BatchDocument.h"
#include "converter/documents/DocumentAlerts.h"
#include "converter/documents/FloatingWindows.h"
#include "converter/documents/ToolDialogs.h"
#include "converter/export/DocumentConversion.h"
#include "converter/import/MultiFileOpenDialog.h"
#include "converter/model/results/PCRResults.h"
#include "converter/notebook/PreferencesWindow.h"
#include "platform/classlib/DragDrop.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/TEditText.h"
#include "platform/classlib/ViewServer.h"
#include "platform/managers/Dialogs.h"
#include "platform/managers/Windows.h"
#include "platform/managers/Screen.h"
#include "platform/quickdraw/DataReader.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

struct AlertCase {
  const char* name;
  int16_t id;
  int buttons;  // the answers its callers tell apart
};
#define ALERT(constant, buttons) AlertCase{#constant, constant, buttons}

const AlertCase kAlerts[] = {
    ALERT(kErrorAlertID, 1),
    ALERT(kValidationAlertID, 1),
    ALERT(kSaveChangesAlertID, 3),
    ALERT(kMultiFileAlertID, 1),
    ALERT(CPCRResults::kNoPairAtPositionAlert, 1),
    ALERT(kNotFoundAlert, 1),
    ALERT(kPatternTooShortAlert, 1),
    ALERT(kResultsStoredAlert, 1),
    ALERT(kHelpAlertID, 1),
    ALERT(kNothingSimilarAlert, 1),
    ALERT(kMembersChangedAlert, 1),
    ALERT(kOpenFailedAlert, 1),
    ALERT(kEmptyNameAlert, 1),
    ALERT(kNoArchiveRecordAlert, 1),
    ALERT(kMissingRecordAlert, 1),
    ALERT(kDuplicateNameAlert, 1),
    ALERT(kResultsNameTooLongAlert, 1),
    ALERT(kDamagedPreferencesAlertID, 1),
    ALERT(kStartupFailedAlertID, 1),
};

struct DialogCase {
  const char* name;
  int16_t id;
};
#define DIALOG(constant) DialogCase{#constant, constant}

// Dialogs made from view descriptions and posed modally.
const DialogCase kViewDialogs[] = {
    DIALOG(kFindDialogViewID),        DIALOG(kTargetDialogViewID), DIALOG(kFindAndExcludeDialogViewID),
    DIALOG(kServerChooserViewID),     DIALOG(kArchiveNamesView),   DIALOG(kPreferencesWindowViewID),
    DIALOG(kDeleteDialogView),        DIALOG(TKTWStdPrintHandler::kPageSetupView),
};
// Dialogs of the Dialog Manager ('DLOG' and its 'DITL').
const DialogCase kManagerDialogs[] = {DIALOG(kAboutDialogShallow), DIALOG(kAboutDialogDeep)};

struct StartedProgram : ::testing::Test {
  TempDir config;
  StartedProgram() { ::setenv("XDG_CONFIG_HOME", config.File("").c_str(), 1); }
  ~StartedProgram() override { ::unsetenv("XDG_CONFIG_HOME"); }
};

std::vector<uint8_t> BytesOf(ResType type, int16_t id) {
  Handle h = GetResource(type, id);
  if (!h || !*h) return {};
  const auto* p = reinterpret_cast<const uint8_t*>(*h);
  return {p, p + GetHandleSize(h)};
}

TEST_F(StartedProgram, EveryAlertTheCodeAsksForIsInItsResources) {
  CHeadlessConverter program;
  std::map<int16_t, std::string> seen;
  for (const AlertCase& a : kAlerts) {
    SCOPED_TRACE(a.name);
    const auto [other, fresh] = seen.emplace(a.id, a.name);
    EXPECT_TRUE(fresh) << a.id << " is also " << other->second;
    const std::vector<uint8_t> alert = BytesOf(FourCharCode("ALRT"), a.id);
    ASSERT_EQ(alert.size(), 12u) << "no 'ALRT' " << a.id;
    qdraw::DataReader r(alert.data(), alert.size());
    const Rect bounds = r.rect();
    const int16_t itemsID = r.s16();
    EXPECT_TRUE(bounds.right - bounds.left >= 200 && bounds.bottom - bounds.top >= 80) << a.id;
    DialogPtr d = NewDialogFromItems(nullptr, &bounds, nullptr, false, dBoxProc, InFront(), false, 0,
                                     BytesOf(FourCharCode("DITL"), itemsID));
    ASSERT_NE(d, nullptr) << "no whole 'DITL' " << itemsID;
    int buttons = 0;
    bool text = false;
    for (int16_t i = 1; i <= CountDITL(d); ++i) {
      int16_t type;
      GetDialogItem(d, i, &type, nullptr, nullptr);
      if (type == ctrlItem + btnCtrl) ++buttons;
      if (i == 1) {
        EXPECT_EQ(type, ctrlItem + btnCtrl) << "item 1 is the default button";
      }
      if (type == statText) {
        Str255 s;
        GetDialogItemText(d, i, s);
        text = text || s[0] > 0;
      }
    }
    EXPECT_EQ(buttons, a.buttons) << a.id;
    EXPECT_TRUE(text) << a.id << " says nothing";
    DisposeDialog(d);
  }
}

TEST_F(StartedProgram, EveryDialogTheCodeAsksForIsInItsResources) {
  CHeadlessConverter program;
  for (const DialogCase& c : kViewDialogs) {
    SCOPED_TRACE(c.name);
    TView* root = DoCreateViews(nullptr, nullptr, c.id);
    auto* window = dynamic_cast<TWindow*>(root);
    ASSERT_NE(window, nullptr) << "no dialog window of view " << c.id;
    window->Close();
  }
  for (const DialogCase& c : kManagerDialogs) {
    SCOPED_TRACE(c.name);
    DialogPtr d = GetNewDialog(c.id, nullptr, InFront());
    ASSERT_NE(d, nullptr) << "no whole 'DLOG' " << c.id;
    EXPECT_GT(CountDITL(d), 0);
    DisposeDialog(d);
  }
}

// What a drawn alert showed: whether its window stood on the screen and
// each static text's place held all its lines (the parameter texts put in,
// wrapped at its width in the font it is drawn in).
struct ShownWhole {
  bool onScreen = false;
  std::vector<std::string> cut;  // the texts whose lines passed their place
};
ShownWhole gShown;
bool LookAtTheTexts(DialogPtr d, EventRecord*, int16_t*) {
  const Rect screen = GetScreenBounds(), window = WindowContentRect(d);
  gShown.onScreen = window.top >= screen.top && window.bottom <= screen.bottom;
  GrafPtr saved;
  GetPort(&saved);
  SetPort(d);
  TextFont(systemFont);
  TextSize(12);
  FontInfo info;
  GetFontInfo(&info);
  for (int16_t i = 1; i <= CountDITL(d); ++i) {
    int16_t type;
    Rect box;
    GetDialogItem(d, i, &type, nullptr, &box);
    if (type != statText) continue;
    Str255 raw;
    GetDialogItemText(d, i, raw);
    const std::string text = WithParams(PStrToString(raw), {GetParamText(0), GetParamText(1), GetParamText(2),
                                                             GetParamText(3)});
    const size_t lines = WrapText(text, int16_t(box.right - box.left)).size();
    if (int32_t(lines) * (info.ascent + info.descent + info.leading) > box.bottom - box.top) gShown.cut.push_back(text);
  }
  SetPort(saved);
  return false;
}

// The longest item of a list of words.
std::string LongestWords(int16_t listID, std::initializer_list<std::string_view> params = {}) {
  std::string longest;
  for (int16_t i = 1;; ++i) {
    Str255 words;
    GetIndString(words, listID, i);
    if (words[0] == 0) break;
    const std::string text = WithParams(PStrToString(words), params);
    if (text.size() > longest.size()) longest = text;
  }
  return longest;
}

// What the error alert says could not be done for a batch member whose
// file could not be imported, or that could not be stored.
std::string MemberOperation(int16_t item) {
  Str255 words;
  GetIndString(words, kBatchMessagesID, item);
  return PStrToString(words);
}

// Every alert whose text takes a name, or the words of a list, shows the
// longest text its callers give whole: the longest name each can be given
// (a stored name of 254 characters with its positions, a file's name of
// 255, a path of 600), the longest words of its list, the largest numbers.
// Its window stands on the screen and each text's place holds its lines.
TEST_F(StartedProgram, EveryAlertShowsTheLongestTextItsCallersGiveWhole) {
  CHeadlessConverter program;
  const std::string stored(254, 'n'), file(255, 'f'), title(255, 't'), path = "/" + std::string(599, 'p');
  const std::string most = "2,147,483,647";
  const std::string exportWords = LongestWords(kExportFailureWordsID) + " " + [] {
    Str255 kept;
    GetIndString(kept, kExportFailureWordsID, 9);
    return PStrToString(kept);
  }();
  const struct {
    const char* what;
    int16_t id;
    std::vector<std::string> params;
  } cases[] = {
      {"an archive change that failed", kErrorAlertID,
       {"-32768",
        std::max({LongestWords(kSaveFailureWordsID), LongestWords(kResultsNotStoredWordsID),
                  LongestWords(kDocumentNotDeletedWordsID), LongestWords(kResultsNotDeletedWordsID)},
                 [](const std::string& a, const std::string& b) { return a.size() < b.size(); }),
        kErrorOperation}},
      {"a drop refused", kErrorAlertID,
       {"-1302", LongestWords(kDropWordsID, {file, most, most}), LongestWords(kDropWordsID, {file, most, most})}},
      {"a file of no bases", kErrorAlertID, {"it did not contain a sequence", "", "import the file " + file}},
      {"a batch member not imported", kErrorAlertID,
       {"-32768", LongestWords(130, {most}), WithParams(MemberOperation(kMemberNotImportedOperation), {file})}},
      {"a batch member not stored", kErrorAlertID,
       {"-32768", LongestWords(kSaveFailureWordsID), WithParams(MemberOperation(kMemberNotStoredOperation), {file})}},
      {"the save question", kSaveChangesAlertID, {title}},
      {"a pattern not found", kNotFoundAlert, {std::string(255, 'A')}},
      {"results stored", kResultsStoredAlert, {title, stored + " (2147483647-2147483647)"}},
      {"members changed", kMembersChangedAlert, {"s " + std::string(253, 'm')}},
      {"pages printed", kPrintedPagesAlert, {"2147483647 pages were", path}},
      {"features left out", kFeaturesLeftOutAlert, {LongestWords(kFeaturesLeftOutWordsID, {most, most, file, most})}},
      {"a damaged preference file", kDamagedPreferencesAlertID, {path, path + ".damaged.99"}},
      {"a start that failed", kStartupFailedAlertID,
       {"-32768", "The preference file " + path + " could not be opened: its folder " + path + " is read-only."}},
      {"an export that failed", kExportFailedAlert, {path, "-32768", exportWords}},
      {"a design not opened", kDesignNotOpenedAlert, {stored, LongestWords(kDesignNotOpenedWordsID, {most, most})}},
      {"an alignment refused", kAlignmentRefusedAlert, {file, LongestWords(kAlignmentRefusedWordsID, {most, most, most})}},
      {"names that lost characters", kNamesChangedAlert, {LongestWords(kNamesChangedWordsID, {file, file})}},
      {"sequences or records left out", kSequencesLeftOutAlert,
       {LongestWords(kSequencesLeftOutWordsID, {most, most, file, most})}},
      {"a multiplex file refused whole", kErrorAlertID,
       {"-32768", LongestWords(130, {most}) + " " + LongestWords(kImportWordsID, {most, most, file}),
        "import the file " + file}},
      {"a search refused", kSearchRefusedAlert,
       {LongestWords(kSearchRefusedWordsID, {"excluded region", most, most, most, title})}},
      {"a chooser's file refused for its name", kMultiFileAlertID,
       {std::string(kUnsupportedExtensionText) + " " + LongestWords(kMultiFileWordsID, {".dna, .txt, .nr1 or .nrv"})}},
  };
  DrawnAlertPresenter presenter;
  SetAlertPresenter(&presenter);
  SetAlertFilter(LookAtTheTexts);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gShown = {};
    std::vector<std::string> p = c.params;
    p.resize(4);
    ShowAlert(c.id, {p[0], p[1], p[2], p[3]});
    EXPECT_TRUE(gShown.onScreen);
    EXPECT_EQ(gShown.cut, std::vector<std::string>{});
  }
  SetAlertFilter(nullptr);
  SetAlertPresenter(nullptr);
}

}  // namespace
