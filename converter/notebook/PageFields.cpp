/*
 * Applies a table of number ranges to a page's controls and puts the selection status text into a
 * document's status line.
 */
#include "converter/notebook/PageFields.h"

#include "converter/documents/DNAPCRDocument.h"
#include "converter/model/sequence/DNAObj.h"
#include "converter/notebook/SelectionFields.h"
#include "platform/classlib/Controls.h"
#include "platform/toolbox/TextUtils.h"

void SetFieldRanges(TView* page, std::span<const FieldRange> ranges) {
  for (const FieldRange& range : ranges) {
    // An identifier with no control on the page is skipped, so a table may list more fields than a
    // page has.
    if (auto* field = page->FindSubViewAs<TControl>(FieldCodeOf(range.id))) {
      field->SetMinimum(range.minimum, false);
      field->SetMaximum(range.maximum, false);
    }
  }
}

void ShowPageStatus(TDNAPCRDocument* document) {
  if (!document) return;
  const CDNAObj* sequence = document->GetSequence();
  Str255 status;
  PStrFromBytes(status, SelectionStatusText(sequence && sequence->GetLength() > 0));
  document->SetStatusText(status);
}

