#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/TextDocument.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/Printing.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TTEView.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/TFile.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/ColorPicker.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

Handle TextHandle(const std::string& text) {
  Handle h = NewHandle(Size(text.size()));
  std::memcpy(*h, text.data(), text.size());
  return h;
}

// A text document made as command 10014 makes it.
std::unique_ptr<TTEDocument> GeneratedDocument(const std::string& text, const std::string& title = "") {
  gOrderText = TextHandle(text);
  PStrFromBytes(gOrderTitle, title);
  auto document = std::make_unique<TTEDocument>();
  document->ITEDocument(nullptr, FourCharCode("TEXT"), TTEDocument::kGeneratedViewID);
  return document;
}

std::unique_ptr<TTEDocument> ReadDocument(const std::string& path) {
  auto document = GeneratedDocument("");
  document->GetFile()->Specify(MakeFSSpec(path));
  document->ReadFromFile(false);
  return document;
}

// The 'SPEC' 1 resource kept beside a text file.
std::vector<uint8_t> StoredSpec(const std::string& textPath) {
  const FSSpec spec = TextResourceFileSpec(MakeFSSpec(textPath));
  const int16_t saved = CurResFile();
  const int16_t refNum = FSpOpenResFile(&spec, fsRdPerm);
  EXPECT_NE(refNum, -1);
  if (refNum == -1) return {};
  std::vector<uint8_t> bytes;
  if (Handle h = Get1Resource(kTextSpecType, 1))
    bytes.assign(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
  CloseResFile(refNum);
  UseResFile(saved);
  return bytes;
}

class TextDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearRecordedAlerts();
    ResetDefaultTextStyle();
  }
  TempDir dir;
};

}  // namespace

TEST_F(TextDocumentTest, LineEndsAndDegreeSignOnBothWays) {
  struct Case {
    std::string disk, memory, written;
  } cases[] = {
      {"a\r\nb", "a\rb", "a\r\nb"},
      {"ab\r\n", "ab\r", "ab\r\n"},
      {"a\nb\r\rc", "a\nb\r\rc", "a\nb\r\n\r\nc"},
      {"\r\n\r\n", "\r\r", "\r\n\r\n"},
      {"37\xA1" "C", "37\xB0" "C", "37\xB0" "C"},
      {"\xB0", "\xB0", "\xB0"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File("case.txt");
    WriteAll(path, c.disk);
    auto document = ReadDocument(path);
    EXPECT_EQ(document->GetText(), c.memory);
    document->Save();
    EXPECT_EQ(ReadAll(path), c.written);
  }
  // A generated text holding 0xA1 is written with 0xB0 as well.
  const std::string path = dir.File("order.txt");
  auto document = GeneratedDocument("25\xA1\rend");
  document->SaveAs(MakeFSSpec(path));
  EXPECT_EQ(ReadAll(path), "25\xB0\r\nend");
  EXPECT_EQ(document->GetText(), "25\xA1\rend");  // the text in memory is left as it is
}

// A file over the limit is read up to it with the alert, and the document
// refuses to be saved over it (which would cut the file); under another
// name it saves.
TEST_F(TextDocumentTest, LongFileReadsToTheLimitAndIsNotSavedOverItself) {
  std::string bytes;
  for (int i = 0; bytes.size() < 40000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  bytes.resize(40000);
  const std::string path = dir.File("long.txt");
  WriteAll(path, bytes);
  auto document = ReadDocument(path);
  std::string expected = bytes.substr(0, 32767);
  for (size_t at; (at = expected.find("\r\n")) != std::string::npos;) expected.erase(at + 1, 1);
  EXPECT_EQ(document->GetText(), expected);
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, kErrorAlertID);
  EXPECT_NE(GetRecordedAlerts()[0].params[1].find("32,767"), std::string::npos);

  try {
    document->Save();
    FAIL() << "the save over the longer file went through";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.GetError(), kTextCutSaveRefusedErr);
    EXPECT_EQ(failure.GetMessage(), kTextCutSaveRefusedMessage);
  }
  EXPECT_EQ(ReadAll(path), bytes);  // untouched
  EXPECT_THROW(document->SaveACopy(MakeFSSpec(path)), Failure);
  EXPECT_EQ(ReadAll(path), bytes);

  const std::string other = dir.File("short.txt");
  document->SaveAs(MakeFSSpec(other));
  EXPECT_EQ(ReadAll(other), bytes.substr(0, 32767));
  EXPECT_EQ(ReadAll(path), bytes);
}

