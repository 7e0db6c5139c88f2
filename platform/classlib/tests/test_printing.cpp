// Printing: a view is spread over pages at the page breaks, each page drawn
// with its header into an offscreen port and saved as a PNG file.
#include "platform/classlib/Printing.h"
#include "platform/classlib/TView.h"
#include "platform/classlib/base/Failure.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/tests/QuickDrawTestKit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kInteriorHeight = 720;

// Near the top of each page's part of the view, a black bar as many times
// 50 points wide as the page's number; and whether printing was under way
// while it drew.
class TBarsView : public TView {
 public:
  void Draw(const VRect& area) override {
    busyWhileDrawing = busyWhileDrawing && PrintingBusy();
    for (int32_t page = 0; page < 3; ++page) {
      const VRect bar{page * kInteriorHeight + 10, 0, page * kInteriorHeight + 30, (page + 1) * 50};
      if (bar.Sect(area).IsEmpty()) continue;
      Rect r = ViewToQDRect(bar);
      PaintRect(&r);
    }
  }
  bool busyWhileDrawing = true;
};

class THeaderHandler : public TStdPrintHandler {
 public:
  void DrawPageHeader() override {
    fPort.TextFont(geneva);
    fPort.TextSize(12);
    const Rect box{10, fPageInterior.left, 30, fPageInterior.right};
    fPort.TextBox("Header of page " + std::to_string(GetCurrentPage()), box, teJustLeft);
  }
};

int DarkPixels(const std::vector<uint32_t>& pixels, int32_t width, const Rect& r) {
  int n = 0;
  for (int32_t v = r.top; v < r.bottom; ++v) {
    for (int32_t h = r.left; h < r.right; ++h) n += (pixels[size_t(v) * size_t(width) + size_t(h)] & 0xFFFFFF) < 0x808080;
  }
  return n;
}

// A view three pages long prints three PNG pages, each with the header
// hook's text and its own third of the view. The pages land in
// build/<config>/test-tmp/print-three/ ("Bars-page-1.png" ... "-3.png");
// page 2 was looked at: the header line at the top left, a black bar of
// 100 points below the interior's top, white elsewhere.
TEST(Printing, AViewThreePagesLongGivesThreePngPagesWithTheirHeaders) {
  auto* window = new TWindow;
  window->IWindow(nullptr, "Bars", {0, 0, 200, 600});
  auto* view = new TBarsView;
  view->IView(nullptr, window, kNoIdentifier, {0, 0, int16_t(3 * kInteriorHeight), 540});
  auto* handler = new THeaderHandler;
  handler->IStdPrintHandler(nullptr, view);
  SetPrintDestination(ScratchPath("print-three"));
  std::filesystem::remove_all(ScratchPath("print-three"));

  handler->Print();
  EXPECT_FALSE(PrintingBusy());
  EXPECT_TRUE(view->busyWhileDrawing);
  ASSERT_EQ(handler->fPageCount, 3);
  ASSERT_EQ(handler->GetPrintedPages().size(), 3u);
  ASSERT_EQ(handler->GetPort().GetTexts().size(), 3u);
  for (int page = 1; page <= 3; ++page) {
    const std::string& path = handler->GetPrintedPages()[size_t(page - 1)];
    EXPECT_EQ(path, ScratchPath("print-three") + "/Bars-page-" + std::to_string(page) + ".png");
    EXPECT_EQ(handler->GetPort().GetTexts()[size_t(page - 1)].text, "Header of page " + std::to_string(page));
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(ReadPNG(path, &width, &height, &pixels)) << path;
    ASSERT_EQ(width, 612);
    ASSERT_EQ(height, 792);
    // The header's text drew in its box, and nothing in the margin below.
    EXPECT_GT(DarkPixels(pixels, width, {10, 36, 30, 200}), 20) << page;
    EXPECT_EQ(DarkPixels(pixels, width, {30, 0, 36, 612}), 0) << page;
    // The page's bar lies 10 points into the interior and is page x 50 wide.
    const int16_t right = int16_t(36 + page * 50);
    EXPECT_EQ(DarkPixels(pixels, width, {46, 36, 66, right}), 20 * page * 50) << page;
    EXPECT_EQ(DarkPixels(pixels, width, {36, right, 756, 576}), 0) << page;
    EXPECT_EQ(DarkPixels(pixels, width, {66, 36, 792, 612}), 0) << page;
  }
  window->Free();
}

