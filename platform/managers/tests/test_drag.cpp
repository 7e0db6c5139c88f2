// The Drag Manager inside the program: items and flavours, data given on
// demand, tracking from window to window with the receiver's highlight,
// drops, and files dropped from outside.
#include "platform/managers/Drag.h"
#include "platform/managers/tests/ManagerTestKit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// What a window's handlers heard, and what the receiving window showed
// while the drag was in it.
struct Log {
  std::vector<std::string> heard;
  std::string received;
  bool hiliteSeen = false;
  Rect hiliteArea;
};

std::string Name(DragTrackingMessage m) {
  switch (m) {
    case kDragTrackingEnterHandler: return "enter handler";
    case kDragTrackingEnterWindow: return "enter window";
    case kDragTrackingInWindow: return "in window";
    case kDragTrackingLeaveWindow: return "leave window";
    default: return "leave handler";
  }
}

// A receiver: highlights a rectangle of its content while the drag is in
// it (when the drag carries text) and takes the text on release.
OSErr Tracking(DragTrackingMessage message, WindowPtr window, void* refCon, DragRef drag) {
  auto* log = static_cast<Log*>(refCon);
  if (message != kDragTrackingInWindow || log->heard.empty() || log->heard.back() != "in window")
    log->heard.push_back(Name(message));
  GrafPtr saved;
  GetPort(&saved);
  SetPort(window);
  if (message == kDragTrackingEnterWindow) {
    RgnHandle r = NewRgn();
    RectRgn(r, &log->hiliteArea);
    ShowDragHilite(drag, r, true);
    DisposeRgn(r);
  } else if (message == kDragTrackingInWindow) {
    RGBColor c;
    GetCPixel(log->hiliteArea.left, log->hiliteArea.top, &c);
    log->hiliteSeen = log->hiliteSeen || Pixel(c) != 0xFFFFFF;
  } else if (message == kDragTrackingLeaveWindow) {
    HideDragHilite(drag);
  }
  SetPort(saved);
  return noErr;
}

OSErr Receive(WindowPtr, void* refCon, DragRef drag) {
  auto* log = static_cast<Log*>(refCon);
  ItemReference item = 0;
  GetDragItemReferenceNumber(drag, 1, &item);
  Size size = 0;
  if (GetFlavorDataSize(drag, item, kFlavorTypeText, &size) != noErr) return dragNotAcceptedErr;
  std::string text(size_t(size), '\0');
  GetFlavorData(drag, item, kFlavorTypeText, text.data(), &size, 0);
  log->received = text;
  return noErr;
}

// The sender gives its text only when asked.
int gAsked = 0;
OSErr SendText(FlavorType type, void*, ItemReference item, DragRef drag) {
  ++gAsked;
  if (type != kFlavorTypeText) return cantGetFlavorErr;
  return SetDragItemFlavorData(drag, item, type, "ACGT", 4, 0);
}

// The mouse's path, one place a step; released at the last.
struct Path {
  std::vector<Point> points;
  size_t next = 0;
};
OSErr FollowPath(Point* mouse, int16_t* modifiers, void* refCon, DragRef) {
  auto* path = static_cast<Path*>(refCon);
  *mouse = path->points[std::min(path->next, path->points.size() - 1)];
  if (++path->next >= path->points.size()) *modifiers |= kDragButtonUp;
  return noErr;
}

uint32_t ContentPixel(WindowPtr w, int16_t h, int16_t v) {
  GrafPtr saved;
  GetPort(&saved);
  SetPort(w);
  RGBColor c;
  GetCPixel(h, v, &c);
  SetPort(saved);
  return Pixel(c);
}

