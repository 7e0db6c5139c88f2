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

// The status line of the pages: where to go next, or that a sequence is
// needed first.
void ShowPageStatus(TDNAPCRDocument* document);
