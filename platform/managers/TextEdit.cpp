#include "platform/managers/TextEdit.h"

#include "platform/managers/Scrap.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/Time.h"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace {

constexpr uint8_t kCR = 13;

// ---- measuring ----------------------------------------------------------

// The widths and vertical figures of one font, size and face. A width is
// measured when a character of the style is first measured: a record of a
// few characters then never renders the font's other glyphs.
struct StyleMetrics {
  int16_t font = 0, size = 0;
  uint8_t face = 0;
  int16_t widths[256] = {0};
  std::bitset<256> measured;
  int16_t ascent = 0, descent = 0, leading = 0;
};

// Runs `measure` in a small world of its own with the style's font, size
// and face, so that measuring never depends on (or disturbs) the port being
// drawn.
template <class Measure>
void MeasureInStyle(const StyleMetrics& m, Measure&& measure) {
  CGrafPtr savedPort;
  GDHandle savedDevice;
  GetGWorld(&savedPort, &savedDevice);
  GWorldPtr world = nullptr;
  const Rect one{0, 0, 1, 1};
  if (NewGWorld(&world, 32, &one, nullptr, nullptr, 0) != noErr) return;
  SetGWorld(world, nullptr);
  TextFont(m.font);
  TextSize(m.size);
  TextFace(m.face);
  measure();
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(world);
}

// Kept once per style.
StyleMetrics& MetricsOf(const TextStyle& style) {
  static std::map<std::tuple<int16_t, int16_t, uint8_t>, std::unique_ptr<StyleMetrics>> cache;
  // Only bold changes widths; the other faces draw over the same cells.
  auto& slot = cache[{style.tsFont, style.tsSize, uint8_t(style.tsFace & bold)}];
  if (slot) return *slot;
  slot = std::make_unique<StyleMetrics>();
  StyleMetrics& m = *slot;
  m.font = style.tsFont;
  m.size = style.tsSize;
  m.face = uint8_t(style.tsFace & bold);
  MeasureInStyle(m, [&] {
    FontInfo fi;
    GetFontInfo(&fi);
    m.ascent = fi.ascent;
    m.descent = fi.descent;
    m.leading = fi.leading;
  });
  return m;
}

int32_t WidthOf(StyleMetrics& m, uint8_t c) {
  if (!m.measured[c]) {
    MeasureInStyle(m, [&] { m.widths[c] = CharWidth(int16_t(c)); });
    m.measured[c] = true;
  }
  return m.widths[c];
}

const uint8_t* TextOf(const TERec& te) { return reinterpret_cast<const uint8_t*>(*te.hText); }

// ---- style runs ---------------------------------------------------------

// The run holding offset `at` (the last run for the end of the text).
size_t RunIndexAt(const TERec& te, int32_t at) {
  auto it = std::upper_bound(te.runs.begin(), te.runs.end(), at,
                             [](int32_t a, const TEStyleRun& r) { return a < r.start; });
  return it == te.runs.begin() ? 0 : size_t(it - te.runs.begin()) - 1;
}

const TextStyle& StyleAt(const TERec& te, int32_t at) { return te.runs[RunIndexAt(te, at)].style; }

// Where run i ends.
int32_t RunEnd(const TERec& te, size_t i) { return i + 1 < te.runs.size() ? te.runs[i + 1].start : te.teLength; }

// Empty runs go, neighbours of one style merge, and an empty text keeps
// one run (the style the next typed character takes).
void NormaliseRuns(TERec& te) {
  std::vector<TEStyleRun> out;
  for (size_t i = 0; i < te.runs.size(); ++i) {
    const TEStyleRun& r = te.runs[i];
    if (r.start >= te.teLength && !(te.teLength == 0 && out.empty())) continue;
    if (i + 1 < te.runs.size() && te.runs[i + 1].start <= r.start) continue;
    if (!out.empty() && out.back().style == r.style) continue;
    out.push_back(r);
  }
  if (out.empty()) out.push_back({0, te.runs.empty() ? TextStyle{} : te.runs.front().style});
  out.front().start = 0;
  te.runs = std::move(out);
}

// Makes a run start at `at` (within the text).
void SplitRunAt(TERec& te, int32_t at) {
  if (at <= 0 || at >= te.teLength) return;
  const size_t i = RunIndexAt(te, at);
  if (te.runs[i].start == at) return;
  te.runs.insert(te.runs.begin() + long(i) + 1, TEStyleRun{int16_t(at), te.runs[i].style});
}

// ---- port state ---------------------------------------------------------

// Makes the record's port current with the view as its clip (within the
// port's own clip and `within`), and puts back the port, its clip, text
// settings and colours when it goes.
class DrawScope {
 public:
  DrawScope(const TERec& te, const Rect* within = nullptr) {
    GetPort(&fSaved);
    fOk = te.inPort != nullptr;
    if (!fOk) return;
    SetPort(te.inPort);
    fClip = NewRgn();
    if (!fClip) {
      fOk = false;
      return;
    }
    GetClip(fClip);
    GrafPtr p = te.inPort;
    fFont = p->txFont;
    fFace = p->txFace;
    fSize = p->txSize;
    fMode = p->txMode;
    fFore = p->rgbFgColor;
    fBack = p->rgbBkColor;
    GetPenState(&fPen);
    Rect r = te.viewRect;
    if (within) SectRect(&r, within, &r);
    RgnHandle area = NewRgn();
    if (area) {
      RectRgn(area, &r);
      SectRgn(area, fClip, area);
      SetClip(area);
      DisposeRgn(area);
    }
    TextMode(srcOr);
  }
  ~DrawScope() {
    if (fClip) {
      SetClip(fClip);
      DisposeRgn(fClip);
      TextFont(fFont);
      TextFace(fFace);
      TextSize(fSize);
      TextMode(fMode);
      RGBForeColor(&fFore);
      RGBBackColor(&fBack);
      SetPenState(&fPen);
    }
    SetPort(fSaved);
  }
  DrawScope(const DrawScope&) = delete;
  DrawScope& operator=(const DrawScope&) = delete;
  bool ok() const { return fOk; }

