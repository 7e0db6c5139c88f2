/*
 * Decides what each kind of sequence feature looks like, by testing its class with dynamic_cast,
 * on a line of bases and on the whole-sequence map. For a line, GetFeatureLineRects measures the
 * feature in line coordinates; once those rectangles are placed in the view, the body and second
 * ones go to DrawFeatureOnLine, whose offsets count on the shifts made while measuring. The map
 * needs no rectangles: DrawFeatureOnMap turns start and stop into pixels through MapX and draws at
 * fixed heights. The functions keep no state of their own, but they share the draw object's pen
 * and colour, so what one drawing leaves set affects the next.
 */
#include "converter/drawing/FeatureLines.h"

#include "converter/documents/DNAEditorParameters.h"
#include "converter/drawing/DrawObject.h"
#include "converter/model/sequence/DNAObj.h"
#include "converter/model/sequence/Feature.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kIgnoreRed{65535, 0, 0};

// An all-zero rectangle means "not on this line", so it is returned unmoved; shifting it would
// make a missing handle look present.
VRect Moved(const VRect& r, int32_t dh, int32_t dv) {
  if (r == VRect{}) return r;
  return r.Offset(dv, dh);
}

// The base rule shared by every bar-like kind.
FeatureLineRects BaseRects(const TFeature& feature, const CDNAEditorParameters& params, int32_t first, int32_t last) {
  // Expects a feature that touches the line: a start before the line is clamped to column 0, but a
  // start beyond its end is not clamped.
  FeatureLineRects rects;
  const int32_t cw = params.GetCharWidth(), lh = params.GetLineHeight();
  const int32_t perLine = params.GetResiduesPerLine(), block = params.GetResiduesPerBlock();
  // A full line's columns: its bases and the blanks between its blocks.
  const int32_t columns = block > 0 ? perLine + (perLine - 1) / block : perLine;
  // Bases to columns: with blocks of 10, offset 9 stays column 9 and offset 10 becomes column 11,
  // past the blank at column 10.
  int32_t d = std::max<int32_t>(0, feature.GetStart() - first);
  if (block > 0) d += d / block;
  const int32_t left = d * cw;
  const int32_t e = feature.GetStop() - first;
  // The right edge is exclusive, hence e + 1, while the blanks are counted from e itself: offset 9
  // ends after 10 columns, offset 10 after 12. A feature running on to the next line is cut at the
  // full width, which is 60 + 59 / 10 = 65 columns for 60 bases in blocks of 10.
  int32_t n = e + 1;
  if (block > 0) n += e / block;
  n = std::min(n, columns);
  const int32_t right = n * cw;
  rects.body = VRect{0, left + 2, lh, right + 2};
  // Each handle is one column wide and exists only if its own end lies on this line; for a
  // one-base feature both cover the same column.
  if (first <= feature.GetStart() && feature.GetStart() <= last) {
    rects.begin = rects.body;
    rects.begin.right = rects.begin.left + cw;
  }
  if (first <= feature.GetStop() && feature.GetStop() <= last) {
    rects.end = rects.body;
    rects.end.left = rects.end.right - cw;
  }
  return rects;
}

// The second rectangle is left out because the bar-like kinds that come through here have none.
void MoveAll(FeatureLineRects& rects, int32_t dh, int32_t dv) {
  rects.body = Moved(rects.body, dh, dv);
  rects.begin = Moved(rects.begin, dh, dv);
  rects.end = Moved(rects.end, dh, dv);
}

FeatureLineRects SiteRects(const TFeature& feature, const CDrawObject& drawObject, const CDNAEditorParameters& params,
                           int32_t first) {
  FeatureLineRects rects;
  const int32_t cw = params.GetCharWidth(), lh = params.GetLineHeight();
  const int32_t block = params.GetResiduesPerBlock();
  // Expects the site's start to be on the line, as nothing is clamped here.
  int32_t column = feature.GetStart() - first;
  if (block > 0) column += column / block;
  const int32_t x = column * cw + cw / 2;
  const int32_t w = drawObject.StringWidth(feature.GetNameRef());
  VRect label{-lh - 6, x - w / 2, -6, x + w / 2};
  // Keeps a long name from running off the left edge while the icon stays at its base: with x = 3
  // and a name 40 wide, -17 .. 23 becomes 0 .. 40. The right edge is not limited.
  if (label.left < 0) label = label.Offset(0, -label.left);
  VRect icon{-6, x - 3, 10, x + 13};
  if (params.GetShowComplement()) {
    label = label.Offset(-lh, 0);
    icon = icon.Offset(-lh, 0);
  }
  rects.body = label;
  rects.second = icon;
  // Only the top left 8 by 4 pixels of the icon act as the handle, and a site gets no end handle.
  rects.begin = VRect{icon.top, icon.left, icon.top + 4, icon.left + 8};
  return rects;
}

