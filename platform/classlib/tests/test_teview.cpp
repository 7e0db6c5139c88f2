// The class library's text view: typing with undo, the clipboard's
// commands and notices, the most characters, styles.
#include "platform/classlib/Clipboard.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TScroller.h"
#include "platform/classlib/TTEView.h"
#include "platform/classlib/TView.h"
#include "platform/classlib/ViewServer.h"
#include "platform/managers/Menus.h"
#include "platform/managers/Screen.h"
#include "platform/managers/Windows.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/ScrollEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

EventRecord Key(char c, uint16_t modifiers = 0) {
  return EventRecord{keyDown, uint32_t(uint8_t(c)), 0, Point{}, modifiers};
}

// An application with one open window holding a text view.
struct TextWindow {
  TApplication app{FourCharCode("test"), FourCharCode("TEXT")};
  TWindow* window = new TWindow;
  TTEView* view = new TTEView;
  explicit TextWindow(bool styled = true, int32_t maxChars = kTEMaxLength) {
    window->IWindow(nullptr, "Text", Rect{40, 40, 240, 340});
    view->ITEView(nullptr, window, FourCharCode("TEVW"), Rect{10, 10, 190, 290}, styled, teFlushDefault, maxChars,
                  true);
    window->Open();
    view->BecomeTarget();
  }
  ~TextWindow() { window->Close(); }
  void Type(const std::string& keys) {
    for (char c : keys) window->GetTarget()->HandleKeyEvent(Key(c));
  }
  void Menu(CommandNumber command) { app.MenuCommand(command); }
};

TEST(TTEView, TypingIsOneCommandThatUndoes) {
  TextWindow w;
  w.Type("primer");
  EXPECT_EQ(w.view->GetTEText(), "primer");
  EXPECT_EQ(w.view->GetText(), "primer");
  w.Menu(cUndo);
  EXPECT_EQ(w.view->GetTEText(), "");
  w.Menu(cUndo);  // redo
  EXPECT_EQ(w.view->GetTEText(), "primer");
  // After another command, typing starts a new one.
  w.view->SetSelection(0, 6, false);
  w.Menu(cCut);
  w.Type("ab");
  w.Menu(cUndo);
  EXPECT_EQ(w.view->GetTEText(), "");
}

// Cut tells the clipboard's dependents before and after it changes hands;
// paste brings the text back, and undoing the cut restores it.
TEST(TTEView, CutAndPasteThroughTheClipboard) {
  TextWindow w;
  w.Type("ACGTACGTAC");
  struct Listener : TObject {
    std::vector<ChangeID> heard;
    void DoUpdate(ChangeID change, TObject*, TObject*) override { heard.push_back(change); }
  } listener;
  gClipboardMgr->AddDependent(&listener);
  w.view->SetSelection(2, 7, false);
  w.Menu(cCut);
  EXPECT_EQ(w.view->GetTEText(), "ACTAC");
  EXPECT_EQ(listener.heard, (std::vector<ChangeID>{cClipboardChanging, cClipboardChanged}));
  w.view->SetSelection(5, 5, false);
  w.Menu(cPaste);
  EXPECT_EQ(w.view->GetTEText(), "ACTACGTACG");
  w.Menu(cUndo);
  EXPECT_EQ(w.view->GetTEText(), "ACTAC");
  // Copy changes nothing in the text; with nothing selected the menu
  // offers no cut or copy.
  w.view->SetSelection(0, 2, false);
  w.Menu(cCopy);
  EXPECT_EQ(listener.heard.size(), 4u);
  gClipboardMgr->RemoveDependent(&listener);
}

TEST(TTEView, TheMostCharactersBeep) {
  TextWindow w(false, 4);
  ClearRecordedAlerts();
  w.Type("ACGTA");
  EXPECT_EQ(w.view->GetTEText(), "ACGT");
  ASSERT_FALSE(GetRecordedAlerts().empty());
  EXPECT_EQ(GetRecordedAlerts().back().kind, RecordedAlert::kBeep);
  // A paste that would pass the limit is refused whole.
  gClipboardMgr->PutData(FourCharCode("TEXT"), "GG", 2);
  w.view->SetSelection(0, 1, false);
  w.Menu(cPaste);
  EXPECT_EQ(w.view->GetTEText(), "ACGT");
}

TEST(TTEView, StyleCommandUndoes) {
  TextWindow w;
  w.Type("abcdef");
  w.view->SetSelection(1, 3, false);
  TextStyle b;
  b.tsFace = bold;
  w.app.PerformCommand(w.view->DoMakeStyleCommand(cStyleChange, b, doFace | doToggle));
  TextStyle got;
  TEGetStyle(1, &got, nullptr, nullptr, w.view->GetHTE());
  EXPECT_EQ(got.tsFace, bold);
  w.Menu(cUndo);
  TEGetStyle(1, &got, nullptr, nullptr, w.view->GetHTE());
  EXPECT_EQ(got.tsFace, 0);
}

