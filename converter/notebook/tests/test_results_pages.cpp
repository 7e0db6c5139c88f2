// The results page of a design document stored in the archive, as the
// program builds it in the notebook: the selected pair's fields (the probe,
// the inner pair, the multiplex set's list), the steps of the thermal
// profile, saves under names unique among the stored results, what the page
// keeps in the document, and the attach-picture window with its paste,
// drops and undo.
#include "converter/archive/ArchiveDocument.h"
#include "converter/archive/ResultRecords.h"
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/DocumentAlerts.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/model/results/MultiplexResults.h"
#include "converter/model/results/NestedResults.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/results/ProbeResults.h"
#include "converter/model/tests/KindResultsKit.h"
#include "converter/notebook/NotebookView.h"
#include "converter/notebook/ResultsPages.h"
#include "platform/classlib/Clipboard.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/DragDrop.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TEditText.h"
#include "platform/display/OffscreenDisplay.h"
#include "platform/managers/Drag.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/tests/PictureBytes.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/tests/MemoryRoom.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

IDType Code(const std::string& id) {
  return IDType(uint8_t(id[0])) << 24 | IDType(uint8_t(id[1])) << 16 | IDType(uint8_t(id[2])) << 8 | uint8_t(id[3]);
}

// The application started with its archive open, and a designed document
// (its second pair selected) with its window, stored in the archive unless
// asked otherwise.
struct ResultsPage : ::testing::Test {
  TempDir config;
  TAmpliScribeApplication* app = nullptr;
  std::unique_ptr<TDNAPCRDocument> document;
  TNotebookView* notebook = nullptr;
  TGrandParentResultsView* page = nullptr;

  ResultsPage() {
    ::setenv("XDG_CONFIG_HOME", config.File("config").c_str(), 1);
    std::filesystem::create_directories(config.File("config"));
    ClearRecordedAlerts();
    OfferNotebookViewClasses();
    app = StartAmpliScribeApplication();
    app->OpenStartupDocuments();
  }
  ~ResultsPage() override {
    document.reset();
    delete app;
    ::unsetenv("XDG_CONFIG_HOME");
    ClearRecordedAlerts();
  }
  void Open(bool stored, int32_t selected = 2) {
    document.reset(DesignedDocument(false, selected));
    if (stored) document->SaveToArchive(kRecordForBatch);
    ShowResults();
  }
  // The document's window, open on the results page.
  void ShowResults() {
    if (document->CountWindows() == 0) document->MakeWindows();
    notebook = dynamic_cast<TNotebookView*>(document->GetNotebook());
    ASSERT_TRUE(notebook->ShowResultsPage(false, false));
    app->RunPendingCommands();
    page = dynamic_cast<TGrandParentResultsView*>(notebook->GetPageView(notebook->GetCurrentPage()));
    ASSERT_NE(page, nullptr);
  }
  // A new document of `kind` over the kit's 600-base template, stored in the
  // archive, its results filled by `fill` and its first entry selected,
  // open on its results page.
  void OpenKind(CommandNumber kind, const std::function<void(CPCRResults&)>& fill) {
    document.reset(dynamic_cast<TDNAPCRDocument*>(MakeDocumentForCommand(kind, nullptr)));
    ASSERT_NE(document, nullptr);
    CPCRResults& results = *document->GetPCRResults();
    const std::string bases = kind_kit::Template();
    results.SetSequenceText(bases.data(), int32_t(bases.size()));
    results.SetFileName(kind_kit::PStr("gene1").s);
    fill(results);
    results.SetStatus(CStatus::eDoneCalculating);
    results.RebuildRows();
    results.SelectPair(1);
    document->SaveToArchive(kRecordForBatch);
    ShowResults();
  }
  // No entry selected any more, as the document announces it.
  void Deselect() {
    document->GetPCRResults()->SelectPair(0);
    document->Changed(kSelectedPairChange, document.get());
  }
  TView* View(const std::string& id) const { return page->FindSubView(Code(id)); }
  std::string Text(const std::string& id) const {
    auto* edit = dynamic_cast<TEditText*>(View(id));
    return edit ? edit->GetEditText() : View(id)->GetText();
  }
  void Type(const std::string& id, const std::string& text) { dynamic_cast<TEditText*>(View(id))->SetText(text); }
  void Press(const std::string& id) { View(id)->HandleEvent(mButtonHit, View(id), nullptr); }
  std::vector<std::string> StoredNames() const {
    std::vector<std::string> names;
    for (int32_t i = 1; i <= gDatabaseDocument->CountResults(); ++i) {
      Str255 name;
      gDatabaseDocument->GetNthResults(i)->GetSequenceName(name);
      names.push_back(PStrToString(name));
    }
    return names;
  }
  CResultsData* Stored(const std::string& name) const {
    for (int32_t i = 1; i <= gDatabaseDocument->CountResults(); ++i) {
      Str255 text;
      gDatabaseDocument->GetNthResults(i)->GetSequenceName(text);
      if (PStrToString(text) == name) return gDatabaseDocument->GetNthResults(i);
    }
    return nullptr;
  }
};