TEST(Drag, TextBetweenWindowsWithTheReceiversHighlight) {
  WindowPtr source = MakeWindow(Rect{60, 20, 200, 220}, documentProc, "Source");
  WindowPtr target = MakeWindow(Rect{60, 300, 200, 500}, documentProc, "Target");
  Log sourceLog, targetLog;
  sourceLog.hiliteArea = targetLog.hiliteArea = Rect{10, 10, 100, 150};
  ASSERT_EQ(InstallTrackingHandler(&Tracking, target, &targetLog), noErr);
  ASSERT_EQ(InstallReceiveHandler(&Receive, target, &targetLog), noErr);
  ASSERT_EQ(InstallTrackingHandler(&Tracking, source, &sourceLog), noErr);
  EXPECT_EQ(InstallTrackingHandler(&Tracking, source, &sourceLog), duplicateHandlerErr);

  DragRef drag = nullptr;
  NewDrag(&drag);
  gAsked = 0;
  ASSERT_EQ(AddDragItemFlavor(drag, 1, kFlavorTypeText, nullptr, 0, 0), noErr);
  SetDragSendProc(drag, &SendText, nullptr);
  Path path{{{100, 50}, {100, 60}, {100, 260}, {110, 350}, {120, 360}, {120, 360}}};
  SetDragInputProc(drag, &FollowPath, &path);
  EventRecord down{mouseDown, 0, 0, Point{100, 50}, 0};
  EXPECT_EQ(TrackDrag(drag, &down, nullptr), noErr);

  EXPECT_EQ(targetLog.received, "ACGT");
  EXPECT_EQ(gAsked, 1);  // asked once, by the receiver
  EXPECT_TRUE(targetLog.hiliteSeen);
  EXPECT_TRUE(sourceLog.hiliteSeen);
  EXPECT_EQ(sourceLog.heard,
            (std::vector<std::string>{"enter handler", "enter window", "in window", "leave window", "leave handler"}));
  EXPECT_EQ(targetLog.heard,
            (std::vector<std::string>{"enter handler", "enter window", "in window", "leave window", "leave handler"}));
  // The highlight is gone from both windows.
  for (WindowPtr w : {source, target}) {
    EXPECT_EQ(ContentPixel(w, 10, 10), 0xFFFFFFu);
    EXPECT_EQ(ContentPixel(w, 149, 99), 0xFFFFFFu);
  }
  DragAttributes attributes = 0;
  GetDragAttributes(drag, &attributes);
  EXPECT_TRUE(attributes & kDragHasLeftSenderWindow);
  EXPECT_FALSE(attributes & kDragInsideSenderWindow);
  DisposeDrag(drag);
  DisposeWindow(source);
  DisposeWindow(target);
}

TEST(Drag, ReleasedWhereNobodyTakesIt) {
  WindowPtr w = MakeWindow(Rect{60, 20, 200, 220});
  Log log;
  log.hiliteArea = Rect{0, 0, 20, 20};
  InstallTrackingHandler(&Tracking, w, &log);
  DragRef drag = nullptr;
  NewDrag(&drag);
  AddDragItemFlavor(drag, 1, kFlavorTypePict, "xx", 2, 0);
  Path path{{{100, 50}, {700, 700}}};
  SetDragInputProc(drag, &FollowPath, &path);
  EventRecord down{mouseDown, 0, 0, Point{100, 50}, 0};
  EXPECT_EQ(TrackDrag(drag, &down, nullptr), dragNotAcceptedErr);
  EXPECT_EQ(log.heard.back(), "leave handler");
  DisposeDrag(drag);
  DisposeWindow(w);
}

// Motion that the display reports while the program is in the drag
// arrives as mouse-moved events; the mouse-up ends it.
TEST(Drag, FollowsQueuedMotionWithoutAnInputProcedure) {
  WindowPtr source = MakeWindow(Rect{60, 20, 200, 220});
  WindowPtr target = MakeWindow(Rect{60, 300, 200, 500});
  Log log;
  log.hiliteArea = Rect{0, 0, 20, 20};
  InstallTrackingHandler(&Tracking, target, &log);
  InstallReceiveHandler(&Receive, target, &log);
  DragRef drag = nullptr;
  NewDrag(&drag);
  AddDragItemFlavor(drag, 1, kFlavorTypeText, "GG", 2, 0);
  PressAt(Point{100, 50});
  PostEventRecord(EventRecord{osEvt, kMouseMovedMessage << 24, 1, Point{100, 150}, 0});
  PostEventRecord(EventRecord{osEvt, kMouseMovedMessage << 24, 1, Point{110, 350}, 0});
  PostEventRecord(EventRecord{mouseUp, 0, 1, Point{110, 360}, 0});
  EventRecord down{mouseDown, 0, 0, Point{100, 50}, 0};
  EXPECT_EQ(TrackDrag(drag, &down, nullptr), noErr);
  EXPECT_EQ(log.received, "GG");
  DisposeDrag(drag);
  DisposeWindow(source);
  DisposeWindow(target);
}

