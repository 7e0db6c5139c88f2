// Drag Manager, inside the program: a drag carries items, each with
// flavours (a type and its bytes, or bytes asked of the sender only when a
// receiver reads them). TrackDrag follows the mouse from window to window,
// telling each window's tracking handlers as the drag enters, moves in and
// leaves, and on release hands the drag to the receive handlers of the
// window under the mouse. A drag from another program (files from a file
// manager, a text from an editor) arrives step by step (TrackFromOutside,
// LeaveFromOutside, DropFromOutside).
//
// The 'hfs ' flavour of a file is the flattened HFSFlavor below; its bytes
// are read back with every length checked, so a damaged flavour is refused
// instead of read past its end.
#pragma once

#include "platform/managers/Windows.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/MacTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct DragRecord;
using DragRef = DragRecord*;
using ItemReference = uint32_t;
using FlavorType = OSType;
using FlavorFlags = uint32_t;
using DragAttributes = uint32_t;
using DragTrackingMessage = int16_t;

enum : OSErr {
  badDragRefErr = -1850,
  badDragItemErr = -1851,
  badDragFlavorErr = -1852,
  duplicateFlavorErr = -1853,
  cantGetFlavorErr = -1854,
  duplicateHandlerErr = -1855,
  handlerNotFoundErr = -1856,
  dragNotAcceptedErr = -1857,
};

enum : DragTrackingMessage {
  kDragTrackingEnterHandler = 1,
  kDragTrackingEnterWindow = 2,
  kDragTrackingInWindow = 3,
  kDragTrackingLeaveWindow = 4,
  kDragTrackingLeaveHandler = 5,
};

enum : DragAttributes {
  kDragHasLeftSenderWindow = 1u << 0,
  kDragInsideSenderApplication = 1u << 1,
  kDragInsideSenderWindow = 1u << 2,
};

// The modifier bit that says the mouse button is up (EventRecord::modifiers).
constexpr uint16_t kDragButtonUp = 0x0080;
// The message of a mouse-moved event (an osEvt): this in its high byte.
constexpr uint32_t kMouseMovedMessage = 0xFA;

constexpr FlavorType kFlavorTypeText = FourCharCode("TEXT");
constexpr FlavorType kFlavorTypePict = FourCharCode("PICT");
constexpr FlavorType kFlavorTypeHFS = FourCharCode("hfs ");

using DragTrackingHandlerUPP = OSErr (*)(DragTrackingMessage message, WindowPtr window, void* refCon, DragRef drag);
using DragReceiveHandlerUPP = OSErr (*)(WindowPtr window, void* refCon, DragRef drag);
// Asked for a flavour added without data: it sets the data
// (SetDragItemFlavorData) or answers an error.
using DragSendDataUPP = OSErr (*)(FlavorType type, void* refCon, ItemReference item, DragRef drag);
// Asked each step of TrackDrag for the mouse (global) and the modifiers;
// kDragButtonUp in the modifiers ends the drag there.
using DragInputUPP = OSErr (*)(Point* mouse, int16_t* modifiers, void* refCon, DragRef drag);

// The most items a drag holds: its count is 16 bits.
constexpr size_t kMaxDragItems = 0xFFFF;

OSErr NewDrag(DragRef* drag);
OSErr DisposeDrag(DragRef drag);
// Adds a flavour to an item (the item is made by its first flavour; an
// item past kMaxDragItems is refused, badDragItemErr). Null data: the data
// come from the send procedure when asked for.
OSErr AddDragItemFlavor(DragRef drag, ItemReference item, FlavorType type, const void* data, Size size,
                        FlavorFlags flags);
OSErr SetDragItemFlavorData(DragRef drag, ItemReference item, FlavorType type, const void* data, Size size,
                            uint32_t dataOffset);
OSErr SetDragSendProc(DragRef drag, DragSendDataUPP proc, void* refCon);
OSErr SetDragInputProc(DragRef drag, DragInputUPP proc, void* refCon);

