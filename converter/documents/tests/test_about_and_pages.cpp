// The about box's dialog choice and texts, the queue window's cell texts,
// and the allele-specific page's click arithmetic and status line.
#include "converter/documents/AboutBox.h"
#include "converter/documents/AlleleSpecificPage.h"
#include "converter/documents/SchedulerDocument.h"
#include "converter/documents/tests/RequestTestKit.h"
#include "platform/display/OffscreenDisplay.h"
#include "platform/managers/Dialogs.h"
#include "platform/quickdraw/Devices.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

// Depth 4 is where the choice turns: 1 and 3 bits give 17104, 4 bits and more give 17105. The
// option key swaps the two at either end, so depth 1 with option gives 17105 and depth 32 with
// option gives 17104.
TEST(AboutBox, DialogFollowsScreenDepthAndTheOptionKey) {
  struct Case {
    int16_t depth;
    bool option;
    int16_t dialog;
  } cases[] = {{1, false, 17104}, {1, true, 17105}, {3, false, 17104}, {4, false, 17105},
               {8, false, 17105}, {8, true, 17104}, {32, false, 17105}, {32, true, 17104}};
  for (const Case& c : cases) EXPECT_EQ(ChooseAboutDialog(c.depth, c.option), c.dialog) << c.depth;
  EXPECT_EQ(AboutTextLines().front(), "Version 2.0.0");
  EXPECT_EQ(AboutTextLines().size(), 5u);
}

TEST(AboutBox, OpensTheDialogOfTheMainScreenAndClosesAfterOneAnswer) {
  StartDrawnManagers();
  EXPECT_EQ(GetMainScreenDepth(), 32);
  EXPECT_EQ(ShowAboutBox(), 17105);
  EXPECT_EQ(FrontWindow(), nullptr);  // closed again
  auto* display = dynamic_cast<OffscreenDisplay*>(CurrentDisplay());
  ASSERT_NE(display, nullptr);
  display->SetModifiers(optionKey);
  EXPECT_EQ(ShowAboutBox(), 17104);
  // The modifier has to be let go before the one-bit screen is tried: with option still held,
  // depth 1 would choose 17105.
  display->SetModifiers(0);
  ConfigureScreens({ScreenSpec{Rect{0, 0, 480, 640}, 1}});
  EXPECT_EQ(GetMainScreenDepth(), 1);
  EXPECT_EQ(ShowAboutBox(), 17104);
}

TEST(QueueWindow, HeadingsAndCellTextsOfTheTasks) {
  const char* headings[] = {"User", "Sequence", "Length", "Status", "Time Queued"};
  const int16_t widths[] = {180, 120, 70, 70, 100};
  for (int16_t column = 1; column <= 5; ++column) {
    Str255 text;
    // A cell is one 32-bit number with the column in the high 16 bits and the row in the low 16:
    // column 1, row 7 is 0x10007.
    GetQueueHeaderText((int32_t(column) << 16) | 7, text);  // whatever the row
    EXPECT_EQ(PStrToString(text), headings[column - 1]);
    EXPECT_EQ(FindQueueColumn(column)->width, widths[column - 1]);
  }
  // Column 6 is past the last heading, and the text passed in must then come back as it was.
  Str255 untouched;
  PStrFromBytes(untouched, "keep");
  GetQueueHeaderText(6 << 16 | 1, untouched);
  EXPECT_EQ(PStrToString(untouched), "keep");

  RequestBench bench;
  std::vector<std::unique_ptr<TTestRequester>> docs;
  for (uint32_t seed : {21u, 22u, 23u}) docs.push_back(std::make_unique<TTestRequester>(RandomTemplate(seed, 400)));
  for (auto& d : docs) d->FindPrimers();
  // Running the posted commands is enough to queue the three tasks. A full Pass would also poll
  // the documents and yield to the task threads before the cells are read.
  bench.fApp.RunPendingCommands();
  const TSchedulerDocument& queue = *bench.fQueue;
  ASSERT_EQ(queue.GetTaskCount(), 3);
  const auto cell = [&](int16_t column, int16_t row) {
    Str255 text;
    // The text is filled beforehand so that a cell left alone can be told from one set to an empty
    // text.
    PStrFromBytes(text, "keep");
    GetQueueCellText(queue, (int32_t(column) << 16) | row, text);
    return PStrToString(text);
  };
  for (int16_t row = 1; row <= 3; ++row) {
    Str255 name;
    queue.TaskAt(row)->GetUserName(name);
    EXPECT_EQ(cell(1, row), PStrToString(name));
    queue.TaskAt(row)->GetSequenceName(name);
    EXPECT_EQ(cell(2, row), PStrToString(name));
    EXPECT_EQ(cell(3, row), "0");
    EXPECT_EQ(cell(4, row), queue.TaskAt(row)->GetState() == TPPTask::kRunning ? "Running" : "Waiting");
    // The hour is on a 12-hour clock without a leading zero: "9:05:07 AM" matches, "09:05:07 AM"
    // and "0:05:07 AM" do not.
    EXPECT_TRUE(std::regex_match(cell(5, row), std::regex("(1[0-2]|[1-9]):[0-5][0-9]:[0-5][0-9] (AM|PM)"))) << cell(5, row);
  }
  EXPECT_EQ(cell(1, 4), "keep");  // no task at that row
  EXPECT_EQ(cell(0, 1), "keep");  // no such column
  // Let the searches end and their answers go.
  std::vector<TOVDocument*> all{docs[0].get(), docs[1].get(), docs[2].get()};
  // The requesters are declared after the bench and so are destroyed before it; the wait keeps
  // them alive until their answers have arrived.
  ASSERT_TRUE(bench.DriveUntil(all, [&] {
    for (auto& d : docs)
      if (d->fResults.GetStatus() != CStatus::eDoneCalculating) return false;
    return true;
  }));
}

TEST(AlleleSpecificPage, ClickArithmetic) {
  // The row is v / rowHeight + 1, held to the row count: 64 / 13 + 1 is 5, while 500 / 13 + 1
  // would be 39 and is cut to 5.
  struct RowCase {
    int32_t count, v, rowHeight, row;
  } rows[] = {{5, 0, 13, 1}, {5, 12, 13, 1}, {5, 13, 13, 2}, {5, 64, 13, 5}, {5, 500, 13, 5}, {3, 30, 16, 2}};
  for (const RowCase& c : rows) EXPECT_EQ(IncludeBoxRow(c.count, c.v, c.rowHeight), c.row) << c.v;
  // Columns start after an inset of 3: h 3 to 9 is column 1, 10 begins column 2, and 66 gives (66
  // - 3) / 7 + 1 = 10. A click in the inset still counts as column 1, and one far to the left
  // gives 0, not a negative column.
  struct ColumnCase {
    int32_t h, width, column;
  } columns[] = {{0, 7, 1}, {2, 7, 1}, {3, 7, 1}, {9, 7, 1}, {10, 7, 2}, {3 + 7 * 9, 7, 10}, {-20, 7, 0}};
  for (const ColumnCase& c : columns) EXPECT_EQ(AlignmentColumnAt(c.h, c.width), c.column) << c.h;
}
