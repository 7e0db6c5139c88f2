// geometry-driver: answers layout questions about the sequence editor so
// that a person or a script can check its geometry at any font measures.
// One request a line on standard input, one answer a line on standard
// output (GEOMETRY.md beside this file lists them). Every answer comes from
// the editor's own code: the metric rule, the lines' layout, hit, caret and
// range rules, the stacking, the target's cut, the consensus rectangles and
// the notebook's tab strip. Where those need a font, the request gives the
// character width w and the line height r, which are set directly, and the
// layout runs over a plain sequence of the given length.
#include "converter/documents/DNAEditorParameters.h"
#include "converter/drawing/DrawObject.h"
#include "converter/drawing/FeatureMap.h"
#include "converter/drawing/PairMap.h"
#include "converter/drawing/TabStrip.h"
#include "converter/editor/DNAEditorDrawObj.h"
#include "converter/editor/DNALine.h"
#include "converter/model/sequence/DNAObj.h"
#include "platform/classlib/TView.h"
#include "platform/toolbox/TextUtils.h"

#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A request the driver cannot read; its word is the answer's second token.
struct Unreadable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Longest sequence a request may lay out (about 4 Mb of bases).
constexpr int64_t kMaxBases = 4'000'000;

// Reads a whole token as a decimal number within low and high. Callers keep both bounds inside 32
// bits, so the final cast loses nothing.
int32_t ToInt(const std::string& token, int64_t low, int64_t high) {
  size_t used = 0;
  long long value = 0;
  try {
    // stoll stops at the first character that is not a digit, and throws on an empty token or one
    // too large for long long. Both throws become "number", so a huge value is answered "error
    // number" and not "error range".
    value = std::stoll(token, &used, 10);
  } catch (const std::exception&) {
    throw Unreadable("number");
  }
  // Refuses trailing characters: for "12x" stoll gives 12 and used is 2, while the token has 3
  // characters.
  if (used != token.size()) throw Unreadable("number");
  if (value < low || value > high) throw Unreadable("range");
  return int32_t(value);
}

// The words of one request. Word 0 is the command itself, so the sizes given to Expect count it
// and the arguments start at index 1: a command with four numbers expects 5.
class Args {
 public:
  explicit Args(std::vector<std::string> tokens) : fTokens(std::move(tokens)) {}
  size_t Size() const { return fTokens.size(); }
  void Expect(size_t low, size_t high) const {
    if (fTokens.size() < low || fTokens.size() > high) throw Unreadable("arguments");
  }
  // An index past the end throws std::out_of_range, not Unreadable, so main answers "error
  // request" for it. Commands call Expect first to give the clearer "error arguments".
  const std::string& Word(size_t i) const { return fTokens.at(i); }
  // The default bounds keep a value inside 32 bits with some room left for adding to it. Callers
  // give tighter ones where a number sizes a sequence, divides, or is cast to 16 bits.
  int32_t Int(size_t i, int64_t low = -1'000'000'000, int64_t high = 1'000'000'000) const {
    return ToInt(fTokens.at(i), low, high);
  }

 private:
  std::vector<std::string> fTokens;
};

// Gives left, top, right, bottom, the order in which requests give rectangles too, and not the
// vertical-first order of the toolbox's Rect. An empty rectangle gives the one word "empty"
// whatever its coordinates.
std::string RectText(const VRect& r) {
  if (r.IsEmpty()) return "empty";
  std::ostringstream out;
  out << r.left << ' ' << r.top << ' ' << r.right << ' ' << r.bottom;
  return out.str();
}

std::string RectText(const Rect& r) { return RectText(ToVRect(r)); }

// Only the horizontal extent, for commands that fix the line height themselves and so have no
// vertical answer worth giving.
std::string Edges(const VRect& r) {
  if (r.IsEmpty()) return "empty";
  return std::to_string(r.left) + ' ' + std::to_string(r.right);
}

// The settings of one request: L as given (10 to 120, or 100000 without
// blocks: the one-line layout), B in [0, L], w and r set directly.
struct Layout {
  // The draw object and the lines are given pointers to these members, so a Layout must outlive
  // every line made from it. drawObject is declared last so that it is destroyed before the view
  // it was made with.
  CDNAEditorParameters params;
  CDNAObj sequence;
  TView view;
  std::unique_ptr<CDNAEditorDrawObj> drawObject;

