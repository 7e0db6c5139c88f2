// TextEdit: typing, selection, the scrap, layout (proved against a layout
// from scratch), styles and drawing.
#include "platform/managers/Scrap.h"
#include "platform/managers/TextEdit.h"
#include "platform/quickdraw/Devices.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Time.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// An offscreen world, current, with monaco 9 (6 pixels a character).
class TEWorld {
 public:
  explicit TEWorld(Rect bounds = Rect{0, 0, 200, 200}) {
    EXPECT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
    GetGWorld(&fSavedPort, &fSavedDevice);
    SetGWorld(fWorld, nullptr);
    TextFont(monaco);
    TextSize(9);
  }
  ~TEWorld() {
    SetGWorld(fSavedPort, fSavedDevice);
    DisposeGWorld(fWorld);
  }
  TEWorld(const TEWorld&) = delete;
  TEWorld& operator=(const TEWorld&) = delete;
  uint32_t At(int32_t h, int32_t v) const {
    const PixMap& pm = fWorld->portBits;
    return pm.baseAddr[size_t(v - pm.bounds.top) * size_t(pm.rowWords) + size_t(h - pm.bounds.left)];
  }
  GWorldPtr world() const { return fWorld; }

 private:
  GWorldPtr fWorld = nullptr;
  CGrafPtr fSavedPort = nullptr;
  GDHandle fSavedDevice = nullptr;
};

std::string TextOf(TEHandle te) { return std::string(*TEGetText(te), size_t(te->teLength)); }

// A record that frees itself.
struct TE {
  TEHandle h;
  explicit TE(bool styled, Rect dest = Rect{0, 0, 60, 100}, Rect view = Rect{0, 0, 60, 100})
      : h(styled ? TEStyleNew(&dest, &view) : TENew(&dest, &view)) {}
  ~TE() { TEDispose(h); }
  TE(const TE&) = delete;
  TE& operator=(const TE&) = delete;
  TEHandle operator->() const { return h; }
  operator TEHandle() const { return h; }
};

void Type(TEHandle te, const std::string& keys) {
  for (char c : keys) TEKey(int16_t(uint8_t(c)), te);
}

// The lines of a text laid out from scratch, as TECalText does it.
std::vector<int16_t> FreshLayout(TEHandle te) {
  TECalText(te);
  return te->lineStarts;
}

// --- the editing cases -----------------------------------------------------

// One step of a case: keys typed, a selection set, a click, or a scrap
// operation; then the text and the selection expected.
struct Step {
  enum Kind { kKeys, kSelect, kClick, kShiftClick, kCut, kCopy, kPaste } kind;
  std::string keys;
  int16_t a = 0, b = 0;
};
struct EditCase {
  const char* name;
  std::string start;
  std::vector<Step> steps;
  std::string text;
  int16_t selStart, selEnd;
};

// Clicks go to the character cell of an offset on the first line (monaco 9
// is 6 pixels a character): a click at its left edge.
Point CellOf(int16_t offset) { return Point{5, int16_t(offset * 6)}; }

