// How each kind of sequence feature looks on a line of the sequence editor
// (its four rectangles on the line and its drawing into them) and on the
// feature map. The features
// themselves are model objects and know nothing of windows, so their
// look lives here, chosen by class.
//
// Line coordinates: h = 0 at the left edge of the line's first base column,
// v = 0 at the top of the row of bases; a row is lh (the line height) high
// and a base column cw (the character width) wide. The column of base p on
// a line whose first base is `first` is (p - first) + (p - first) / B with
// blocks of B bases (a blank column follows each block), p - first
// without.
//
// The four rectangles: the body (the feature's bar, or a site's label), a
// second one (a site's icon; empty for the other kinds), the begin handle
// and the end handle (empty when that end is not on the line).
#pragma once

#include "platform/classlib/TView.h"

#include <cstdint>

class CDNAEditorParameters;
class CDrawObject;
class TFeature;

struct FeatureLineRects {
  VRect body;
  VRect second;
  VRect begin;
  VRect end;
};

// The feature's rectangles on the line first .. last (line coordinates;
// rows above the text have negative v).
FeatureLineRects GetFeatureLineRects(const TFeature& feature, const CDrawObject& drawObject,
                                     const CDNAEditorParameters& params, int32_t first, int32_t last);

// Draws the feature's part of a line into its body and second rectangles
// (view coordinates, already placed), for the bases from .. to; the pen
// is black and 1 pixel wide afterwards.
void DrawFeatureOnLine(const TFeature& feature, const CDrawObject& drawObject, const CDNAEditorParameters& params,
                       const VRect& body, const VRect& second, int32_t from, int32_t to);

// A map position: x0 + trunc(position x scale), in 32 bits (a map at its
// largest scale is far wider than 16 bits count).
int32_t MapX(int32_t x0, double scale, int32_t position);

// Draws the feature on the feature map, whose base p lies at MapX(x0,
// scale, p) (view coordinates); sites place their labels in the rows of
// their sequence. Plain features, primers and probes draw nothing.
void DrawFeatureOnMap(const TFeature& feature, const CDrawObject& drawObject, int32_t x0, double scale);