// Typing draws in the window at once; an update draws the same.
TEST(TTEView, DrawsInItsWindow) {
  TextWindow w(false);
  w.Type("WWWW");
  GrafPtr port = w.window->GetGrafPort();
  ASSERT_NE(port, nullptr);
  auto inked = [&] {
    int32_t n = 0;
    for (int16_t v = 10; v < 40; ++v)
      for (int16_t h = 10; h < 100; ++h) n += port->portBits.baseAddr[size_t(v) * size_t(port->portBits.rowWords) + size_t(h)] == 0;
    return n;
  };
  const int32_t typed = inked();
  EXPECT_GT(typed, 20);
  w.view->ForceRedraw();
  w.window->UpdateNow();
  EXPECT_EQ(inked(), typed);
}

// The in-place field of a renaming: one centred line that breaks only at
// returns, its text in one style, all of it selected.
TEST(TTEView, InPlaceField) {
  TextWindow w;
  auto* field = new TTEView;
  field->ITEView(nullptr, w.window, FourCharCode("flot"), Rect{50, 40, 66, 140}, true, teCenter, 255, false);
  field->SetText("exon 1", false);
  TextStyle s;
  s.tsFont = geneva;
  s.tsSize = 9;
  field->SetStyle(0, kTEMaxLength, s, doAll, false);
  field->SetSelection(0, kTEMaxLength, false);
  field->BecomeTarget();
  EXPECT_TRUE(field->IsTarget());
  // Centred: the short text starts well right of the field's left edge.
  EXPECT_GT(TEGetPoint(0, field->GetHTE()).h, field->GetHTE()->destRect.left + 20);
  int16_t a = 0, b = 0;
  field->GetSelection(&a, &b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 6);
  w.Type("intron two is a long name");
  EXPECT_EQ(field->GetTEText(), "intron two is a long name");
  EXPECT_EQ(field->GetHTE()->nLines, 1);  // no wrapping
  EXPECT_EQ(TEGetStyleRuns(0, 25, field->GetHTE()).size(), 1u);
}

// A text view made from a view description has a record of its own: a
// plain one of its frame's size that wraps, holding the described text;
// its text can be set, read back and drawn like that of any text view.
TEST(TTEView, MadeFromADescriptionHoldsSetsAndDrawsItsText) {
  TApplication app{FourCharCode("test"), FourCharCode("TEXT")};
  constexpr int16_t kViewID = 901;
  RegisterBuiltInResource(kViewResourceType, kViewID, "",
                          MakeViewResource({{0, "TWindow", kNoIdentifier, {40, 40, 240, 340}, true, "Notes"},
                                            {1, "TTEView", FourCharCode("TEVW"), {10, 10, 190, 290}, true, "ACGT"},
                                            {1, "TTEView", FourCharCode("NONE"), {10, 300, 30, 320}, true, ""}}));
  auto* window = static_cast<TWindow*>(DoCreateViews(nullptr, nullptr, kViewID));
  RemoveBuiltInResource(kViewResourceType, kViewID);
  auto* view = dynamic_cast<TTEView*>(window->FindSubView(FourCharCode("TEVW")));
  auto* empty = dynamic_cast<TTEView*>(window->FindSubView(FourCharCode("NONE")));
  ASSERT_NE(view, nullptr);
  ASSERT_NE(empty, nullptr);
  ASSERT_NE(view->GetHTE(), nullptr);
  ASSERT_NE(empty->GetHTE(), nullptr);
  EXPECT_EQ(view->GetTEText(), "ACGT");
  EXPECT_EQ(empty->GetTEText(), "");
  EXPECT_FALSE(view->IsStyled());
  EXPECT_EQ(view->GetJustification(), teFlushDefault);
  EXPECT_EQ(view->GetMaxChars(), kTEMaxLength);

  const std::string text(60, 'W');
  view->SetText(text, false);
  EXPECT_EQ(view->GetTEText(), text);
  EXPECT_EQ(view->GetText(), text);
  EXPECT_GT(view->GetHTE()->nLines, 1);  // wraps at the frame's width

  window->Open();
  window->UpdateNow();
  GrafPtr port = window->GetGrafPort();
  ASSERT_NE(port, nullptr);
  int32_t inked = 0;
  for (int16_t v = 10; v < 60; ++v)
    for (int16_t h = 10; h < 290; ++h)
      inked += port->portBits.baseAddr[size_t(v) * size_t(port->portBits.rowWords) + size_t(h)] == 0;
  EXPECT_GT(inked, 100);
  window->Close();
}

