// Drag and drop between the class library's views, on the Drag Manager
// (platform/managers/Drag.h).
//
// A view takes part when a TDragDropBehavior is attached to it (views
// attach one in DoPostCreate). A view that derives from MDragDropView as
// well says the rest through its slots:
//
//   dragging from the view   CanDragAt, GetDragRegion, AddDragFlavors,
//                            ProvideDragFlavor (data asked for only when a
//                            receiver reads them)
//   dropping on the view     CanAcceptDrag, GetDragHiliteRegion,
//                            DragEnter, DragWithin, DragLeave
//   the end of a drag        DoMakeDragDropCommand with one of the command
//                            numbers below
// A view with the behaviour alone takes drags whose items all carry the
// behaviour's flavour, and makes no command of them.
//
// While a drag moves over a window, the deepest shown view under the mouse
// that has the behaviour and accepts the drag receives it: it is entered,
// its hilite region is shown (a frame inside it, drawn by inversion; the
// view the drag came from only once the drag has been elsewhere), it hears
// where the mouse is, and the hilite is removed when the drag leaves it or
// ends. A release over it asks it for its drop command (cDrop), which is
// done at once, while the drag's data can still be read. Then the view the
// drag started from is asked for its side: cDragMoved when a view of the
// program took the items, cDragEnded when none did (released outside,
// refused, or let go over the very area that was dragged).
//
// A drag from another program arrives the same way, step by step as the
// display reports it (ForeignDropReceiver in Display.h).
//
// The window-wide handlers are installed with the Drag Manager by the
// application's start-up (InstallDragDropHandlers), for every window, and
// the receiver of other programs' drags with the display
// (InstallForeignDropReceiver).
#pragma once

#include "platform/classlib/TCommand.h"
#include "platform/classlib/TView.h"
#include "platform/classlib/base/Streams.h"
#include "platform/display/Display.h"
#include "platform/managers/Drag.h"

#include <functional>
#include <string>
#include <vector>

// Command numbers of a drag's end (DoMakeDragDropCommand).
constexpr CommandNumber cDragMoved = 350;  // asked of the source: the items went to another view
constexpr CommandNumber cDrop = 351;       // asked of the view the items are dropped on
constexpr CommandNumber cDragEnded = 352;  // asked of the source: nobody in the program took them

// The drag slots of a view (points and regions in the view's coordinates).
class MDragDropView {
 public:
  virtual ~MDragDropView() = default;
  // Whether a drag may start at the point; false by default.
  virtual bool CanDragAt(const VPoint& where);
  // A new region of what is dragged (the caller frees it); null: the
  // whole view.
  virtual RgnHandle GetDragRegion();
  // Gives the drag's item its flavours; data may be left for
  // ProvideDragFlavor.
  virtual void AddDragFlavors(DragRef drag, ItemReference item);
  // Sets the data of a flavour added without them.
  virtual void ProvideDragFlavor(DragRef drag, ItemReference item, FlavorType type);
  // Whether the view takes the drag; by default when it has items and each
  // carries the behaviour's flavour.
  virtual bool CanAcceptDrag(DragRef drag);
  // A new region (the caller frees it) framed while the view receives a
  // drag; null: the whole view.
  virtual RgnHandle GetDragHiliteRegion();
  virtual void DragEnter(DragRef drag);
  virtual void DragWithin(DragRef drag, const VPoint& where);
  virtual void DragLeave(DragRef drag);
  // The command of a drag's end (cDragMoved, cDrop, cDragEnded), or null;
  // null by default.
  virtual TCommand* DoMakeDragDropCommand(CommandNumber number, DragRef drag);
};

// Marks its owner view as one that drags and accepts drags. `flavor` is the
// flavour the owner accepts unless it says otherwise (CanAcceptDrag).
class TDragDropBehavior : public TBehavior {
  CL_DECLARE_CLASS(TDragDropBehavior, TBehavior)

 public:
  static constexpr IDType kIdentifier = 0x64726167;  // 'drag'
  TDragDropBehavior() = default;
  void IDragDropBehavior(FlavorType flavor, TDocument* document);
  FlavorType GetFlavor() const { return fFlavor; }
  TDocument* GetDocument() const { return fDocument; }

 private:
  FlavorType fFlavor = kFlavorTypeText;
  TDocument* fDocument = nullptr;
};

