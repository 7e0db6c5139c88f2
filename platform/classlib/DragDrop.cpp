#include "platform/classlib/DragDrop.h"

#include "platform/classlib/Owners.h"
#include "platform/classlib/RegionHolder.h"
#include "platform/classlib/Refusals.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/base/Failure.h"
#include "platform/managers/Screen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/Regions.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/FileAccess.h"
#include "platform/toolbox/FileTypeTable.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>


void TDragDropBehavior::IDragDropBehavior(FlavorType flavor, TDocument* document) {
  fFlavor = flavor;
  fDocument = document;
}

TDragDropBehavior* GetDragDropBehavior(const TView* view) {
  for (int32_t i = 0; i < view->CountBehaviors(); ++i) {
    if (auto* b = dynamic_cast<TDragDropBehavior*>(view->BehaviorAt(i))) return b;
  }
  return nullptr;
}

// ---- items -----------------------------------------------------------------------

uint16_t CountItems(DragRef drag) {
  uint16_t count = 0;
  return CountDragItems(drag, &count) == noErr ? count : 0;
}

ItemReference ItemAt(DragRef drag, uint16_t index) {
  ItemReference item = 0;
  return GetDragItemReferenceNumber(drag, index, &item) == noErr ? item : 0;
}

bool ItemHasFlavor(DragRef drag, ItemReference item, FlavorType type) {
  FlavorFlags flags = 0;
  return GetFlavorFlags(drag, item, type, &flags) == noErr;
}

bool GetItemFile(DragRef drag, ItemReference item, HFSFlavor* file) {
  Size size = 0;
  if (GetFlavorDataSize(drag, item, kFlavorTypeHFS, &size) != noErr || size <= 0) return false;
  std::vector<uint8_t> bytes(size_t(size), 0);
  if (GetFlavorData(drag, item, kFlavorTypeHFS, bytes.data(), &size, 0) != noErr) return false;
  return UnflattenHFSFlavor(bytes.data(), size, file);
}

namespace {

// A point of the screen in the window's coordinates.
VPoint GlobalToWindow(const TWindow* window, Point global) {
  const VRect& f = window->GetFrame();
  return {global.v - f.top, global.h - f.left};
}

}  // namespace

VPoint GetDragMouseIn(DragRef drag, const TView* view) {
  Point mouse{0, 0};
  GetDragMouse(drag, &mouse, nullptr);
  TWindow* window = view->GetWindow();
  if (!window) return {};
  const VPoint inWindow = GlobalToWindow(window, mouse);
  const VPoint offset = view->GetOffsetInWindow();
  return {inWindow.v - offset.v, inWindow.h - offset.h};
}

// ---- the view's slots, by default ------------------------------------------------------

bool ItemsCarryBehaviorFlavor(const TView* view, DragRef drag) {
  const TDragDropBehavior* behavior = view ? GetDragDropBehavior(view) : nullptr;
  const uint16_t count = CountItems(drag);
  if (!behavior || count == 0) return false;
  for (uint32_t i = 1; i <= count; ++i) {
    if (!ItemHasFlavor(drag, ItemAt(drag, i), behavior->GetFlavor())) return false;
  }
  return true;
}

bool MDragDropView::CanDragAt(const VPoint&) { return false; }

RgnHandle MDragDropView::GetDragRegion() { return nullptr; }

void MDragDropView::AddDragFlavors(DragRef, ItemReference) {}

void MDragDropView::ProvideDragFlavor(DragRef, ItemReference, FlavorType) {}

bool MDragDropView::CanAcceptDrag(DragRef drag) {
  return ItemsCarryBehaviorFlavor(dynamic_cast<const TView*>(this), drag);
}

RgnHandle MDragDropView::GetDragHiliteRegion() { return nullptr; }

void MDragDropView::DragEnter(DragRef) {}

void MDragDropView::DragWithin(DragRef, const VPoint&) {}

void MDragDropView::DragLeave(DragRef) {}

TCommand* MDragDropView::DoMakeDragDropCommand(CommandNumber, DragRef) { return nullptr; }

// ---- tracking and dropping ---------------------------------------------------------------