// Three saves of one amplicon are named X, X #2, X #3 whatever the case of
// the earlier names; each save is told with the document's title and the
// stored name. The record holds the whole comment and the pair's fields.
TEST_F(ResultsPage, SavesOfOneAmpliconGetNumberedNames) {
  Open(true);
  const CPCRResults& results = *document->GetPCRResults();
  const int32_t pair = results.GetSelectedPairIndex();
  EXPECT_EQ(Text("1RS1"), std::to_string(results.GetForwardStartOf(pair)));
  EXPECT_EQ(Text("2RS1"), std::to_string(results.GetReverseStop(pair)));
  EXPECT_EQ(Text("2RS2"), std::to_string(results.GetReverseStart(pair)));
  EXPECT_FALSE(dynamic_cast<TControl*>(View("SAVE"))->IsDimmed());
  EXPECT_TRUE(View("PICT")->IsShown());
  EXPECT_FALSE(View("HELP")->IsShown());

  const std::string comment(300, 'c');
  Type("COMM", comment);
  for (const char* name : {"Gene", "GENE", "gene"}) {
    Type("NAME", name);
    Press("SAVE");
  }
  ASSERT_EQ(StoredNames(), (std::vector<std::string>{"Gene", "GENE #2", "gene #3"}));
  const std::string range =
      " (" + std::to_string(results.GetForwardStartOf(pair)) + "-" + std::to_string(results.GetReverseStop(pair)) + ")";
  ASSERT_EQ(GetRecordedAlerts().size(), 3u);
  EXPECT_EQ(GetRecordedAlerts()[1].id, kResultsStoredAlert);
  Str255 title;
  document->GetTitle(title);
  EXPECT_EQ(GetRecordedAlerts()[1].params[0], PStrToString(title));
  EXPECT_EQ(GetRecordedAlerts()[1].params[1], "GENE #2" + range);

  CResultsData* first = Stored("Gene");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetReversePrimerStart(), results.GetReverseStop(pair));
  EXPECT_EQ(first->GetSourceDocumentID(), document->GetArchiveRecordID());
  ASSERT_TRUE(first->HasComments());
  EXPECT_EQ(GetHandleSize(first->GetComments()), 300);
  // Leaving the page keeps 255 characters of the comment in the document.
  ASSERT_TRUE(notebook->ShowPrimersPage(false, false));
  Str255 kept;
  document->GetText1(kept);
  EXPECT_EQ(PStrToString(kept), comment.substr(0, 255));
}

// The sequence and user names take no more than a stored name holds (254
// characters; a key past them rings the bell, as in the names dialog),
// where a longer name was cut to 255 at the save, which then failed.
// Results of one amplicon saved twice under a name of 254 characters
// cannot take the number that tells them apart: the second save says so
// in its alert and stores nothing; the first is stored whole, and its
// alert names it whole, with the amplicon's positions.
TEST_F(ResultsPage, NamesTakeWhatARecordStoresAndTooLongToNumberIsRefused) {
  Open(true);
  for (const char* id : {"NAME", "USER"}) {
    Type(id, std::string(255, 'n'));
    EXPECT_EQ(Text(id), std::string(254, 'n')) << id;
  }
  const int32_t before = gDatabaseDocument->CountResults();
  ClearRecordedAlerts();
  Press("SAVE");
  ASSERT_EQ(gDatabaseDocument->CountResults(), before + 1);
  ASSERT_NE(Stored(std::string(254, 'n')), nullptr);
  const CPCRResults& results = *document->GetPCRResults();
  const int32_t pair = results.GetSelectedPairIndex();
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, kResultsStoredAlert);
  EXPECT_EQ(GetRecordedAlerts()[0].params[1], std::string(254, 'n') + " (" +
                                                  std::to_string(results.GetForwardStartOf(pair)) + "-" +
                                                  std::to_string(results.GetReverseStop(pair)) + ")");
  ClearRecordedAlerts();
  Press("SAVE");
  EXPECT_EQ(gDatabaseDocument->CountResults(), before + 1);
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, kResultsNameTooLongAlert);
  // Four characters shorter, the number fits.
  Type("NAME", std::string(250, 'n'));
  Press("SAVE");
  Press("SAVE");
  EXPECT_NE(Stored(std::string(250, 'n') + " #2"), nullptr);
}

