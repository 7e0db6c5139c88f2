// The rules of the allele-specific document's first page that do not
// depend on drawing: where a click lands in the names column and in the
// alignment, and the status line the page shows for the document's state.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>

class TAlleleSpecificPCRDocument;

// Widths of the names column's include box: a click right of it does
// nothing.
constexpr int16_t kIncludeBoxRight = 9;

// The row (1-based) of a click at v in the names column: the smaller of
// the count and v / row height + 1.
int32_t IncludeBoxRow(int32_t count, int32_t v, int32_t rowHeight);
// The alignment column (1-based) of a click at h: the larger of 0 and
// (h - 3) / column width + 1, the division truncating toward zero, so the
// 3-pixel margin counts as column 1.
int32_t AlignmentColumnAt(int32_t h, int32_t columnWidth);

// A click in the names column at (h, v): flips the row's include box.
// Answers whether a row was flipped.
bool ClickIncludeBox(TAlleleSpecificPCRDocument& document, int32_t h, int32_t v, int32_t rowHeight);
// A click in the alignment at h: sorts by that column.
void ClickAlignment(TAlleleSpecificPCRDocument& document, int32_t h, int32_t columnWidth);

// The notebook's status line for the document's state: the import
// instruction, "Waiting", the ready message, the progress text, or the
// number of pairs found.
void GetAlleleSpecificStatusText(const TAlleleSpecificPCRDocument& document, StringPtr text);