namespace {

MDragDropView* SlotsOf(TView* view) { return dynamic_cast<MDragDropView*>(view); }

// What the view a drag is dropped on said of it (SettleDrop).
enum class Settled : uint8_t { kOpen, kTaken, kRefused };

// The one drag under way (a drag of ours is modal; one from another
// program spans the event loop's passes).
struct DragState {
  TView* source = nullptr;          // the view a drag of ours started from
  TView* receiver = nullptr;        // the view receiving it now
  bool leftSource = false;          // the drag has been over another view
  bool taken = false;               // a view took the items
  bool outside = false;             // a drag from another program under way
  Settled settled = Settled::kOpen;  // the drop's view said what it took
  std::exception_ptr failure;       // a failure inside a handler, raised after the drag
};
DragState gDrag;

bool HoldsView(TView* root, const TView* view) {
  if (root == view) return true;
  for (int32_t i = 0; i < root->CountSubViews(); ++i)
    if (HoldsView(root->SubViewAt(i), view)) return true;
  return false;
}

// Whether a view is still in one of the application's windows.
bool IsInAWindow(const TView* view) {
  if (!gApplication) return false;
  for (int32_t i = 0; i < gApplication->CountWindows(); ++i)
    if (HoldsView(gApplication->WindowAt(i), view)) return true;
  return false;
}

// A step of a drag from another program: the first starts it; a later one
// forgets the receiver when it went away since the step before (it hears
// nothing more).
void StepFromOutside() {
  if (!gDrag.outside) {
    gDrag = DragState{};
    gDrag.outside = true;
  } else if (gDrag.receiver && !IsInAWindow(gDrag.receiver)) {
    gDrag.receiver = nullptr;
  }
}

// A region of `view` (view coordinates; null: its extent) moved into its
// window's coordinates, held by `out`.
void RegionInWindow(TView* view, RgnHandle region, CRegionHolder& out) {
  if (region) {
    CopyRgn(region, out.GetRegion());
  } else {
    const VRect extent = view->GetExtent();
    out.SetRect(0, 0, int16_t(std::min(extent.right, int32_t(INT16_MAX))),
                int16_t(std::min(extent.bottom, int32_t(INT16_MAX))));
  }
  const VPoint o = view->GetOffsetInWindow();
  out.Offset(int16_t(o.h), int16_t(o.v));
}

// The hilite is drawn and taken away in the window's own coordinates, so
// that views focused in between do not move it.
bool FocusWindowOf(TView* view) {
  TWindow* window = view->GetWindow();
  return window && window->Focus();
}

void LeaveReceiver(DragRef drag) {
  TView* view = gDrag.receiver;
  if (!view) return;
  gDrag.receiver = nullptr;
  FocusWindowOf(view);
  HideDragHilite(drag);
  if (MDragDropView* slots = SlotsOf(view)) slots->DragLeave(drag);
}

void EnterReceiver(TView* view, DragRef drag) {
  gDrag.receiver = view;
  if (view != gDrag.source) gDrag.leftSource = true;
  MDragDropView* slots = SlotsOf(view);
  if (slots) slots->DragEnter(drag);
  // The view a drag starts from is framed only once the drag came back to
  // it from elsewhere.
  if (view == gDrag.source && !gDrag.leftSource) return;
  CRegionHolder area;
  RgnHandle own = slots ? slots->GetDragHiliteRegion() : nullptr;
  RegionInWindow(view, own, area);
  if (own) DisposeRgn(own);
  if (FocusWindowOf(view)) ShowDragHilite(drag, area.GetRegion(), true);
}

// The deepest shown view under `where` (view coordinates of `view`) that
// has the behaviour and takes the drag; the views above are asked when the
// one under the mouse does not.
TView* ReceiverAt(TView* view, const VPoint& where, DragRef drag) {
  if (!view->IsShown()) return nullptr;
  const VPoint t = view->GetTranslation();
  const VPoint inSuper{where.v + t.v, where.h + t.h};
  for (int32_t i = view->CountSubViews() - 1; i >= 0; --i) {
    TView* sub = view->SubViewAt(i);
    if (!sub->IsShown() || !sub->ContainsMouse(inSuper)) continue;
    if (TView* found = ReceiverAt(sub, view->SubViewPoint(sub, where), drag)) return found;
  }
  if (!GetDragDropBehavior(view)) return nullptr;
  MDragDropView* slots = SlotsOf(view);
  return (slots ? slots->CanAcceptDrag(drag) : ItemsCarryBehaviorFlavor(view, drag)) ? view : nullptr;
}

TView* ReceiverUnderMouse(TWindow* window, DragRef drag) {
  Point mouse{0, 0};
  GetDragMouse(drag, &mouse, nullptr);
  const VPoint where = GlobalToWindow(window, mouse);
  if (!window->GetExtent().Contains(where)) return nullptr;
  return ReceiverAt(window, where, drag);
}

TWindow* WindowOf(WindowPtr record) { return gApplication ? gApplication->WindowOfRecord(record) : nullptr; }

void Perform(TCommand* command) {
  if (gApplication) {
    gApplication->PerformCommand(command);
  } else {
    CObjectOwner<TCommand> owner(command);
    command->DoIt();
  }
}

// Runs a step of a handler: a failure is kept for after the drag (it cannot
// unwind through the Drag Manager) and answered as an error.
template <class Step>
OSErr Guarded(Step step) {
  try {
    return step();
  } catch (const Failure& failure) {
    if (!gDrag.failure) gDrag.failure = std::current_exception();
    return failure.GetError() ? failure.GetError() : OSErr(dragNotAcceptedErr);
  }
}

void RaiseKeptFailure() {
  if (!gDrag.failure) return;
  std::exception_ptr failure = gDrag.failure;
  gDrag.failure = nullptr;
  std::rethrow_exception(failure);
}

OSErr TrackInWindow(DragTrackingMessage message, WindowPtr record, void*, DragRef drag) {
  TWindow* window = WindowOf(record);
  if (!window) return noErr;
  return Guarded([&] {
    if (message == kDragTrackingInWindow) {
      TView* found = ReceiverUnderMouse(window, drag);
      if (!found && gDrag.source) gDrag.leftSource = true;
      if (found != gDrag.receiver) {
        LeaveReceiver(drag);
        if (found) EnterReceiver(found, drag);
      }
      if (MDragDropView* slots = found ? SlotsOf(found) : nullptr) slots->DragWithin(drag, GetDragMouseIn(drag, found));
    } else if (message == kDragTrackingLeaveWindow && gDrag.receiver && gDrag.receiver->GetWindow() == window) {
      LeaveReceiver(drag);
    }
    return noErr;
  });
}

// Whether the mouse lies on the area being dragged from `view`.
bool OnDraggedArea(TView* view, DragRef drag) {
  MDragDropView* slots = SlotsOf(view);
  RgnHandle own = slots ? slots->GetDragRegion() : nullptr;
  if (!own) return true;  // the whole view is what is dragged
  const VPoint p = GetDragMouseIn(drag, view);
  const bool inside = PtInRgn(Point{int16_t(p.v), int16_t(p.h)}, own);
  DisposeRgn(own);
  return inside;
}

OSErr ReceiveInWindow(WindowPtr record, void*, DragRef drag) {
  TWindow* window = WindowOf(record);
  if (!window) return dragNotAcceptedErr;
  return Guarded([&]() -> OSErr {
    TView* view = ReceiverUnderMouse(window, drag);
    LeaveReceiver(drag);
    if (!view || (view == gDrag.source && OnDraggedArea(view, drag))) return dragNotAcceptedErr;
    MDragDropView* slots = SlotsOf(view);
    CObjectOwner<TCommand> command(slots ? slots->DoMakeDragDropCommand(cDrop, drag) : nullptr);
    // A view that took nothing refuses the drop; its command is not done.
    if (gDrag.settled == Settled::kRefused) return dragNotAcceptedErr;
    gDrag.taken = true;
    if (command.Get()) Perform(command.HandOn());
    return noErr;
  });
}

OSErr SendFlavor(FlavorType type, void* refCon, ItemReference item, DragRef drag) {
  return Guarded([&] {
    static_cast<MDragDropView*>(refCon)->ProvideDragFlavor(drag, item, type);
    return noErr;
  });
}

}  // namespace