// A document not stored in the archive: alert 1014 and nothing stored.
TEST_F(ResultsPage, WithoutAnArchiveRecordNothingIsStored) {
  Open(false);
  const int32_t before = gDatabaseDocument->CountResults();
  Press("SAVE");
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, kNoArchiveRecordAlert);
  EXPECT_EQ(gDatabaseDocument->CountResults(), before);
}

// 'STEP' item 1 hides the extension step and stores two steps, item 2
// shows it and stores three; the profile goes into the document when the
// page is left.
TEST_F(ResultsPage, StepsHideTheExtensionAndCountInTheRecord) {
  Open(true);
  auto* steps = dynamic_cast<TPopup*>(View("STEP"));
  EXPECT_EQ(steps->GetCurrentItem(), 2);
  for (const auto& [item, stored] : {std::pair{1, 2}, std::pair{2, 3}}) {
    steps->SetCurrentItem(int16_t(item), false);
    steps->HandleEvent(mPopupHit, steps, nullptr);
    for (const char* id : {"ETMP", "ETIM", "LBL3", "SLSH", "DEG3"}) EXPECT_EQ(View(id)->IsShown(), item == 2) << id;
    Type("NAME", "steps" + std::to_string(item));
    Press("SAVE");
    CResultsData* record = Stored("steps" + std::to_string(item));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetNumSteps(), stored);
  }
  Type("CYCL", "28");
  ASSERT_TRUE(notebook->ShowPrimersPage(false, false));
  EXPECT_EQ(document->GetNumCycles(), 28);
  EXPECT_EQ(document->GetProtocolSetting6(), 2);
}

// The reaction record holds the template and primer amounts in 16 bits:
// an amount beyond 0 to 32767 is refused as the field is left, with the
// validation alert naming the limit, and keeps the page; a text the page
// was given without being edited there is not stored when the page is
// left, the record keeping its amounts.
TEST_F(ResultsPage, AmountsTheRecordCannotHoldAreRefused) {
  document.reset(DesignedDocument(false));
  document->SaveToArchive(kRecordForBatch);
  // The window in front, as a person sees it: its field is the program's
  // target.
  document->MakeWindows();
  document->WindowAt(0)->Open();
  ShowResults();
  const int16_t stored[2] = {document->GetTemplateConc(), document->GetPrimer1Conc()};
  const struct {
    const char* field;
    const char* typed;
    const char* words;
  } cases[] = {
      {"DNAC", "70000", "Please enter a number no larger than 32767."},
      {"DNAC", "-500", "Please enter a number no smaller than 0."},
      {"PRIC", "32768", "Please enter a number no larger than 32767."},
      {"PRIC", "-0.5", "Please enter a number no smaller than 0."},
  };
  for (const auto& c : cases) {
    auto* field = dynamic_cast<TEditText*>(View(c.field));
    ASSERT_NE(field, nullptr) << c.field;
    const std::string before = Text(c.field);
    ASSERT_TRUE(field->BecomeTarget()) << c.field;
    ASSERT_NE(field->GetFloatingEditor(), nullptr) << c.field;
    field->GetFloatingEditor()->SetText(c.typed);
    ClearRecordedAlerts();
    EXPECT_FALSE(notebook->ShowPrimersPage(false, false)) << c.field << " " << c.typed;
    ASSERT_EQ(GetRecordedAlerts().size(), 1u) << c.field << " " << c.typed;
    EXPECT_EQ(GetRecordedAlerts()[0].id, kValidationAlertID);
    EXPECT_EQ(GetRecordedAlerts()[0].params[0], c.words) << c.field << " " << c.typed;
    EXPECT_EQ(notebook->GetPageView(notebook->GetCurrentPage()), page);
    field->GetFloatingEditor()->SetText(before);
    ASSERT_TRUE(View("NAME")->BecomeTarget()) << c.field;
  }
  Type("DNAC", "70000");
  Type("PRIC", "-500");
  ASSERT_TRUE(notebook->ShowPrimersPage(false, false));
  EXPECT_EQ(document->GetTemplateConc(), stored[0]);
  EXPECT_EQ(document->GetPrimer1Conc(), stored[1]);
}