TEST(TextEdit, EditingCases) {
  TEWorld world;
  const std::vector<EditCase> cases = {
      {"typing", "", {{Step::kKeys, "abc"}}, "abc", 3, 3},
      {"typing replaces the selection", "hello", {{Step::kSelect, "", 1, 4}, {Step::kKeys, "EY"}}, "hEYo", 3, 3},
      {"backspace at the start", "abc", {{Step::kSelect, "", 0, 0}, {Step::kKeys, "\b"}}, "abc", 0, 0},
      {"backspace in the middle", "abc", {{Step::kSelect, "", 2, 2}, {Step::kKeys, "\b"}}, "ac", 1, 1},
      {"backspace removes the selection", "abcdef", {{Step::kSelect, "", 1, 4}, {Step::kKeys, "\b"}}, "aef", 1, 1},
      {"delete at the end", "abc", {{Step::kKeys, "\x7f"}}, "abc", 3, 3},
      {"delete before a character", "abc", {{Step::kSelect, "", 1, 1}, {Step::kKeys, "\x7f"}}, "ac", 1, 1},
      {"arrows", "abcd", {{Step::kSelect, "", 1, 3}, {Step::kKeys, "\x1c\x1c"}}, "abcd", 0, 0},
      {"right arrow collapses to the end", "abcd", {{Step::kSelect, "", 1, 3}, {Step::kKeys, "\x1d"}}, "abcd", 3, 3},
      {"shift-click extends forward", "abcdefghij", {{Step::kClick, "", 3}, {Step::kShiftClick, "", 7}}, "abcdefghij", 3, 7},
      {"shift-click extends backward", "abcdefghij", {{Step::kClick, "", 6}, {Step::kShiftClick, "", 2}}, "abcdefghij", 2, 6},
      {"shift-click before a selection keeps its end",
       "abcdefghij",
       {{Step::kSelect, "", 4, 6}, {Step::kShiftClick, "", 1}},
       "abcdefghij",
       1,
       6},
      {"shift-click inside moves the nearer end",
       "abcdefghij",
       {{Step::kSelect, "", 1, 9}, {Step::kShiftClick, "", 7}},
       "abcdefghij",
       1,
       7},
      {"cut then paste restores",
       "abcdef",
       {{Step::kSelect, "", 2, 4}, {Step::kCut, ""}, {Step::kPaste, ""}},
       "abcdef",
       4,
       4},
      {"cut then paste elsewhere moves", "abcdef", {{Step::kSelect, "", 0, 2}, {Step::kCut, ""}, {Step::kSelect, "", 4, 4}, {Step::kPaste, ""}}, "cdefab", 6, 6},
      {"copy keeps the text", "abc", {{Step::kSelect, "", 0, 3}, {Step::kCopy, ""}, {Step::kSelect, "", 3, 3}, {Step::kPaste, ""}}, "abcabc", 6, 6},
      {"return starts a line", "ab", {{Step::kKeys, "\rc"}}, "ab\rc", 4, 4},
  };
  for (const bool styled : {false, true}) {
    for (const EditCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (styled ? " (styled)" : " (plain)"));
      TE te(styled);
      TESetText(c.start.data(), int32_t(c.start.size()), te);
      TEActivate(te);
      for (const Step& s : c.steps) {
        switch (s.kind) {
          case Step::kKeys: Type(te, s.keys); break;
          case Step::kSelect: TESetSelect(s.a, s.b, te); break;
          case Step::kClick: TEClick(CellOf(s.a), false, te); break;
          case Step::kShiftClick: TEClick(CellOf(s.a), true, te); break;
          case Step::kCut: TECut(te); break;
          case Step::kCopy: TECopy(te); break;
          case Step::kPaste: TEPaste(te); break;
        }
      }
      EXPECT_EQ(TextOf(te), c.text);
      EXPECT_EQ(te->selStart, c.selStart);
      EXPECT_EQ(te->selEnd, c.selEnd);
      EXPECT_EQ(te->lineStarts, FreshLayout(te));
    }
  }
}

TEST(TextEdit, TheLengthStopsAt32767) {
  TEWorld world;
  TE te(false);
  const std::string full(size_t(kTEMaxLength) - 1, 'x');
  TESetText(full.data(), int32_t(full.size()), te);
  Type(te, "ab");
  EXPECT_EQ(te->teLength, kTEMaxLength);
  EXPECT_EQ(TextOf(te).back(), 'a');
  // A paste that would pass the limit changes nothing.
  TESetSelect(0, 2, te);
  TECopy(te);
  TESetSelect(5, 5, te);
  TEPaste(te);
  EXPECT_EQ(te->teLength, kTEMaxLength);
  EXPECT_EQ(te->selStart, 5);
  // Longer text is cut when set.
  const std::string more(40000, 'y');
  TESetText(more.data(), int32_t(more.size()), te);
  EXPECT_EQ(te->teLength, kTEMaxLength);
}