void InstallDragDropHandlers() {
  // Installed once: a second start-up finds them there.
  const OSErr tracking = InstallTrackingHandler(&TrackInWindow, nullptr, nullptr);
  const OSErr receive = InstallReceiveHandler(&ReceiveInWindow, nullptr, nullptr);
  if (tracking != duplicateHandlerErr) FailOSErr(tracking);
  if (receive != duplicateHandlerErr) FailOSErr(receive);
}

void RemoveDragDropHandlers() {
  RemoveTrackingHandler(&TrackInWindow, nullptr);
  RemoveReceiveHandler(&ReceiveInWindow, nullptr);
}

namespace {
struct DisposeDragStep {
  void operator()(DragRef drag) const { DisposeDrag(drag); }
};
}  // namespace

bool DragFromView(TView* view, const EventRecord& event) {
  MDragDropView* slots = SlotsOf(view);
  FailNIL(slots);
  DragRef made = nullptr;
  FailOSErr(NewDrag(&made));
  COwner<DragRef, DisposeDragStep> drag(made);
  slots->AddDragFlavors(drag.Get(), 1);
  FailOSErr(SetDragSendProc(drag.Get(), &SendFlavor, slots));

  // The outline that follows the mouse: the dragged area on the screen.
  CRegionHolder outline;
  RgnHandle own = slots->GetDragRegion();
  RegionInWindow(view, own, outline);
  if (own) DisposeRgn(own);
  if (TWindow* window = view->GetWindow()) outline.Offset(window->GetFrame().left, window->GetFrame().top);

  gDrag = DragState{};
  gDrag.source = view;
  CScopeExit forget([] { gDrag.source = gDrag.receiver = nullptr; });
  const OSErr err = TrackDrag(drag.Get(), &event, outline.GetRegion());
  RaiseKeptFailure();
  const bool taken = err == noErr && gDrag.taken;
  if (TCommand* command = slots->DoMakeDragDropCommand(taken ? cDragMoved : cDragEnded, drag.Get()))
    Perform(command);
  return taken;
}