// The 274-byte display settings, byte by byte (worked out from the layout
// in TextDocument.h).
TEST_F(TextDocumentTest, DisplaySettingsAreKeptBesideTheFile) {
  std::vector<uint8_t> golden(274, 0);
  const char kMonaco[] = "Monaco";
  golden[0] = 6;
  std::memcpy(&golden[1], kMonaco, 6);
  golden[256] = 0;       // plain
  golden[259] = 12;      // size 12
  golden[266] = 0;       // default justification
  for (int i = 268; i < 274; ++i) golden[size_t(i)] = 0xFF;  // white background

  const std::string path = dir.File("spec.txt");
  auto document = GeneratedDocument("text");
  document->SaveAs(MakeFSSpec(path));
  EXPECT_EQ(StoredSpec(path), golden);

  TextStyleRecord& style = document->GetTextStyle();
  PStrFromBytes(style.fontName, "Geneva");
  style.face = 2 | 4;
  style.size = 18;
  style.textColor = {0x1234, 0x5678, 0x9ABC};
  style.justification = -1;
  style.backColor = {0, 0x8000, 0xFFFF};
  document->Save();
  std::vector<uint8_t> changed(274, 0);
  changed[0] = 6;
  std::memcpy(&changed[1], "Geneva", 6);
  const uint8_t tail[] = {0x06, 0x00, 0x00, 0x12, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC,
                          0xFF, 0xFF, 0x00, 0x00, 0x80, 0x00, 0xFF, 0xFF};
  std::memcpy(&changed[256], tail, sizeof tail);
  EXPECT_EQ(StoredSpec(path), changed);

  auto reread = ReadDocument(path);
  EXPECT_EQ(reread->GetTextStyle().Encode(), style.Encode());
  // Without the resource file the defaults hold.
  const FSSpec resources = TextResourceFileSpec(MakeFSSpec(path));
  ASSERT_EQ(FSpDelete(&resources), noErr);
  auto plain = ReadDocument(path);
  EXPECT_EQ(plain->GetTextStyle().Encode(), gDefaultTextStyle.Encode());
}

TEST_F(TextDocumentTest, TitleFromTheGeneratorIsUsedOnce) {
  auto first = GeneratedDocument("x", "Batch #1 Summary");
  Str255 title;
  first->GetTitle(title);
  EXPECT_EQ(PStrToString(title), "Batch #1 Summary");
  EXPECT_EQ(gOrderTitle[0], 0);
  auto second = GeneratedDocument("y");
  second->GetTitle(title);
  EXPECT_EQ(PStrToString(title), "Untitled");
}

// A generated text (a protocol, an order) prints from the File menu: its
// window's target, the text view, carries the program's print handler, so
// Page Setup, Print and Print One Copy are offered and Print One Copy
// prints the text.
TEST_F(TextDocumentTest, TheFileMenuPrintsTheText) {
  TApplication app(FourCharCode("PCR "), FourCharCode("PCR "));
  SetPrintDestination(dir.File("pages"));
  std::string text;
  for (int line = 0; line < 120; ++line) text += "Line " + std::to_string(line) + "\r";
  auto document = GeneratedDocument(text, "Hot-Start Protocol");
  document->MakeWindows();
  TTEView* view = document->GetTextView();
  ASSERT_NE(view, nullptr);
  view->GetWindow()->Open();
  Menu file;
  file.menuID = 2;
  file.title = "File";
  for (CommandNumber command : {cPageSetup, cPrint, cPrintOne}) file.items.push_back({command, "item"});
  app.GetMenuBar().AddMenu(file);
  app.SetupTheMenus();
  for (CommandNumber command : {cPageSetup, cPrint, cPrintOne})
    EXPECT_TRUE(GetMenuBar().IsEnabled(command)) << command;
  ASSERT_EQ(app.GetTarget(), view);
  EXPECT_TRUE(app.GetTarget()->HandleMenuCommand(cPrintOne));
  TStdPrintHandler* printing = nullptr;
  for (int32_t i = 0; i < view->CountBehaviors(); ++i)
    if (!printing) printing = dynamic_cast<TStdPrintHandler*>(view->BehaviorAt(i));
  ASSERT_NE(printing, nullptr);
  EXPECT_GE(printing->GetPrintedPages().size(), 2u);  // 120 lines
  app.RunUntilIdle();
  document->CloseAndFree();
  document.release();
}

TEST_F(TextDocumentTest, JustificationAndFaceCommandsUndo) {
  TApplication app(FourCharCode("PCR "), FourCharCode("PCR "));
  auto document = GeneratedDocument("some text\rmore");
  document->MakeWindows();
  TTEView* view = document->GetTextView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetTEText(), "some text\rmore");
  EXPECT_EQ(view->GetJustification(), 0);

  document->DoMenuCommand(710);  // right
  app.RunUntilIdle();
  EXPECT_EQ(view->GetJustification(), -1);
  EXPECT_EQ(document->GetTextStyle().justification, -1);
  EXPECT_EQ(document->GetChangeCount(), 1);
  app.DoMenuCommand(cUndo);
  EXPECT_EQ(view->GetJustification(), 0);
  EXPECT_EQ(document->GetChangeCount(), 0);
  app.DoMenuCommand(cUndo);  // redo
  EXPECT_EQ(view->GetJustification(), -1);

  // Toggling italic twice leaves the face byte as it was.
  const uint8_t face = document->GetTextStyle().face;
  document->DoMenuCommand(722);
  EXPECT_EQ(document->GetTextStyle().face, face | 2);
  document->DoMenuCommand(722);
  EXPECT_EQ(document->GetTextStyle().face, face);
  app.RunUntilIdle();
  document->CloseAndFree();
  document.release();
}