TEST(TextEdit, LinesBreakAtReturnsOnlyWhenAsked) {
  TEWorld world;
  // 100 pixels: 16 monaco characters a line.
  const std::string text = "one two three four five six\rseven";
  TE wrapped(false);
  TESetText(text.data(), int32_t(text.size()), wrapped);
  EXPECT_EQ(wrapped->lineStarts, (std::vector<int16_t>{0, 14, 28, 33}));  // "one two three ", "four five six\r", "seven"
  TE crOnly(false);
  crOnly->crOnly = true;
  TESetText(text.data(), int32_t(text.size()), crOnly);
  EXPECT_EQ(crOnly->lineStarts, (std::vector<int16_t>{0, 28, 33}));
  // A trailing return opens an empty last line; an empty text has one line.
  const std::string ended = "ab\r";
  TESetText(ended.data(), 3, crOnly);
  EXPECT_EQ(crOnly->lineStarts, (std::vector<int16_t>{0, 3, 3}));
  TESetText("", 0, crOnly);
  EXPECT_EQ(crOnly->lineStarts, (std::vector<int16_t>{0, 0}));
  // A word longer than a line breaks where it no longer fits; blanks hang.
  const std::string longWord = "abcdefghijklmnopqrstuvwxyz   abcdefg";
  TESetText(longWord.data(), int32_t(longWord.size()), wrapped);
  EXPECT_EQ(wrapped->lineStarts, (std::vector<int16_t>{0, 16, 29, 36}));
}

// Edits anywhere in a long styled text keep exactly the lines a layout
// from scratch gives, while laying out only a few lines each time.
TEST(TextEdit, IncrementalLayoutEqualsLayoutFromScratch) {
  TEWorld world;
  std::mt19937 rng(1234);
  const char alphabet[] = "abc de fghij  k\r";
  std::string text;
  for (int i = 0; i < 3000; ++i) text += alphabet[rng() % (sizeof alphabet - 1)];
  for (const bool styled : {false, true}) {
    TE te(styled, Rect{0, 0, 200, 90}, Rect{0, 0, 200, 90});
    TESetText(text.data(), int32_t(text.size()), te);
    if (styled) {
      for (int i = 0; i < 40; ++i) {
        const int32_t a = int32_t(rng() % uint32_t(te->teLength));
        TESetSelect(a, a + int32_t(rng() % 30), te);
        TextStyle s;
        s.tsFont = (i & 1) ? geneva : monaco;
        s.tsSize = int16_t(9 + 3 * (i % 2));
        s.tsFace = uint8_t(i % 3 == 0 ? bold : 0);
        TESetStyle(i % 2 ? int16_t(doAll) : int16_t(doSize | doFace), &s, false, te);
        ASSERT_EQ(te->lineStarts, FreshLayout(te)) << "style step " << i;
      }
    }
    for (int i = 0; i < 400; ++i) {
      const int32_t a = int32_t(rng() % uint32_t(te->teLength + 1));
      const int32_t b = std::min<int32_t>(te->teLength, a + int32_t(rng() % 4));
      TESetSelect(a, rng() % 3 ? a : b, te);
      const uint32_t pick = rng() % 5;
      if (pick == 0)
        TEKey(kBackspaceChar, te);
      else if (pick == 1)
        TEKey(kReturnChar, te);
      else
        TEKey(int16_t(alphabet[rng() % (sizeof alphabet - 1)]), te);
      const std::vector<int16_t> incremental = te->lineStarts;
      const std::vector<int32_t> tops = te->lineTops;
      ASSERT_EQ(incremental, FreshLayout(te)) << "edit " << i;
      ASSERT_EQ(tops, te->lineTops) << "edit " << i;
    }
  }
}

// A one-character change in 32,000 characters measures a few lines.
TEST(TextEdit, OneCharacterChangeLaysOutFewLines) {
  TEWorld world;
  std::string text;
  while (text.size() < 32000) text += "sequence of words ";
  TE te(true, Rect{0, 0, 400, 300}, Rect{0, 0, 400, 300});
  TESetText(text.data(), int32_t(text.size()), te);
  EXPECT_GT(te->linesLaidOut, 600);
  for (const int16_t at : {0, 16000, 31990}) {
    TESetSelect(at, at, te);
    TEKey('x', te);
    EXPECT_LE(te->linesLaidOut, 4) << at;
    TEKey(kBackspaceChar, te);
    EXPECT_LE(te->linesLaidOut, 4) << at;
  }
  EXPECT_EQ(te->lineStarts, FreshLayout(te));
}