void SettleDrop(DragRef, bool taken) { gDrag.settled = taken ? Settled::kTaken : Settled::kRefused; }

// ---- what a drop did not take ------------------------------------------------------------

namespace {

// The operations of the alert (items of the list of drops).
enum DropOperation : int16_t {
  kOneFileNotTaken = 1,    // ^0 the file
  kDropRefusedForFile = 2,  // ^0 the file, ^1 the files dropped
  kSomeFilesNotTaken = 3,  // ^0 the first refused, ^1 the files dropped, ^2 those refused
  kTooManyFiles = 4,       // ^1 the files dropped
};

// The error alert of a drop: the operation's words with ^0 the file's name
// (its leaf, in the program's text), ^1 the files given, ^2 those refused.
void ShowDropAlert(DropOperation operation, const std::string& path, int64_t given, int64_t refused, OSErr error,
                   int32_t message) {
  Str255 words;
  GetIndString(words, kDropWordsID, operation);
  const size_t slash = path.find_last_of('/');
  const std::string text =
      WithParams(PStrToString(words), {UTF8ToMacRoman(slash == std::string::npos ? path : path.substr(slash + 1)),
                                       GroupedDigits(given), GroupedDigits(refused)});
  Str255 reason;
  reason[0] = 0;
  if (message && gApplication) gApplication->GetErrorMessageText(message, reason);
  // The file named whole, however long its name.
  ShowAlert(kErrorAlertID, {std::to_string(error), PStrToString(reason), text});
}

}  // namespace

void CDropRefusals::Refused(const std::string& name, OSErr error, int32_t message) {
  if (fRefused++ > 0) return;
  fFirstName = name;
  fFirstError = error;
  fFirstMessage = message;
}

void CDropRefusals::Settle(DragRef drag) const {
  SettleDrop(drag, fGiven > fRefused);
  if (fRefused == 0) return;
  ShowDropAlert(fGiven == 1 ? kOneFileNotTaken : kSomeFilesNotTaken, fFirstName, fGiven, fRefused, fFirstError,
                fFirstMessage);
}

void OfferDroppedFiles(const std::vector<HFSFlavor>& items, const CDroppedFileKinds& kinds, CDropRefusals& refusals,
                       const std::function<void(const FSSpec& file, OSType type)>& take) {
  for (const HFSFlavor& item : items) {
    const FSSpec& spec = item.fileSpec;
    if (item.fileType != kFolderFileType) {
      refusals.Given();
      const OSType type = item.fileType ? item.fileType : DroppedFileTypeOf(spec);
      if (kinds.takes(type))
        take(spec, type);
      else
        refusals.Refused(spec.path, kinds.refusal, kinds.otherKindMessage);
      continue;
    }
    std::vector<std::string> names;
    if (const OSErr err = FSpListFolderFiles(&spec, &names)) {
      refusals.Given();
      refusals.Refused(spec.path, err, kinds.folderNotListedMessage);
      continue;
    }
    const int32_t before = refusals.CountGiven();
    for (const std::string& name : names) {
      FSSpec file;
      if (FSMakeFSSpec(spec.path + "/" + name, &file) != noErr) continue;
      const OSType type = DroppedFileTypeOf(file);
      if (!kinds.takes(type)) continue;
      refusals.Given();
      take(file, type);
    }
    if (refusals.CountGiven() > before) continue;
    refusals.Given();
    refusals.Refused(spec.path, kinds.refusal, kinds.folderWithoutMessage);
  }
}

