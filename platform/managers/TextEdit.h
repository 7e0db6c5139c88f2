// TextEdit: editable text in a rectangle of a QuickDraw port, plain (one
// font, size and face for the whole record, taken from the port) or styled
// (runs of font, size, face and colour).
//
// The text lives in the record's handle `hText` (Mac Roman bytes, at most
// 32,767). Lines break after a carriage return (13) and, unless the record
// breaks only at returns (`crOnly`), after the last blank before the first
// character that would cross the right edge of the destination rectangle
// (a word longer than the line is broken where it no longer fits; blanks
// may hang past the edge). Lines are kept as their starting offsets; an
// edit lays out again only the lines from the one before the change up to
// the first line that starts where it started before (shifted by the
// edit), so typing into a long text costs a few lines, not the text.
//
// Drawing goes into the port current when the record was made (`inPort`),
// clipped to the view rectangle; the destination rectangle's top-left is
// where the first line starts, so scrolling moves it. The selection is
// shown with the highlight colour while the record is active; an
// insertion point is a caret that blinks every GetCaretTime() ticks of
// TickCount when the program calls TEIdle.
#pragma once

#include "platform/quickdraw/QuickDraw.h"

#include <cstdint>
#include <vector>

// The most characters a record holds.
constexpr int32_t kTEMaxLength = 32767;

// Justification of the lines (TESetAlignment).
enum : int16_t { teFlushDefault = 0, teCenter = 1, teFlushRight = -1, teFlushLeft = -2 };

// What TESetStyle changes: sums of these.
enum : int16_t {
  doFont = 1,
  doFace = 2,
  doSize = 4,
  doColor = 8,
  doAll = 15,
  addSize = 16,   // with doSize: the size is added to each run's size
  doToggle = 32,  // with doFace: a face the whole range has is taken off, else put on
};

// The characters TEKey gives a meaning to; every other one is typed.
enum : int16_t {
  kBackspaceChar = 8,
  kReturnChar = 13,
  kLeftArrowChar = 28,
  kRightArrowChar = 29,
  kUpArrowChar = 30,
  kDownArrowChar = 31,
  kDeleteChar = 127,  // deletes the character after the insertion point
};

struct TextStyle {
  int16_t tsFont = 0;
  uint8_t tsFace = 0;
  int16_t tsSize = 0;
  RGBColor tsColor;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// A run of the style table: the style holds from `start` to the next run's
// start (the last run to the end of the text).
struct TEStyleRun {
  int16_t start = 0;
  TextStyle style;
  friend bool operator==(const TEStyleRun&, const TEStyleRun&) = default;
};

struct TERec {
  Rect destRect;
  Rect viewRect;
  // Of a plain record: every line's height and ascent (from the port's font
  // at TENew). A styled record's lines each have their own; lineHeight is
  // then -1 and fontAscent the first line's.
  int16_t lineHeight = 0;
  int16_t fontAscent = 0;
  int16_t selStart = 0;
  int16_t selEnd = 0;
  int16_t just = teFlushDefault;
  int16_t teLength = 0;
  Handle hText = nullptr;
  bool active = false;
  // Whether the caret is drawn now, and when it last changed (ticks).
  bool caretState = false;
  uint32_t caretTime = 0;
  // The font of a plain record (a styled one keeps runs).
  int16_t txFont = 0;
  uint8_t txFace = 0;
  int16_t txSize = 0;
  GrafPtr inPort = nullptr;
  // Breaks lines only at carriage returns.
  bool crOnly = false;
  // The ground the text is drawn on (lines are erased in it).
  RGBColor backColor{0xFFFF, 0xFFFF, 0xFFFF};
  // Lines: line i holds characters lineStarts[i] .. lineStarts[i + 1] - 1;
  // lineStarts has nLines + 1 entries, the last teLength.
  int16_t nLines = 0;
  std::vector<int16_t> lineStarts;

