// The alignment page of the allele-specific document (view description
// 5000): the names of the aligned sequences with an include box each, the
// aligned sequences as coloured letters in a scroller, and the included
// consensus below them, marked under the allele differences. A click on a
// box includes or excludes its sequence; a click on a column sorts the
// alignment by it.
//
//   TAlleleSpecificPCRView  the page: its texts ('FILE' 'TOTL' 'IN  ' 'OUT '
//                           'DISC'), the import button 'OPEN', the status
//                           line, and the other views' redraws on the
//                           document's changes
//   TAlignmentNamesView     'NAME': a row per sequence
//   TAlignmentView          'ALIG': a row per sequence, a column per
//                           alignment column
//   TBlackPrimaryScroller   'SCRL': scrolls the alignment, erasing what it
//                           uncovers in the program's scroller grey
//   TConsensusView          'CONS': the included consensus on one line, a
//                           sequence editor with the consensus drawing object
//   TKTWEraseAdorner        erases a view white before it draws
#pragma once

#include "converter/editor/DNAEditorDrawObj.h"
#include "converter/editor/EditorViews.h"
#include "platform/classlib/TScroller.h"
#include "platform/classlib/TView.h"

#include <cstdint>

class TAlleleSpecificPCRDocument;
class TControl;
class TScrollBar;

// The grey the alignment's scroller erases with (white once a page was built
// on a screen of fewer than 4 bits per pixel).
RGBColor GetScrollerBackground();
void SetScrollerBackground(const RGBColor& color);

class TAlignmentNamesView : public TView {
  CL_DECLARE_CLASS(TAlignmentNamesView, TView)

 public:
  TAlignmentNamesView() = default;
  // The row height of the font (monaco 12); the height holds every row
  // (218 at least).
  void ComputeSize(bool redraw);
  // Each row's box (crossed when included) and name, in white.
  void Draw(const VRect& area) override;
  // A click in the box column flips the row's inclusion.
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;
  int32_t GetRowHeight() const { return fRowHeight; }

 private:
  TAlleleSpecificPCRDocument* Document() const;
  int32_t fRowHeight = 13;
};

class TAlignmentView : public TView {
  CL_DECLARE_CLASS(TAlignmentView, TView)

 public:
  TAlignmentView() = default;
  // Row height and column width ('W') of monaco 12; the size holds the
  // whole alignment (at least 218 high and 328 wide).
  void ComputeSize(bool redraw);
  // Each base in its colour (A, C, G, T; everything else the other colour).
  void Draw(const VRect& area) override;
  // A click sorts by the column under it (the left margin counts as
  // column 1).
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;
  // Scrolls the consensus selection's columns into view.
  void RevealSelection(bool redraw);
  int32_t GetRowHeight() const { return fRowHeight; }
  int32_t GetColumnWidth() const { return fColumnWidth; }

 private:
  TAlleleSpecificPCRDocument* Document() const;
  void UseColor(const RGBColor& color);
  int32_t fRowHeight = 13;
  int32_t fColumnWidth = 7;
  RGBColor fCurrentColor{0xFFFF, 0xFFFF, 0xFFFF};
};

class TBlackPrimaryScroller : public TScroller {
  CL_DECLARE_CLASS(TBlackPrimaryScroller, TScroller)

 public:
  TBlackPrimaryScroller() = default;
  // The area is erased in the scroller grey before the views draw on it.
  void Draw(const VRect& area) override;
  // Scrolling far (more than 30000 pixels) redraws the whole area.
  void ScrollTo(const VPoint& translation, bool redraw) override;
};

// The included consensus in a one-line sequence editor: its letters in the
// document's base colours on the scroller grey, the sort column framed, a
// ruler and a mark under each allele difference, the selection
// highlighted.
class TConsensusView : public TDNAEditor {
  CL_DECLARE_CLASS(TConsensusView, TDNAEditor)

 public:
  // The floating edit's text size is 12.
  TConsensusView();
  // Its own drawing object takes the place of the editor's: the
  // consensus line is laid out and the selection's region made.
  void DoPostCreate(TDocument* document) override;
  // The document's colours and sort column go to the drawing object,
  // which draws the line.
  void Draw(const VRect& area) override;
  // At least 30 high (5 below the text) and 328 wide; the page's scroller
  // and bars follow a change of height.
  void ComputeSize(bool redraw) override;
  void FrameChanged(const VRect& oldFrame, const VRect& newFrame, bool invalidate) override;
  // The highlight colour takes the place of the grey the line stands on.
  void ChangeHighlight(uint8_t fromState, uint8_t toState) override;
  CASPConsensusDrawObj* GetConsensusDrawObject() const { return fConsensusDrawObject; }

 protected:
  CDNAEditorDrawObj* MakeDrawObject() override;

 private:
  TAlleleSpecificPCRDocument* Document() const;
  CASPConsensusDrawObj* fConsensusDrawObject = nullptr;
  TView* fPageView = nullptr;
};

class TKTWEraseAdorner : public TAdorner {
  CL_DECLARE_CLASS(TKTWEraseAdorner, TAdorner)

 public:
  TKTWEraseAdorner() = default;
  // White, with a beep on a screen of fewer than 4 bits per pixel.
  void Draw(TView* view, const VRect& area) override;
};

class TAlleleSpecificPCRView : public TView {
  CL_DECLARE_CLASS(TAlleleSpecificPCRView, TView)

 public:
  TAlleleSpecificPCRView() = default;
  // Finds its views, hides the help, ties the scroll bars to the scroller,
  // and shows the status line and the texts.
  void DoPostCreate(TDocument* document) override;
  // The import button chooses an alignment file.
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;
  void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) override;
  // The page's texts, each set only when it changed; the import button is
  // dimmed once the document holds an alignment.
  void UpdateFields(bool redraw);
  void UpdateStatusText();
  // White under the texts (which have no background of their own).
  void Draw(const VRect& area) override;
  // Leaving the page starts the search when the document is ready.
  void Activate(bool entering) override;
  // The page grown or shrunk with its window: the scrollers grow with it,
  // the horizontal bar and the consensus keep their distance from its
  // bottom, the vertical bar from its right edge.
  void FrameChanged(const VRect& oldFrame, const VRect& newFrame, bool invalidate) override;

  TAlignmentNamesView* GetNamesView() const { return fNames; }
  TAlignmentView* GetAlignmentView() const { return fAlignment; }
  TConsensusView* GetConsensusView() const { return fConsensus; }

 private:
  TAlleleSpecificPCRDocument* Document() const;
  void SetField(TView* field, const std::string& text, bool redraw);
  // The consensus line laid out again, its size, region and drawing.
  void ReflowConsensus();
  TControl* fImportButton = nullptr;
  TView* fHelp = nullptr;
  TView* fName = nullptr;
  TView* fTotal = nullptr;
  TView* fIncluded = nullptr;
  TView* fExcluded = nullptr;
  TView* fDifferences = nullptr;
  TAlignmentNamesView* fNames = nullptr;
  TAlignmentView* fAlignment = nullptr;
  TConsensusView* fConsensus = nullptr;
  TScroller* fScroller = nullptr;
};

// Registers the six classes (a start-up step).
void RegisterASPViewClasses();