// A file dropped from another program reaches the receiver with its path.
TEST(Drag, FileFromOutside) {
  WindowPtr w = MakeWindow(Rect{60, 20, 200, 220});
  struct Got {
    HFSFlavor file;
    bool ok = false;
  } got;
  InstallReceiveHandler(
      [](WindowPtr, void* refCon, DragRef drag) -> OSErr {
        auto* g = static_cast<Got*>(refCon);
        ItemReference item = 0;
        GetDragItemReferenceNumber(drag, 1, &item);
        Size size = 0;
        if (GetFlavorDataSize(drag, item, kFlavorTypeHFS, &size) != noErr) return dragNotAcceptedErr;
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        GetFlavorData(drag, item, kFlavorTypeHFS, bytes.data(), &size, 0);
        g->ok = UnflattenHFSFlavor(bytes.data(), size, &g->file);
        return noErr;
      },
      w, &got);
  HFSFlavor file;
  file.fileType = FourCharCode("TEXT");
  file.fileCreator = FourCharCode("ttxt");
  file.fileSpec.path = "/tmp/sequences/pBR322 \xA5.txt";
  file.fileSpec.name[0] = 5;
  std::memcpy(file.fileSpec.name + 1, "pBR32", 5);
  const std::vector<uint8_t> flat = FlattenHFSFlavor(file);
  DragRef drag = nullptr;
  NewDrag(&drag);
  AddDragItemFlavor(drag, 1, kFlavorTypeHFS, flat.data(), Size(flat.size()), 0);
  EXPECT_EQ(DropFromOutside(drag, Point{100, 50}, 0), noErr);
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(got.file.fileSpec.path, file.fileSpec.path);
  EXPECT_EQ(got.file.fileType, FourCharCode("TEXT"));
  EXPECT_EQ(got.file.fileCreator, FourCharCode("ttxt"));
  DragAttributes attributes = 1;
  GetDragAttributes(drag, &attributes);
  EXPECT_EQ(attributes, 0u);  // not from this program
  // Over the desktop nobody takes it.
  EXPECT_EQ(DropFromOutside(drag, Point{700, 700}, 0), dragNotAcceptedErr);
  DisposeDrag(drag);
  DisposeWindow(w);
}

// A drag from another program arrives step by step, the program's loop
// running between the steps: the windows it passes are entered and left as
// in a drag of the program's own, a drag given up leaves the window it is
// over, and a window that went away between two steps hears nothing more
// (its highlight went with it).
TEST(Drag, FromOutsideStepByStep) {
  WindowPtr first = MakeWindow(Rect{60, 20, 200, 220}, documentProc, "First");
  WindowPtr second = MakeWindow(Rect{60, 300, 200, 500}, documentProc, "Second");
  Log firstLog, secondLog;
  firstLog.hiliteArea = secondLog.hiliteArea = Rect{10, 10, 100, 150};
  InstallTrackingHandler(&Tracking, first, &firstLog);
  InstallTrackingHandler(&Tracking, second, &secondLog);
  InstallReceiveHandler(&Receive, second, &secondLog);
  DragRef drag = nullptr;
  NewDrag(&drag);
  AddDragItemFlavor(drag, 1, kFlavorTypeText, "TTAA", 4, 0);

  EXPECT_EQ(TrackFromOutside(drag, Point{100, 50}, 0), noErr);
  EXPECT_EQ(TrackFromOutside(drag, Point{101, 52}, 0), noErr);
  EXPECT_NE(ContentPixel(first, 10, 10), 0xFFFFFFu);
  EXPECT_EQ(TrackFromOutside(drag, Point{100, 350}, 0), noErr);
  EXPECT_EQ(ContentPixel(first, 10, 10), 0xFFFFFFu);
  EXPECT_NE(ContentPixel(second, 10, 10), 0xFFFFFFu);
  EXPECT_EQ(LeaveFromOutside(drag), noErr);
  EXPECT_EQ(ContentPixel(second, 10, 10), 0xFFFFFFu);
  const std::vector<std::string> visit{"enter handler", "enter window", "in window", "leave window", "leave handler"};
  EXPECT_EQ(firstLog.heard, visit);
  EXPECT_EQ(secondLog.heard, visit);
  EXPECT_EQ(secondLog.received, "");

  // Over the first window, which goes; then dropped on the second.
  firstLog.heard.clear();
  secondLog.heard.clear();
  EXPECT_EQ(TrackFromOutside(drag, Point{100, 50}, 0), noErr);
  DisposeWindow(first);
  const std::vector<std::string> heardBefore = firstLog.heard;
  EXPECT_EQ(DropFromOutside(drag, Point{100, 350}, 0), noErr);
  EXPECT_EQ(firstLog.heard, heardBefore);
  EXPECT_EQ(secondLog.heard, visit);
  EXPECT_EQ(secondLog.received, "TTAA");
  EXPECT_EQ(ContentPixel(second, 10, 10), 0xFFFFFFu);
  DisposeDrag(drag);
  DisposeWindow(second);
}