// Without a selected pair 'SAVE' is dimmed and the pair's fields are
// empty.
TEST_F(ResultsPage, WithoutAPairSaveIsDimmed) {
  Open(true, 0);
  EXPECT_TRUE(dynamic_cast<TControl*>(View("SAVE"))->IsDimmed());
  for (const char* id : {"1PRM", "1RS1", "2PRM", "2TM "}) EXPECT_EQ(Text(id), "") << id;
}

// The TaqMan and nested pages show the selected set's probe or inner pair;
// when no set is selected any more the pair's fields empty and 'SAVE' dims,
// while the probe and inner fields keep what they showed.
TEST_F(ResultsPage, ProbeAndInnerFieldsKeepTheirTextsWithoutASelection) {
  using kind_kit::Oligo;
  const struct {
    CommandNumber kind;
    std::function<void(CPCRResults&)> fill;
    std::vector<std::pair<const char*, std::string>> shown;
  } kinds[] = {
      {10012,
       [](CPCRResults& r) { r.AddPair(new CTaqManSet(Oligo(101, 120), Oligo(161, 180), Oligo(131, 150), nullptr)); },
       {{"TAQM", "CAGTCAGTCAGTCAGTCAGT"}, {"3RS1", "131"}, {"3RS2", "150"}}},
      {10003,
       [](CPCRResults& r) {
         r.AddPair(new CNestedPCRSet(CPrimerPair(Oligo(101, 120), Oligo(401, 420), nullptr),
                                     CPrimerPair(Oligo(131, 150), Oligo(161, 180), nullptr)));
       },
       {{"3PRM", "CAGTCAGTCAGTCAGTCAGT"}, {"4PRM", "TTTTTAAAAACCCCCGGGGG"}, {"3RS1", "131"}, {"3RS2", "150"},
        {"4RS1", "180"}, {"4RS2", "161"}}},
  };
  for (const auto& k : kinds) {
    OpenKind(k.kind, k.fill);
    EXPECT_EQ(Text("1PRM"), "GATTACAGATTACAGATTAC") << k.kind;
    for (const auto& [id, text] : k.shown) EXPECT_EQ(Text(id), text) << k.kind << ' ' << id;
    Deselect();
    EXPECT_EQ(Text("1PRM"), "") << k.kind;
    EXPECT_EQ(Text("2RS1"), "") << k.kind;
    EXPECT_TRUE(dynamic_cast<TControl*>(View("SAVE"))->IsDimmed()) << k.kind;
    for (const auto& [id, text] : k.shown) EXPECT_EQ(Text(id), text) << k.kind << ' ' << id;
  }
}

