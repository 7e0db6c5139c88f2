/*
 * Checks the editing rules of a primer field, from single keys and pasted text to clicks and
 * trimming. The first three tests call plain functions with literal input. The last drives an
 * undoable command through an application object, with local variables standing in for the field.
 */
#include "converter/documents/PrimerTestEditing.h"
#include "platform/classlib/TApplication.h"

#include <gtest/gtest.h>

#include <string>

TEST(PrimerTestEditing, KeysOfAPrimerField) {
  struct Case {
    char key;
    int32_t selection;
    bool accepted;
    char inserted;
  } cases[] = {
      {'a', 0, true, 'A'},  {'c', 3, true, 'C'},   {'g', 1, true, 'g'},  // one character selected: kept
      {'T', 0, true, 'T'},  {'u', 0, true, 'U'},   {'?', 0, true, '?'},  {'-', 0, true, '-'},
      {'n', 0, true, 'N'},  {'x', 0, false, 'x'},  {'1', 0, false, '1'}, {' ', 0, false, ' '},
      {28, 0, false, 28},   {29, 0, false, 29},    {30, 0, false, 30},   {31, 0, false, 31},  // arrows
      {127, 0, false, 127},                                                                      // forward delete
      {8, 0, true, 8},      {9, 0, true, 9},       {13, 0, true, 13},    {3, 0, true, 3},      {27, 0, true, 27},
  };
  for (const Case& c : cases) {
    // The filter takes the key by reference and may rewrite it, so each case works on a copy and
    // c.key stays intact for the failure message.
    char key = c.key;
    EXPECT_EQ(FilterPrimerKey(key, c.selection), c.accepted) << int(c.key);
    if (c.accepted) {
      EXPECT_EQ(key, c.inserted) << int(c.key);
    }
  }
}

TEST(PrimerTestEditing, PasteKeepsOnlyTheBasesUpperCased) {
  EXPECT_EQ(StripBadChars("acg t\r\n12 ggc-c?x\tu"), "ACGTGGC-C?U");
  EXPECT_EQ(StripBadChars(""), "");
  // Bytes above 127 are negative where char is signed, and must be dropped like any other
  // non-base.
  EXPECT_EQ(StripBadChars("\xA1\xB0 zz"), "");
}

TEST(PrimerTestEditing, ClickInsideASelectionNearItsStart) {
  struct Case {
    int32_t h, start, end;
    bool changed;
    int32_t newStart, newEnd;
  } cases[] = {
      // A 7 pixels wide: h 20 is character (20 + 1) / 7 = 3.
      {20, 2, 8, true, 8, 8},    // 3 - 2 < 8 - 3
      {34, 2, 8, false, 2, 8},   // p 5: nearer the end
      {13, 2, 8, false, 2, 8},   // p 2: on the start, not inside
      {20, 2, 3, false, 2, 3},   // a selection of one character
      {20, 3, 3, false, 3, 3},   // an insertion point
  };
  // Start and end are changed in place. At h 34, p is (34 + 1) / 7 = 5, and 5 - 2 equals 8 - 5: a
  // tie leaves the selection alone.
  for (const Case& c : cases) {
    int32_t start = c.start, end = c.end;
    EXPECT_EQ(AdjustClickSelection(c.h, 7, start, end), c.changed) << c.h;
    EXPECT_EQ(start, c.newStart);
    EXPECT_EQ(end, c.newEnd);
  }
}

TEST(PrimerTestEditing, TrimMakesTheSelectionThePrimerAndUndoes) {
  TApplication app(FourCharCode("PCR "), FourCharCode("PCR "));
  std::string text = "ATGGCCTA";
  int32_t start = 2, end = 6;  // GGCC
  int recalculations = 0;
  PrimerField field{[&] { return text; }, [&](const std::string& t) { text = t; },
                    [&](int32_t s, int32_t e) {
                      start = s;
                      end = e;
                    },
                    [&](int32_t& s, int32_t& e) {
                      s = start;
                      e = end;
                    }};
  auto* trim = new TTrimSelectionCommand;
  trim->ITrimSelectionCommand(&app, field, [&] { ++recalculations; });
  app.PostCommand(trim);
  // Posting only queues the command; the text changes once the queue runs.
  app.RunUntilIdle();
  EXPECT_EQ(text, "GGCC");
  EXPECT_EQ(recalculations, 1);
  // Undo must bring back the selection with the text, and recalculate again, since the primer has
  // changed once more.
  app.DoMenuCommand(cUndo);
  EXPECT_EQ(text, "ATGGCCTA");
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 6);
  EXPECT_EQ(recalculations, 2);
  app.DoMenuCommand(cUndo);  // redo
  EXPECT_EQ(text, "GGCC");
}
