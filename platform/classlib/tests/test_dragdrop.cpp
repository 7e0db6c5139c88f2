// Drags between the class library's views, driven by injected events: text
// between two views of one window and between windows with the receiver's
// hilite shown and taken away, drops refused, a file from another program
// reaching the view's drop command with its path, the drags of other
// programs as the display reports them step by step, and the flavour
// stream.
#include "platform/classlib/DragDrop.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/Refusals.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TTEView.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/tests/ErrorOf.h"
#include "platform/display/OffscreenDisplay.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/tests/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <string>
#include <vector>

namespace {

EventRecord Mouse(int16_t what, Point global) {
  EventRecord e;
  e.what = what;
  e.where = global;
  if (what == osEvt) e.message = kMouseMovedMessage << 24;
  return e;
}

// The colour of a window's pixel (window coordinates).
uint32_t WindowPixel(TWindow* window, int16_t h, int16_t v) {
  if (!window->Focus()) return 0xFFFFFFFF;
  RGBColor c;
  GetCPixel(h, v, &c);
  return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8);
}

// A text view that notes, each time the drag moves in it, whether its
// hilite shows: the pixel just inside its right edge, half way down, which
// its text never reaches.
class TWatchedTEView : public TTEView {
 public:
  void DragWithin(DragRef drag, const VPoint& where) override {
    TTEView::DragWithin(drag, where);
    const VPoint o = GetOffsetInWindow();
    const VRect e = GetExtent();
    hiliteShown.push_back(WindowPixel(GetWindow(), int16_t(o.h + e.right - 1), int16_t(o.v + e.bottom / 2)) !=
                          0xFFFFFF);
  }
  std::vector<bool> hiliteShown;
};

// Puts `view` in `super` at `frame`, taking part in drags of `flavor`.
template <class View>
View* TakingPart(View* view, TView* super, const Rect& frame, FlavorType flavor) {
  if (!view->GetSuperView()) view->IView(nullptr, super, kNoIdentifier, frame);
  auto* behavior = new TDragDropBehavior;
  behavior->IDragDropBehavior(flavor, nullptr);
  view->AddBehavior(behavior);
  return view;
}

TWatchedTEView* MakeTextView(TView* super, const Rect& frame, const std::string& text) {
  auto* view = new TWatchedTEView;
  view->ITEView(nullptr, super, kNoIdentifier, frame, false, teFlushDefault, kTEMaxLength, true);
  view->SetText(text);
  return TakingPart(view, super, frame, kFlavorTypeText);
}

// Notes what a drag does over it ("enter", "leave", "drop" with each
// item's text or file and type).
class TNotingWell : public TView, public MDragDropView {
 public:
  void DragEnter(DragRef) override { heard.push_back("enter"); }
  void DragLeave(DragRef) override { heard.push_back("leave"); }
  TCommand* DoMakeDragDropCommand(CommandNumber number, DragRef drag) override {
    if (number != cDrop) return nullptr;
    std::string items;
    for (uint16_t i = 1; i <= CountItems(drag); ++i) {
      const ItemReference item = ItemAt(drag, i);
      HFSFlavor file;
      if (GetItemFile(drag, item, &file)) {
        const char type[] = {char(file.fileType >> 24), char(file.fileType >> 16), char(file.fileType >> 8),
                             char(file.fileType), 0};
        items += " " + file.fileSpec.path + " '" + type + "'";
      } else if (CObjectOwner<TDragFlavorStream> text(TDragFlavorStream::Open(drag, item, kFlavorTypeText));
                 text.Get()) {
        std::string bytes(size_t(text->GetSize()), '\0');
        text->ReadBytes(bytes.data(), text->GetSize());
        items += " " + bytes;
      }
    }
    heard.push_back("drop" + items);
    return nullptr;
  }
  std::vector<std::string> heard;
};