 private:
  GrafPtr fSaved = nullptr;
  bool fOk = false;
  RgnHandle fClip = nullptr;
  int16_t fFont = 0, fSize = 0, fMode = 0;
  uint8_t fFace = 0;
  RGBColor fFore, fBack;
  PenState fPen;
};

// ---- layout -------------------------------------------------------------

// Width of characters from .. to - 1.
int32_t Width(const TERec& te, int32_t from, int32_t to) {
  const uint8_t* text = TextOf(te);
  int32_t w = 0;
  size_t r = RunIndexAt(te, from);
  for (int32_t i = from; i < to; ++r) {
    const int32_t end = std::min(RunEnd(te, r), to);
    StyleMetrics& m = MetricsOf(te.runs[r].style);
    for (; i < end; ++i) w += WidthOf(m, text[i]);
  }
  return w;
}

// Where the line that starts at `start` ends (the next line's start): after
// a return, or before the first character that crosses the right edge, at
// the last blank before it when there is one on the line.
int32_t LineEnd(const TERec& te, int32_t start) {
  const uint8_t* text = TextOf(te);
  const int32_t len = te.teLength;
  if (te.crOnly) {
    const void* cr = std::memchr(text + start, kCR, size_t(len - start));
    return cr ? int32_t(static_cast<const uint8_t*>(cr) - text) + 1 : len;
  }
  const int32_t room = te.destRect.right - te.destRect.left;
  int32_t w = 0, lastBreak = -1;
  size_t r = RunIndexAt(te, start);
  for (int32_t i = start; i < len; ++r) {
    const int32_t end = RunEnd(te, r);
    StyleMetrics& m = MetricsOf(te.runs[r].style);
    for (; i < end; ++i) {
      const uint8_t c = text[i];
      if (c == kCR) return i + 1;
      w += WidthOf(m, c);
      if (c == ' ') {
        lastBreak = i + 1;  // blanks hang past the edge
        continue;
      }
      if (w > room && i > start) return lastBreak > start ? lastBreak : i;
    }
  }
  return len;
}

// The line starts of the text from `start` (a line start) to its end,
// after `starts` already holds `start`.
void LayOutFrom(const TERec& te, int32_t start, std::vector<int16_t>& starts) {
  int32_t p = start;
  while (p < te.teLength) {
    p = LineEnd(te, p);
    starts.push_back(int16_t(p));
  }
}

// The empty last line of a text that is empty or ends with a return.
void AddLastLine(const TERec& te, std::vector<int16_t>& starts) {
  if (te.teLength == 0 || TextOf(te)[te.teLength - 1] == kCR) starts.push_back(te.teLength);
}

// Height and ascent of line i.
void LineFigures(const TERec& te, int32_t i, int16_t* height, int16_t* ascent) {
  if (!te.styled) {
    *height = te.lineHeight;
    *ascent = te.fontAscent;
    return;
  }
  const int32_t from = te.lineStarts[size_t(i)], to = te.lineStarts[size_t(i) + 1];
  int16_t a = 0, rest = 0;
  // An empty line has the height of the style at its place.
  size_t r = RunIndexAt(te, from == to && from > 0 ? from - 1 : from);
  do {
    const StyleMetrics& m = MetricsOf(te.runs[r].style);
    a = std::max(a, m.ascent);
    rest = std::max<int16_t>(rest, int16_t(m.descent + m.leading));
    ++r;
  } while (r < te.runs.size() && te.runs[r].start < to);
  *height = int16_t(a + rest);
  *ascent = a;
}

// Heights, ascents and tops of lines from `first` on (those before keep
// theirs; lines whose figures were kept are passed in `keptFrom` with the
// old vectors, from which they are copied).
void FigureLines(TERec& te, int32_t first) {
  const auto n = size_t(te.nLines);
  te.lineTops.resize(n + 1);
  te.lineAscents.resize(n);
  int32_t top = first > 0 ? te.lineTops[size_t(first)] : 0;
  for (size_t i = size_t(first); i < n; ++i) {
    int16_t h, a;
    LineFigures(te, int32_t(i), &h, &a);
    te.lineTops[i] = top;
    te.lineAscents[i] = a;
    top += h;
  }
  te.lineTops[n] = top;
  if (te.styled && n > 0) te.fontAscent = te.lineAscents[0];
}

int32_t LineHeightOf(const TERec& te, int32_t i) { return te.lineTops[size_t(i) + 1] - te.lineTops[size_t(i)]; }

void SetStarts(TERec& te, std::vector<int16_t> starts) {
  te.lineStarts = std::move(starts);
  te.nLines = int16_t(te.lineStarts.size() - 1);
}