// A long text in a scroller: the view grows with its text and the scroller
// lets all of it show; Home, End and the page keys reach the scroller
// (nothing is typed), the wheel over the text scrolls three lines a notch,
// and typing keeps the insertion point in sight.
TEST(TTEView, InAScrollerTheKeysAndTheWheelMoveTheText) {
  TApplication app{FourCharCode("test"), FourCharCode("TEXT")};
  auto* window = new TWindow;
  window->IWindow(nullptr, "Text", Rect{40, 40, 240, 340});
  auto* scroller = new TScroller;
  scroller->IView(nullptr, window, FourCharCode("SCRL"), Rect{10, 10, 110, 290});
  auto* view = new TTEView;
  view->ITEView(nullptr, scroller, FourCharCode("TEVW"), Rect{0, 0, 100, 280}, false, teFlushDefault, kTEMaxLength,
                true);
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(i) + "\r";
  view->SetText(text, false);
  window->Open();
  view->BecomeTarget();
  const int32_t line = view->GetHTE()->lineTops[1];
  ASSERT_GT(line, 0);
  // 40 lines and the empty one after the last return.
  EXPECT_EQ(view->GetExtent().Height(), 41 * line);
  EXPECT_EQ(scroller->GetScrollLimit().v, 41 * line - 100);
  EXPECT_EQ(scroller->fScrollUnit.v, line);

  auto key = [&](uint8_t c) { window->GetTarget()->HandleKeyEvent(EventRecord{keyDown, c, 0, Point{}, 0}); };
  const int32_t end = 41 * line - 100, page = 100 - line;
  const struct {
    uint8_t key;
    int32_t translation;
  } moves[] = {
      {kEndChar, end}, {kPageUpChar, end - page}, {kHomeChar, 0}, {kPageDownChar, page}, {kPageDownChar, 2 * page},
      {kHomeChar, 0},  {kPageUpChar, 0},
  };
  for (const auto& m : moves) {
    key(m.key);
    EXPECT_EQ(scroller->GetTranslation().v, m.translation) << int(m.key);
  }
  EXPECT_EQ(view->GetTEText(), text);  // nothing typed
  EXPECT_TRUE(view->IsTarget());

  // The wheel over the text, in global coordinates: down two notches, then
  // up one; over the window's caption it does nothing.
  const Point over{60, 100};
  for (int16_t notches : {1, 1, -1}) {
    PostEventRecord(EventRecord{osEvt, WheelMessage(notches, false), 0, over, 0});
    app.RunUntilIdle();
  }
  EXPECT_EQ(scroller->GetTranslation().v, 3 * line);
  PostEventRecord(EventRecord{osEvt, WheelMessage(1, false), 0, Point{30, 100}, 0});
  app.RunUntilIdle();
  EXPECT_EQ(scroller->GetTranslation().v, 3 * line);

  // Typing at the end of the text shows the last line.
  view->SetSelection(int32_t(text.size()), int32_t(text.size()), false);
  key('x');
  EXPECT_EQ(scroller->GetTranslation().v, end);
  window->Close();
}

// A window opens inside the screen below the menu bar, its frame and
// caption included, and one taller than the screen is cut to it.
TEST(TWindow, OpensOnTheScreenWithItsGrowBoxInReach) {
  TApplication app{FourCharCode("test"), FourCharCode("TEXT")};
  const Rect screen = GetScreenBounds();
  const struct {
    Rect frame, opened;
  } cases[] = {
      {{100, 100, 300, 400}, {100, 100, 300, 400}},
      // Past the bottom right: moved back.
      {{600, 900, 800, 1100}, {int16_t(screen.bottom - kFrameWidth - 200), int16_t(screen.right - kFrameWidth - 200),
                              int16_t(screen.bottom - kFrameWidth), int16_t(screen.right - kFrameWidth)}},
      // Taller than the screen: at the top, its caption below the menu
      // bar, cut.
      {{20, 40, 900, 760}, {int16_t(kMenuBarHeight + kCaptionHeight), 40, int16_t(screen.bottom - kFrameWidth), 760}},
  };
  for (const auto& c : cases) {
    auto* window = new TWindow;
    window->IWindow(nullptr, "Tall", c.frame);
    window->Open();
    EXPECT_EQ(window->GetFrame(), c.opened) << c.frame.top << "," << c.frame.left;
    const Rect structure = WindowStructureRect(window->GetWindowRecord());
    EXPECT_GE(structure.top + kFrameWidth, kMenuBarHeight);
    EXPECT_LE(structure.bottom, screen.bottom);
    window->Close();
  }
}

}  // namespace