void Line(const CDrawObject& d, int32_t h1, int32_t v1, int32_t h2, int32_t v2) {
  d.MoveTo(h1, v1);
  d.LineTo(h2, v2);
}

// A box around the primer's bases with an arrow head at its 3' end.
void DrawPrimerOutline(const CDrawObject& d, const VRect& f, int32_t cw, int32_t lh, bool reverse) {
  // The box rises lh from this line. The arrow head takes up the last base column in the reading
  // direction and stands out 4 pixels above and below the box.
  const int32_t y = f.bottom - 2;
  d.SetPenSize(1);
  if (!reverse) {
    d.MoveTo(f.right - cw, y);
    d.LineTo(f.left - 1, y);
    d.LineTo(f.left - 1, y - lh);
    d.LineTo(f.right - cw, y - lh);
    d.LineTo(f.right - cw, y - lh - 4);
    d.LineTo(f.right + 1, y - lh / 2);
    d.LineTo(f.right - cw, y + 4);
    d.LineTo(f.right - cw, y);
  } else {
    d.MoveTo(f.left + cw, y);
    d.LineTo(f.right, y);
    d.LineTo(f.right, y - lh);
    d.LineTo(f.left + cw, y - lh);
    d.LineTo(f.left + cw, y - lh - 4);
    d.LineTo(f.left - 2, y - lh / 2);
    d.LineTo(f.left + cw, y + 4);
    d.LineTo(f.left + cw, y);
  }
}

// The frame's translation of `count` positions from `first` (NUL cut).
std::string FrameText(const TOrfFeature& orf, const CDNAObj& sequence, int32_t count, int32_t first, int32_t block) {
  // Room for two characters per position and two more. The count must not be negative, since the
  // cast to size_t would turn -2 into a huge size.
  std::string text(size_t(count + count + 2), '\0');
  if (orf.IsForward())
    sequence.GetFrameTranslationText(orf.GetStart(), count, first, block, text.data());
  else
    sequence.GetReverseFrameTranslationText(orf.GetStop(), count, first, block, text.data());
  // Cutting at the NUL makes size() the real text length, which DrawOrf relies on when it trims
  // from the right.
  text.resize(std::char_traits<char>::length(text.c_str()));
  return text;
}

Rect IconSquare(const CDrawObject& d, int32_t h, int32_t v) { return d.ViewToQDRect(VRect{v, h, v + 16, h + 16}); }

// The reading frame's translation, cut to the part of the frame on the
// drawn range, left-aligned in the body raised by 3 pixels.
void DrawOrf(const TOrfFeature& orf, const CDrawObject& d, const CDNAEditorParameters& params, const VRect& body,
             int32_t from, int32_t to) {
  const CDNAObj* sequence = orf.GetOwner();
  if (!sequence) return;
  const int32_t block = params.GetResiduesPerBlock();
  const int32_t start = orf.GetStart(), stop = orf.GetStop();
  const int32_t count = std::min<int32_t>(params.GetResiduesPerLine(), 99);
  std::string text = FrameText(orf, *sequence, count, from, block);
  if (!(start <= from && stop >= to)) {
    // The right end is trimmed first because that count is taken from the end of the text; both
    // trims are limited to the text's length, so a short text just becomes empty.
    if (stop < to) {
      int32_t n = to - stop;
      if (block > 0) n += orf.IsForward() ? (to / block - stop / block) : (to - stop) / block;
      text.resize(size_t(std::max<int32_t>(0, int32_t(text.size()) - n)));
    }
    if (start > from) {
      // One character per hidden base and one per whole block, the same sum BaseRects uses for the
      // left edge, so the text still meets its columns: start 25 on a line from 1 in blocks of 10
      // drops 24 + 2 = 26.
      int32_t n = start - from;
      if (block > 0) n += (start - from) / block;
      text.erase(0, size_t(std::min<int32_t>(n, int32_t(text.size()))));
    }
  }
  Str255 label;
  PStrFromBytes(label, text.substr(0, 255));
  d.DrawStringInRect(label, d.ViewToQDRect(body.Offset(-3, 0)), 0);
}

