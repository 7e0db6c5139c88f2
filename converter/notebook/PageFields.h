// What the parameter and reaction pages share: their number fields'
// ranges and the status line they show.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <span>

class TDNAPCRDocument;
class TView;

// The range of a page's number field (both ends allowed).
struct FieldRange {
  const char* id;
  int32_t minimum, maximum;
};
// Gives the page's fields of those identifiers their ranges.
void SetFieldRanges(TView* page, std::span<const FieldRange> ranges);
// The multiplex settings' fields, on the Params page and in the
// preferences alike, take what a stored multiplex design holds: a spacing
// of 1 to 100000 bases, a Tm difference of sets of 0 to 100 degrees.
inline constexpr FieldRange kMultiplexSettingRanges[] = {{"SPAC", 1, 100000}, {"DIF2", 0, 100}};

// The status line of the pages: where to go next, or that a sequence is
// needed first.
void ShowPageStatus(TDNAPCRDocument* document);
