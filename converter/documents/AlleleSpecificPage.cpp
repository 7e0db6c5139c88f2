/*
 * Turns clicks on the page into changes of the document and its state into one status line;
 * nothing is kept here between calls. The two geometry functions turn pixels into 1-based numbers,
 * with 0 for no row or column, and the click handlers pass the result to the document.
 */
#include "converter/documents/AlleleSpecificPage.h"

#include "converter/documents/AlleleSpecificPCRDocument.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/DNAObj.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <string>

int32_t IncludeBoxRow(int32_t count, int32_t v, int32_t rowHeight) {
  if (rowHeight <= 0) return 0;
  // A click below the last row counts as the last row: with 5 rows of height 12, v = 30 gives row
  // 3, and v = 100 gives 9, cut to 5.
  return std::min(count, v / rowHeight + 1);
}

int32_t AlignmentColumnAt(int32_t h, int32_t columnWidth) {
  if (columnWidth <= 0) return 0;
  return std::max(0, (h - 3) / columnWidth + 1);
}

bool ClickIncludeBox(TAlleleSpecificPCRDocument& document, int32_t h, int32_t v, int32_t rowHeight) {
  const int32_t count = document.GetAlignedSequenceCount();
  if (h > kIncludeBoxRight || count == 0) return false;
  const int32_t row = IncludeBoxRow(count, v, rowHeight);
  // Row 0 or less comes from a row height that is not positive, or from v a full row or more above
  // the top.
  if (row < 1) return false;
  document.SetSequenceIncluded(int16_t(row), !document.IsAlignedSequenceIncluded(int16_t(row)));
  return true;
}

void ClickAlignment(TAlleleSpecificPCRDocument& document, int32_t h, int32_t columnWidth) {
  document.SortByColumn(AlignmentColumnAt(h, columnWidth));
}

void GetAlleleSpecificStatusText(const TAlleleSpecificPCRDocument& document, StringPtr text) {
  const CStatus* status = document.GetStatusObject();
  // A document without a status object reads as not ready.
  switch (status ? status->GetStatus() : CStatus::eNotReady) {
    case CStatus::eNotReady:
      PStrFromBytes(text, "To load a alignment file, click the 'Import Alignment File' button.");
      break;
    case CStatus::eWaiting:
      PStrFromBytes(text, "Waiting");
      break;
    case CStatus::eShouldCalculate:
      document.GetReadyMessage(text);
      break;
    case CStatus::eCalculating:
      document.GetProgressText(text);
      break;
    case CStatus::eDoneCalculating: {
      const CPCRResults* results = document.GetPCRResults();
      // Missing results count as zero pairs and give the failure text.
      const int32_t pairs = results ? results->GetPairCount() : 0;
      if (pairs > 0)
        PStrFromBytes(text, "A total of " + std::to_string(pairs) +
                                " primer pairs found.  To examine primer pairs, click the 'Primers' tab.");
      else
        PStrFromBytes(text,
                      "No Acceptable Primer Pairs Found.  To determine why the search failed, use the 'Interim "
                      "Results' window.");
      break;
    }
    // Any other status leaves text as the caller passed it.
    default:
      break;
  }
}