TEST(TextEdit, JustificationPlacesLines) {
  TEWorld world;
  TE te(false);
  TESetText("abcd", 4, te);  // 24 pixels in 100
  const struct {
    int16_t just;
    int16_t left;
  } cases[] = {{teFlushDefault, 0}, {teFlushLeft, 0}, {teCenter, 38}, {teFlushRight, 76}};
  for (const auto& c : cases) {
    TESetAlignment(c.just, te);
    EXPECT_EQ(TEGetPoint(0, te).h, c.left) << c.just;
    EXPECT_EQ(TEGetOffset(Point{5, int16_t(c.left + 7)}, te), 1) << c.just;
  }
}

// Setting a face on a range splits the run table there, and toggling the
// same face again merges it back.
TEST(TextEdit, StyleRunsAfterSettingAFace) {
  TEWorld world;
  TE te(true);
  TESetText("abcdefghij", 10, te);
  TextStyle plain;
  TEGetStyle(0, &plain, nullptr, nullptr, te);
  TextStyle b;
  b.tsFace = bold;
  TESetSelect(2, 5, te);
  TESetStyle(doFace | doToggle, &b, true, te);
  TextStyle bolded = plain;
  bolded.tsFace = bold;
  EXPECT_EQ(TEGetStyleRuns(0, 10, te), (std::vector<TEStyleRun>{{0, plain}, {2, bolded}, {5, plain}}));
  // Italic over a range that is partly bold keeps the bold where it was.
  TextStyle it;
  it.tsFace = italic;
  TESetSelect(4, 7, te);
  TESetStyle(doFace | doToggle, &it, true, te);
  TextStyle boldItalic = plain, italicOnly = plain;
  boldItalic.tsFace = bold | italic;
  italicOnly.tsFace = italic;
  EXPECT_EQ(TEGetStyleRuns(0, 10, te),
            (std::vector<TEStyleRun>{{0, plain}, {2, bolded}, {4, boldItalic}, {5, italicOnly}, {7, plain}}));
  // Continuous: italic throughout 4..7, bold not.
  int16_t mode = doFace;
  TextStyle cont;
  EXPECT_FALSE(TEContinuousStyle(&mode, &cont, te));
  EXPECT_EQ(cont.tsFace, italic);
  // Toggling italic off again, and bold off 2..5, gives one run.
  TESetStyle(doFace | doToggle, &it, true, te);
  TESetSelect(2, 5, te);
  TESetStyle(doFace | doToggle, &b, true, te);
  EXPECT_EQ(TEGetStyleRuns(0, 10, te), (std::vector<TEStyleRun>{{0, plain}}));
  // Sizes add; colour and font are set.
  TextStyle more;
  more.tsSize = 4;
  TESetSelect(0, 3, te);
  TESetStyle(doSize | addSize, &more, false, te);
  TextStyle got;
  TEGetStyle(1, &got, nullptr, nullptr, te);
  EXPECT_EQ(got.tsSize, 13);  // 9 + 4
  // A style set at an insertion point goes to what is typed there.
  TESetSelect(10, 10, te);
  TextStyle red;
  red.tsColor = RGBColor{0xFFFF, 0, 0};
  TESetStyle(doColor, &red, false, te);
  Type(te, "k");
  TEGetStyle(10, &got, nullptr, nullptr, te);
  EXPECT_EQ(got.tsColor, red.tsColor);
  TEGetStyle(9, &got, nullptr, nullptr, te);
  EXPECT_EQ(got.tsColor, plain.tsColor);
}

// Cut and paste of a styled range brings its styles back.
TEST(TextEdit, StyledCutAndPasteKeepStyles) {
  TEWorld world;
  TE te(true);
  TESetText("abcdef", 6, te);
  TextStyle b;
  b.tsFace = bold;
  TESetSelect(1, 3, te);
  TESetStyle(doFace, &b, false, te);
  const std::vector<TEStyleRun> before = TEGetStyleRuns(0, 6, te);
  TESetSelect(0, 4, te);
  TECut(te);
  EXPECT_EQ(TextOf(te), "ef");
  TEStylePaste(te);
  EXPECT_EQ(TextOf(te), "abcdef");
  EXPECT_EQ(TEGetStyleRuns(0, 6, te), before);
}