// What an edit changed on screen: the lines to draw again, the offset in
// the first of them from which it changed, and whether everything below
// moved.
struct Damage {
  int32_t firstLine = 0;
  int32_t lastLine = -1;
  int32_t fromOffset = -1;  // -1: the whole first line
  bool below = false;
};

// Lays out again after characters from .. from + removed - 1 became
// `inserted` characters (or their styles changed: removed == inserted).
Damage Relayout(TERec& te, int32_t from, int32_t removed, int32_t inserted) {
  const std::vector<int16_t> old = te.lineStarts;
  const std::vector<int32_t> oldTops = te.lineTops;
  const int32_t oldLines = te.nLines;
  const int32_t delta = inserted - removed;
  const int32_t oldEditEnd = from + removed, newEditEnd = from + inserted;
  // The line of the change; the two lines before it may take part of it
  // (a word that shrank moves up; a line broken inside a long word ends
  // where the next one overflowed).
  const int32_t k = int32_t(std::upper_bound(old.begin(), old.end() - 1, from) - old.begin()) - 1;
  const int32_t j = std::max(0, k - 2);
  std::vector<int16_t> starts(old.begin(), old.begin() + j + 1);
  int32_t p = starts.back();
  int32_t syncLine = -1;  // the first line kept as it was
  while (p < te.teLength) {
    p = LineEnd(te, p);
    starts.push_back(int16_t(p));
    if (p >= te.teLength || p < newEditEnd) continue;
    // From a line that starts where a line started before, past the
    // change, the rest is as it was.
    const auto it = std::lower_bound(old.begin(), old.end(), int16_t(p - delta));
    if (it != old.end() && *it == p - delta && *it >= oldEditEnd) {
      syncLine = int32_t(starts.size()) - 1;
      for (auto rest = it + 1; rest != old.end(); ++rest) starts.push_back(int16_t(*rest + delta));
      break;
    }
  }
  if (syncLine < 0) AddLastLine(te, starts);
  te.linesLaidOut = (syncLine < 0 ? int32_t(starts.size()) - 1 : syncLine) - j;
  const int32_t newK = int32_t(std::upper_bound(starts.begin(), starts.end() - 1, from) - starts.begin()) - 1;
  // The first line whose extent changed, or else the one with the change.
  int32_t first = newK;
  for (int32_t i = j; i < newK; ++i)
    if (starts[size_t(i) + 1] != old[size_t(i) + 1]) {
      first = i;
      break;
    }
  SetStarts(te, std::move(starts));
  FigureLines(te, j);
  Damage d;
  d.firstLine = first;
  if (syncLine >= 0 && te.nLines == oldLines && te.lineTops.back() == oldTops.back()) {
    // The kept lines show what they showed, where they showed it.
    d.lastLine = syncLine - 1;
  } else {
    d.lastLine = te.nLines - 1;
    // Below the text was blank; only a text that got shorter leaves lines
    // to erase.
    d.below = te.lineTops.back() < oldTops.back();
  }
  // Typing on a left-aligned line that kept its place: only what follows
  // the change moves (unless an italic character before it leans over).
  const size_t nk = size_t(newK);
  if (first == newK && (te.just == teFlushDefault || te.just == teFlushLeft) && nk + 1 < oldTops.size() &&
      te.lineStarts[nk] == old[nk] && te.lineTops[nk] == oldTops[nk] &&
      LineHeightOf(te, newK) == oldTops[nk + 1] - oldTops[nk] &&
      (from == 0 || !(StyleAt(te, from - 1).tsFace & italic)))
    d.fromOffset = from;
  return d;
}

void LayOutAll(TERec& te) {
  std::vector<int16_t> starts{0};
  LayOutFrom(te, 0, starts);
  AddLastLine(te, starts);
  SetStarts(te, std::move(starts));
  FigureLines(te, 0);
  te.linesLaidOut = te.nLines;
}

// ---- geometry -----------------------------------------------------------

int32_t LineOf(const TERec& te, int32_t offset) {
  const auto begin = te.lineStarts.begin(), end = te.lineStarts.end() - 1;
  return std::max<int32_t>(0, int32_t(std::upper_bound(begin, end, offset) - begin) - 1);
}

// The end of what line i shows: without its return and without blanks
// hanging at its end (for justification).
int32_t ShownEnd(const TERec& te, int32_t i, bool withoutBlanks) {
  const uint8_t* text = TextOf(te);
  const int32_t from = te.lineStarts[size_t(i)];
  int32_t to = te.lineStarts[size_t(i) + 1];
  if (to > from && text[to - 1] == kCR) --to;
  if (withoutBlanks)
    while (to > from && text[to - 1] == ' ') --to;
  return to;
}

int32_t LineLeft(const TERec& te, int32_t i) {
  const int32_t left = te.destRect.left;
  if (te.just == teFlushDefault || te.just == teFlushLeft) return left;
  const int32_t room = te.destRect.right - te.destRect.left;
  const int32_t w = Width(te, te.lineStarts[size_t(i)], ShownEnd(te, i, true));
  return te.just == teCenter ? left + (room - w) / 2 : left + room - w;
}

int32_t XOf(const TERec& te, int32_t line, int32_t offset) {
  return LineLeft(te, line) + Width(te, te.lineStarts[size_t(line)], offset);
}

int16_t Clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }

Rect LineRect(const TERec& te, int32_t i) {
  const int32_t top = te.destRect.top + te.lineTops[size_t(i)];
  return Rect{Clamp16(top), Clamp16(std::min<int32_t>(te.viewRect.left, te.destRect.left)),
              Clamp16(top + LineHeightOf(te, i)), Clamp16(std::max<int32_t>(te.viewRect.right, te.destRect.right))};
}

// The caret's rectangle: one pixel left of the insertion point's character
// (on it at the left edge), the height of its line.
Rect CaretRect(const TERec& te) {
  const int32_t line = LineOf(te, te.selStart);
  const int32_t x = XOf(te, line, te.selStart);
  const Rect lr = LineRect(te, line);
  const int32_t left = x > te.destRect.left ? x - 1 : x;
  return Rect{lr.top, Clamp16(left), lr.bottom, Clamp16(left + 1)};
}

// ---- drawing ------------------------------------------------------------

void InvertHilite(const Rect& r) {
  LMSetHiliteMode(uint8_t(LMGetHiliteMode() & ~(1u << pHiliteBit)));
  InvertRect(&r);
}

// Draws line i (from `fromOffset` on when it is within the line) with its
// part of the selection.
void DrawLine(const TERec& te, int32_t i, int32_t fromOffset) {
  const Rect lr = LineRect(te, i);
  if (lr.bottom <= te.viewRect.top || lr.top >= te.viewRect.bottom) return;
  const int32_t from = te.lineStarts[size_t(i)];
  const int32_t to = ShownEnd(te, i, false);
  const int32_t start = fromOffset > from ? std::min(fromOffset, to) : from;
  const int32_t x0 = XOf(te, i, start);
  Rect erase = lr;
  if (start > from) erase.left = Clamp16(x0);
  EraseRect(&erase);
  const uint8_t* text = TextOf(te);
  const int32_t baseline = lr.top + te.lineAscents[size_t(i)];
  MoveTo(Clamp16(x0), Clamp16(baseline));
  size_t r = RunIndexAt(te, start);
  for (int32_t p = start; p < to; ++r) {
    const int32_t end = std::min(RunEnd(te, r), to);
    const TextStyle& s = te.runs[r].style;
    TextFont(s.tsFont);
    TextSize(s.tsSize);
    TextFace(s.tsFace);
    RGBForeColor(&s.tsColor);
    DrawText(text, int16_t(p), int16_t(end - p));
    p = end;
  }
  if (!te.active) return;
  const int32_t s0 = te.selStart, s1 = te.selEnd, lineEnd = te.lineStarts[size_t(i) + 1];
  if (s0 == s1 || s0 >= lineEnd || s1 <= from) return;
  Rect h = lr;
  h.left = Clamp16(std::max(XOf(te, i, std::max(s0, from)), int32_t(erase.left)));
  // A selection that takes the line's return or runs on to the next line
  // shows to the right edge.
  h.right = s1 > to ? lr.right : Clamp16(XOf(te, i, s1));
  if (h.right > h.left) InvertHilite(h);
}

void DrawLines(const TERec& te, int32_t first, int32_t last, int32_t fromOffset, bool below) {
  if (te.drawingOff) return;
  DrawScope scope(te);
  if (!scope.ok()) return;
  RGBBackColor(&te.backColor);
  first = std::max(first, 0);
  last = std::min<int32_t>(last, te.nLines - 1);
  for (int32_t i = first; i <= last; ++i) DrawLine(te, i, i == first ? fromOffset : -1);
  if (below) {
    Rect rest = te.viewRect;
    rest.top = Clamp16(std::max<int32_t>(rest.top, te.destRect.top + te.lineTops.back()));
    if (rest.top < rest.bottom) EraseRect(&rest);
  }
}

void InvertCaret(TERec& te) {
  if (te.drawingOff) return;
  DrawScope scope(te);
  if (!scope.ok()) return;
  const Rect r = CaretRect(te);
  InvertRect(&r);
}

void HideCaret(TERec& te) {
  if (te.caretState) InvertCaret(te);
  te.caretState = false;
}

void ShowCaret(TERec& te) {
  te.caretTime = TickCount();
  if (!te.active || te.selStart != te.selEnd || te.caretState) return;
  InvertCaret(te);
  te.caretState = true;
}

// Draws again the lines that show characters a .. b.
void DrawSpan(TERec& te, int32_t a, int32_t b) {
  DrawLines(te, LineOf(te, std::min(a, b)), LineOf(te, std::max(a, b)), -1, false);
}

// Moves the selection, drawing what changed.
void MoveSelection(TERec& te, int32_t a, int32_t b) {
  a = std::clamp<int32_t>(a, 0, te.teLength);
  b = std::clamp<int32_t>(b, 0, te.teLength);
  if (a > b) std::swap(a, b);
  if (a == te.selStart && b == te.selEnd) return;
  HideCaret(te);
  const int32_t oldA = te.selStart, oldB = te.selEnd;
  te.selStart = int16_t(a);
  te.selEnd = int16_t(b);
  te.hasNullStyle = false;
  if (te.active) {
    if (oldA != oldB) DrawSpan(te, oldA, oldB);
    if (a != b) DrawSpan(te, a, b);
  }
  ShowCaret(te);
}

// ---- editing ------------------------------------------------------------