std::vector<HFSFlavor> DraggedFiles(DragRef drag) {
  std::vector<HFSFlavor> files;
  const uint16_t count = CountItems(drag);
  files.reserve(count);
  for (uint32_t i = 1; i <= count; ++i) {
    HFSFlavor file;
    if (GetItemFile(drag, ItemAt(drag, uint16_t(i)), &file)) files.push_back(std::move(file));
  }
  return files;
}

bool TrackOnViewsFromOutside(DragRef drag, Point where, int16_t modifiers) {
  StepFromOutside();
  const OSErr err = TrackFromOutside(drag, where, modifiers);
  RaiseKeptFailure();
  return err == noErr && gDrag.receiver;
}

void LeaveViewsFromOutside(DragRef drag) {
  StepFromOutside();
  CScopeExit forget([] { gDrag = DragState{}; });
  LeaveFromOutside(drag);
  RaiseKeptFailure();
}

OSErr DropOnViewsFromOutside(DragRef drag, Point where, int16_t modifiers) {
  StepFromOutside();
  CScopeExit forget([] { gDrag = DragState{}; });
  const OSErr err = DropFromOutside(drag, where, modifiers);
  RaiseKeptFailure();
  return err;
}

// ---- drags from other programs ---------------------------------------------------------

namespace {

// A file of another program's drag is looked up only when a view reads its
// 'hfs ' flavour: a view that cannot take the drag's count of items refuses
// it, and one that goes by the items' flavour takes it, without a look at
// any file. Each item carries the file's path in a flavour of its own for
// that.
constexpr FlavorType kFlavorTypeForeignPath = FourCharCode("fpth");

// The send procedure of such a drag: the 'hfs ' flavour of the item's file,
// its type the file's own (FileTypeOf), a folder of type kFolderFileType;
// fnfErr for a file that is not there, notAFileErr for one that is neither
// a regular file nor a folder (a FIFO, a device, a socket), the system's
// refusal else (permErr: a folder on the path may not be searched; ioErr:
// a loop of symbolic links).
OSErr LookUpForeignFile(FlavorType type, void*, ItemReference item, DragRef drag) {
  Size size = 0;
  if (type != kFlavorTypeHFS || GetFlavorDataSize(drag, item, kFlavorTypeForeignPath, &size) != noErr)
    return cantGetFlavorErr;
  std::string path(size_t(size), '\0');
  OSErr err = GetFlavorData(drag, item, kFlavorTypeForeignPath, path.data(), &size, 0);
  if (err != noErr) return err;
  HFSFlavor file;
  bool folder = false;
  // A regular file is told in one look, a folder (or what is neither) in
  // a second.
  err = FSMakeFSSpec(path, &file.fileSpec);
  if (err == noErr) err = FSpCheckRegularFile(&file.fileSpec);
  if (err == notAFileErr && FSpGetCatInfo(&file.fileSpec, &folder) == noErr && folder) err = noErr;
  if (err != noErr) return err;
  if (folder) {
    file.fileType = kFolderFileType;
  } else {
    FInfo stored;
    file.fileType = DroppedFileTypeOf(file.fileSpec, &stored);
    file.fileCreator = stored.fdCreator;
  }
  const std::vector<uint8_t> bytes = FlattenHFSFlavor(file);
  return SetDragItemFlavorData(drag, item, kFlavorTypeHFS, bytes.data(), Size(bytes.size()), 0);
}

}  // namespace

