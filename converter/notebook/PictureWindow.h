// The attach-picture window of a results page (view 2014): the user gives
// the page a picture, typically a gel image, by pasting it, by dragging a
// picture in, or by dropping a picture file.
//
//   TAttachPICTView 'DLOG'    the window's content: the text 'stat', the
//                             'PAST' button (dimmed while the clipboard
//                             holds no picture), the scroller 'scrl'
//    └ TAttachedPicture 'PICT'  shows the picture, sized to its frame
//   TDropPICTIconCommand      the undoable drop of a picture or a file
//
// Picture bytes are untrusted: what is pasted, dragged or read from a file
// becomes the picture only when it checks clean, its frame is neither
// empty nor inverted and, shown at its frame, it draws whole within the
// drawing budget (NewAttachablePicture), so that the window never shows a
// picture cut where the budget stopped it. Anything else, a file of 512
// bytes or less and a file that cannot be read among them, changes
// nothing and is said in the error alert (the words below); a drop of it
// is refused, which its source hears before the alert shows.
// Every picture change goes through TAttachedPicture::SetPicture, which
// the document announces as change 2020; the window's view then hands the
// picture to its page.
#pragma once

#include "converter/documents/OVDocument.h"
#include "platform/classlib/DragDrop.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/TView.h"
#include "platform/toolbox/MacTypes.h"

class TControl;

constexpr IDType kAttachPICTViewID = 0x444C4F47;  // 'DLOG'

// Why the window refused a picture (the error alert's message; items of
// the program's string list kPictureRefusalsID).
constexpr int16_t kPictureRefusalsID = 2014;
constexpr int32_t kPictureDamagedMessage = (int32_t(kPictureRefusalsID) << 16) | 1;
constexpr int32_t kPictureFileTooShortMessage = (int32_t(kPictureRefusalsID) << 16) | 2;
constexpr int32_t kPictureFileNotReadableMessage = (int32_t(kPictureRefusalsID) << 16) | 3;
constexpr int32_t kPictureFileNotReadMessage = (int32_t(kPictureRefusalsID) << 16) | 4;
constexpr int32_t kPictureMemoryMessage = (int32_t(kPictureRefusalsID) << 16) | 5;
constexpr int32_t kPictureTooLargeMessage = (int32_t(kPictureRefusalsID) << 16) | 6;

// The page a picture window serves (the results pages).
class MPictureOwner {
 public:
  virtual ~MPictureOwner() = default;
  // The page's own copy, nil for none; setting copies.
  virtual Handle GetPicture() const = 0;
  virtual void SetPicture(Handle picture) = 0;
  // The window is closing.
  virtual void ForgetPictureWindow() = 0;
};

class TAttachedPicture : public TView {
  CL_DECLARE_CLASS(TAttachedPicture, TView)

 public:
  TAttachedPicture() = default;
  ~TAttachedPicture() override;
  // Shows a copy of the picture (nil shows none), then the document
  // announces change 2020 with this view.
  void SetPicture(Handle picture, bool redraw);
  Handle GetPicture() const { return fPicture; }
  // Keeps its top-left corner and takes the picture's frame size.
  void SizeToPicture();
  void Draw(const VRect& area) override;

 private:
  Handle fPicture = nullptr;
};

class TAttachPICTView : public TView, public MDragDropView {
  CL_DECLARE_CLASS(TAttachPICTView, TView)

 public:
  TAttachPICTView() = default;
  // The page forgets the window.
  ~TAttachPICTView() override;
  void DoPostCreate(TDocument* document) override;
  // The page (nil: none) whose picture the view shows, sized.
  void BindToResultsPage(MPictureOwner* page);
  MPictureOwner* GetResultsPage() const { return fPage; }
  TAttachedPicture* GetPictureView() const { return fPicture; }

  // The window's target (from its making on): the view's menu set-up,
  // which dims 'PAST' and Paste while the clipboard holds no picture, and
  // its Paste are in the target chain; no view of the window took part in
  // it otherwise.
  bool WantsToBeTarget() override { return true; }
  void DoSetupMenus() override;
  // Paste (105) takes the clipboard's picture.
  bool DoMenuCommand(CommandNumber command) override;
  // 'PAST' pastes.
  void DoChoice(TView* origin, EventNumber eventNumber) override;
  // Change 2020 from the picture view: the page takes a picture it does not
  // have yet, and the view is sized.
  void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) override;
  // The clipboard's picture; false when the clipboard holds none. A
  // picture refused raises the failure that says why, the picture shown
  // kept.
  bool PastePicture();

  // Exactly one item, carrying a picture or naming a picture file.
  bool CanAcceptDrag(DragRef drag) override;
  RgnHandle GetDragHiliteRegion() override;
  // The drop of an acceptable picture or file. Otherwise nothing: the drop
  // is settled as refused and the error alert says why (naming the file).
  TCommand* DoMakeDragDropCommand(CommandNumber number, DragRef drag) override;

 private:
  // Dims 'PAST' unless the clipboard holds a picture (as the window opens,
  // and at each set-up of the menus); answers whether it does.
  bool ShowPasteState();
  MPictureOwner* fPage = nullptr;
  TAttachedPicture* fPicture = nullptr;
  TControl* fPasteButton = nullptr;
};

// Puts a dropped picture into the picture view; Undo puts the one before
// back.
class TDropPICTIconCommand : public TCommand {
  CL_DECLARE_CLASS(TDropPICTIconCommand, TCommand)

 public:
  TDropPICTIconCommand() = default;
  ~TDropPICTIconCommand() override;
  // Reads the item's picture ('PICT') or the file it names ('hfs '); raises
  // the failure that says why when that gives no acceptable picture.
  void IDropPICTIconCommand(TAttachPICTView* view, DragRef drag, ItemReference item);
  void DoIt() override;
  void UndoIt() override;

 private:
  TAttachPICTView* fView = nullptr;
  Handle fOldPicture = nullptr;
  Handle fNewPicture = nullptr;
};

// A picture file's contents as the picture it holds (its 512-byte header
// skipped). Raises the failure that says why when the file cannot be read
// (the system's error; a file past 2 GB, which no picture fills, is not
// read), holds no acceptable picture (pictDataErr; a file of 512 bytes or
// less holds none) or finds no room in memory (memFullErr).
Handle ReadPictureFile(const FSSpec& file);
