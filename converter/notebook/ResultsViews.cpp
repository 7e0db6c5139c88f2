#include "converter/notebook/ResultsViews.h"

#include "converter/archive/ResultsDocument.h"
#include "converter/archive/StoredFields.h"
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/FloatingWindows.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TEditText.h"
#include "platform/classlib/TScroller.h"
#include "platform/classlib/TTEView.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TextUtils.h"

#include <string>

namespace {

constexpr IDType kReportTextID = FourCharCode("TEXT");

void HideSubView(TView* root, IDType identifier) {
  if (TView* view = root->FindSubView(identifier)) view->Show(false, false);
}

// The text view of the report: the description marks its place ('TEXT'),
// which a text view of the same frame takes; nil without one.
TTEView* ReportTextView(TView* root, TDocument* document) {
  TView* place = root->FindSubView(kReportTextID);
  if (!place) return nullptr;
  if (auto* view = dynamic_cast<TTEView*>(place); view && view->GetHTE()) return view;
  TView* super = place->GetSuperView();
  if (!super) return nullptr;
  const VRect frame = place->GetFrame();
  super->RemoveSubView(place);
  place->Free();
  auto* view = new TTEView;
  view->ITEView(document, super, kReportTextID, frame, false, teFlushDefault, kTEMaxLength, true);
  return view;
}

}  // namespace

// ---- picture view -----------------------------------------------------------------

void TPictureView::SetPicture(Handle picture, bool redraw) {
  fPicture = picture;
  if (redraw) ForceRedraw();
}

void TPictureView::Draw(const VRect&) {
  if (!fPicture) return;
  Rect r = ViewToQDRect(GetExtent());
  DrawPicture(fPicture, &r);
}

// ---- the report window ---------------------------------------------------------------

void TResultsDocumentView::DoPostCreate(TDocument* document) {
  TView::DoPostCreate(document);
  auto* results = dynamic_cast<TResultsDocument*>(document);
  fOpenButton = FindSubViewAs<TControl>(FourCharCode("OPEN"));
  if (fOpenButton) fOpenButton->DimState(!results || !results->HasSourceDocument(), false);
  if (!results) return;

  // The report text; the view keeps the text from here on.
  if (TTEView* text = ReportTextView(this, results)) {
    if (Handle report = results->TakeReportText()) {
      CHandleOwner owner(report);
      text->SetText(std::string(*report, size_t(GetHandleSize(report))));
    }
    auto* printing = new TKTWStdPrintHandler;
    printing->IStdPrintHandler(results, text);
    // Menu commands (Print among them) start from the report's text.
    if (TWindow* window = GetWindow()) window->SetTarget(text);
  }

  if (auto* picture = FindSubViewAs<TPictureView>(FourCharCode("PICT"))) {
    picture->SetPicture(results->GetPicture(), false);
    if (Handle shown = results->GetPicture()) {
      const Rect frame = GetPictureFrame(shown);
      const VRect& at = picture->GetFrame();
      picture->SetFrame(VRect{at.top, at.left, int16_t(at.top + frame.bottom - frame.top),
                             int16_t(at.left + frame.right - frame.left)},
                        false);
    }
  }

  // The button strip stops following the view's width (a page's size
  // rule in place of one relative to the view), so that narrowing the
  // window below leaves it whole.
  if (TView* strip = FindSubView(FourCharCode("cntl"))) {
    const auto pageForRelative = [strip](VHSelect direction) {
      const SizeDeterminer rule = strip->GetSizeDeterminer(direction);
      return rule == kSizeRelSuperView ? kSizePage : rule;
    };
    strip->SetSizeDeterminers(pageForRelative(kVertical), pageForRelative(kHorizontal));
  }

  // The picture part leaves the window.
  HideSubView(this, FourCharCode("sta0"));
  HideSubView(this, FourCharCode("PICT"));
  if (TView* scroller = FindSubView(FourCharCode("scr0"))) {
    if (TWindow* window = GetWindow()) {
      const VPoint at = scroller->GetOffsetInWindow();
      const VRect& frame = window->GetFrame();
      window->SetFrame(VRect{frame.top, frame.left, frame.bottom, int16_t(frame.left + at.h)}, false);
    }
    scroller->Show(false, false);
  }
  for (IDType id : {FourCharCode("hcr0"), FourCharCode("vcr0"), FourCharCode("cnt1"), FourCharCode("cnt2")})
    HideSubView(this, id);
}

void TResultsDocumentView::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord*) {
  if (eventNumber != mButtonHit || !fOpenButton || source != fOpenButton) return;
  if (auto* results = dynamic_cast<TResultsDocument*>(GetDocument())) results->OpenSourceDocument();
}

// ---- the names dialog --------------------------------------------------------------------

void TDBSaveView::DoPostCreate(TDocument* document) {
  TDialogView::DoPostCreate(document);
  fDocumentNameField = FindSubViewAs<TEditText>(FourCharCode("DOC "));
  fUserNameField = FindSubViewAs<TEditText>(FourCharCode("USER"));
  // A longer name could not be stored: the save would fail at its end.
  if (fDocumentNameField) fDocumentNameField->SetMaxChars(kLongestStoredString);
  if (fUserNameField) fUserNameField->SetMaxChars(kMaxArchiveUserName);
}

void TDBSaveView::SetNames(StringPtr documentName, StringPtr userName) {
  if (documentName[0] > kMaxArchiveDocumentName) documentName[0] = kMaxArchiveDocumentName;
  if (userName[0] > kMaxArchiveUserName) userName[0] = kMaxArchiveUserName;
  if (fDocumentNameField) fDocumentNameField->SetText(PStrToString(documentName), false);
  if (fUserNameField) fUserNameField->SetText(PStrToString(userName), false);
}

void TDBSaveView::GetNames(StringPtr documentName, StringPtr userName) {
  if (fDocumentNameField) PStrFromBytes(documentName, fDocumentNameField->GetEditText());
  if (fUserNameField) PStrFromBytes(userName, fUserNameField->GetEditText());
}

IDType TDBSaveView::GetFirstTargetView() { return FourCharCode("DOC "); }

// ---- start-up ---------------------------------------------------------------------------------

void OfferResultsViewClasses() {
  ProvideViewClass<TResultsDocumentView>();
  ProvideViewClass<TDBSaveView>();
  // The picture view is the class library's kind: registered at once.
  RegisterClass<TPictureView>();
}