// The allele-specific frame's translation, from the first drawn base of
// the frame, without trimming.
void DrawASPOrf(const TOrfFeature& orf, const CDrawObject& d, const CDNAEditorParameters& params, VRect body,
                int32_t from, int32_t to) {
  const CDNAObj* sequence = orf.GetOwner();
  const int32_t start = orf.GetStart(), stop = orf.GetStop();
  if (!sequence || !(start <= to && stop >= from)) return;
  const int32_t block = params.GetResiduesPerBlock();
  const int32_t first = std::max(start, from);
  // Runs to the frame's stop, not to the line's end, and at most 199 positions.
  const int32_t n = std::max<int32_t>(0, std::min<int32_t>(199, stop - first + 1));
  const std::string text = FrameText(orf, *sequence, n, first, block);
  if (start < first) body.left += (first - start) * params.GetCharWidth();
  Str255 label;
  // A Str255 holds 255 characters at most, while the buffer for 199 positions has room for 400.
  PStrFromBytes(label, text.substr(0, 255));
  d.DrawStringInRect(label, d.ViewToQDRect(body), 0);
}

}  // namespace

FeatureLineRects GetFeatureLineRects(const TFeature& feature, const CDrawObject& drawObject,
                                     const CDNAEditorParameters& params, int32_t first, int32_t last) {
  if (dynamic_cast<const TSiteFeature*>(&feature)) return SiteRects(feature, drawObject, params, first);
  FeatureLineRects rects = BaseRects(feature, params, first, last);
  const int32_t lh = params.GetLineHeight(), cw = params.GetCharWidth();
  const bool complement = params.GetShowComplement();
  // With the complement shown the body moves up one row, and each handle then grows a row both
  // ways. For lh = 12 the body lies at -12 .. 0 and a handle at -24 .. 12. Absent handles must
  // stay all zero, so they are skipped.
  if (dynamic_cast<const TColorFeature*>(&feature) || dynamic_cast<const TIgnoreFeature*>(&feature)) {
    if (complement) {
      MoveAll(rects, 0, -lh);
      for (VRect* handle : {&rects.begin, &rects.end})
        if (!(*handle == VRect{})) {
          handle->top -= lh;
          handle->bottom += lh;
        }
    }
  } else if (dynamic_cast<const TOrfFeature*>(&feature) ||
             dynamic_cast<const TRequiredReversePrimerFeature*>(&feature)) {
    MoveAll(rects, 0, lh);
  } else if (const auto* forward = dynamic_cast<const TRequiredForwardPrimerFeature*>(&feature)) {
    // The end point form sits one column further left. Without the complement the bar goes a row
    // below the bases; with it, just 2 pixels above its base position.
    MoveAll(rects, forward->IsEndPointForm() ? -cw : 0, complement ? -2 : lh);
  } else if (dynamic_cast<const TJunctionFeature*>(&feature)) {
    // A junction can be taken hold of only at its beginning.
    rects.end = VRect{};
  }
  return rects;
}