struct DragFixture : ::testing::Test {
  TApplication app{FourCharCode("Ampl"), FourCharCode("TEXT")};
  std::vector<TWindow*> windows;
  TWindow* MakeWindow(const Rect& frame) {
    auto* w = new TWindow;
    w->IWindow(nullptr, "Drag", frame);
    w->Open();
    windows.push_back(w);
    return w;
  }
  void TearDown() override {
    for (TWindow* w : windows) w->Free();
  }
  // Presses at `from`, moves through `path` and lets go at its last point
  // (global points), as the user would.
  void Drag(Point from, const std::vector<Point>& path) {
    PostEventRecord(Mouse(mouseDown, from));
    for (Point p : path) PostEventRecord(Mouse(osEvt, p));
    PostEventRecord(Mouse(mouseUp, path.back()));
    app.RunUntilIdle();
  }
  // A global point inside a view's text: the middle of character `offset`.
  static Point AtCharacter(TTEView* view, int16_t offset) {
    view->FocusTE();
    const Point local = TEGetPoint(offset, view->GetHTE());
    const Point next = TEGetPoint(int16_t(offset + 1), view->GetHTE());
    const VPoint v = view->QDToViewPt(Point{int16_t(local.v - 3), int16_t((local.h + next.h) / 2)});
    const VPoint o = view->GetOffsetInWindow();
    const VRect& f = view->GetWindow()->GetFrame();
    return Point{int16_t(f.top + o.v + v.v), int16_t(f.left + o.h + v.h)};
  }
  // A global point on the boundary before character `offset`, where a
  // drop inserts at that offset.
  static Point AtOffset(TTEView* view, int16_t offset) {
    view->FocusTE();
    const Point local = TEGetPoint(offset, view->GetHTE());
    const VPoint v = view->QDToViewPt(Point{int16_t(local.v - 3), local.h});
    const VPoint o = view->GetOffsetInWindow();
    const VRect& f = view->GetWindow()->GetFrame();
    return Point{int16_t(f.top + o.v + v.v), int16_t(f.left + o.h + v.h)};
  }
  // A window with two wells side by side taking drags of these flavours.
  std::tuple<TWindow*, TNotingWell*, TNotingWell*> TwoWells(FlavorType left, FlavorType right) {
    TWindow* window = MakeWindow({100, 100, 300, 500});
    auto* l = TakingPart(new TNotingWell, window, {20, 20, 120, 180}, left);
    auto* r = TakingPart(new TNotingWell, window, {20, 200, 120, 380}, right);
    app.RunUntilIdle();
    return {window, l, r};
  }
  static Point Inside(TView* view, int16_t dv, int16_t dh) {
    const VPoint o = view->GetOffsetInWindow();
    const VRect& f = view->GetWindow()->GetFrame();
    return Point{int16_t(f.top + o.v + dv), int16_t(f.left + o.h + dh)};
  }
};

// A copy of the selected text goes from one view to another of the same
// window; the receiver's hilite shows while the drag is over it and is gone
// afterwards; the drop is undone as an edit of the receiver.
TEST_F(DragFixture, TextBetweenTwoViewsOfOneWindow) {
  TWindow* window = MakeWindow({100, 100, 300, 500});
  TWatchedTEView* source = MakeTextView(window, {10, 10, 60, 190}, "hello world");
  TWatchedTEView* target = MakeTextView(window, {10, 210, 60, 390}, "");
  app.RunUntilIdle();
  source->SetSelection(6, 11, true);

  Drag(AtCharacter(source, 8), {Inside(source, 30, 150), Inside(target, 20, 40), Inside(target, 25, 50)});

  EXPECT_EQ(target->GetTEText(), "world");
  EXPECT_EQ(source->GetTEText(), "hello world");
  ASSERT_FALSE(target->hiliteShown.empty());
  for (bool shown : target->hiliteShown) EXPECT_TRUE(shown);
  // Neither view is framed any more.
  app.RunUntilIdle();
  EXPECT_EQ(WindowPixel(window, int16_t(210 + 179), 35), 0xFFFFFFu);
  EXPECT_EQ(WindowPixel(window, int16_t(10 + 179), 35), 0xFFFFFFu);

  app.MenuCommand(cUndo);
  EXPECT_EQ(target->GetTEText(), "");
  app.MenuCommand(cUndo);
  EXPECT_EQ(target->GetTEText(), "world");
}