  Layout(int32_t L, int32_t B, int32_t w, int32_t r, bool complement, int32_t length) {
    // Both conditions count: 100000 with a block size other than 0 goes to the other branch, where
    // it is above the largest L and is refused.
    if (L == CDNAEditorParameters::kSingleLineResidues && B == 0) {
      params.SetSingleLineLayout();
    } else {
      // Checked before the setters are called, so that an answer is for the L and B asked for or
      // is an error, not for values a setter put in their place.
      if (L < CDNAEditorParameters::kMinResiduesPerLine || L > CDNAEditorParameters::kMaxResiduesPerLine ||
          B < 0 || B > L)
        throw Unreadable("range");
      params.SetResiduesPerLine(L);
      params.SetResiduesPerBlock(B);
    }
    if (w < 1 || r < 1) throw Unreadable("range");
    params.SetMetrics(int16_t(r), int16_t(w));
    params.SetShowComplement(complement);
    sequence.IDNAObj();
    const std::string bases(size_t(length), 'A');
    sequence.SetSequenceText(bases.data(), length);
    view.IView(nullptr, nullptr, kNoIdentifier, Rect{0, 0, 400, 800});
    drawObject = std::make_unique<CDNAEditorDrawObj>(&view);
  }
  // The draw object's lines of the whole sequence.
  void LayOut() { drawObject->BuildLines(&sequence, &params); }
  // One line over bases f .. z alone (the first of its chain).
  std::unique_ptr<CDNALine> Line(int32_t f, int32_t z) {
    // Refused before Init, so that a line is not set up over bases the sequence lacks. Callers
    // often make the sequence exactly z long; then this catches a z before f.
    if (f < 1 || z < f || z > sequence.GetLength()) throw Unreadable("range");
    auto line = std::make_unique<CDNALine>();
    line->Init(&sequence, &params, drawObject.get(), f, z, nullptr);
    return line;
  }
};

// Answers "lines n L r complement" with the number of lines, then first-last:top-bottom for each.
// With n 120 and L 50 the lines hold bases 1-50, 51-100 and 101-120. Blocks are off and the
// character width is fixed at 7.
std::string Lines(const Args& a) {
  a.Expect(5, 5);
  Layout layout(a.Int(2, 10, 100000), 0, 7, a.Int(3, 1, 32767), a.Int(4, 0, 1) != 0, a.Int(1, 0, kMaxBases));
  layout.LayOut();
  std::string out;
  int32_t count = 0;
  for (const CDNALine* line = layout.drawObject->GetFirstLine(); line; line = line->GetNext()) {
    ++count;
    out += ' ' + std::to_string(line->GetFirstBase()) + '-' + std::to_string(line->GetLastBase()) + ':' +
           std::to_string(line->GetTop()) + '-' + std::to_string(line->GetBottom());
  }
  return std::to_string(count) + out;
}

// Answers "stack above|below r" followed by any number of rectangles, each written
// left,top,right,bottom without blanks. The answer is the number of rows, then each rectangle as
// the stacking left it.
std::string Stack(const Args& a) {
  if (a.Size() < 3) throw Unreadable("arguments");
  const bool above = a.Word(1) == "above";
  if (!above && a.Word(1) != "below") throw Unreadable("side");
  const int32_t r = a.Int(2, 1, 32767);
  std::vector<FeatureLineRects> rects;
  for (size_t i = 3; i < a.Size(); ++i) {
    std::vector<int32_t> v;
    std::stringstream in(a.Word(i));
    std::string part;
    while (std::getline(in, part, ',')) v.push_back(ToInt(part, -1'000'000, 1'000'000));
    // Exactly four numbers are needed before they are indexed below. An empty part, as in
    // "1,,3,4", was already refused by ToInt as "number".
    if (v.size() != 4) throw Unreadable("rectangle");
    FeatureLineRects f;
    // The request is horizontal first and VRect vertical first, so the pairs are swapped:
    // "10,0,40,12" is left 10, top 0, right 40, bottom 12.
    f.body = VRect{v[1], v[0], v[3], v[2]};
    rects.push_back(f);
  }
  // Pointers are taken only once rects is complete, because a push_back could move its elements
  // and leave them dangling. StackRows works on the bodies through them, and the answer reads
  // rects itself, so the rectangles come back in the order of the request.
  std::vector<FeatureLineRects*> order;
  for (FeatureLineRects& f : rects) order.push_back(&f);
  const int32_t rows = CDNALine::StackRows(order, r, above);
  std::string out = std::to_string(rows);
  for (const FeatureLineRects& f : rects)
    out += ' ' + std::to_string(f.body.left) + ',' + std::to_string(f.body.top) + ',' + std::to_string(f.body.right) +
           ',' + std::to_string(f.body.bottom);
  return out;
}