DragRef MakeForeignDrag(const ForeignDrag& data) {
  if (!data.isText && (data.files.empty() || data.files.size() > kMaxDragItems)) return nullptr;
  DragRef made = nullptr;
  FailOSErr(NewDrag(&made));
  COwner<DragRef, DisposeDragStep> drag(made);
  if (data.isText) {
    FailOSErr(AddDragItemFlavor(made, 1, kFlavorTypeText, data.text.data(), Size(data.text.size()), 0));
    return drag.HandOn();
  }
  FailOSErr(SetDragSendProc(made, &LookUpForeignFile, nullptr));
  ItemReference item = 1;
  for (const std::string& path : data.files) {
    FailOSErr(AddDragItemFlavor(made, item, kFlavorTypeForeignPath, path.data(), Size(path.size()), 0));
    FailOSErr(AddDragItemFlavor(made, item++, kFlavorTypeHFS, nullptr, 0, 0));
  }
  return drag.HandOn();
}

namespace {

// The path a file item of such a drag carries.
std::string ForeignPath(DragRef drag, ItemReference item) {
  Size size = 0;
  if (GetFlavorDataSize(drag, item, kFlavorTypeForeignPath, &size) != noErr || size <= 0) return {};
  std::string path(size_t(size), '\0');
  return GetFlavorData(drag, item, kFlavorTypeForeignPath, path.data(), &size, 0) == noErr ? path : std::string();
}

// The words of a file that could not be looked up.
int32_t LookupMessage(OSErr error) {
  switch (error) {
    case fnfErr:
    case dirNFErr: return kDropFileNotThereMessage;
    case notAFileErr: return kDropNotAFileMessage;
    case permErr: return kDropPathNotSearchedMessage;
    default: return kDropFileNotLookedUpMessage;
  }
}

// The first file of such a drag that is not there or is neither a file
// nor a folder (each looked up in turn), with the error of its look-up;
// none when every one is.
struct CMissingFile {
  std::string path;
  OSErr error = noErr;
};
std::optional<CMissingFile> FirstMissingFile(DragRef drag) {
  const uint16_t count = CountItems(drag);
  for (uint32_t i = 1; i <= count; ++i) {
    const ItemReference item = ItemAt(drag, uint16_t(i));
    Size size = 0;
    if (!ItemHasFlavor(drag, item, kFlavorTypeForeignPath)) continue;
    if (const OSErr err = GetFlavorDataSize(drag, item, kFlavorTypeHFS, &size))
      return CMissingFile{ForeignPath(drag, item), err};
  }
  return std::nullopt;
}

// The program's receiver of drags from other programs (InstallForeignDropReceiver).
class CForeignDrops : public ForeignDropReceiver {
 public:
  // The views answer by what they read of the items: a view that goes by
  // the items' flavour looks at no file, so that a long list is answered at
  // once; the files are looked up at the drop.
  bool DragOver(const ForeignDrag& data, Point where) override {
    return Answer([&] { return Made(data) && TrackOnViewsFromOutside(fDrag, where, 0); });
  }
  void DragLeft() override {
    Answer([&] {
      if (fDrag) LeaveViewsFromOutside(fDrag);
      return false;
    });
    Forget();
  }
  bool Drop(const ForeignDrag& data, Point where) override {
    const bool taken = Answer([&] {
      if (!Made(data)) {
        if (data.files.size() > kMaxDragItems && FilesLandAt(data, where))
          ShowDropAlert(kTooManyFiles, {}, int64_t(data.files.size()), int64_t(data.files.size()), badDragItemErr,
                        kDropTooManyFilesMessage);
        return false;
      }
      // Where no view takes the drag the source hears so at once: no file
      // is looked up.
      const bool lands = TrackOnViewsFromOutside(fDrag, where, 0);
      const std::optional<CMissingFile> missing = lands ? FirstMissingFile(fDrag) : std::nullopt;
      if (!lands || missing) {
        LeaveViewsFromOutside(fDrag);
        if (missing) {
          const uint16_t count = CountItems(fDrag);
          ShowDropAlert(count == 1 ? kOneFileNotTaken : kDropRefusedForFile, missing->path, count, count,
                        missing->error, LookupMessage(missing->error));
        }
        return false;
      }
      return DropOnViewsFromOutside(fDrag, where, 0) == noErr;
    });
    Forget();
    return taken;
  }
  // A text the display refused whole (too large, not given whole) says
  // why in the error alert, after its source heard the refusal; so do
  // files the program had not the memory to take.
  void DropRefused(bool isText, TransferRefusal why) override {
    if ((isText || why == TransferRefusal::kNoMemory) && gApplication)
      gApplication->ShowError(RefusalError(why), RefusalMessage(why));
  }
  void Forget() {
    if (fDrag) DisposeDrag(fDrag);
    fDrag = nullptr;
    fRefused = false;
  }