// The style typed characters take: the one set at the insertion point,
// else that of the selection's first character, else of the character
// before it.
TextStyle TypingStyle(const TERec& te) {
  if (te.hasNullStyle) return te.nullStyle;
  if (te.selStart < te.selEnd || te.selStart == 0) return StyleAt(te, te.selStart);
  return StyleAt(te, te.selStart - 1);
}

// Replaces the selection by `count` characters whose styles are `styles`
// (offsets relative to the inserted text) and draws what changed.
// False (nothing changed) when the text would grow past kTEMaxLength or
// memory runs out.
bool Replace(TERec& te, const uint8_t* chars, int32_t count, const std::vector<TEStyleRun>& styles) {
  const int32_t from = te.selStart, removed = te.selEnd - te.selStart;
  const int32_t newLength = te.teLength - removed + count;
  if (newLength > kTEMaxLength) return false;
  if (count > removed) {
    SetHandleSize(te.hText, newLength);
    if (MemError() != noErr) return false;
  }
  HideCaret(te);
  char* text = *te.hText;
  std::memmove(text + from + count, text + from + removed, size_t(te.teLength - from - removed));
  if (count) std::memcpy(text + from, chars, size_t(count));
  if (count < removed) SetHandleSize(te.hText, newLength);  // shrinking never fails
  // The runs: those of the removed characters go, the inserted ones come.
  const int32_t oldLength = te.teLength;
  SplitRunAt(te, from);
  SplitRunAt(te, from + removed);
  std::vector<TEStyleRun> runs;
  for (const TEStyleRun& r : te.runs) {
    if (r.start < from)
      runs.push_back(r);
    else if (r.start >= from + removed && r.start < oldLength)
      runs.push_back({int16_t(r.start + count - removed), r.style});
    else if (r.start == 0 && oldLength == 0)
      runs.push_back({int16_t(count), r.style});  // the empty text's style
  }
  for (const TEStyleRun& s : styles)
    if (s.start < count) runs.push_back({int16_t(from + s.start), te.styled ? s.style : te.runs.front().style});
  std::stable_sort(runs.begin(), runs.end(), [](const TEStyleRun& a, const TEStyleRun& b) { return a.start < b.start; });
  const TextStyle emptyStyle = te.runs.front().style;
  te.runs = std::move(runs);
  if (te.runs.empty()) te.runs.push_back({0, emptyStyle});
  te.teLength = int16_t(newLength);
  NormaliseRuns(te);
  te.selStart = te.selEnd = int16_t(from + count);
  te.hasNullStyle = false;
  const Damage d = Relayout(te, from, removed, count);
  DrawLines(te, d.firstLine, d.lastLine, d.fromOffset, d.below);
  ShowCaret(te);
  return true;
}

bool ReplaceWithStyle(TERec& te, const uint8_t* chars, int32_t count, const TextStyle& style) {
  return Replace(te, chars, count, {TEStyleRun{0, style}});
}

// The private scrap: text and, from a styled record, its runs.
struct TEScrap {
  Handle text = nullptr;
  std::vector<TEStyleRun> runs;
};
TEScrap& Scrap() {
  static TEScrap s;
  if (!s.text) s.text = NewHandle(0);
  return s;
}
// Seam: an empty private scrap.
const SeamReset kTEScrapSeam(kManagerSeams, [] {
  SetHandleSize(Scrap().text, 0);
  Scrap().runs.clear();
});

bool IsWordChar(uint8_t c) { return std::isalnum(c) || c >= 0x80 || c == '_'; }

}  // namespace

// ---- records --------------------------------------------------------------

namespace {
TEHandle NewRecord(const Rect* destRect, const Rect* viewRect, bool styled) {
  auto te = std::make_unique<TERec>();
  te->hText = NewHandle(0);
  if (!te->hText) return nullptr;
  te->destRect = *destRect;
  te->viewRect = *viewRect;
  GetPort(&te->inPort);
  TextStyle s;
  if (te->inPort) {
    s.tsFont = te->inPort->txFont;
    s.tsFace = te->inPort->txFace;
    s.tsSize = te->inPort->txSize;
    s.tsColor = te->inPort->rgbFgColor;
  }
  te->txFont = s.tsFont;
  te->txFace = s.tsFace;
  te->txSize = s.tsSize;
  te->styled = styled;
  te->runs.push_back({0, s});
  const StyleMetrics& m = MetricsOf(s);
  te->fontAscent = m.ascent;
  te->lineHeight = styled ? -1 : int16_t(m.ascent + m.descent + m.leading);
  if (!styled) te->lineHeight = int16_t(m.ascent + m.descent + m.leading);
  LayOutAll(*te);
  return te.release();
}
}  // namespace

TEHandle TENew(const Rect* destRect, const Rect* viewRect) { return NewRecord(destRect, viewRect, false); }
TEHandle TEStyleNew(const Rect* destRect, const Rect* viewRect) { return NewRecord(destRect, viewRect, true); }

void TEDispose(TEHandle te) {
  if (!te) return;
  DisposeHandle(te->hText);
  delete te;
}

void TESetText(const void* text, int32_t length, TEHandle te) {
  length = std::clamp<int32_t>(length, 0, kTEMaxLength);
  SetHandleSize(te->hText, length);
  if (MemError() != noErr) return;
  if (length) std::memcpy(*te->hText, text, size_t(length));
  te->caretState = false;
  te->teLength = int16_t(length);
  te->runs.resize(1);
  te->runs.front().start = 0;
  te->selStart = te->selEnd = int16_t(length);
  te->hasNullStyle = false;
  LayOutAll(*te);
}

