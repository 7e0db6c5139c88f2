/*
 * Shows the picture attached to a results page and replaces it by paste or by a drop of picture
 * data or a picture file. Every new picture is first checked by AttachablePicture, then given to
 * TAttachedPicture, which keeps its own copy and announces the change through the document. The
 * window's view, a dependent of that document, hears this and passes the picture to the page. A
 * drop is a command that holds the old and the new picture for undo, while a paste changes the
 * picture directly.
 */
#include "converter/notebook/PictureWindow.h"

#include "converter/documents/AmpliScribeApplication.h"
#include "platform/classlib/Clipboard.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TDocument.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/Regions.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr IDType kPictureID = 0x50494354;  // 'PICT'
constexpr IDType kPasteID = 0x50415354;    // 'PAST'
constexpr IDType kScrollerID = 0x7363726C;  // 'scrl'

Handle CopyHandle(Handle h) {
  if (!h) return nullptr;
  // HandToHand replaces the handle it is given with a new one of the same contents, so the local
  // variable starts as the original and ends as the copy. The caller has to dispose of it.
  Handle copy = h;
  FailOSErr(HandToHand(&copy));
  return copy;
}

bool SameBytes(Handle a, Handle b) {
  // Two null handles count as the same picture, one null as different.
  if (!a || !b) return a == b;
  const Size n = GetHandleSize(a);
  return n == GetHandleSize(b) && (n == 0 || std::memcmp(*a, *b, size_t(n)) == 0);
}

// An acceptable picture of the bytes; a refusal raises the failure that
// says why.
Handle AttachablePicture(const void* data, size_t length) {
  PicHandle picture = nullptr;
  const OSErr err = NewAttachablePicture(data, length, false, &picture);
  if (err == memFullErr) RaiseFailure(err, kPictureMemoryMessage);
  if (err == pictTooLargeErr) RaiseFailure(err, kPictureTooLargeMessage);
  if (err != noErr) RaiseFailure(err, kPictureDamagedMessage);
  return picture;
}

// Raises the failure of a picture file that could not be read.
void FailFileRead(OSErr err) {
  // Returns quietly on noErr, so a file call can be wrapped directly. A refused permission gets
  // its own message, other errors share one.
  if (err != noErr) RaiseFailure(err, err == permErr ? kPictureFileNotReadableMessage : kPictureFileNotReadMessage);
}

bool IsPictureFile(DragRef drag, ItemReference item, HFSFlavor* file) {
  // The file's type code decides. It is read only after GetItemFile has succeeded in filling the
  // record.
  return GetItemFile(drag, item, file) && file->fileType == kFlavorTypePict;
}

}  // namespace

// ---- the picture view ----------------------------------------------------------------

TAttachedPicture::~TAttachedPicture() {
  if (fPicture) DisposeHandle(fPicture);
}

void TAttachedPicture::SetPicture(Handle picture, bool redraw) {
  // Being given the handle already held skips the copy but still announces the change. Otherwise
  // the copy is made before the old picture is freed, so a failed copy leaves the old one in
  // place; null clears the picture.
  if (picture != fPicture) {
    Handle copy = CopyHandle(picture);
    if (fPicture) DisposeHandle(fPicture);
    fPicture = copy;
  }
  if (redraw) ForceRedraw();
  if (TDocument* document = GetDocument()) document->Changed(kAttachedPictureChange, this);
}

void TAttachedPicture::SizeToPicture() {
  const Rect frame = fPicture ? GetPictureFrame(fPicture) : Rect{};
  const VRect old = GetFrame();
  // Keeps the view's top left corner and takes only the size from the picture. A view at top 10,
  // left 20 with a picture 100 high and 200 wide gets bottom 110 and right 220.
  const VRect sized{old.top, old.left, old.top + (frame.bottom - frame.top), old.left + (frame.right - frame.left)};
  // With no picture, or one with an empty frame, the view keeps its size.
  if (sized.bottom > sized.top && sized.right > sized.left) SetFrame(sized, true);
  ForceRedraw();
}

void TAttachedPicture::Draw(const VRect&) {
  if (!fPicture) return;
  Rect r = ViewToQDRect(GetExtent());
  // DrawPicture scales the picture to the rectangle, here the view's whole extent.
  DrawPicture(fPicture, &r);
}

// ---- the window's view ---------------------------------------------------------------

TAttachPICTView::~TAttachPICTView() {
  // A drop that could still be undone would name this view.
  if (gApplication && gApplication->GetLastCommand() && gApplication->GetLastCommand()->GetContext() == this)
    gApplication->CommitLastCommand();
  if (fPage) fPage->ForgetPictureWindow();
}

