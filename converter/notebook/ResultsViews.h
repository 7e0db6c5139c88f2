// The views of a stored result's report window (view 2013) and of the
// dialog that names a design document saved into the archive (view 2002).
//
//   TView
//    ├ TPictureView          draws a picture handle it is given, scaled to
//    │                       its frame
//    ├ TResultsDocumentView  the report window's content: the report text in
//    │                       'TEXT' (printed with the program's page header),
//    │                       the button 'OPEN' that opens the result's
//    │                       source document; the picture part is taken out
//    └ TDialogView
//       └ TDBSaveView        the fields 'DOC ' (254 characters) and 'USER' (18)
#pragma once

#include "converter/documents/ArchiveNamesDialog.h"
#include "platform/classlib/TDialogView.h"
#include "platform/classlib/TView.h"
#include "platform/toolbox/MacTypes.h"

class TControl;
class TEditText;

// The names dialog offers a document name cut to 28 characters and a user
// name cut to 18; its user name field takes at most 18 characters, its
// document name field as many as the archive stores (254).
constexpr int16_t kMaxArchiveDocumentName = 28;
constexpr int16_t kMaxArchiveUserName = 18;

class TPictureView : public TView {
  CL_DECLARE_CLASS(TPictureView, TView)

 public:
  TPictureView() = default;
  // The picture drawn (not owned; nil draws nothing).
  void SetPicture(Handle picture, bool redraw);
  Handle GetPicture() const { return fPicture; }
  void Draw(const VRect& area) override;

 private:
  Handle fPicture = nullptr;
};

class TResultsDocumentView : public TView {
  CL_DECLARE_CLASS(TResultsDocumentView, TView)

 public:
  TResultsDocumentView() = default;
  // Builds the report: the open button dimmed without a source document,
  // the report text in 'TEXT' with its print handler, the picture in
  // 'PICT'; the button strip 'cntl' takes a page's size rule where it
  // followed the view; then the picture part leaves the window, which is
  // narrowed to where the scroller 'scr0' began.
  void DoPostCreate(TDocument* document) override;
  // A click on 'OPEN' opens the source document; nothing else is handled.
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;
  TControl* GetOpenButton() const { return fOpenButton; }

 private:
  TControl* fOpenButton = nullptr;
};

class TDBSaveView : public TDialogView, public MArchiveNamesDialog {
  CL_DECLARE_CLASS(TDBSaveView, TDialogView)

 public:
  TDBSaveView() = default;
  // Finds the fields; the document name takes at most 254 characters (a
  // key past them rings the bell), the user name 18.
  void DoPostCreate(TDocument* document) override;
  // Cuts the document name to 28 and the user name to 18 characters, in
  // the caller's strings, and shows them.
  void SetNames(StringPtr documentName, StringPtr userName) override;
  // The fields' texts.
  void GetNames(StringPtr documentName, StringPtr userName) override;
  IDType PoseNames() override { return PoseModally(); }
  IDType GetFirstTargetView() override;

 private:
  TEditText* fDocumentNameField = nullptr;
  TEditText* fUserNameField = nullptr;
};

// Offers the three view classes to the program's start-up.
void OfferResultsViewClasses();
