// The ruler above the sequence editor on the Sequence page: 120 ticks one
// character apart (every tenth longer), a block marker at the bases per
// block and a line marker at the column after a line's last base. Dragging
// a marker sets the bases per block or per line of the document through
// its scripting properties ('rpb ', 'rpl '); the drag changes nothing
// else and leaves nothing to undo.
#pragma once

#include "platform/classlib/TTracker.h"
#include "platform/classlib/TView.h"

#include <cstdint>

class CDNAEditorParameters;
class TDNAPCRDocument;

class TSeqMarginControl : public TView {
  CL_DECLARE_CLASS(TSeqMarginControl, TView)

 public:
  TSeqMarginControl() = default;

  // The column of the line marker: L + L/B - 1 with blocks (the blank
  // columns counted), L without.
  static int32_t LineMarkerColumn(int32_t basesPerLine, int32_t basesPerBlock);
  // The bases per line a release of the line marker at h gives: h / w,
  // less the blanks of the blocks before it, to the nearest multiple of 5
  // (remainders 0-2 down, 3-4 up), within [max(10, B), 120]. The current
  // length when w is not positive.
  static int32_t LineLengthAt(int32_t h, int32_t charWidth, int32_t basesPerLine, int32_t basesPerBlock);
  // The bases per block a release of the block marker at h gives: h / w
  // within [0, L] (0: no blocks); the current size when w is not positive.
  static int32_t BlockLengthAt(int32_t h, int32_t charWidth, int32_t basesPerLine, int32_t basesPerBlock);

  // The markers' press areas (view coordinates), 9 x 5 pixels at their
  // left tops.
  VRect BlockMarkerArea() const;
  VRect LineMarkerArea() const;

  void Draw(const VRect& area) override;
  // Over a marker's press area the marker cursor, held over that area;
  // elsewhere the arrow, held over the ruler less both areas.
  bool DoSetCursor(const VPoint& where, RgnHandle cursorRegion) override;
  // A press in a marker's area drags it (through TSeqMarginTracker).
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;
  // The feedback at the mouse's h: the line marker's icon inverted.
  void DrawFeedback(int32_t h);
  // The drag ends at h: the dragged marker's value goes to the document.
  void ReleaseAt(int32_t h);
  // Which marker a press at the point drags: true when it is in either
  // area (the flags say which).
  bool StartDrag(const VPoint& where);
  bool IsDraggingLine() const { return fDraggingLine; }
  bool IsDraggingBlock() const { return fDraggingBlock; }

 private:
  TDNAPCRDocument* Document() const;
  CDNAEditorParameters* Params() const;
  // The character width, with the font's measures taken when the editor
  // has not drawn yet; 0 without settings.
  int32_t CharWidth() const;
  bool fDraggingLine = false;
  bool fDraggingBlock = false;
};

// The drag of a ruler marker: the feedback follows the mouse, and the
// release hands its h to the ruler. No command number, no undo, no change.
class TSeqMarginTracker : public TTracker {
  CL_DECLARE_CLASS(TSeqMarginTracker, TTracker)

 public:
  TSeqMarginTracker() = default;
  void ISeqMarginTracker(TSeqMarginControl* ruler, const VPoint& anchor);
  TTracker* TrackMouse(TrackPhase phase, VPoint& anchor, VPoint& previous, VPoint& next, bool mouseDidMove) override;
  void DoIt() override {}

 private:
  TSeqMarginControl* fRuler = nullptr;
  bool fFeedbackShown = false;
  int32_t fFeedbackH = 0;
};