Handle TEGetText(TEHandle te) { return te->hText; }

void TESetSelect(int32_t selStart, int32_t selEnd, TEHandle te) {
  MoveSelection(*te, selStart, selEnd);
  te->anchor = te->selStart;
}

void TEActivate(TEHandle te) {
  if (te->active) return;
  te->active = true;
  if (te->selStart != te->selEnd) DrawSpan(*te, te->selStart, te->selEnd);
  ShowCaret(*te);
}

void TEDeactivate(TEHandle te) {
  if (!te->active) return;
  HideCaret(*te);
  te->active = false;
  if (te->selStart != te->selEnd) DrawSpan(*te, te->selStart, te->selEnd);
}

void TEIdle(TEHandle te) {
  if (!te->active || te->selStart != te->selEnd) return;
  const uint32_t now = TickCount();
  if (now - te->caretTime < GetCaretTime()) return;
  InvertCaret(*te);
  te->caretState = !te->caretState;
  te->caretTime = now;
}

void TEKey(int16_t key, TEHandle te) {
  TERec& t = *te;
  const uint8_t c = uint8_t(key);
  switch (c) {
    case kBackspaceChar:
      if (t.selStart == t.selEnd) {
        if (t.selStart == 0) return;
        t.selStart = int16_t(t.selStart - 1);
      }
      Replace(t, nullptr, 0, {});
      return;
    case kDeleteChar:
      if (t.selStart == t.selEnd) {
        if (t.selEnd == t.teLength) return;
        t.selEnd = int16_t(t.selEnd + 1);
      }
      Replace(t, nullptr, 0, {});
      return;
    case kLeftArrowChar:
      MoveSelection(t, t.selStart == t.selEnd ? t.selStart - 1 : t.selStart, t.selStart == t.selEnd ? t.selStart - 1 : t.selStart);
      t.anchor = t.selStart;
      return;
    case kRightArrowChar:
      MoveSelection(t, t.selStart == t.selEnd ? t.selEnd + 1 : t.selEnd, t.selStart == t.selEnd ? t.selEnd + 1 : t.selEnd);
      t.anchor = t.selStart;
      return;
    case kUpArrowChar:
    case kDownArrowChar: {
      const int32_t line = LineOf(t, c == kUpArrowChar ? t.selStart : t.selEnd);
      const int32_t target = line + (c == kUpArrowChar ? -1 : 1);
      int32_t at;
      if (target < 0)
        at = 0;
      else if (target >= t.nLines)
        at = t.teLength;
      else {
        const Point p = TEGetPoint(c == kUpArrowChar ? t.selStart : t.selEnd, te);
        at = TEGetOffset(Point{Clamp16(t.destRect.top + t.lineTops[size_t(target)]), p.h}, te);
      }
      MoveSelection(t, at, at);
      t.anchor = t.selStart;
      return;
    }
    default:
      ReplaceWithStyle(t, &c, 1, TypingStyle(t));
  }
}

void TEClick(Point pt, bool extend, TEHandle te) {
  TERec& t = *te;
  const int32_t at = TEGetOffset(pt, te);
  const uint32_t now = TickCount();
  if (extend) {
    // The end farther from the click stays.
    t.anchor = std::abs(at - t.selStart) > std::abs(at - t.selEnd) ? t.selStart : t.selEnd;
    MoveSelection(t, t.anchor, at);
  } else if (at == t.clickOffset && now - t.clickTime <= GetDblTime()) {
    const uint8_t* text = TextOf(t);
    int32_t a = at, b = at;
    while (a > 0 && IsWordChar(text[a - 1])) --a;
    while (b < t.teLength && IsWordChar(text[b])) ++b;
    MoveSelection(t, a, b);
    t.anchor = int16_t(a);
  } else {
    MoveSelection(t, at, at);
    t.anchor = int16_t(at);
  }
  t.clickOffset = int16_t(at);
  t.clickTime = now;
}

void TECopy(TEHandle te) {
  TEScrap& s = Scrap();
  const int32_t n = te->selEnd - te->selStart;
  SetHandleSize(s.text, n);
  if (MemError() != noErr) return;
  if (n) std::memcpy(*s.text, *te->hText + te->selStart, size_t(n));
  s.runs = TEGetStyleRuns(te->selStart, te->selEnd, te);
}

void TECut(TEHandle te) {
  TECopy(te);
  TEDelete(te);
}

void TEDelete(TEHandle te) {
  if (te->selStart != te->selEnd) Replace(*te, nullptr, 0, {});
}

void TEPaste(TEHandle te) {
  TEScrap& s = Scrap();
  ReplaceWithStyle(*te, reinterpret_cast<const uint8_t*>(*s.text), GetHandleSize(s.text), TypingStyle(*te));
}

void TEStylePaste(TEHandle te) {
  TEScrap& s = Scrap();
  const int32_t n = GetHandleSize(s.text);
  if (!te->styled || s.runs.empty())
    ReplaceWithStyle(*te, reinterpret_cast<const uint8_t*>(*s.text), n, TypingStyle(*te));
  else
    Replace(*te, reinterpret_cast<const uint8_t*>(*s.text), n, s.runs);
}