  // ---- kept by TextEdit
  bool styled = false;
  std::vector<TEStyleRun> runs;  // styled: at least one run, the first at 0
  // The style the next typed character takes at an insertion point, set by
  // TESetStyle there; cleared when the selection moves.
  bool hasNullStyle = false;
  TextStyle nullStyle;
  // Line geometry: the top of each line (from destRect.top) and of the
  // end of the text, and each line's ascent.
  std::vector<int32_t> lineTops;
  std::vector<int16_t> lineAscents;
  // The end of the selection the last click fixed, and the last click's
  // offset and time (for double-clicks).
  int16_t anchor = 0;
  int16_t clickOffset = -1;
  uint32_t clickTime = 0;
  // Set while a caller draws nothing (TECalText and bulk changes).
  bool drawingOff = false;
  // How many lines the last layout measured (a whole layout measures all).
  int32_t linesLaidOut = 0;
};
using TEPtr = TERec*;
using TEHandle = TERec*;

// A plain record in the current port with its font, size and face.
TEHandle TENew(const Rect* destRect, const Rect* viewRect);
// A styled record whose one run starts with the port's font, size, face and
// foreground colour.
TEHandle TEStyleNew(const Rect* destRect, const Rect* viewRect);
void TEDispose(TEHandle te);

// Replaces the text (cut to kTEMaxLength) without drawing; the selection
// becomes an insertion point at the end. A styled record keeps the style of
// its first character for the whole new text.
void TESetText(const void* text, int32_t length, TEHandle te);
// The record's text handle (owned by the record; read-only for callers).
Handle TEGetText(TEHandle te);

// Selection (clamped to the text; start and end in either order) and its
// display.
void TESetSelect(int32_t selStart, int32_t selEnd, TEHandle te);
void TEActivate(TEHandle te);
void TEDeactivate(TEHandle te);
// Blinks the caret when its time has come.
void TEIdle(TEHandle te);

// A key typed by the user: characters replace the selection (refused when
// the text would pass kTEMaxLength); backspace and delete remove the
// selection or one character; the arrows move the insertion point.
void TEKey(int16_t key, TEHandle te);
// A click at a local point: an insertion point there, a word on a double
// click (the same place within GetDblTime() ticks), or with `extend` the
// selection stretched from its end farther from the click to the click.
void TEClick(Point pt, bool extend, TEHandle te);

// The private scrap: TECopy and TECut put the selection there (with its
// styles for a styled record), TEPaste replaces the selection by it.
void TECut(TEHandle te);
void TECopy(TEHandle te);
void TEPaste(TEHandle te);
// As TEPaste, keeping the copied styles (a styled record).
void TEStylePaste(TEHandle te);
// Removes the selection without touching the scrap.
void TEDelete(TEHandle te);
// Inserts text before the selection (refused past kTEMaxLength); the
// selection moves with its characters.
void TEInsert(const void* text, int32_t length, TEHandle te);
// The private scrap's text, and its exchange with the desk scrap ('TEXT').
Handle TEScrapHandle();
int32_t TEGetScrapLength();
OSErr TEFromScrap();
OSErr TEToScrap();

// Lays the whole text out again from its start.
void TECalText(TEHandle te);
// Moves the text by (dh, dv) within the view and redraws the view.
void TEScroll(int16_t dh, int16_t dv, TEHandle te);
// Scrolls just enough to show the selection's start.
void TESelView(TEHandle te);
void TESetAlignment(int16_t just, TEHandle te);
// Draws the part of the text within `rUpdate` (local coordinates).
void TEUpdate(const Rect* rUpdate, TEHandle te);
// Draws a text once, broken into lines within the box, with the
// current port's font.
void TETextBox(const void* text, int32_t length, const Rect* box, int16_t just);

// Geometry: the height of lines startLine .. endLine (1-based, inclusive),
// the point (left of the character, on its line's baseline) of an offset,
// and the offset nearest a local point.
int32_t TEGetHeight(int32_t endLine, int32_t startLine, TEHandle te);
Point TEGetPoint(int16_t offset, TEHandle te);
int16_t TEGetOffset(Point pt, TEHandle te);
// The line holding an offset (0-based; an offset at a line's start belongs
// to that line).
int16_t TELineOfOffset(int16_t offset, TEHandle te);

// Styles (a plain record answers with its font for every character).
// TESetStyle applies `mode` of `style` to the selection (at an insertion
// point, to the next typed character) and redraws when asked.
void TESetStyle(int16_t mode, const TextStyle* style, bool redraw, TEHandle te);
// The style at an offset, with its line's height and ascent.
void TEGetStyle(int16_t offset, TextStyle* style, int16_t* lineHeight, int16_t* fontAscent, TEHandle te);
// Which attributes of `*mode` are the same over the whole selection: the
// bits of *mode are cleared for those that differ (for the face, only the
// face bits set over the whole range are answered). True when all asked
// attributes are continuous.
bool TEContinuousStyle(int16_t* mode, TextStyle* style, TEHandle te);
// The style runs of characters from .. to - 1 (offsets relative to from),
// and their replacement.
std::vector<TEStyleRun> TEGetStyleRuns(int16_t from, int16_t to, TEHandle te);
void TESetStyleRuns(const std::vector<TEStyleRun>& runs, TEHandle te);

// Wait times in ticks: between caret blinks, and between the clicks of a
// double click.
uint32_t GetCaretTime();
uint32_t GetDblTime();