// Margins set the interior; a break hook that stops moving ends the view
// instead of looping.
class TStuckBreaks : public TStdPrintHandler {
 public:
  int32_t BreakFollowing(bool vertical, int32_t previousBreak) override {
    return vertical && previousBreak >= 100 ? previousBreak : TStdPrintHandler::BreakFollowing(vertical, previousBreak) ;
  }
};

TEST(Printing, MarginsAndBreaks) {
  auto* window = new TWindow;
  window->IWindow(nullptr, "Breaks", {0, 0, 200, 600});
  auto* view = new TView;
  view->IView(nullptr, window, kNoIdentifier, {0, 0, 1000, 1200});
  auto* handler = new TStuckBreaks;
  handler->IStdPrintHandler(nullptr, view);
  SetPrintDestination(ScratchPath("print-breaks"));
  Rect margins;
  handler->GetMargins(&margins);
  EXPECT_EQ(margins, (Rect{36, 36, 36, 36}));
  handler->SetMargins({136, 6, 36, 6});
  EXPECT_EQ(handler->fPageInterior, (Rect{136, 6, 756, 606}));
  // Rows: 0 to 620 (one interior), then stuck: the rest is one page.
  // Columns: 600 wide pages over 1200: two.
  handler->Print();
  EXPECT_EQ(handler->fPageCount, 4);
  handler->ResetMargins();
  EXPECT_EQ(handler->fPageInterior, (Rect{36, 36, 756, 576}));
  window->Free();
}

// Pages go to a folder of the program's own by default (made with
// mkdtemp, mode 0700, no fixed name another user could take first), and a
// page's file is never opened through a link: a link put in its place is
// refused and what it names stays as it was.
TEST(Printing, PagesGoToAPrivateFolderAndNeverThroughALink) {
  auto* window = new TWindow;
  window->IWindow(nullptr, "Links", {0, 0, 200, 600});
  auto* view = new TView;
  view->IView(nullptr, window, kNoIdentifier, {0, 0, 100, 100});
  auto* handler = new TStdPrintHandler;
  handler->IStdPrintHandler(nullptr, view);

  const std::string own = GetPrintDestination();
  EXPECT_EQ(std::filesystem::path(own).parent_path(), std::filesystem::temp_directory_path());
  EXPECT_EQ(std::filesystem::path(own).filename().string().rfind("ampliscribe-print-", 0), 0u) << own;
  struct stat st;
  ASSERT_EQ(::lstat(own.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  handler->Print();
  ASSERT_EQ(handler->GetPrintedPages(), std::vector<std::string>{own + "/Links-page-1.png"});
  EXPECT_TRUE(std::filesystem::is_regular_file(handler->GetPrintedPages()[0]));
  EXPECT_EQ(GetPrintDestination(), own);  // kept for the run

  const std::string folder = ScratchPath("print-links");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string victim = ScratchPath("print-links-victim");
  std::ofstream(victim) << "keep";
  std::filesystem::create_symlink(victim, folder + "/Links-page-1.png");
  SetPrintDestination(folder);
  OSErr refused = noErr;
  try {
    handler->Print();
  } catch (const Failure& failure) {
    refused = failure.GetError();
  }
  EXPECT_EQ(refused, notAFileErr);
  EXPECT_FALSE(PrintingBusy());
  std::ifstream kept(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
  EXPECT_TRUE(std::filesystem::is_symlink(folder + "/Links-page-1.png"));
  std::filesystem::remove_all(own);
  window->Free();
}

}  // namespace