// While a modal dialog box waits in front (an alert), the windows behind
// it are neither entered nor offered a drop, as they take no click; the
// dialog box itself is. Once it goes they take drags again.
TEST(Drag, WhileAModalDialogBoxWaitsOnlyItTakesDrags) {
  WindowPtr document = MakeWindow(Rect{60, 20, 200, 220}, documentProc, "Document");
  WindowPtr alert = MakeWindow(Rect{100, 300, 200, 500}, dBoxProc, "");
  Log documentLog, alertLog;
  documentLog.hiliteArea = alertLog.hiliteArea = Rect{10, 10, 50, 50};
  for (auto [window, log] : {std::pair{document, &documentLog}, std::pair{alert, &alertLog}}) {
    InstallTrackingHandler(&Tracking, window, log);
    InstallReceiveHandler(&Receive, window, log);
  }
  DragRef drag = nullptr;
  NewDrag(&drag);
  AddDragItemFlavor(drag, 1, kFlavorTypeText, "TTAA", 4, 0);
  EXPECT_EQ(TrackFromOutside(drag, Point{100, 50}, 0), noErr);
  EXPECT_EQ(DropFromOutside(drag, Point{100, 50}, 0), dragNotAcceptedErr);
  EXPECT_TRUE(documentLog.heard.empty());
  EXPECT_EQ(documentLog.received, "");
  EXPECT_EQ(DropFromOutside(drag, Point{150, 350}, 0), noErr);
  EXPECT_EQ(alertLog.received, "TTAA");
  DisposeWindow(alert);
  EXPECT_EQ(DropFromOutside(drag, Point{100, 50}, 0), noErr);
  EXPECT_EQ(documentLog.received, "TTAA");
  DisposeDrag(drag);
  DisposeWindow(document);
}

TEST(Drag, ItemsAndFlavours) {
  DragRef drag = nullptr;
  NewDrag(&drag);
  EXPECT_EQ(AddDragItemFlavor(drag, 7, kFlavorTypeText, "a", 1, 0), noErr);
  EXPECT_EQ(AddDragItemFlavor(drag, 7, kFlavorTypeText, "b", 1, 0), duplicateFlavorErr);
  EXPECT_EQ(AddDragItemFlavor(drag, 9, kFlavorTypePict, nullptr, 0, 0), noErr);
  uint16_t n = 0;
  CountDragItems(drag, &n);
  EXPECT_EQ(n, 2);
  ItemReference ref = 0;
  EXPECT_EQ(GetDragItemReferenceNumber(drag, 2, &ref), noErr);
  EXPECT_EQ(ref, 9u);
  EXPECT_EQ(GetDragItemReferenceNumber(drag, 3, &ref), badDragItemErr);
  Size size = 0;
  EXPECT_EQ(GetFlavorDataSize(drag, 9, kFlavorTypePict, &size), cantGetFlavorErr);  // no sender
  EXPECT_EQ(GetFlavorDataSize(drag, 7, kFlavorTypeHFS, &size), badDragFlavorErr);
  char buffer[4] = {};
  size = 4;
  EXPECT_EQ(GetFlavorData(drag, 7, kFlavorTypeText, buffer, &size, 5), noErr);
  EXPECT_EQ(size, 0);  // past the end: nothing
  DisposeDrag(drag);
}

// Damaged 'hfs ' flavours are refused, never read past their end.
TEST(Drag, DamagedFileFlavoursAreRefused) {
  HFSFlavor file;
  file.fileSpec.path = "/a/b";
  const std::vector<uint8_t> good = FlattenHFSFlavor(file);
  HFSFlavor out;
  EXPECT_TRUE(UnflattenHFSFlavor(good.data(), Size(good.size()), &out));
  EXPECT_FALSE(UnflattenHFSFlavor(good.data(), Size(good.size()) - 1, &out));
  EXPECT_FALSE(UnflattenHFSFlavor(good.data(), 83, &out));
  std::vector<uint8_t> longName = good;
  longName[16] = 64;
  EXPECT_FALSE(UnflattenHFSFlavor(longName.data(), Size(longName.size()), &out));
  std::vector<uint8_t> hugePath = good;
  hugePath[80] = 0xFF;
  EXPECT_FALSE(UnflattenHFSFlavor(hugePath.data(), Size(hugePath.size()), &out));
}

}  // namespace