// A tab strip without a view, in a frame 600 wide and 400 high. Each request gets a new one, so a
// frame set by one request does not carry over to the next.
std::unique_ptr<CTabDrawObj> Tabs() {
  Str255 font;
  PStrFromBytes(font, "geneva");
  return std::make_unique<CTabDrawObj>(nullptr, Rect{0, 0, 400, 600}, font, 10, RGBColor{});
}

// ---- the maps

std::vector<int32_t> IntList(const std::string& text) {
  // An empty text gives an empty list, and one trailing comma is ignored, since getline then finds
  // nothing more to read. Callers check the size before they index.
  std::vector<int32_t> v;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) v.push_back(ToInt(part, -1'000'000'000, 1'000'000'000));
  return v;
}

std::string LabelPlaces(const std::vector<pair_map::Label>& labels) {
  std::string out;
  for (const pair_map::Label& l : labels)
    out += (out.empty() ? "" : " ") + std::to_string(l.left) + ':' + std::to_string(l.baseline);
  // A lone dash keeps the answer from being a blank line when there is nothing to list.
  return out.empty() ? "-" : out;
}

// Makes count labels that have only their width set, taken from f starting at index from. The
// placing functions fill in the positions afterwards.
std::vector<pair_map::Label> Widths(const std::vector<int32_t>& f, size_t from, size_t count) {
  std::vector<pair_map::Label> labels(count);
  for (size_t k = 0; k < count; ++k) labels[k].width = f.at(from + k);
  return labels;
}

// The labels of a row of the kind from the F list (GEOMETRY.md).
std::vector<pair_map::Label> PairLabels(const std::string& kind, const pair_map::Scale& scale, int32_t R, int32_t lh,
                                        int32_t row, const std::string& list) {
  using namespace pair_map;
  // The list holds positions in bases first, then label widths in pixels. Positions go through
  // scale.X before use; widths are used as they are.
  const std::vector<int32_t> f = IntList(list);
  std::vector<Label> labels;
  if (kind == "base" || kind == "taqman") {
    const bool taqman = kind == "taqman";
    // Four positions come first in both kinds. "base" adds five widths, 9 numbers in all. "taqman"
    // adds four widths, then the probe's two positions and two widths, 12 in all.
    if (f.size() != (taqman ? 12u : 9u)) throw Unreadable("list");
    labels = Widths(f, 4, taqman ? 4 : 5);
    PlacePairLabels(scale.X(f[0]), scale.X(f[3]), PairY(R, row, 0), lh, scale.rightLimit,
                    taqman ? kTaqManRule : kPairRule, labels);
    if (taqman) {
      std::vector<Label> probe = Widths(f, 10, 2);
      PlaceProbeLabels(scale.X(f[8]), scale.X(f[9]), ProbeY(R, row), lh, probe[0], probe[1]);
      // The probe's labels are placed by a rule of their own but appended to the same list, as its
      // fifth and sixth, so that one hit test covers the whole row.
      labels.insert(labels.end(), probe.begin(), probe.end());
    }
  } else if (kind == "nested") {
    // Two groups of nine, each four positions and five widths: the outer pair starts at index 0
    // and the inner at 9, so the inner widths start at 13. In the joined list the inner labels
    // follow the five outer ones.
    if (f.size() != 18) throw Unreadable("list");
    labels = Widths(f, 4, 5);
    PlacePairLabels(scale.X(f[0]), scale.X(f[3]), PairY(R, row, 20), lh, scale.rightLimit, kNestedOuterRule, labels);
    std::vector<Label> inner = Widths(f, 13, 5);
    PlacePairLabels(scale.X(f[9]), scale.X(f[12]), InnerPairY(R, row), lh, scale.rightLimit, kNestedInnerRule, inner);
    labels.insert(labels.end(), inner.begin(), inner.end());
  } else if (kind == "sequencing") {
    // Two positions and two widths; the labels are placed from the first position alone.
    if (f.size() != 4) throw Unreadable("list");
    labels = Widths(f, 2, 2);
    PlaceSequencingLabels(scale.X(f[0]), PairY(R, row, 0), lh, labels[0], labels[1]);
  } else {
    throw Unreadable("kind");
  }
  return labels;
}