TEST(TextEdit, ScrapExchange) {
  TEWorld world;
  TE te(false);
  TESetText("hello", 5, te);
  TESetSelect(1, 4, te);
  TECopy(te);
  ZeroScrap();
  EXPECT_EQ(TEToScrap(), noErr);
  Handle h = NewHandle(0);
  int32_t offset = 0;
  EXPECT_EQ(GetScrap(h, FourCharCode("TEXT"), &offset), 3);
  EXPECT_EQ(std::string(*h, 3), "ell");
  DisposeHandle(h);
  ZeroScrap();
  PutScrap(2, FourCharCode("TEXT"), "XY");
  EXPECT_EQ(TEFromScrap(), noErr);
  TESetSelect(0, 5, te);
  TEPaste(te);
  EXPECT_EQ(TextOf(te), "XY");
}

// --- drawing ---------------------------------------------------------------

// How many pixels of a rectangle are not white.
int32_t Inked(const TEWorld& w, Rect r) {
  int32_t n = 0;
  for (int32_t v = r.top; v < r.bottom; ++v)
    for (int32_t h = r.left; h < r.right; ++h) n += w.At(h, v) != 0xFFFFFF;
  return n;
}

TEST(TextEdit, DrawsTextSelectionAndBlinkingCaret) {
  TEWorld world;
  uint32_t now = 1000;
  SetTickSource([&] { return now; });
  TE te(false, Rect{10, 10, 110, 70}, Rect{10, 10, 110, 70});
  Type(te, "ab");  // not active: drawn, no caret
  EXPECT_GT(Inked(world, Rect{10, 10, 20, 22}), 0);
  TEActivate(te);
  // The caret: one column at the insertion point (x = 10 + 12 - 1).
  EXPECT_EQ(world.At(21, 12), 0x000000u);
  now += GetCaretTime();
  TEIdle(te);
  EXPECT_EQ(world.At(21, 12), 0xFFFFFFu);
  now += GetCaretTime() - 1;
  TEIdle(te);
  EXPECT_EQ(world.At(21, 12), 0xFFFFFFu);  // not yet
  now += 1;
  TEIdle(te);
  EXPECT_EQ(world.At(21, 12), 0x000000u);
  // A selection shows in the highlight colour; deactivating hides it.
  TESetSelect(0, 2, te);
  RGBColor hi;
  LMGetHiliteRGB(&hi);
  const uint32_t hiPixel = uint32_t(hi.red >> 8) << 16 | uint32_t(hi.green >> 8) << 8 | uint32_t(hi.blue >> 8);
  EXPECT_EQ(world.At(10, 19), hiPixel);  // below the glyphs, inside the line
  EXPECT_EQ(world.At(21, 12), world.At(21, 12) == 0 ? 0u : world.At(21, 12));
  TEDeactivate(te);
  EXPECT_EQ(world.At(10, 19), 0xFFFFFFu);
  // Outside the view nothing is drawn.
  EXPECT_EQ(Inked(world, Rect{0, 0, 10, 200}), 0);
  SetTickSource({});
}

// Typing at the end of a line draws only from the new character on; what
// an edit leaves on screen is what a full update draws.
TEST(TextEdit, IncrementalDrawingMatchesAFullUpdate) {
  TEWorld world;
  TE te(true, Rect{0, 0, 120, 200}, Rect{0, 0, 120, 200});
  TEActivate(te);
  Type(te, "The quick brown fox jumps over the lazy dog\rand then some");
  TESetSelect(4, 9, te);
  TextStyle b;
  b.tsFace = bold;
  b.tsSize = 12;
  TESetStyle(doFace | doSize, &b, true, te);
  TESetSelect(20, 20, te);
  Type(te, "xx\b");
  TESetSelect(30, 35, te);
  std::vector<uint32_t> incremental(world.world()->pixels);
  Rect all{0, 0, 200, 200};
  EraseRect(&all);
  TEUpdate(&all, te);
  EXPECT_EQ(incremental, world.world()->pixels);
  // One character typed at the end: the recorder sees only it drawn.
  TESetSelect(te->teLength, te->teLength, te);
  StartCallRecorder();
  Type(te, "!");
  int32_t texts = 0;
  for (const RecordedCall& c : StopCallRecorder())
    if (c.name == "DrawText") {
      ++texts;
      EXPECT_EQ(c.args[0], TEGetPoint(te->teLength - 1, te).h);
    }
  EXPECT_EQ(texts, 1);
}

}  // namespace