// Between windows: the text lands where it is let go, inside the text
// there, and comes out selected.
TEST_F(DragFixture, TextBetweenWindows) {
  TWindow* first = MakeWindow({100, 40, 200, 300});
  TWindow* second = MakeWindow({100, 340, 200, 600});
  TWatchedTEView* source = MakeTextView(first, {10, 10, 60, 250}, "GATTACA");
  TWatchedTEView* target = MakeTextView(second, {10, 10, 60, 250}, "CCCCGGGG");
  app.RunUntilIdle();
  source->SetSelection(1, 4, true);

  Drag(AtCharacter(source, 2), {Inside(source, 20, 200), AtOffset(target, 4), AtOffset(target, 4)});

  EXPECT_EQ(target->GetTEText(), "CCCCATTGGGG");
  int16_t a = 0, b = 0;
  target->GetSelection(&a, &b);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(source->GetTEText(), "GATTACA");
  EXPECT_FALSE(target->hiliteShown.empty());
  EXPECT_TRUE(source->hiliteShown.empty() || !source->hiliteShown.back());
}

// Drags that nobody takes: let go on the dragged text itself (a click
// there: the selection becomes an insertion point), over a view that takes
// no text (no hilite, nothing dropped), and outside every window.
TEST_F(DragFixture, DragsNobodyTakes) {
  TWindow* window = MakeWindow({100, 100, 300, 500});
  TWatchedTEView* source = MakeTextView(window, {10, 10, 60, 190}, "hello world");
  TWatchedTEView* files = MakeTextView(window, {10, 210, 60, 390}, "x");
  static_cast<TDragDropBehavior*>(files->BehaviorAt(0))->IDragDropBehavior(kFlavorTypeHFS, nullptr);
  app.RunUntilIdle();

  source->SetSelection(0, 5, true);
  Drag(AtCharacter(source, 2), {AtCharacter(source, 3)});
  int16_t a = 0, b = 0;
  source->GetSelection(&a, &b);
  EXPECT_EQ(a, b);
  EXPECT_EQ(source->GetTEText(), "hello world");

  source->SetSelection(0, 5, true);
  Drag(AtCharacter(source, 2), {Inside(files, 20, 40), Inside(files, 20, 41)});
  EXPECT_EQ(files->GetTEText(), "x");
  EXPECT_TRUE(files->hiliteShown.empty());

  Drag(AtCharacter(source, 2), {Point{700, 900}});
  EXPECT_EQ(source->GetTEText(), "hello world");
  EXPECT_EQ(files->GetTEText(), "x");
}

// Takes files: the drop command it is asked for sees each file's path.
class TFileWell : public TView, public MDragDropView {
 public:
  TCommand* DoMakeDragDropCommand(CommandNumber number, DragRef drag) override {
    if (number != cDrop) return nullptr;
    for (uint16_t i = 1; i <= CountItems(drag); ++i) {
      HFSFlavor file;
      if (GetItemFile(drag, ItemAt(drag, i), &file)) paths.push_back(file.fileSpec.path);
    }
    return nullptr;
  }
  std::vector<std::string> paths;
};

// A file dropped from another program on a view that takes files reaches
// its drop command with the file's path; a damaged 'hfs ' flavour is not
// read as a file.
TEST_F(DragFixture, FileFromAnotherProgramReachesTheView) {
  TWindow* window = MakeWindow({100, 100, 300, 500});
  auto* well = TakingPart(new TFileWell, window, {20, 20, 120, 220}, kFlavorTypeHFS);
  app.RunUntilIdle();

  HFSFlavor file;
  file.fileType = FourCharCode("TEXT");
  file.fileSpec.path = "/home/user/sequences/primer one.seq";
  const std::vector<uint8_t> bytes = FlattenHFSFlavor(file);
  DragRef drag = nullptr;
  ASSERT_EQ(NewDrag(&drag), noErr);
  AddDragItemFlavor(drag, 1, kFlavorTypeHFS, bytes.data(), Size(bytes.size()), 0);
  AddDragItemFlavor(drag, 2, kFlavorTypeHFS, bytes.data(), 40, 0);  // cut short
  EXPECT_EQ(DropOnViewsFromOutside(drag, Inside(well, 50, 50), 0), noErr);
  EXPECT_EQ(well->paths, (std::vector<std::string>{"/home/user/sequences/primer one.seq"}));
  // Outside the view the window has nobody to take it.
  EXPECT_EQ(DropOnViewsFromOutside(drag, Inside(well, 150, 50), 0), dragNotAcceptedErr);
  DisposeDrag(drag);
}