OSErr CountDragItems(DragRef drag, uint16_t* count);
// Items by index, 1-based.
OSErr GetDragItemReferenceNumber(DragRef drag, uint16_t index, ItemReference* item);
OSErr CountDragItemFlavors(DragRef drag, ItemReference item, uint16_t* count);
OSErr GetFlavorType(DragRef drag, ItemReference item, uint16_t index, FlavorType* type);
OSErr GetFlavorFlags(DragRef drag, ItemReference item, FlavorType type, FlavorFlags* flags);
OSErr GetFlavorDataSize(DragRef drag, ItemReference item, FlavorType type, Size* size);
// Copies at most *size bytes from `offset` of the flavour's data; *size
// becomes the bytes copied.
OSErr GetFlavorData(DragRef drag, ItemReference item, FlavorType type, void* buffer, Size* size, uint32_t offset);

// Handlers for one window, or for every window (null window). A window's
// own handlers run before those of every window.
OSErr InstallTrackingHandler(DragTrackingHandlerUPP proc, WindowPtr window, void* refCon);
OSErr InstallReceiveHandler(DragReceiveHandlerUPP proc, WindowPtr window, void* refCon);
OSErr RemoveTrackingHandler(DragTrackingHandlerUPP proc, WindowPtr window);
OSErr RemoveReceiveHandler(DragReceiveHandlerUPP proc, WindowPtr window);

// While a modal dialog box is the front window (an alert waiting for its
// answer), no other window is entered or offered a drop.
//
// Follows the drag from the mouse-down `event` until the button is released:
// the input procedure says where the mouse is, or else waiting mouse-moved
// events (osEvt, kMouseMovedMessage) and the mouse held now do, and a
// waiting mouse-up ends it. noErr when a receive handler took the drop;
// dragNotAcceptedErr when none did.
OSErr TrackDrag(DragRef drag, const EventRecord* event, RgnHandle dragRgn);
// A drag from another program (its messages arrive while the program runs
// its event loop): each TrackFromOutside moves it to `where` (global),
// entering, telling and leaving windows as TrackDrag does; LeaveFromOutside
// ends it without a drop (the window it is over is left, its highlight
// taken away); DropFromOutside moves it to `where` and hands the drop to the
// window there. A drag released at once is a DropFromOutside alone. A
// window that went away between steps is not told anything more.
OSErr TrackFromOutside(DragRef drag, Point where, int16_t modifiers);
OSErr LeaveFromOutside(DragRef drag);
OSErr DropFromOutside(DragRef drag, Point where, int16_t modifiers);

// During tracking: the mouse now (global), and the modifiers.
OSErr GetDragMouse(DragRef drag, Point* mouse, Point* globalPinnedMouse);
OSErr GetDragModifiers(DragRef drag, int16_t* modifiers, int16_t* mouseDownModifiers, int16_t* mouseUpModifiers);
OSErr GetDragAttributes(DragRef drag, DragAttributes* attributes);
// The receiving area's highlight: a two-pixel frame just inside (or just
// outside) `hiliteFrame`, in the current port's coordinates, drawn by
// inversion so that HideDragHilite takes it away again.
OSErr ShowDragHilite(DragRef drag, RgnHandle hiliteFrame, bool inside);
OSErr HideDragHilite(DragRef drag);

// ---- the 'hfs ' flavour
// The file type of the flavour of a folder.
constexpr OSType kFolderFileType = FourCharCode("fold");
struct HFSFlavor {
  OSType fileType = 0;
  OSType fileCreator = 0;
  uint16_t fdFlags = 0;
  FSSpec fileSpec;
};
// Flattened, big-endian:
//    0  4  file type
//    4  4  creator
//    8  2  Finder flags
//   10  2  volume reference
//   12  4  parent folder id
//   16 64  leaf name, a length byte and up to 63 Mac Roman characters
//   80  4  length n of the path
//   84  n  the file's path (bytes of the file system)
std::vector<uint8_t> FlattenHFSFlavor(const HFSFlavor& flavor);
// False when the bytes are not a whole flavour.
bool UnflattenHFSFlavor(const void* data, Size size, HFSFlavor* flavor);