// The multiplex page lists the selected set's amplicons, a 16-pixel row
// each, in six columns of 160, 30, 30, 160, 30, 30 pixels: forward bases,
// start and Tm, reverse bases, the reverse primer's 5' end and Tm. 'SAVE'
// stores every amplicon; without a selected set the list is empty and
// 'SAVE' dims.
TEST_F(ResultsPage, MultiplexListShowsTheSelectedSetsAmplicons) {
  using kind_kit::Oligo;
  std::vector<std::unique_ptr<CMultiplexPrimerPair>> members;
  OpenKind(10005, [&](CPCRResults& r) {
    auto& multiplex = dynamic_cast<CMultiplexPCRResults&>(r);
    multiplex.SetNumAmplicons(2);
    CMultiplexPrimerSet set(2);
    members.push_back(std::make_unique<CMultiplexPrimerPair>(Oligo(101, 120, 61.0), Oligo(161, 180, 63.0),
                                                             nullptr, 0, 0));
    members.push_back(std::make_unique<CMultiplexPrimerPair>(Oligo(131, 150, 58.0), Oligo(401, 420, 57.0),
                                                             nullptr, 0, 1));
    for (auto& member : members) set.InsertByAmpliconIndex(member.get());
    multiplex.AddPair(new CMultiplexPrimerSet(set));
  });
  auto* list = page->FindSubViewAs<TMultiResultsList>(Code("LIST"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetNumCols(), 6);
  const int16_t widths[6] = {160, 30, 30, 160, 30, 30};
  for (int16_t c = 1; c <= 6; ++c) EXPECT_EQ(list->GetColWidth(c), widths[c - 1]) << c;
  ASSERT_EQ(list->GetNumRows(), 2);
  EXPECT_EQ(list->GetRowHeight(1), 16);
  const std::vector<std::vector<std::string>> rows = {
      {"GATTACAGATTACAGATTAC", "101", "61", "TTTTTAAAAACCCCCGGGGG", "180", "63"},
      {"CAGTCAGTCAGTCAGTCAGT", "131", "58", "CTTGCAACGTCTTGCAACGT", "420", "57"},
  };
  for (int32_t r = 1; r <= 2; ++r)
    for (int32_t c = 1; c <= 6; ++c) {
      std::string text;
      list->GetCellText(GridCell{r, c}, text);
      EXPECT_EQ(text, rows[size_t(r - 1)][size_t(c - 1)]) << r << ',' << c;
    }
  EXPECT_FALSE(dynamic_cast<TControl*>(View("SAVE"))->IsDimmed());
  Type("NAME", "plex");
  Press("SAVE");
  auto* stored = dynamic_cast<CMultiplexPCRResultsData*>(Stored("plex"));
  ASSERT_NE(stored, nullptr);
  ASSERT_EQ(stored->GetNumAmplicons(), 2);
  Str255 bases;
  stored->GetMForwardPrimer(1, bases);
  EXPECT_EQ(PStrToString(bases), "CAGTCAGTCAGTCAGTCAGT");
  EXPECT_EQ(stored->GetMForwardPrimerStop(1), 150);
  EXPECT_EQ(stored->GetMReversePrimerStart(0), 180);
  EXPECT_EQ(stored->GetMReversePrimerStop(0), 161);

  Deselect();
  EXPECT_EQ(list->GetNumRows(), 0);
  EXPECT_TRUE(dynamic_cast<TControl*>(View("SAVE"))->IsDimmed());
  std::string text = "x";
  list->GetCellText(GridCell{1, 1}, text);
  EXPECT_EQ(text, "");
}

// ---- the attach-picture window ---------------------------------------------------------

struct PictureWindow : ResultsPage {
  TAttachPICTView* view = nullptr;
  void OpenWindow() {
    Open(true);
    Press("PICT");
    ASSERT_NE(page->GetPictureWindow(), nullptr);
    view = page->GetPictureWindow()->FindSubViewAs<TAttachPICTView>(kAttachPICTViewID);
    ASSERT_NE(view, nullptr);
  }
  void PutOnClipboard(const std::vector<uint8_t>& bytes) {
    gClipboardMgr->PutData(kFlavorTypePict, bytes.data(), int32_t(bytes.size()));
  }
  // A drag of one item with the flavour's data.
  DragRef DragOf(FlavorType type, const void* data, Size size) {
    DragRef drag = nullptr;
    EXPECT_EQ(NewDrag(&drag), noErr);
    EXPECT_EQ(AddDragItemFlavor(drag, 1, type, data, size, 0), noErr);
    return drag;
  }
  DragRef FileDrag(const std::string& path) {
    HFSFlavor file;
    file.fileType = kFlavorTypePict;
    FSMakeFSSpec(path, &file.fileSpec);
    std::vector<uint8_t> flat = FlattenHFSFlavor(file);
    return DragOf(kFlavorTypeHFS, flat.data(), Size(flat.size()));
  }
  std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = config.File(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return path;
  }
  Rect PageFrame() const { return page->GetPicture() ? GetPictureFrame(page->GetPicture()) : Rect{}; }
  // The error alerts shown since the last look: "^0|^1|^2" each.
  std::vector<std::string> TakeAlerts() {
    std::vector<std::string> said;
    for (const RecordedAlert& alert : GetRecordedAlerts()) {
      EXPECT_EQ(alert.id, kErrorAlertID);
      said.push_back(alert.params[0] + "|" + alert.params[1] + "|" + alert.params[2]);
    }
    ClearRecordedAlerts();
    return said;
  }
};

// What the window says of a picture it refuses (the error alert's ^1).
constexpr const char* kDamagedWords = "The picture is damaged: its data break the picture format. The picture shown is kept.";
constexpr const char* kTooShortWords =
    "The file holds no picture: it is no longer than a picture file's 512-byte header. The picture shown is kept.";
constexpr const char* kNotReadWords = "The file could not be read. The picture shown is kept.";
constexpr const char* kMemoryWords = "There is not enough memory for the picture. The picture shown is kept.";
constexpr const char* kTooLargeWords =
    "The picture is too large to draw: it would take longer than a picture may (about a second). The picture shown is "
    "kept.";

// The error alert's ^2 of a dropped file refused (its name between the
// program's curly quotes).
std::string TakeDropped(const std::string& name) { return "take the dropped file \xD2" + name + "\xD3"; }

// A picture file: 512 bytes of header, then the picture.
std::vector<uint8_t> PictureFile(const std::vector<uint8_t>& picture) {
  std::vector<uint8_t> file(512, 0);
  file.insert(file.end(), picture.begin(), picture.end());
  return file;
}

// A picture that draws past the drawing budget: a rectangle of 100 x 100
// inverted 30,000 times.
std::vector<uint8_t> TooLargePicture() {
  const Rect frame{0, 0, 100, 100};
  PictureBytes p(frame);
  p.Op(0x0033).R(frame);
  for (int i = 1; i < 30000; ++i) p.Op(0x003B);
  return p.End();
}

// A picture whose polygon's size runs 2,000 bytes past the picture's end.
std::vector<uint8_t> OverrunPicture() {
  PictureBytes p(Rect{0, 0, 40, 60});
  p.Op(0x0071).U16(10 + 12 + 2000).R(Rect{0, 0, 40, 60}).U16(0).U16(0).U16(0).U16(60).U16(40).U16(60);
  return p.End();
}

// The window says what to do; a valid picture on the clipboard becomes the
// page's picture, the view sized to its frame; a damaged or empty-framed
// one, or one that draws past the drawing budget, pasted with Control+V
// changes nothing and is said in one error alert.
TEST_F(PictureWindow, PasteTakesOnlyAnAcceptablePicture) {
  OpenWindow();
  EXPECT_EQ(page->GetPictureWindow()->FindSubView(Code("stat"))->GetText(), "Paste a PICT here.");
  TWindow* window = page->GetPictureWindow();
  const int32_t windows = app->CountWindows();
  Press("PICT");  // one window a page
  EXPECT_EQ(page->GetPictureWindow(), window);
  EXPECT_EQ(app->CountWindows(), windows);
  std::vector<uint8_t> good = PictureBytes(Rect{0, 0, 32, 48}).End();
  PutOnClipboard(good);
  EXPECT_TRUE(view->PastePicture());
  ASSERT_NE(page->GetPicture(), nullptr);
  EXPECT_EQ(PageFrame(), (Rect{0, 0, 32, 48}));
  const VRect frame = view->GetPictureView()->GetFrame();
  EXPECT_EQ(frame.bottom - frame.top, 32);
  EXPECT_EQ(frame.right - frame.left, 48);

  const std::vector<uint8_t> cut(good.begin(), good.end() - 2);
  const std::vector<uint8_t> empty = PictureBytes(Rect{10, 10, 10, 40}).End();
  const std::vector<uint8_t> inverted = PictureBytes(Rect{20, 0, 10, 40}).End();
  const std::vector<uint8_t> overrun = OverrunPicture(), large = TooLargePicture();
  const std::string damagedSaid = std::string("-11000|") + kDamagedWords + "|complete the operation";
  const std::string largeSaid = std::string("-11001|") + kTooLargeWords + "|complete the operation";
  for (const auto& [bytes, said] : {std::pair{&cut, damagedSaid}, std::pair{&empty, damagedSaid},
                                    std::pair{&inverted, damagedSaid}, std::pair{&overrun, damagedSaid},
                                    std::pair{&large, largeSaid}}) {
    PutOnClipboard(*bytes);
    PostEventRecord(EventRecord{keyDown, uint8_t('v'), 0, {}, cmdKey});
    app->RunUntilIdle();
    EXPECT_EQ(TakeAlerts(), std::vector<std::string>{said}) << bytes->size() << " bytes";
    EXPECT_EQ(PageFrame(), (Rect{0, 0, 32, 48}));
  }
}

// The window's view is its target from its opening: the menus' set-up
// dims 'PAST' and Edit > Paste while the clipboard holds no picture and
// offers both once it holds one, and Edit > Paste hands that picture to
// the page.
TEST_F(PictureWindow, PasteFollowsTheClipboardThroughTheMenus) {
  OpenWindow();
  auto* button = dynamic_cast<TControl*>(page->GetPictureWindow()->FindSubView(Code("PAST")));
  ASSERT_NE(button, nullptr);
  const std::string text = "ACGT";
  gClipboardMgr->PutData(FourCharCode("TEXT"), text.data(), int32_t(text.size()));
  app->SetupTheMenus();
  EXPECT_TRUE(button->IsDimmed());
  EXPECT_FALSE(app->GetMenuBar().IsEnabled(cPaste));
  PutOnClipboard(PictureBytes(Rect{0, 0, 32, 48}).End());
  app->SetupTheMenus();
  EXPECT_FALSE(button->IsDimmed());
  EXPECT_TRUE(app->GetMenuBar().IsEnabled(cPaste));
  EXPECT_TRUE(app->MenuCommand(cPaste));
  EXPECT_EQ(PageFrame(), (Rect{0, 0, 32, 48}));
}

// Drops: two items are refused; a file of 512 bytes or less, a damaged
// picture file, one that draws past the drawing budget and a file that is
// gone make no command, each said in one error alert naming the file; a picture file replaces the picture and
// Undo brings the previous one back to the page through change 2020.
TEST_F(PictureWindow, DropsAndUndo) {
  OpenWindow();
  const std::vector<uint8_t> first = PictureBytes(Rect{0, 0, 32, 48}).End();
  PutOnClipboard(first);
  ASSERT_TRUE(view->PastePicture());

  DragRef two = nullptr;
  ASSERT_EQ(NewDrag(&two), noErr);
  AddDragItemFlavor(two, 1, kFlavorTypePict, first.data(), Size(first.size()), 0);
  AddDragItemFlavor(two, 2, kFlavorTypePict, first.data(), Size(first.size()), 0);
  EXPECT_FALSE(view->CanAcceptDrag(two));
  DisposeDrag(two);

  std::vector<uint8_t> second(512, 0);
  const std::vector<uint8_t> picture = PictureBytes(Rect{0, 0, 60, 20}).End();
  second.insert(second.end(), picture.begin(), picture.end());
  std::vector<uint8_t> damaged(second.begin(), second.end() - 3);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
    const char* words;
  } refused[] = {
      {"short.pict", std::vector<uint8_t>(512, 7), "-11000", kTooShortWords},
      {"damaged.pict", damaged, "-11000", kDamagedWords},
      {"overrun.pict", PictureFile(OverrunPicture()), "-11000", kDamagedWords},
      {"large.pict", PictureFile(TooLargePicture()), "-11001", kTooLargeWords},
      {"gone.pict", {}, "-43", kNotReadWords},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteFile(c.name, c.bytes);
    if (c.bytes.empty()) std::filesystem::remove(path);
    DragRef drag = FileDrag(path);
    EXPECT_TRUE(view->CanAcceptDrag(drag));
    EXPECT_EQ(view->DoMakeDragDropCommand(cDrop, drag), nullptr);
    DisposeDrag(drag);
    EXPECT_EQ(PageFrame(), (Rect{0, 0, 32, 48}));
    EXPECT_EQ(TakeAlerts(), std::vector<std::string>{std::string(c.error) + "|" + c.words + "|" + TakeDropped(c.name)});
  }

  DragRef drag = FileDrag(WriteFile("gel.pict", second));
  TCommand* drop = view->DoMakeDragDropCommand(cDrop, drag);
  DisposeDrag(drag);
  ASSERT_NE(drop, nullptr);
  app->PerformCommand(drop);
  EXPECT_EQ(PageFrame(), (Rect{0, 0, 60, 20}));
  app->GetLastCommand()->Undo();
  EXPECT_EQ(PageFrame(), (Rect{0, 0, 32, 48}));
  // The page hands its picture to the document when it is left.
  ASSERT_TRUE(notebook->ShowPrimersPage(false, false));
  ASSERT_NE(document->GetResultsPicture(), nullptr);
  EXPECT_EQ(GetPictureFrame(document->GetResultsPicture()), (Rect{0, 0, 32, 48}));
}