namespace {

// The colour of every character of the text view, one entry a character.
std::vector<RGBColor> CharacterColours(TTEView* view) {
  const TEHandle te = view->GetHTE();
  const std::vector<TEStyleRun> runs = TEGetStyleRuns(0, te->teLength, te);
  std::vector<RGBColor> colours;
  for (size_t i = 0; i < runs.size(); ++i) {
    const int32_t end = i + 1 < runs.size() ? runs[i + 1].start : te->teLength;
    for (int32_t at = runs[i].start; at < end; ++at) colours.push_back(runs[i].style.tsColor);
  }
  return colours;
}

// Answers the next picker with `answer` (nothing: cancel) and keeps the
// request it saw.
void AnswerPicker(std::optional<RGBColor> answer, ColorPickerRequest* seen) {
  ScriptColorPicker([answer, seen](const ColorPickerRequest& request) {
    *seen = request;
    return answer;
  });
}

}  // namespace

// The text colour (761): OK colours the selection as an undoable style
// command and keeps the colour in the display settings; the background
// colour (762): OK sets the view's ground and the settings. A cancel of
// either changes nothing.
TEST_F(TextDocumentTest, ColourCommandsTakeThePickersColour) {
  TApplication app(FourCharCode("PCR "), FourCharCode("PCR "));
  auto document = GeneratedDocument("red and black");
  document->MakeWindows();
  TTEView* view = document->GetTextView();
  ASSERT_NE(view, nullptr);
  const RGBColor black{0, 0, 0}, red{0xFFFF, 0, 0}, navy{0, 0, 0x8000}, white{0xFFFF, 0xFFFF, 0xFFFF};
  const std::vector<RGBColor> allBlack(13, black);
  std::vector<RGBColor> redFirst = allBlack;
  for (size_t i = 0; i < 3; ++i) redFirst[i] = red;
  view->SetSelection(0, 3, false);

  ColorPickerRequest seen;
  AnswerPicker(std::nullopt, &seen);
  document->DoMenuCommand(761);
  app.RunUntilIdle();
  EXPECT_EQ(seen.prompt, "Choose a text color:");
  EXPECT_EQ(seen.where.v, 64);
  EXPECT_EQ(seen.where.h, 64);
  EXPECT_EQ(seen.start, black);
  EXPECT_EQ(document->GetTextStyle().textColor, black);
  EXPECT_EQ(CharacterColours(view), allBlack);
  EXPECT_EQ(document->GetChangeCount(), 0);

  AnswerPicker(red, &seen);
  document->DoMenuCommand(761);
  app.RunUntilIdle();
  EXPECT_EQ(document->GetTextStyle().textColor, red);
  EXPECT_EQ(CharacterColours(view), redFirst);
  EXPECT_EQ(document->GetChangeCount(), 1);
  app.DoMenuCommand(cUndo);
  EXPECT_EQ(CharacterColours(view), allBlack);
  app.DoMenuCommand(cUndo);  // redo
  EXPECT_EQ(CharacterColours(view), redFirst);
  // The next picker starts from the text colour chosen.
  AnswerPicker(std::nullopt, &seen);
  document->DoMenuCommand(761);
  EXPECT_EQ(seen.start, red);

  AnswerPicker(std::nullopt, &seen);
  document->DoMenuCommand(762);
  app.RunUntilIdle();
  EXPECT_EQ(seen.prompt, "Choose a background color:");
  EXPECT_EQ(seen.start, white);
  EXPECT_EQ(document->GetTextStyle().backColor, white);
  EXPECT_EQ(view->GetBackColor(), white);

  AnswerPicker(navy, &seen);
  document->DoMenuCommand(762);
  app.RunUntilIdle();
  EXPECT_EQ(document->GetTextStyle().backColor, navy);
  EXPECT_EQ(view->GetBackColor(), navy);
  EXPECT_EQ(CharacterColours(view), redFirst);
  // The ground below the text is drawn in it.
  TWindow* window = view->GetWindow();
  window->Show(true, false);
  window->UpdateNow();
  const PixMap& pm = window->GetGrafPort()->portBits;
  EXPECT_EQ(pm.baseAddr[size_t(300) * size_t(pm.rowWords) + 200] & 0xFFFFFFu, 0x000080u);

  // Saved and read again, the document shows both colours.
  const std::string path = dir.File("colours.txt");
  document->SaveAs(MakeFSSpec(path));
  auto reread = ReadDocument(path);
  reread->MakeWindows();
  EXPECT_EQ(reread->GetTextView()->GetBackColor(), navy);
  EXPECT_EQ(CharacterColours(reread->GetTextView()), redFirst);
  reread->CloseAndFree();
  reread.release();
  document->CloseAndFree();
  document.release();
}