// One amplicon of a request's list, together with its five label widths and the line height its
// labels are placed with.
struct MultiplexAmplicon {
  pair_map::Amplicon amplicon;
  std::vector<int32_t> widths;
  int32_t lineHeight;
};

std::vector<MultiplexAmplicon> Amplicons(const std::string& list) {
  std::vector<MultiplexAmplicon> amplicons;
  std::stringstream in(list);
  std::string part;
  // Amplicons are separated by semicolons and their numbers by commas. Each has ten: four for the
  // amplicon, five widths and a line height.
  while (std::getline(in, part, ';')) {
    const std::vector<int32_t> a = IntList(part);
    // The size is tested first, so a[0] is not read from an empty list. The limit of 1000 keeps
    // the cast of a[0] to 16 bits exact.
    if (a.size() != 10 || a[0] < 0 || a[0] > 1000) throw Unreadable("list");
    amplicons.push_back(MultiplexAmplicon{pair_map::Amplicon{int16_t(a[0]), a[1], a[2], a[3]},
                                          std::vector<int32_t>(a.begin() + 4, a.begin() + 9), a[9]});
  }
  return amplicons;
}

// Answers the commands Answer did not match. The feature map's commands come first, then those of
// the pair and multiplex maps.
std::string MapAnswer(const std::string& c, const Args& a) {
  using namespace feature_map;
  // These read words 1 and 2 only when called, so commands with other arguments there are not held
  // to these limits. The least width is 4 because 4 pixels are taken off before scaling: a width
  // of 604 leaves 600 for the bases.
  const auto width = [&] { return a.Int(1, 4, 1'000'000'000); };
  const auto length = [&] { return a.Int(2, 0, kMaxBases); };
  if (c == "step") {
    a.Expect(3, 3);
    return std::to_string(TickStep(PixelsPerBase(width() - 4, length())));
  }
  if (c == "ticks") {
    a.Expect(6, 6);
    const double p = PixelsPerBase(width() - 4, length());
    const int32_t dw = a.Int(3, 0, 1000);
    // A label's width is taken as its number of digits times dw, in place of measuring a font:
    // with dw 6, the label 1500 is 24 pixels wide.
    const auto marks = RulerMarks(length(), p, TickStep(p), a.Int(4), a.Int(5),
                                  [dw](int32_t n) { return int32_t(std::to_string(n).size()) * dw; });
    std::string out;
    for (const RulerMark& m : marks)
      out += (out.empty() ? "" : " ") + std::to_string(m.position) + ':' + std::to_string(m.x) + ':' +
             std::to_string(m.labelLeft);
    return out.empty() ? "-" : out;
  }
  if (c == "mapsel") {
    a.Expect(5, 5);
    const double p = PixelsPerBase(width() - 4, length());
    // A start of -1 stands for no selection, and a map without a positive scale has no band to
    // show; both answer "empty".
    if (a.Int(3) == -1 || p <= 0) return "empty";
    return RectText(SelectionBand(p, a.Int(3), a.Int(4)));
  }
  if (c == "mapclick") {
    a.Expect(4, 4);
    return std::to_string(BaseAtH(PixelsPerBase(width() - 4, length()), a.Int(3)));
  }
  if (c == "profile") {
    a.Expect(3, 3);
    return std::to_string(ProfileV(a.Int(1, 0, 1'000'000), a.Int(2, -32768, 32767)));
  }
  if (c == "scale") {
    a.Expect(2, 2);
    std::string out;
    for (int32_t v : ScaleTicks(a.Int(1, 0, 1'000'000))) out += (out.empty() ? "" : " ") + std::to_string(v);
    return out;
  }
  using namespace pair_map;
  if (c == "pairrow") {
    a.Expect(4, 5);
    const std::string& kind = a.Word(1);
    const int32_t R = a.Int(2, 1, 1'000'000), row = a.Int(3, 1, 1'000'000);
    if (kind == "base") return std::to_string(PairY(R, row, 0));
    if (kind == "nested") return std::to_string(PairY(R, row, 20));
    if (kind == "nestedinner") return std::to_string(InnerPairY(R, row));
    if (kind == "taqman") return std::to_string(ProbeY(R, row));
    // Only this kind needs the fifth word, the amplicon's index. Without it the request falls
    // through to "error kind".
    if (kind == "multiplex" && a.Size() == 5) return std::to_string(AmpliconY(R, row, a.Int(4, 0, 1000)));
    throw Unreadable("kind");
  }
  if (c == "pairlabels") {
    a.Expect(8, 8);
    const Scale scale = ScaleFor(a.Int(2, 2, 1'000'000'000), a.Int(3, 0, kMaxBases));
    return LabelPlaces(PairLabels(a.Word(1), scale, a.Int(4, 1, 1'000'000), a.Int(5, 0, 1000),
                                  a.Int(6, 1, 1'000'000), a.Word(7)));
  }
  if (c == "pairhit") {
    a.Expect(9, 9);
    const Scale scale = ScaleFor(a.Int(2, 2, 1'000'000'000), a.Int(3, 0, kMaxBases));
    const int32_t R = a.Int(4, 1, 1'000'000), lh = a.Int(5, 0, 1000), v = a.Int(6), h = a.Int(7);
    // Division rounds toward zero, so without this a v of -5 would count as row 1. From 0 on, the
    // row is v / R + 1: with R 40, v 95 falls in row 3.
    if (v < 0) return "0";
    return std::to_string(ColumnAt(PairLabels(a.Word(1), scale, R, lh, v / R + 1, a.Word(8)), lh, VPoint{v, h}));
  }
  if (c == "mxhit") {
    a.Expect(8, 8);
    const Scale scale = ScaleFor(a.Int(1, 2, 1'000'000'000), a.Int(2, 0, kMaxBases));
    const int32_t R = a.Int(3, 1, 1'000'000), current = a.Int(4), v = a.Int(5), h = a.Int(6);
    if (v < 0) return "0";
    // Amplicons of other sequences are passed over. The rest are tried in list order, and the
    // first with a label under the point gives the answer; a column of 0 means no hit and the
    // search goes on.
    for (const MultiplexAmplicon& m : Amplicons(a.Word(7))) {
      if (m.amplicon.sequence != current) continue;
      std::vector<Label> labels(5);
      for (size_t k = 0; k < 5; ++k) labels[k].width = m.widths[k];
      PlacePairLabels(scale.X(m.amplicon.forwardStart), scale.X(m.amplicon.reverseStop),
                      AmpliconY(R, v / R + 1, m.amplicon.index), m.lineHeight, scale.rightLimit,
                      MultiplexRule(m.amplicon.index), labels);
      if (const int16_t column = ColumnAt(labels, m.lineHeight, VPoint{v, h})) return std::to_string(column);
    }
    return "0";
  }
  if (c == "mxselect") {
    a.Expect(8, 8);
    const Scale scale = ScaleFor(a.Int(1, 2, 1'000'000'000), a.Int(2, 0, kMaxBases));
    // The row height is given as a count of amplicon rows, limited to 1000, and not in pixels as
    // for the other pair map commands.
    const int32_t R = kAmpliconRow * a.Int(3, 1, 1000);
    std::vector<Amplicon> amplicons;
    for (const MultiplexAmplicon& m : Amplicons(a.Word(7))) amplicons.push_back(m.amplicon);
    std::string out;
    for (int16_t j : AmpliconsAt(amplicons, scale, R, a.Int(4), a.Int(5), a.Int(6)))
      out += (out.empty() ? "" : " ") + std::to_string(j);
    return out.empty() ? "-" : out;
  }
  // A command that neither function knows gets "na", which a script can tell from a known command
  // with bad arguments, answered by "error" and a word.
  return "na";
}

// Splits a request at blanks and gives its answer, or throws. Expect and the number limits run as
// each command reads its words, so the first fault met decides the error word.
std::string Answer(const std::string& request) {
  std::istringstream in(request);
  std::vector<std::string> tokens;
  for (std::string t; in >> t;) tokens.push_back(t);
  const Args a(tokens);
  // The reference stays valid because Args holds a copy of the tokens. at() throws if the line
  // held no word, and main answers that as "error request".
  const std::string& c = tokens.at(0);
  if (c == "font") {
    a.Expect(5, 5);
    const auto m = CDNAEditorParameters::MetricsOf(a.Int(1), a.Int(2), a.Int(3), a.Int(4));
    return std::to_string(m.lineHeight) + ' ' + std::to_string(m.charWidth);
  }
  if (c == "drawlh") {
    a.Expect(4, 4);
    return std::to_string(CDrawObject::LineHeightOf(a.Int(1), a.Int(2), a.Int(3)));
  }
  if (c == "clamp") {
    a.Expect(3, 3);
    CDNAEditorParameters p;
    // The numbers go straight to the setters, unlike in Layout, and the answer is what the
    // parameters hold afterwards.
    p.SetResiduesPerLine(a.Int(1));
    p.SetResiduesPerBlock(a.Int(2));
    return std::to_string(p.GetResiduesPerLine()) + ' ' + std::to_string(p.GetResiduesPerBlock());
  }
  if (c == "single") {
    a.Expect(1, 1);
    CDNAEditorParameters p;
    p.SetSingleLineLayout();
    return std::to_string(p.GetResiduesPerLine()) + ' ' + std::to_string(p.GetResiduesPerBlock());
  }
  if (c == "lines") return Lines(a);
  if (c == "textrect") {
    a.Expect(4, 4);
    const int32_t L = a.Int(1, 10, 100000);
    Layout layout(L, a.Int(2), a.Int(3), 16, false, L);
    const VRect r = layout.Line(1, L)->TextRect();
    return std::to_string(r.left) + ' ' + std::to_string(r.right);
  }
  if (c == "posh") {
    a.Expect(6, 7);
    const int32_t f = a.Int(1, 1, kMaxBases), L = a.Int(2, 10, 100000);
    // Without the seventh word the line is full: f 51 and L 50 give z 100. With it the line may be
    // shorter, like the last one of a sequence. The sequence is made z bases long, just enough to
    // hold the line.
    const int32_t z = a.Size() == 7 ? a.Int(6, 1, kMaxBases) : f + L - 1;
    Layout layout(L, a.Int(3), a.Int(4), 16, false, z);
    return std::to_string(layout.Line(f, z)->PositionAtH(a.Int(5)));
  }
  if (c == "pos") {
    a.Expect(9, 9);
    Layout layout(a.Int(2, 10, 100000), a.Int(3), a.Int(4), a.Int(5), a.Int(6, 0, 1) != 0, a.Int(1, 0, kMaxBases));
    layout.LayOut();
    // The request gives the vertical coordinate before the horizontal one, as VPoint does; findtab
    // takes them the other way round.
    return std::to_string(layout.drawObject->PositionAt(VPoint{a.Int(7), a.Int(8)}));
  }
  if (c == "caret") {
    a.Expect(8, 8);
    const int32_t n = a.Int(1, 0, kMaxBases);
    Layout layout(a.Int(2, 10, 100000), a.Int(3), a.Int(4), a.Int(5), a.Int(6, 0, 1) != 0, n);
    layout.LayOut();
    const int32_t s = a.Int(7);
    int32_t index = 0;
    for (const CDNALine* line = layout.drawObject->GetFirstLine(); line; line = line->GetNext()) {
      // Counted before the test, so lines that refuse the caret count too and the answer is the
      // line's place in the layout, from 1. The first line that accepts s wins.
      ++index;
      if (!line->AcceptsCaret(s)) continue;
      const VPoint from = line->CaretTop(s);
      return std::to_string(index) + ' ' + std::to_string(from.h) + ' ' + std::to_string(from.v) + ' ' +
             std::to_string(from.v + line->CaretLength());
    }
    return "-";
  }
  if (c == "rangerect") {
    a.Expect(8, 8);
    const int32_t f = a.Int(1, 1, kMaxBases), z = a.Int(2, 1, kMaxBases);
    Layout layout(a.Int(3, 10, 100000), a.Int(4), a.Int(5), 16, false, z);
    return Edges(layout.Line(f, z)->GetBaseRangeRect(a.Int(6), a.Int(7)));
  }
  if (c == "region") {
    a.Expect(9, 9);
    Layout layout(a.Int(2, 10, 100000), a.Int(3), a.Int(4), a.Int(5), a.Int(6, 0, 1) != 0, a.Int(1, 0, kMaxBases));
    layout.LayOut();
    const std::vector<VRect> rects = layout.drawObject->SelectionRects(&layout.sequence, a.Int(7), a.Int(8));
    if (rects.empty()) return "empty";
    std::string out;
    for (const VRect& r : rects) out += (out.empty() ? "" : " ") + RectText(r);
    return out;
  }
  if (c == "text") {
    a.Expect(5, 5);
    const int32_t f = a.Int(1, 1, kMaxBases), z = a.Int(2, 1, kMaxBases);
    Layout layout(a.Int(3, 10, 100000), a.Int(4), 7, 16, false, z);
    std::string pattern = layout.Line(f, z)->LineText(false, false);
    // Blanks become underscores so that the gaps between blocks survive in an answer read word by
    // word; the letters themselves do not matter.
    for (char& ch : pattern) ch = ch == ' ' ? '_' : 'b';
    return pattern;
  }
  if (c == "stack") return Stack(a);
  if (c == "target") {
    a.Expect(10, 10);
    const int32_t f = a.Int(1, 1, kMaxBases), z = a.Int(2, 1, kMaxBases);
    Layout layout(a.Int(3, 10, 100000), a.Int(4), a.Int(5), 16, false, z);
    const CDNALine::TargetSpan span = layout.Line(f, z)->TargetSpanOn(a.Int(6), a.Int(7), a.Int(8), a.Int(9));
    return std::to_string(span.left) + ' ' + std::to_string(span.right);
  }
  if (c == "csrange") {
    a.Expect(4, 4);
    const int32_t b = a.Int(3, 1, kMaxBases);
    Layout layout(100000, 0, a.Int(1), 16, false, b);
    CASPConsensusLine line;
    // Set up directly because Layout::Line makes a plain CDNALine. The one-line layout puts bases
    // 1 to b on a single line.
    line.Init(&layout.sequence, &layout.params, layout.drawObject.get(), 1, b, nullptr);
    return Edges(line.GetBaseRangeRect(a.Int(2), b));
  }
  if (c == "csmark") {
    a.Expect(6, 6);
    return RectText(CASPConsensusLine::MarkedColumnFrame(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5)));
  }
  if (c == "tabrect" || c == "focus") {
    a.Expect(2, 2);
    // Tabs are numbered from 0, and an index past the last is answered "error range" before the
    // strip is asked.
    const int16_t i = int16_t(a.Int(1, 0, CTabDrawObj::kTabCount - 1));
    const Rect tab = Tabs()->GetTabRect(i);
    return RectText(c == "tabrect" ? tab : CTabDrawObj::FocusFrameOf(tab));
  }
  if (c == "findtab") {
    a.Expect(3, 3);
    // The request gives horizontal then vertical and Point takes vertical first, hence word 2
    // before word 1. The limits are those of a 16-bit coordinate, so the casts are exact.
    return std::to_string(Tabs()->FindTabAt(Point{int16_t(a.Int(2, -32768, 32767)), int16_t(a.Int(1, -32768, 32767))}));
  }
  if (c == "frame") {
    a.Expect(5, 5);
    auto tabs = Tabs();
    tabs->SetFrame(Rect{int16_t(a.Int(2, -32768, 32767)), int16_t(a.Int(1, -32768, 32767)),
                        int16_t(a.Int(4, -32768, 32767)), int16_t(a.Int(3, -32768, 32767))});
    return RectText(tabs->GetPageFrame());
  }
  return MapAnswer(c, a);
}

}  // namespace

// Answers until the input ends. A bad request costs only its own answer, since whatever it throws
// is caught inside the loop.
int main() {
  std::string request;
  while (std::getline(std::cin, request)) {
    // A blank line gets no answer, so a script that pairs answers with requests must not count it.
    if (request.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::string answer;
    try {
      answer = Answer(request);
    } catch (const Unreadable& e) {
      answer = std::string("error ") + e.what();
    } catch (...) {
      answer = "error request";
    }
    // Flushed after each answer, because output to a pipe is otherwise held back and a script
    // waiting for the answer before its next request would hang.
    std::cout << answer << '\n' << std::flush;
  }
  return 0;
}