// What another program drags, as the display reports it, reaches the views
// step by step through the receiver the application installed: the view
// under the pointer that takes the drag is entered and framed and the
// display told yes, one that does not is left; a drag given up leaves the
// view it is over; the drop reaches the view's command with one item a
// file, its type the file's own (a folder's 'fold'), or one item of text.
TEST_F(DragFixture, ADragFromAnotherProgramReachesTheViewsStepByStep) {
  auto [window, texts, files] = TwoWells(kFlavorTypeText, kFlavorTypeHFS);
  ForeignDropReceiver* receiver = GetForeignDropReceiver();
  ASSERT_NE(receiver, nullptr);

  const ForeignDrag text{true, {}, "GATC\rA"};
  EXPECT_TRUE(receiver->DragOver(text, Inside(texts, 50, 50)));
  EXPECT_NE(WindowPixel(window, 20 + 1, 20 + 50), 0xFFFFFFu);
  EXPECT_FALSE(receiver->DragOver(text, Inside(files, 50, 50)));
  EXPECT_EQ(WindowPixel(window, 20 + 1, 20 + 50), 0xFFFFFFu);
  EXPECT_TRUE(receiver->DragOver(text, Inside(texts, 60, 60)));
  receiver->DragLeft();
  EXPECT_EQ(WindowPixel(window, 20 + 1, 20 + 50), 0xFFFFFFu);
  EXPECT_EQ(texts->heard, (std::vector<std::string>{"enter", "leave", "enter", "leave"}));
  EXPECT_TRUE(receiver->DragOver(text, Inside(texts, 50, 50)));
  EXPECT_TRUE(receiver->Drop(text, Inside(texts, 50, 50)));
  EXPECT_EQ(texts->heard.back(), "drop GATC\rA");

  TempDir folder;
  std::ofstream(folder.File("a.seq")) << ">a\nACGT\n";
  std::filesystem::create_directory(folder.File("inner"));
  FInfo typed{FourCharCode("DNA "), FourCharCode("Ampl"), 0};
  const FSSpec typedSpec = MakeFSSpec(folder.File("b.dat"));
  std::ofstream(folder.File("b.dat")) << "ACGT";
  ASSERT_EQ(FSpSetFInfo(&typedSpec, &typed), noErr);
  const ForeignDrag dropped{false, {folder.File("a.seq"), folder.File("inner"), folder.File("b.dat")}, ""};
  EXPECT_TRUE(receiver->DragOver(dropped, Inside(files, 40, 40)));
  EXPECT_TRUE(receiver->Drop(dropped, Inside(files, 40, 40)));
  EXPECT_EQ(files->heard, (std::vector<std::string>{"enter", "leave",
                                                     "drop " + folder.File("a.seq") + " 'TEXT' " +
                                                         folder.File("inner") + " 'fold' " + folder.File("b.dat") +
                                                         " 'DNA '"}));

  // A file that is not there is found at the drop and refuses the whole
  // drop: the view took the drag by its flavour, is left, and hears no drop.
  files->heard.clear();
  const ForeignDrag missing{false, {folder.File("a.seq"), folder.File("gone.seq")}, ""};
  EXPECT_TRUE(receiver->DragOver(missing, Inside(files, 40, 40)));
  EXPECT_FALSE(receiver->Drop(missing, Inside(files, 40, 40)));
  EXPECT_EQ(files->heard, (std::vector<std::string>{"enter", "leave"}));
}

// A file of another program's drag, once looked up, carries the type a
// dropped file counts as and the creator stored with it (read once); a
// folder is marked as one.
TEST_F(DragFixture, AFileOfAnotherProgramsDragCarriesItsTypeAndCreator) {
  TempDir folder;
  const std::string typed = folder.File("typed.dat"), plain = folder.File("plain"), sub = folder.File("sub");
  std::ofstream(typed) << "bytes";
  std::ofstream(plain) << ">p\nACGT\n";
  std::filesystem::create_directories(sub);
  const FSSpec typedSpec = MakeFSSpec(typed);
  const FInfo info{FourCharCode("DNA "), FourCharCode("PCR "), 0};
  FSpSetFInfo(&typedSpec, &info);
  FInfo stored;
  if (FSpGetFInfo(&typedSpec, &stored) != noErr || stored.fdType != info.fdType)
    GTEST_SKIP() << "this file system keeps no stored type";
  DragRef drag = MakeForeignDrag({false, {typed, plain, sub}, ""});
  ASSERT_NE(drag, nullptr);
  const struct {
    OSType type, creator;
  } expected[] = {{info.fdType, info.fdCreator}, {FourCharCode("TEXT"), 0}, {kFolderFileType, 0}};
  for (uint16_t i = 1; i <= 3; ++i) {
    HFSFlavor file;
    ASSERT_TRUE(GetItemFile(drag, ItemAt(drag, i), &file)) << i;
    EXPECT_EQ(file.fileType, expected[i - 1].type) << i;
    EXPECT_EQ(file.fileCreator, expected[i - 1].creator) << i;
  }
  DisposeDrag(drag);
}