void TAttachPICTView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  fPicture = FindSubViewAs<TAttachedPicture>(kPictureID);
  fPasteButton = FindSubViewAs<TControl>(kPasteID);
  auto* drops = new TDragDropBehavior;
  drops->IDragDropBehavior(kFlavorTypePict, document);
  AddBehavior(drops);
  // Without this DoUpdate would not hear of a changed picture, and the page would keep its old
  // one.
  if (document) document->AddDependent(this);
  BecomeTarget();
  ShowPasteState();
}

void TAttachPICTView::BindToResultsPage(MPictureOwner* page) {
  fPage = page;
  if (!page || !fPicture) return;
  Handle shown = CopyHandle(page->GetPicture());
  // This announces a change too, but DoUpdate finds the same bytes on both sides and does not set
  // the page's picture again. For the same reason it does not resize the view, so that is done
  // below.
  fPicture->SetPicture(shown, false);
  if (shown) DisposeHandle(shown);
  fPicture->SizeToPicture();
}

void TAttachPICTView::DoSetupMenus() {
  Inherited::DoSetupMenus();
  // One call both brings the button up to date and answers whether the menu item is enabled.
  Enable(cPaste, ShowPasteState());
}

bool TAttachPICTView::ShowPasteState() {
  const bool picture = gClipboardMgr && gClipboardMgr->CanPaste(kFlavorTypePict);
  // Dimmed equal to pasteable means the button shows the wrong state: dimmed though there is a
  // picture, or lit though there is none. Only then is it changed.
  if (fPasteButton && fPasteButton->IsDimmed() == picture) fPasteButton->DimState(!picture, true);
  return picture;
}

bool TAttachPICTView::PastePicture() {
  if (!gClipboardMgr || !fPicture || !gClipboardMgr->CanPaste(kFlavorTypePict)) return false;
  CHandleOwner data(NewHandle(0));
  FailNIL(data.Get());
  const int32_t size = gClipboardMgr->GetDataToPaste(kFlavorTypePict, data.Get());
  // No bytes are no picture: refused as damaged.
  const std::vector<uint8_t> bytes(*data.Get(), *data.Get() + std::max(size, 0));
  // The owner frees this handle on return; SetPicture has made its own copy by then.
  CHandleOwner picture(AttachablePicture(bytes.data(), bytes.size()));
  fPicture->SetPicture(picture.Get(), true);
  return true;
}

bool TAttachPICTView::DoMenuCommand(CommandNumber command) {
  if (command != cPaste) return Inherited::DoMenuCommand(command);
  PastePicture();
  // The command counts as handled even when there was nothing to paste, so it does not go on to
  // the inherited method.
  return true;
}

void TAttachPICTView::DoChoice(TView* origin, EventNumber eventNumber) {
  if (eventNumber == mButtonHit && origin && origin->GetIdentifier() == kPasteID) {
    PastePicture();
    return;
  }
  Inherited::DoChoice(origin, eventNumber);
}

void TAttachPICTView::DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) {
  // Testing changedBy keeps out announcements made by another picture view of the same document.
  if (change == kAttachedPictureChange && fPicture && changedBy == fPicture) {
    // Only a picture that differs goes to the page, which spares it a needless change when the
    // window is bound.
    if (fPage && !SameBytes(fPicture->GetPicture(), fPage->GetPicture())) {
      fPage->SetPicture(fPicture->GetPicture());
      fPicture->SizeToPicture();
    }
  }
  Inherited::DoUpdate(change, changedObject, changedBy);
}

bool TAttachPICTView::CanAcceptDrag(DragRef drag) {
  // Exactly one item is taken, so the drop code can use item 1 without looking for others.
  if (CountItems(drag) != 1) return false;
  const ItemReference item = ItemAt(drag, 1);
  HFSFlavor file;
  return ItemHasFlavor(drag, item, kFlavorTypePict) || IsPictureFile(drag, item, &file);
}

RgnHandle TAttachPICTView::GetDragHiliteRegion() {
  TView* scroller = FindSubView(kScrollerID);
  if (!scroller) return nullptr;
  VRect r = scroller->GetFrame();
  RgnHandle region = NewRgn();
  // One pixel in from the scroller's frame on each side: a frame of 0, 0, 100, 200 gives 1, 1, 99,
  // 199. The region is made anew for each call and not kept here.
  Rect inset = ViewToQDRect(VRect{r.top + 1, r.left + 1, r.bottom - 1, r.right - 1});
  RectRgn(region, &inset);
  return region;
}