// The behaviour attached to `view`, or null.
TDragDropBehavior* GetDragDropBehavior(const TView* view);
// Whether the drag has items and each carries the flavour of the view's
// behaviour.
bool ItemsCarryBehaviorFlavor(const TView* view, DragRef drag);

// Installs the tracking and receive handlers of the views' drags with the
// Drag Manager, for every window; done once by the application's start-up.
void InstallDragDropHandlers();
void RemoveDragDropHandlers();

// Starts a drag from `view` (which has the behaviour, derives from
// MDragDropView and agreed with CanDragAt) for the mouse-down `event`, and follows it to its end; then
// the view is asked for its side (cDragMoved or cDragEnded). Answers
// whether a view of the program took the items. Everything the drag made
// is let go on every path; a failure of a view's slot during the drag is
// raised once the drag is over.
bool DragFromView(TView* view, const EventRecord& event);

// A drag from another program over the views, step by step as its
// messages arrive (Drag.h: TrackFromOutside and the rest), with a failure
// of a view's slot raised once the step is over. TrackOnViewsFromOutside
// moves it to `where` (global) and answers whether a view there takes it;
// LeaveViewsFromOutside ends it without a drop; DropOnViewsFromOutside
// moves it to `where` and drops it there (alone: a drag released at once).
// A view that went away between two steps hears nothing more.
bool TrackOnViewsFromOutside(DragRef drag, Point where, int16_t modifiers);
// From a view's DoMakeDragDropCommand (cDrop): what it takes of the drop,
// settled before it goes on. False (it takes none of the items) refuses the
// drop: a command it makes is not done, the view a drag of the program's
// own started from hears cDragEnded, the source of another program's drag
// that nothing was taken. True says it took some, whatever alert follows
// (about those it could not take). A view that says nothing takes the drop
// when its command is made (and done) without a failure.
void SettleDrop(DragRef drag, bool taken);

// Why a drop of files was not taken, or not all of it, said in one alert
// for the whole drop: the class library's error alert (kErrorAlertID), its
// ^0 the error's number, ^1 the message's words (the application's
// GetErrorMessageText), ^2 what could not be done, from the list of drops
// (kDropWordsID) with the first file refused named in it:
//   "take the dropped file “a”"                      the drop was one file
//   "take the 3 dropped files, as “a” is one of them" refused whole for it
//   "take 2 of the 3 dropped files, the first “a”"   refused one by one
//   "take the 70,000 dropped files"                  more than a drag holds
// A view that takes files one by one counts them (Given) and each one it
// does not take with its reason (Refused), then Settle says what it took
// (SettleDrop: any) and shows the alert when it refused any.
constexpr int16_t kDropWordsID = 351;
// The messages of a drop's refusals (items of the list of drops).
constexpr int32_t kDropFileNotThereMessage = (int32_t(kDropWordsID) << 16) | 5;
constexpr int32_t kDropNotAFileMessage = (int32_t(kDropWordsID) << 16) | 6;
constexpr int32_t kDropPathNotSearchedMessage = (int32_t(kDropWordsID) << 16) | 7;
constexpr int32_t kDropFileNotLookedUpMessage = (int32_t(kDropWordsID) << 16) | 8;
constexpr int32_t kDropTooManyFilesMessage = (int32_t(kDropWordsID) << 16) | 9;

class CDropRefusals {
 public:
  // `count` more files offered to the view.
  void Given(int32_t count = 1) { fGiven += count; }
  // One of them not taken: its name (the file system's bytes), why.
  void Refused(const std::string& name, OSErr error, int32_t message);
  int32_t CountGiven() const { return fGiven; }
  int32_t CountRefused() const { return fRefused; }
  // Settles the drop (taken when any file was) and, when a file was
  // refused, shows the alert.
  void Settle(DragRef drag) const;

 private:
  int32_t fGiven = 0;
  int32_t fRefused = 0;
  std::string fFirstName;
  OSErr fFirstError = noErr;
  int32_t fFirstMessage = 0;
};