// A picture file larger than the memory left to the program is refused
// with the memory refusal, the program going on: under an address-space
// limit 256 MB above its size (in a child process), a picture file of
// 1 GB (a small picture and then zeros, stored sparse) dropped on the
// window is said in one error alert, the picture shown kept (its bytes
// were read into a vector whose failed allocation ended the program).
TEST_F(PictureWindow, APictureFileLargerThanTheMemoryLeftIsRefusedAsSuch) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator ends the process at a failed allocation";
#endif
  OpenWindow();
  PutOnClipboard(PictureBytes(Rect{0, 0, 32, 48}).End());
  ASSERT_TRUE(view->PastePicture());
  const std::string path = WriteFile("huge.pct", PictureFile(PictureBytes(Rect{0, 0, 24, 40}).End()));
  std::filesystem::resize_file(path, uint64_t(1) << 30);
  // 0: refused and said; 3: an exception passed the drop, which would end
  // the program.
  auto drop = [&] {
    try {
      DragRef drag = FileDrag(path);
      const bool refused = view->DoMakeDragDropCommand(cDrop, drag) == nullptr;
      const std::string memory = std::string("-108|") + kMemoryWords + "|" + TakeDropped("huge.pct");
      return refused && TakeAlerts() == std::vector<std::string>{memory} && PageFrame() == Rect{0, 0, 32, 48} ? 0 : 1;
    } catch (...) {
      return 3;
    }
  };
  EXPECT_EQ(ExitStatusWithMemoryRoom(256 << 20, drop), 0);
}