// The order of the tests matters where one class derives from another. No branch here names
// TColorFeature.
void DrawFeatureOnLine(const TFeature& feature, const CDrawObject& d, const CDNAEditorParameters& params,
                       const VRect& body, const VRect& second, int32_t from, int32_t to) {
  const int32_t lh = params.GetLineHeight(), cw = params.GetCharWidth();
  const VRect& f = body;
  d.SetForeColor(feature.GetColor());
  if (dynamic_cast<const TSiteFeature*>(&feature)) {
    d.DrawStringInRect(feature.GetNameRef(), d.ViewToQDRect(f), 1);
    d.DrawSiteIcon(d.ViewToQDRect(second));
  } else if (dynamic_cast<const TUnderlineFeature*>(&feature)) {
    d.SetPenSize(2);
    // A QuickDraw pen hangs below and to the right of its point, so a pen 2 wide stopping at right
    // - 2 fills exactly to the body's right edge. The 3-pixel bars below stop at right - 3 for the
    // same reason.
    Line(d, f.left, f.bottom - 4, f.right - 2, f.bottom - 4);
  } else if (dynamic_cast<const TIgnoreFeature*>(&feature)) {
    // Replaces the feature's own colour set above.
    d.SetForeColor(kIgnoreRed);
    d.SetPenSize(2);
    const int32_t y = (f.top + f.bottom) / 2 - 1;
    Line(d, f.left, y, f.right - 2, y);
    // The body was raised by lh in GetFeatureLineRects, so the first stroke crosses the upper row
    // and this one the row below it.
    if (params.GetShowComplement()) Line(d, f.left, y + lh, f.right - 2, y + lh);
  } else if (dynamic_cast<const TJunctionFeature*>(&feature)) {
    d.SetPenSize(2);
    Line(d, f.left, f.bottom - 4, f.right - 2, f.bottom - 4);
    d.SetPenSize(4);
    // A line of no length leaves one pen-sized dot, here 4 by 4, standing out a pixel above and
    // below the 2-pixel line.
    Line(d, (f.left + f.right) / 2 - 2, f.bottom - 5, (f.left + f.right) / 2 - 2, f.bottom - 5);
  } else if (const auto* asp = dynamic_cast<const TASPOrfFeature*>(&feature)) {
    DrawASPOrf(*asp, d, params, f, from, to);
  } else if (const auto* orf = dynamic_cast<const TOrfFeature*>(&feature)) {
    DrawOrf(*orf, d, params, f, from, to);
  } else if (const auto* forward = dynamic_cast<const TRequiredForwardPrimerFeature*>(&feature)) {
    if (forward->IsEndPointForm()) {
      d.DrawForwardPointIcon(IconSquare(d, f.right - 16, f.top - 3));
    } else {
      d.SetPenSize(3);
      // The feature goes on to a later line, so this part is a plain bar; the head is drawn only
      // where the stop has been reached.
      if (to < feature.GetStop()) {
        Line(d, f.left, f.top, f.right - 3, f.top);
      } else {
        Line(d, f.left, f.top, f.right - 4, f.top);
        d.DrawForwardEndIcon(IconSquare(d, f.right - 16, f.top - d.GetIconOffset() - 3));
      }
    }
  } else if (const auto* reverse = dynamic_cast<const TRequiredReversePrimerFeature*>(&feature)) {
    if (reverse->IsEndPointForm()) {
      d.DrawReversePointIcon(IconSquare(d, f.left, f.top - 3));
    } else {
      d.SetPenSize(3);
      if (from < feature.GetStart()) {
        Line(d, f.left + 1, f.top, f.right - 3, f.top);
        d.DrawReverseEndIcon(IconSquare(d, f.left, f.top - d.GetIconOffset() - 3));
      } else {
        Line(d, f.left, f.top, f.right - 3, f.top);
      }
    }
  } else if (dynamic_cast<const TReversePrimerFeature*>(&feature)) {
    DrawPrimerOutline(d, f, cw, lh, true);
  } else if (dynamic_cast<const TPrimerFeature*>(&feature)) {
    // Raised here and not in GetFeatureLineRects, so the outline lies a row above the primer's
    // body rectangle and handles when the complement is shown.
    const VRect moved = params.GetShowComplement() ? f.Offset(-lh, 0) : f;
    DrawPrimerOutline(d, moved, cw, lh, false);
  } else if (dynamic_cast<const TTaqManFeature*>(&feature)) {
    const VRect g = params.GetShowComplement() ? f.Offset(-lh, 0) : f;
    const int32_t y = g.bottom - 2;
    d.SetPenSize(1);
    d.MoveTo(g.right, y);
    d.LineTo(g.left - 1, y);
    d.LineTo(g.left - 1, y - lh);
    d.LineTo(g.right, y - lh);
    d.LineTo(g.right, y);
  }
  d.SetForeColor(kBlack);
  d.SetPenSize(1);
}

int32_t MapX(int32_t x0, double scale, int32_t position) {
  // Truncates towards zero before x0 is added: x0 = 2, scale 0.5 and position 101 give 50.5, then
  // 50, then 52.
  const double x = double(x0) + std::trunc(double(position) * scale);
  // Half the 32-bit range leaves callers room to add or subtract icon sizes and margins without
  // overflow.
  return int32_t(std::clamp(x, double(INT32_MIN / 2), double(INT32_MAX / 2)));
}