TCommand* TAttachPICTView::DoMakeDragDropCommand(CommandNumber number, DragRef drag) {
  if (number != cDrop || !CanAcceptDrag(drag)) return nullptr;
  const ItemReference item = ItemAt(drag, 1);
  // The owner frees a command whose set-up was refused; HandOn gives a finished one to the caller.
  CObjectOwner<TDropPICTIconCommand> command(new TDropPICTIconCommand);
  try {
    command.Get()->IDropPICTIconCommand(this, drag, item);
  } catch (const Failure& failure) {
    // Refused: the source hears so, then one alert says why (naming the
    // file dropped); the picture shown stays.
    HFSFlavor file;
    // Picture data has no file to name, so its failure is shown directly. It is tested first, as
    // in IDropPICTIconCommand, so the alert fits the source that was really tried.
    if (ItemHasFlavor(drag, item, kFlavorTypePict) || !GetItemFile(drag, item, &file)) {
      SettleDrop(drag, false);
      if (gApplication) gApplication->ShowError(failure.GetError(), failure.GetMessage());
    } else {
      CDropRefusals refusals;
      refusals.Given();
      refusals.Refused(file.fileSpec.path, failure.GetError(), failure.GetMessage());
      refusals.Settle(drag);
    }
    return nullptr;
  }
  return command.HandOn();
}

// ---- the drop -------------------------------------------------------------------------

TDropPICTIconCommand::~TDropPICTIconCommand() {
  if (fOldPicture) DisposeHandle(fOldPicture);
  if (fNewPicture) DisposeHandle(fNewPicture);
}

void TDropPICTIconCommand::IDropPICTIconCommand(TAttachPICTView* view, DragRef drag, ItemReference item) {
  ICommand(cNoCommand, view, true, true);
  fView = view;
  TAttachedPicture* picture = view->GetPictureView();
  FailNIL(picture);
  HFSFlavor file;
  // Picture data in the drag is preferred to a file when the item offers both.
  if (ItemHasFlavor(drag, item, kFlavorTypePict)) {
    std::unique_ptr<TDragFlavorStream> stream(TDragFlavorStream::Open(drag, item, kFlavorTypePict));
    if (!stream) RaiseFailure(cantGetFlavorErr, kPictureDamagedMessage);
    // A negative size becomes 0. The empty buffer is then not read into but still goes to
    // AttachablePicture, which decides on it.
    std::vector<uint8_t> bytes(size_t(std::max<int32_t>(stream->GetSize(), 0)));
    if (!bytes.empty()) stream->ReadBytes(bytes.data(), int32_t(bytes.size()));
    fNewPicture = AttachablePicture(bytes.data(), bytes.size());
  } else if (IsPictureFile(drag, item, &file)) {
    fNewPicture = ReadPictureFile(file.fileSpec);
  } else {
    RaiseFailure(badDragFlavorErr, kPictureDamagedMessage);
  }
  // Copied only after the new picture was accepted. It is null when nothing was shown, and undoing
  // then clears the view again.
  fOldPicture = CopyHandle(picture->GetPicture());
}

void TDropPICTIconCommand::DoIt() {
  // SetPicture copies, so the command keeps both its handles and can be done and undone
  // repeatedly.
  if (TAttachedPicture* picture = fView->GetPictureView()) picture->SetPicture(fNewPicture, true);
}

void TDropPICTIconCommand::UndoIt() {
  if (TAttachedPicture* picture = fView->GetPictureView()) picture->SetPicture(fOldPicture, true);
}

Handle ReadPictureFile(const FSSpec& spec) {
  FSSpec target;
  // Links are resolved first, so that the file opened is the one a link points to.
  FailFileRead(FSpResolveLinks(&spec, &target));
  int16_t ref = 0;
  FailFileRead(FSpOpenDF(&target, fsRdPerm, &ref));
  CFileOwner open(ref);
  int32_t length = 0;
  FailFileRead(GetEOF(ref, &length));
  // A file of exactly the header's length is refused too, as no picture bytes follow. The size
  // computed below is therefore at least 1.
  if (length <= int32_t(kPictureFileHeaderBytes)) RaiseFailure(pictDataErr, kPictureFileTooShortMessage);
  // The bytes after the header, read into a handle: no room for them is
  // said as the memory refusal.
  const int32_t size = length - int32_t(kPictureFileHeaderBytes);
  CHandleOwner bytes(NewHandle(size));
  if (!bytes.Get()) RaiseFailure(memFullErr, kPictureMemoryMessage);
  // FSRead takes the number of bytes wanted here and leaves the number it read.
  int32_t count = size;
  FailFileRead(SetFPos(ref, fsFromStart, int32_t(kPictureFileHeaderBytes)));
  FailFileRead(FSRead(ref, &count, *bytes.Get()));
  // A short read that reported no error is raised as an end of file, so a partly filled handle is
  // not taken for a picture.
  if (count != size) FailFileRead(eofErr);
  // The result is a handle of its own, which the caller must dispose of; the drop command does so
  // in its destructor.
  return AttachablePicture(*bytes.Get(), size_t(size));
}