// A picture file dropped from another program is typed as the program
// types every dropped file: a file named *.pct is a picture whatever its
// first block holds (a picture file's 512 bytes of header are zeros, so
// that its first bytes alone make it no text and no trace file), and it
// is taken and drawn; the same picture under another name counts as no
// type and is refused, as is a text named *.pct that is no picture.
TEST_F(PictureWindow, APictureFileNamedPctFromAnotherProgramIsTaken) {
  OpenWindow();
  std::vector<uint8_t> red(512, 0);
  const std::vector<uint8_t> picture = PictureBytes(Rect{0, 0, 24, 40}).End();
  red.insert(red.end(), picture.begin(), picture.end());
  const std::string text(600, 'A');
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    bool accepted;
    bool taken;
  } cases[] = {
      {"red.pct", red, true, true},
      {"RED2.PCT", red, true, true},
      {"red.bin", red, false, false},
      {"notes.pct", std::vector<uint8_t>(text.begin(), text.end()), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ForeignDrag dropped;
    dropped.files = {WriteFile(c.name, c.bytes)};
    DragRef drag = MakeForeignDrag(dropped);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(view->CanAcceptDrag(drag), c.accepted);
    TCommand* drop = view->DoMakeDragDropCommand(cDrop, drag);
    DisposeDrag(drag);
    EXPECT_EQ(drop != nullptr, c.taken);
    if (!drop) continue;
    app->PerformCommand(drop);
    EXPECT_EQ(PageFrame(), (Rect{0, 0, 24, 40}));
    app->GetLastCommand()->Undo();
    EXPECT_EQ(page->GetPicture(), nullptr);
  }
}