namespace {

// The ORF's arrow between v 70 and 90, its head at the frame's 3' end; a
// frame of 20 pixels or less is a triangle.
void DrawOrfArrow(const CDrawObject& d, bool forward, int32_t x1, int32_t x2) {
  if (forward) {
    d.MoveTo(x1, 80);
    d.LineTo(x1, 75);
    // The head is 20 pixels long: from 100 to 160 the shaft ends at 140, while from 100 to 120 no
    // shaft would be left and the sides run straight to the tip.
    if (x1 + 20 < x2) {
      d.LineTo(x2 - 20, 75);
      d.LineTo(x2 - 20, 70);
      d.LineTo(x2, 80);
      d.LineTo(x2 - 20, 90);
      d.LineTo(x2 - 20, 85);
    } else {
      d.LineTo(x2, 80);
    }
    d.LineTo(x1, 85);
    d.LineTo(x1, 80);
  } else {
    d.MoveTo(x2, 80);
    d.LineTo(x2, 75);
    if (x2 > x1 + 20) {
      d.LineTo(x1 + 20, 75);
      d.LineTo(x1 + 20, 70);
      d.LineTo(x1, 80);
      d.LineTo(x1 + 20, 90);
      d.LineTo(x1 + 20, 85);
    } else {
      d.LineTo(x1, 80);
    }
    d.LineTo(x2, 85);
    d.LineTo(x2, 80);
  }
}

}  // namespace

void DrawFeatureOnMap(const TFeature& feature, const CDrawObject& d, int32_t x0, double scale) {
  const bool site = dynamic_cast<const TSiteFeature*>(&feature) != nullptr;
  const bool box = dynamic_cast<const TUnderlineFeature*>(&feature) || dynamic_cast<const TColorFeature*>(&feature);
  const bool ignore = dynamic_cast<const TIgnoreFeature*>(&feature) != nullptr;
  const auto* orf = dynamic_cast<const TOrfFeature*>(&feature);
  const auto* forward = dynamic_cast<const TRequiredForwardPrimerFeature*>(&feature);
  const auto* reverse = dynamic_cast<const TRequiredReversePrimerFeature*>(&feature);
  const bool junction = dynamic_cast<const TJunctionFeature*>(&feature) != nullptr;
  // Kinds without a map look leave before the colour or pen is touched.
  if (!site && !box && !ignore && !orf && !forward && !reverse && !junction) return;
  const int32_t x1 = MapX(x0, scale, feature.GetStart()), x2 = MapX(x0, scale, feature.GetStop());
  d.SetForeColor(feature.GetColor());
  if (orf) {
    // The arrow leaves the pen as it is.
    DrawOrfArrow(d, orf->IsForward(), x1, x2);
    return;
  }
  d.SetPenSize(2);
  if (site) {
    const int32_t w = d.StringWidth(feature.GetNameRef());
    CDNAObj* owner = feature.GetOwner();
    // The row depends on the labels placed before it, so sites must come here in list order after
    // the sequence's rows are reset. A site without an owner uses a fixed baseline.
    const int32_t y = owner ? owner->PlaceMapLabel(x1, w) : 64;
    d.DrawStringAt(x1 - w / 2, y, feature.GetNameRef());
    d.DrawSiteIcon(IconSquare(d, x1 - 3, 66));
  } else if (box || ignore) {
    const Rect r = d.ViewToQDRect(VRect{72, x1, 90, x2});
    if (ignore)
      d.PaintRect(r);
    else
      d.FrameRect(r);
    // These leave the colour as it is.
    d.SetPenSize(1);
    return;
  } else if (forward) {
    // The icon's right edge lies on the stop; the reverse primer's icon below has its left edge on
    // the start instead, so each marks its 3' end.
    const Rect r = IconSquare(d, x2 - 16, 83);
    if (forward->IsEndPointForm())
      d.DrawForwardPointIcon(r);
    else
      d.DrawForwardEndIcon(r);
  } else if (reverse) {
    const Rect r = IconSquare(d, x1, 83);
    if (reverse->IsEndPointForm())
      d.DrawReversePointIcon(r);
    else
      d.DrawReverseEndIcon(r);
  } else if (junction) {
    // The mark has a fixed size from the start on, whatever the junction's length or the map's
    // scale.
    Line(d, x1, 80, x1 + 12, 80);
    d.SetPenSize(4);
    Line(d, x1 + 4, 79, x1 + 4, 79);
  }
  d.SetForeColor(kBlack);
  // An ORF arrow sets no pen size, so each kind that changes it goes back to 1; otherwise the next
  // arrow in the list would come out thick.
  d.SetPenSize(1);
}