 private:
  // Whether a view at `where` takes files: asked with the first file of the
  // list alone, as a drag of its own that is entered and left there.
  static bool FilesLandAt(const ForeignDrag& data, Point where) {
    COwner<DragRef, DisposeDragStep> probe(MakeForeignDrag({false, {data.files.front()}, ""}));
    const bool lands = probe.Get() && TrackOnViewsFromOutside(probe.Get(), where, 0);
    if (probe.Get()) LeaveViewsFromOutside(probe.Get());
    return lands;
  }
  // The drag of the data, made at the drag's first step; false once it is
  // refused whatever the views say.
  bool Made(const ForeignDrag& data) {
    if (!fDrag && !fRefused) {
      fDrag = MakeForeignDrag(data);
      fRefused = !fDrag;
    }
    return fDrag && !fRefused;
  }
  // A step's answer; a failure is shown and refuses. An alert posed during
  // the step first answers the drag's source (AnswerBeforeAlert), and that
  // answer stands. What the step drew is presented: the program's loop
  // waits meanwhile.
  template <class Step>
  bool Answer(Step step) {
    fEarly.reset();
    const AlertPrelude before = SetAlertPrelude(&AnswerBeforeAlert);
    CScopeExit restore([before] { SetAlertPrelude(before); });
    bool answer = false;
    try {
      answer = step();
    } catch (const Failure& failure) {
      if (gApplication) gApplication->ShowError(failure.GetError(), failure.GetMessage());
    }
    PresentNow();
    return fEarly.value_or(answer);
  }
  // Before an alert inside a step: the source hears what the view the drag
  // was dropped on settled (SettleDrop), else a refusal, since an alert in
  // the middle of a step tells of something that could not be done; it then
  // does not wait for the person.
  static void AnswerBeforeAlert();

  DragRef fDrag = nullptr;
  bool fRefused = false;  // the drag is refused whole (no files, too many)
  std::optional<bool> fEarly;  // the answer given before an alert of the step
};
CForeignDrops gForeignDrops;

void CForeignDrops::AnswerBeforeAlert() {
  if (gForeignDrops.fEarly) return;
  gForeignDrops.fEarly = gDrag.settled == Settled::kTaken;
  AnswerForeignDragNow(*gForeignDrops.fEarly);
}
// Seam: no drag from another program under way.
const SeamReset kForeignDropsSeam(kClassLibSeams, [] { gForeignDrops.Forget(); });

}  // namespace

void InstallForeignDropReceiver() { SetForeignDropReceiver(&gForeignDrops); }

void RemoveForeignDropReceiver() {
  gForeignDrops.Forget();
  if (GetForeignDropReceiver() == &gForeignDrops) SetForeignDropReceiver(nullptr);
}

// ---- the flavour stream --------------------------------------------------------------

TDragFlavorStream* TDragFlavorStream::Open(DragRef drag, ItemReference item, FlavorType type) {
  Size size = 0;
  if (!ItemHasFlavor(drag, item, type) || GetFlavorDataSize(drag, item, type, &size) != noErr) return nullptr;
  auto* stream = new TDragFlavorStream;
  stream->fDrag = drag;
  stream->fItem = item;
  stream->fType = type;
  stream->fSize = int32_t(size);
  return stream;
}

void TDragFlavorStream::ReadBytes(void* buffer, int32_t count) {
  if (count < 0) RaiseFailure(paramErr);
  const int32_t have = fSize - fPosition;
  Size n = std::min(count, have);
  if (n > 0) FailOSErr(GetFlavorData(fDrag, fItem, fType, buffer, &n, uint32_t(fPosition)));
  fPosition += int32_t(n);
  if (count > have) RaiseFailure(eofErr);
}

void TDragFlavorStream::WriteBytes(const void*, int32_t) { RaiseFailure(wrPermErr); }

void TDragFlavorStream::SetPosition(int32_t position) {
  if (position < 0) RaiseFailure(posErr);
  if (position > fSize) {
    fPosition = fSize;
    RaiseFailure(eofErr);
  }
  fPosition = position;
}

void TDragFlavorStream::SetSize(int32_t) { RaiseFailure(wrPermErr); }