// The processor time the calling thread has taken, in seconds.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A well that takes one file only, as a design does: it goes by the count
// of items before it reads any.
class TOneFileWell : public TNotingWell {
 public:
  bool CanAcceptDrag(DragRef drag) override {
    HFSFlavor file;
    return CountItems(drag) == 1 && GetItemFile(drag, ItemAt(drag, 1), &file);
  }
};

struct ListCase {
  const char* what;
  std::vector<std::string> paths;
  bool one, many;  // held over the well of one file, over the well of any number: taken
  bool dropped;    // dropped on the well of any number: taken
};

// The files of another program's drag are looked up only when a view reads
// them, so that a view that cannot take their count, or one that goes by
// their flavour, answers at once, in a time that grows no faster than the
// list; at the drop every file is looked up, and one that is not there, or
// is neither a file nor a folder (a FIFO), refuses the whole drop. A list
// longer than a drag holds is refused by every view.
TEST_F(DragFixture, FilesOfAnotherProgramsDragAreLookedUpWhenAViewReadsThem) {
  TWindow* window = MakeWindow({100, 100, 300, 500});
  auto* one = TakingPart(new TOneFileWell, window, {20, 20, 120, 180}, kFlavorTypeHFS);
  auto* many = TakingPart(new TNotingWell, window, {20, 200, 120, 380}, kFlavorTypeHFS);
  app.RunUntilIdle();
  ForeignDropReceiver* receiver = GetForeignDropReceiver();

  TempDir folder;
  const std::string fasta = folder.File("a.fasta"), fifo = folder.File("fifo.fasta");
  std::ofstream(fasta) << ">a\nACGT\n";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto copies = [&](size_t n) { return std::vector<std::string>(n, fasta); };
  const ListCase cases[] = {
      {"one file", {fasta}, true, true, true},
      {"a FIFO", {fifo}, false, true, false},
      {"a device", {"/dev/zero"}, false, true, false},
      {"a file and a FIFO", {fasta, fifo}, false, true, false},
      {"a file and one that is not there", {fasta, folder.File("gone.fasta")}, false, true, false},
      {"a thousand files", copies(1000), false, true, true},
      {"as many as a drag holds, none there", std::vector<std::string>(kMaxDragItems, folder.File("gone.fasta")),
       false, true, false},
      {"one more", copies(kMaxDragItems + 1), false, false, false},
      {"two more (a 16-bit count of 1)", copies(kMaxDragItems + 2), false, false, false},
  };
  for (const ListCase& c : cases) {
    const ForeignDrag drag{false, c.paths, ""};
    EXPECT_EQ(receiver->DragOver(drag, Inside(one, 40, 40)), c.one) << c.what;
    EXPECT_EQ(receiver->DragOver(drag, Inside(many, 40, 40)), c.many) << c.what;
    EXPECT_EQ(receiver->Drop(drag, Inside(many, 40, 40)), c.dropped) << c.what;
  }

  // The processor time to answer the view of one file grows with the list
  // at most linearly: ten times the list, not a hundred times the time. The
  // least of three answers is taken, so that a page fault or a cache
  // emptied by another process does not decide it.
  const auto answer = [&](size_t n) {
    const ForeignDrag drag{false, copies(n), ""};
    double least = 1e9;
    for (int run = 0; run < 3; ++run) {
      const double start = ThreadSeconds();
      EXPECT_FALSE(receiver->DragOver(drag, Inside(one, 40, 40)));
      least = std::min(least, ThreadSeconds() - start);
      receiver->DragLeft();
    }
    return least;
  };
  const double tenth = answer(6500), whole = answer(65000);
  EXPECT_LT(whole, 20 * tenth + 0.02) << tenth << " s for a tenth of the list";
}