// The kinds of file a view takes from a drop, and its words for what it
// does not take (messages of the error alert).
struct CDroppedFileKinds {
  bool (*takes)(OSType type) = nullptr;
  OSErr refusal = paramErr;           // the error of a file or folder not taken
  int32_t otherKindMessage = 0;       // a dropped file of another kind
  int32_t folderWithoutMessage = 0;   // a folder with no file of the kinds
  int32_t folderNotListedMessage = 0;  // a folder whose files cannot be listed
};
// Offers `take` the files a drop gives a view that takes files of some
// kinds, in order: each dropped file (of the type its item carries, else
// the type a dropped file counts as), and the files of a dropped folder
// (kFolderFileType; its regular files in name order, not its folders) of
// those kinds; each one offered counts as given. A dropped file of another
// kind is refused, and so is a folder that offers none or cannot be listed
// (as one file given). `take` refuses what it cannot take itself.
void OfferDroppedFiles(const std::vector<HFSFlavor>& items, const CDroppedFileKinds& kinds, CDropRefusals& refusals,
                       const std::function<void(const FSSpec& file, OSType type)>& take);
// The items of a drag that carry a file, in order.
std::vector<HFSFlavor> DraggedFiles(DragRef drag);
void LeaveViewsFromOutside(DragRef drag);
OSErr DropOnViewsFromOutside(DragRef drag, Point where, int16_t modifiers);

// The drag of what another program drags (Display.h): one 'hfs ' item a
// file, in order, its type the one a dropped file counts as
// (DroppedFileTypeOf: 0 for a file of no type), a folder of type
// kFolderFileType; or one 'TEXT' item of the text. A file is looked up when
// a view first reads its 'hfs ' flavour (a view that goes by the count of
// items looks at no file): a file that is not there, or is neither a
// regular file nor a folder (a FIFO, a device), has none. Null when there
// are no files, or more than a drag holds (kMaxDragItems). The caller
// disposes of it.
DragRef MakeForeignDrag(const ForeignDrag& data);

// Installs with the display the receiver of drags from other programs: each
// drag is made a drag of the Drag Manager (MakeForeignDrag) at its first
// step and followed over the views (TrackOnViewsFromOutside and the rest),
// which look up only the files they read (a view that goes by the items'
// flavour answers a list of any length at once). A drop where no view takes
// the drag (refused at the hover) is answered at once, no file looked up;
// one that a view takes has every file looked up first, and one that is
// not there, cannot be looked up or is neither a file nor a folder refuses
// the whole drop, which the alert of CDropRefusals then says (naming the
// first such file). A list longer than a drag holds is refused at every
// step; dropped where a view takes files (asked with its first file alone),
// the alert says that it holds more files than a drop takes. The screen is
// presented after each step, so that the receiving view's hilite shows
// while the program's loop waits. A failure is shown as the event loop
// shows one, and refuses the drag. An alert posed during a step first
// answers the drag's source (AnswerForeignDragNow): as SettleDrop said, else
// refused. A text dropped that the display refused whole (DropRefused)
// says why in the error alert (Refusals.h). Done once by the application's
// start-up; Remove takes it away.
void InstallForeignDropReceiver();
void RemoveForeignDropReceiver();

// Items of a drag, asked the common questions.
// The number of items; 0 for a damaged drag.
uint16_t CountItems(DragRef drag);
// Item `index` (1-based), 0 when there is none.
ItemReference ItemAt(DragRef drag, uint16_t index);
bool ItemHasFlavor(DragRef drag, ItemReference item, FlavorType type);
// The file an item's 'hfs ' flavour names; false when it has none or it
// is damaged.
bool GetItemFile(DragRef drag, ItemReference item, HFSFlavor* file);
// Where the mouse of the drag is, in `view`'s coordinates.
VPoint GetDragMouseIn(DragRef drag, const TView* view);

// A flavour's data read as a stream (data asked for on demand are fetched
// when the stream is opened). Writing is refused (wrPermErr).
class TDragFlavorStream : public TStream {
  CL_DECLARE_CLASS(TDragFlavorStream, TStream)

 public:
  TDragFlavorStream() = default;
  // A stream over the flavour of the item, or null when the item has no
  // such flavour or its data cannot be had.
  static TDragFlavorStream* Open(DragRef drag, ItemReference item, FlavorType type);

  void ReadBytes(void* buffer, int32_t count) override;
  void WriteBytes(const void* buffer, int32_t count) override;
  int32_t GetPosition() override { return fPosition; }
  void SetPosition(int32_t position) override;
  int32_t GetSize() override { return fSize; }
  void SetSize(int32_t size) override;

 private:
  DragRef fDrag = nullptr;
  ItemReference fItem = 0;
  FlavorType fType = 0;
  int32_t fSize = 0;
  int32_t fPosition = 0;
};