void TEInsert(const void* text, int32_t length, TEHandle te) {
  if (length <= 0) return;
  const int16_t a = te->selStart, b = te->selEnd;
  const TextStyle style = StyleAt(*te, a > 0 ? a - 1 : 0);
  te->selEnd = te->selStart;
  if (!ReplaceWithStyle(*te, static_cast<const uint8_t*>(text), length, style)) {
    te->selEnd = b;
    return;
  }
  HideCaret(*te);
  te->selStart = int16_t(a + length);
  te->selEnd = int16_t(b + length);
  if (te->selStart != te->selEnd && te->active) DrawSpan(*te, te->selStart, te->selEnd);
  ShowCaret(*te);
}

Handle TEScrapHandle() { return Scrap().text; }
int32_t TEGetScrapLength() { return GetHandleSize(Scrap().text); }

OSErr TEFromScrap() {
  TEScrap& s = Scrap();
  int32_t offset = 0;
  const int32_t n = GetScrap(s.text, FourCharCode("TEXT"), &offset);
  s.runs.clear();
  if (n < 0) {
    SetHandleSize(s.text, 0);
    return OSErr(n);
  }
  return noErr;
}

OSErr TEToScrap() {
  TEScrap& s = Scrap();
  return OSErr(PutScrap(GetHandleSize(s.text), FourCharCode("TEXT"), *s.text));
}

void TECalText(TEHandle te) { LayOutAll(*te); }

void TEScroll(int16_t dh, int16_t dv, TEHandle te) {
  if (!dh && !dv) return;
  HideCaret(*te);
  OffsetRect(&te->destRect, dh, dv);
  TEUpdate(&te->viewRect, te);
  ShowCaret(*te);
}

void TESelView(TEHandle te) {
  const Point p = TEGetPoint(te->selStart, te);
  const int32_t line = LineOf(*te, te->selStart);
  const int32_t top = te->destRect.top + te->lineTops[size_t(line)];
  const int32_t bottom = top + LineHeightOf(*te, line);
  int32_t dv = 0, dh = 0;
  if (top < te->viewRect.top)
    dv = te->viewRect.top - top;
  else if (bottom > te->viewRect.bottom)
    dv = te->viewRect.bottom - bottom;
  if (p.h < te->viewRect.left)
    dh = te->viewRect.left - p.h;
  else if (p.h >= te->viewRect.right)
    dh = te->viewRect.right - 1 - p.h;
  TEScroll(Clamp16(dh), Clamp16(dv), te);
}

void TESetAlignment(int16_t just, TEHandle te) { te->just = just; }

void TEUpdate(const Rect* rUpdate, TEHandle te) {
  if (te->drawingOff) return;
  {
    DrawScope scope(*te, rUpdate);
    if (!scope.ok()) return;
    RGBBackColor(&te->backColor);
    Rect area = te->viewRect;
    SectRect(&area, rUpdate, &area);
    for (int32_t i = 0; i < te->nLines; ++i) {
      const Rect lr = LineRect(*te, i);
      if (lr.bottom <= area.top) continue;
      if (lr.top >= area.bottom) break;
      DrawLine(*te, i, -1);
    }
    Rect rest = area;
    rest.top = Clamp16(std::max<int32_t>(rest.top, te->destRect.top + te->lineTops.back()));
    if (rest.top < rest.bottom) EraseRect(&rest);
    if (te->caretState) {
      const Rect r = CaretRect(*te);
      InvertRect(&r);
    }
  }
}

void TETextBox(const void* text, int32_t length, const Rect* box, int16_t just) {
  TEHandle te = TENew(box, box);
  if (!te) return;
  TESetText(text, length, te);
  TESetAlignment(just, te);
  TEUpdate(box, te);
  TEDispose(te);
}

int32_t TEGetHeight(int32_t endLine, int32_t startLine, TEHandle te) {
  if (startLine > endLine) std::swap(startLine, endLine);
  startLine = std::clamp<int32_t>(startLine, 1, te->nLines);
  endLine = std::clamp<int32_t>(endLine, 1, te->nLines);
  return te->lineTops[size_t(endLine)] - te->lineTops[size_t(startLine) - 1];
}

Point TEGetPoint(int16_t offset, TEHandle te) {
  const int32_t at = std::clamp<int32_t>(offset, 0, te->teLength);
  const int32_t line = LineOf(*te, at);
  return Point{Clamp16(te->destRect.top + te->lineTops[size_t(line)] + te->lineAscents[size_t(line)]),
               Clamp16(XOf(*te, line, at))};
}

int16_t TEGetOffset(Point pt, TEHandle te) {
  const TERec& t = *te;
  const int32_t y = pt.v - t.destRect.top;
  int32_t line = int32_t(std::upper_bound(t.lineTops.begin(), t.lineTops.end() - 1, y) - t.lineTops.begin()) - 1;
  line = std::clamp<int32_t>(line, 0, t.nLines - 1);
  const int32_t from = t.lineStarts[size_t(line)];
  const int32_t lineEnd = t.lineStarts[size_t(line) + 1];
  // A wrapped line's end is the next line's start; a returned line ends
  // before its return.
  const int32_t to = ShownEnd(t, line, false);
  int32_t x = LineLeft(t, line);
  const uint8_t* text = TextOf(t);
  size_t r = RunIndexAt(t, from);
  for (int32_t i = from; i < to; ++i) {
    while (r + 1 < t.runs.size() && t.runs[r + 1].start <= i) ++r;
    const int32_t w = WidthOf(MetricsOf(t.runs[r].style), text[i]);
    if (pt.h < x + w / 2 + (w & 1)) return int16_t(i);
    x += w;
  }
  return int16_t(to < lineEnd || line == t.nLines - 1 ? to : lineEnd);
}