// Answers the test's alerts, noting what the display had answered the
// drag's source when each came.
class TAnswerNotingPresenter : public AlertPresenter {
 public:
  int16_t PresentAlert(int16_t id, const std::string (&params)[4]) override {
    answersAtAlert.push_back(static_cast<OffscreenDisplay*>(CurrentDisplay())->DragAnswers());
    alerts.push_back(std::to_string(id) + " " + params[0] + " " + params[1]);
    return 1;
  }
  void Beep(int16_t) override {}
  void PresentHelpTopic(int32_t) override {}
  std::vector<std::vector<bool>> answersAtAlert;
  std::vector<std::string> alerts;  // "id ^0 ^1"
};

struct AlertDuringDropCase {
  const char* what;
  int settles;  // -1: nothing said, 0: took nothing, 1: took some
  bool alerts, fails;
  bool taken;
};

// An alert the program poses while it answers another program's drop (a
// failure, or what the view says of files it could not take) comes after
// the drag's source heard the answer: taken when the view said it took some
// of the drop, else refused. A view that took nothing refuses the drop,
// alert or not.
TEST_F(DragFixture, AnAlertDuringADropComesAfterTheSourceHeardTheAnswer) {
  class TSayingWell : public TView, public MDragDropView {
   public:
    TCommand* DoMakeDragDropCommand(CommandNumber number, DragRef drag) override {
      if (number != cDrop) return nullptr;
      if (fCase->settles >= 0) SettleDrop(drag, fCase->settles == 1);
      if (fCase->alerts) ShowAlert(128);
      if (fCase->fails) RaiseFailure(ioErr);
      return nullptr;
    }
    const AlertDuringDropCase* fCase = nullptr;
  };
  TWindow* window = MakeWindow({100, 100, 300, 500});
  auto* well = TakingPart(new TSayingWell, window, {20, 20, 120, 220}, kFlavorTypeText);
  app.RunUntilIdle();
  auto* display = static_cast<OffscreenDisplay*>(CurrentDisplay());
  TAnswerNotingPresenter presenter;
  SetAlertPresenter(&presenter);
  const AlertDuringDropCase cases[] = {
      {"a failure", -1, false, true, false},
      {"an alert", -1, true, false, false},
      {"some taken, then an alert", 1, true, false, true},
      {"nothing taken, then an alert", 0, true, false, false},
      {"nothing taken", 0, false, false, false},
      {"taken", -1, false, false, true},
  };
  size_t answers = 0;
  for (const AlertDuringDropCase& c : cases) {
    well->fCase = &c;
    presenter.answersAtAlert.clear();
    const ForeignDrag text{true, {}, "ACGT"};
    display->PostDragOver(text, Inside(well, 40, 40));
    display->PostDrop(text, Inside(well, 40, 40));
    PumpDisplayEvents();
    answers += 2;
    ASSERT_EQ(display->DragAnswers().size(), answers) << c.what;
    EXPECT_EQ(display->DragAnswers().back(), c.taken) << c.what;
    if (c.alerts || c.fails) {
      ASSERT_EQ(presenter.answersAtAlert.size(), 1u) << c.what;
      EXPECT_EQ(presenter.answersAtAlert[0], display->DragAnswers()) << c.what;
    } else {
      EXPECT_TRUE(presenter.answersAtAlert.empty()) << c.what;
    }
  }
}