// Dropped by another program, a damaged picture file, one of 512 bytes and
// one that draws past the drawing budget are refused, which the source
// hears, and each is said in one error alert naming it; the picture shown
// stays. A picture file is taken.
TEST_F(PictureWindow, AFileRefusedByAnotherProgramsDropIsSaidAndItsSourceHearsRefuse) {
  OpenWindow();
  auto* display = static_cast<OffscreenDisplay*>(CurrentDisplay());
  const std::vector<uint8_t> picture = PictureBytes(Rect{0, 0, 24, 40}).End();
  // Inside the picture area, in the screen's coordinates.
  const VRect frame = page->GetPictureWindow()->GetFrame();
  const VPoint area = page->GetPictureWindow()->FindSubView(Code("scrl"))->GetOffsetInWindow();
  const Point at{int16_t(frame.top + area.v + 20), int16_t(frame.left + area.h + 20)};
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    bool taken;
    std::vector<std::string> said;
  } cases[] = {
      {"red.pct", PictureFile(picture), true, {}},
      {"overrun.pct", PictureFile(OverrunPicture()), false,
       {std::string("-11000|") + kDamagedWords + "|" + TakeDropped("overrun.pct")}},
      {"short.pct", std::vector<uint8_t>(512, 0), false,
       {std::string("-11000|") + kTooShortWords + "|" + TakeDropped("short.pct")}},
      {"large.pct", PictureFile(TooLargePicture()), false,
       {std::string("-11001|") + kTooLargeWords + "|" + TakeDropped("large.pct")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ForeignDrag dropped{false, {WriteFile(c.name, c.bytes)}, ""};
    const size_t before = display->DragAnswers().size();
    display->PostDragOver(dropped, at);
    display->PostDrop(dropped, at);
    app->RunUntilIdle();
    // Taken while held over the area; the drop as the window settled it.
    const std::vector<bool> answers(display->DragAnswers().begin() + long(before), display->DragAnswers().end());
    EXPECT_EQ(answers, (std::vector<bool>{true, c.taken}));
    EXPECT_EQ(TakeAlerts(), c.said);
    EXPECT_EQ(PageFrame(), (Rect{0, 0, 24, 40}));
  }
}

}  // namespace
