// TResultsDocument: a read-only report of one stored result record. It
// keeps the report text (until its window's text view takes it), its own
// copy of the result's picture, the result's object ID and the ID of the
// design document record the result was made from, which it can open. It
// never counts as changed: Save and Save As are never enabled.
//
// The archive document posts command 9992 while a result is selected; the
// document made for it shows that result, registers itself with the
// archive (which so finds it again by the result's ID) and leaves the
// archive's list when it goes. Its window is view description 2013, whose
// views the program's start-up offers by class name.
#pragma once

#include "converter/archive/ArchiveDocument.h"
#include "platform/classlib/TDocument.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>

constexpr int16_t kResultsWindowViewID = 2013;
constexpr OSType kResultsFileType = FourCharCode("TEXT");

class TResultsDocument : public TFileBasedDocument, public MResultsDocument {
  CL_DECLARE_CLASS(TResultsDocument, TFileBasedDocument)

 public:
  TResultsDocument() = default;
  // Frees the picture copy (and a report text no view took) and leaves the
  // archive's list.
  ~TResultsDocument() override;

  // Takes the archive's selected result: its report text, a copy of its
  // picture, its source document and its ID; then joins the archive's
  // list. Fails (-108) when no result is selected or there is no archive.
  void IResultsDocument();
  // The window of view description 2013 (a missing one fails).
  void MakeWindows() override;
  // The title: the result's sequence name, a space and its short date
  // (always given: answers true).
  bool MakeUntitledName(StringPtr title) override;
  // Save (30) and Save As (32) are disabled.
  void DoSetupMenus() override;

  Handle GetReportText() const { return fReportText; }
  Handle GetPicture() const { return fPicture; }
  // Hands the report text to the view that shows it (the document keeps
  // none afterwards).
  Handle TakeReportText();
  int32_t GetSourceDocumentID() const { return fSourceDocumentID; }
  // Whether the result has a source and the archive still holds it.
  bool HasSourceDocument() const;
  // Opens (or brings forward) the source document; alert 1015 when its
  // record is gone.
  void OpenSourceDocument();

  NeoID GetResultsID() const override { return fResultsID; }
  void SelectWindows() override;

 private:
  Handle fReportText = nullptr;
  Handle fPicture = nullptr;
  int32_t fSourceDocumentID = 0;
  NeoID fResultsID = 0;
  Str255 fSequenceName = {0};
  uint32_t fDate = 0;
  bool fRegistered = false;
};