// A text the display refused whole for its data (too large, not given
// whole) says why in one error alert, after its source heard the refusal;
// a refused list of files says nothing here, but for one the program had
// not the memory to take.
TEST_F(DragFixture, ATextRefusedWholeSaysWhyAfterItsSourceHeardTheRefusal) {
  auto* display = static_cast<OffscreenDisplay*>(CurrentDisplay());
  TAnswerNotingPresenter presenter;
  SetAlertPresenter(&presenter);
  display->PostDropRefused(true, TransferRefusal::kTooLarge);
  display->PostDropRefused(true, TransferRefusal::kNotWhole);
  display->PostDropRefused(false, TransferRefusal::kNotWhole);
  display->PostDropRefused(false, TransferRefusal::kNoMemory);
  PumpDisplayEvents();
  EXPECT_EQ(display->DragAnswers(), (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(presenter.answersAtAlert,
            (std::vector<std::vector<bool>>{{false}, {false, false}, {false, false, false, false}}));
  const auto alert = [](OSErr error, TransferRefusal why) {
    return std::to_string(kErrorAlertID) + " " + std::to_string(error) + " " + std::to_string(RefusalMessage(why));
  };
  EXPECT_EQ(presenter.alerts, (std::vector<std::string>{alert(memFullErr, TransferRefusal::kTooLarge),
                                                          alert(ioErr, TransferRefusal::kNotWhole),
                                                          alert(memFullErr, TransferRefusal::kNoMemory)}));
}

// A view that goes away while another program's drag is over it (the
// program's loop runs between the drag's steps) hears nothing more, and
// the drag goes on over the views that stay.
TEST_F(DragFixture, AViewThatGoesAwayUnderADragFromAnotherProgramHearsNothingMore) {
  auto [window, gone, stays] = TwoWells(kFlavorTypeText, kFlavorTypeText);
  ForeignDropReceiver* receiver = GetForeignDropReceiver();
  const ForeignDrag text{true, {}, "ACGT"};
  EXPECT_TRUE(receiver->DragOver(text, Inside(gone, 50, 50)));
  const Point overStays = Inside(stays, 50, 50);
  gone->Free();
  EXPECT_TRUE(receiver->DragOver(text, overStays));
  EXPECT_TRUE(receiver->Drop(text, overStays));
  EXPECT_EQ(stays->heard, (std::vector<std::string>{"enter", "leave", "drop ACGT"}));
}

// A failure in a view's drop command does not unwind through the Drag
// Manager: it is raised once the drop is over.
TEST_F(DragFixture, AFailingDropIsRaisedAfterTheDrop) {
  class TFailingWell : public TView, public MDragDropView {
   public:
    TCommand* DoMakeDragDropCommand(CommandNumber, DragRef) override { RaiseFailure(memFullErr); }
  };
  TWindow* window = MakeWindow({100, 100, 300, 500});
  auto* well = TakingPart(new TFailingWell, window, {20, 20, 120, 220}, kFlavorTypeText);
  DragRef drag = nullptr;
  ASSERT_EQ(NewDrag(&drag), noErr);
  AddDragItemFlavor(drag, 1, kFlavorTypeText, "ACGT", 4, 0);
  EXPECT_EQ(ErrorOf([&] { DropOnViewsFromOutside(drag, Inside(well, 50, 50), 0); }), memFullErr);
  DisposeDrag(drag);
}

// The flavour stream reads an item's data, asked of the sender on demand;
// it refuses writes and reads past the end; an item without the flavour
// has no stream.
TEST(DragFlavorStream, ReadsOnDemandAndRefusesWhatItCannot) {
  DragRef drag = nullptr;
  ASSERT_EQ(NewDrag(&drag), noErr);
  AddDragItemFlavor(drag, 1, kFlavorTypeText, nullptr, 0, 0);
  static int asked = 0;
  asked = 0;
  SetDragSendProc(
      drag,
      [](FlavorType type, void*, ItemReference item, DragRef d) -> OSErr {
        ++asked;
        return SetDragItemFlavorData(d, item, type, "TTAGGC", 6, 0);
      },
      nullptr);
  EXPECT_EQ(TDragFlavorStream::Open(drag, 1, kFlavorTypePict), nullptr);
  EXPECT_EQ(TDragFlavorStream::Open(drag, 2, kFlavorTypeText), nullptr);
  EXPECT_EQ(asked, 0);
  CObjectOwner<TDragFlavorStream> stream(TDragFlavorStream::Open(drag, 1, kFlavorTypeText));
  ASSERT_NE(stream.Get(), nullptr);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(stream->GetSize(), 6);
  char two[2];
  stream->ReadBytes(two, 2);
  EXPECT_EQ(std::string(two, 2), "TT");
  char rest[8];
  EXPECT_EQ(ErrorOf([&] { stream->ReadBytes(rest, 8); }), eofErr);
  EXPECT_EQ(stream->GetPosition(), 6);
  EXPECT_EQ(std::string(rest, 4), "AGGC");
  EXPECT_EQ(ErrorOf([&] { stream->WriteBytes("x", 1); }), wrPermErr);
  EXPECT_EQ(ErrorOf([&] { stream->SetPosition(7); }), eofErr);
  EXPECT_EQ(ErrorOf([&] { stream->SetPosition(-1); }), posErr);
  DisposeDrag(drag);
}

}  // namespace