int16_t TELineOfOffset(int16_t offset, TEHandle te) { return int16_t(LineOf(*te, offset)); }

void TESetStyle(int16_t mode, const TextStyle* style, bool redraw, TEHandle te) {
  TERec& t = *te;
  if (!t.styled) return;
  auto apply = [&](TextStyle s, bool faceThroughout) {
    if (mode & doFont) s.tsFont = style->tsFont;
    if (mode & doFace) {
      if ((mode & doToggle) && style->tsFace)
        s.tsFace = faceThroughout ? uint8_t(s.tsFace & ~style->tsFace) : uint8_t(s.tsFace | style->tsFace);
      else
        s.tsFace = style->tsFace;
    }
    if (mode & doSize) {
      const int32_t base = (mode & addSize) ? (s.tsSize > 0 ? s.tsSize : 12) + style->tsSize : style->tsSize;
      s.tsSize = int16_t(std::clamp<int32_t>(base, (mode & addSize) ? 1 : 0, 127));
    }
    if (mode & doColor) s.tsColor = style->tsColor;
    return s;
  };
  if (t.selStart == t.selEnd) {
    const TextStyle base = TypingStyle(t);
    t.nullStyle = apply(base, (base.tsFace & style->tsFace) == style->tsFace);
    t.hasNullStyle = true;
    return;
  }
  int16_t faceMode = doFace;
  TextStyle continuous = *style;
  TEContinuousStyle(&faceMode, &continuous, te);
  const bool faceThroughout = (continuous.tsFace & style->tsFace) == style->tsFace;
  SplitRunAt(t, t.selStart);
  SplitRunAt(t, t.selEnd);
  for (size_t i = 0; i < t.runs.size(); ++i)
    if (t.runs[i].start >= t.selStart && t.runs[i].start < t.selEnd) t.runs[i].style = apply(t.runs[i].style, faceThroughout);
  NormaliseRuns(t);
  HideCaret(t);
  const Damage d = Relayout(t, t.selStart, t.selEnd - t.selStart, t.selEnd - t.selStart);
  if (redraw) DrawLines(t, std::min(d.firstLine, int32_t(LineOf(t, t.selStart))), d.lastLine, -1, d.below);
  ShowCaret(t);
}

void TEGetStyle(int16_t offset, TextStyle* style, int16_t* lineHeight, int16_t* fontAscent, TEHandle te) {
  const int32_t at = std::clamp<int32_t>(offset, 0, te->teLength);
  *style = StyleAt(*te, at);
  const int32_t line = LineOf(*te, at);
  if (lineHeight) *lineHeight = int16_t(LineHeightOf(*te, line));
  if (fontAscent) *fontAscent = te->lineAscents[size_t(line)];
}

bool TEContinuousStyle(int16_t* mode, TextStyle* style, TEHandle te) {
  const TERec& t = *te;
  const int32_t a = t.selStart, b = t.selEnd;
  const TextStyle first = a == b ? TypingStyle(t) : StyleAt(t, a);
  TextStyle out = first;
  int16_t same = *mode;
  if (a < b) {
    for (size_t r = RunIndexAt(t, a); r < t.runs.size() && t.runs[r].start < b; ++r) {
      const TextStyle& s = t.runs[r].style;
      if (s.tsFont != first.tsFont) same = int16_t(same & ~doFont);
      if (s.tsSize != first.tsSize) same = int16_t(same & ~doSize);
      if (!(s.tsColor == first.tsColor)) same = int16_t(same & ~doColor);
      out.tsFace &= s.tsFace;
    }
  }
  if ((same & doFace) && out.tsFace != first.tsFace) {
    // Some faces differ: only those set throughout are answered.
  }
  const bool all = same == *mode && out.tsFace == first.tsFace;
  if (*mode & doFont) style->tsFont = out.tsFont;
  if (*mode & doFace) style->tsFace = out.tsFace;
  if (*mode & doSize) style->tsSize = out.tsSize;
  if (*mode & doColor) style->tsColor = out.tsColor;
  *mode = same;
  return all;
}

std::vector<TEStyleRun> TEGetStyleRuns(int16_t from, int16_t to, TEHandle te) {
  std::vector<TEStyleRun> out;
  from = int16_t(std::clamp<int32_t>(from, 0, te->teLength));
  to = int16_t(std::clamp<int32_t>(to, from, te->teLength));
  for (size_t r = RunIndexAt(*te, from); r < te->runs.size(); ++r) {
    const int32_t start = std::max<int32_t>(te->runs[r].start, from);
    if (start >= to && !(out.empty() && from == to)) break;
    out.push_back({int16_t(start - from), te->runs[r].style});
    if (from == to) break;
  }
  return out;
}

void TESetStyleRuns(const std::vector<TEStyleRun>& runs, TEHandle te) {
  if (!te->styled || runs.empty()) return;
  te->runs = runs;
  std::stable_sort(te->runs.begin(), te->runs.end(),
                   [](const TEStyleRun& a, const TEStyleRun& b) { return a.start < b.start; });
  NormaliseRuns(*te);
  LayOutAll(*te);
}

uint32_t GetCaretTime() { return 32; }
uint32_t GetDblTime() { return 32; }
