#include "platform/classlib/TEditText.h"

#include "platform/classlib/Owners.h"
#include "platform/classlib/base/Failure.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <climits>


namespace {

constexpr uint8_t kEnterChar = 3;
constexpr uint8_t kTabChar = 9;
constexpr uint8_t kEscapeChar = 27;

// The text stands this far inside the field's edges (v, h).
constexpr int32_t kInsetV = 2;
constexpr int32_t kInsetH = 3;

bool PassesToDialog(const EventRecord& event) {
  if (event.modifiers & cmdKey) return true;
  const auto c = uint8_t(event.message & charCodeMask);
  return c == kTabChar || c == kReturnChar || c == kEnterChar || c == kEscapeChar;
}

// A whole number of `text`: an optional sign, then one digit or more, and
// nothing else. Digits beyond what 64 bits hold keep the value at its
// extreme, which lies outside every 32-bit limit.
bool ParseWholeNumber(const std::string& text, int64_t* value) {
  size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) at = 1;
  if (at == text.size()) return false;
  int64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c < '0' || c > '9') return false;
    magnitude = std::min<int64_t>(magnitude * 10 + (c - '0'), int64_t(1) << 40);
  }
  *value = negative ? -magnitude : magnitude;
  return true;
}

std::string NumberText(int32_t n) {
  Str255 s;
  NumToString(n, s);
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

}  // namespace

// ---- the floating editor -----------------------------------------------------------

void TFloatingTEView::DoMouseCommand(const VPoint& where, const EventRecord& event) {
  // The field it edits is the target; the click only places the selection.
  if (!FocusTE()) return;
  TEClick(ViewToQDPt(where), (event.modifiers & shiftKey) != 0, GetHTE());
}

// ---- TEditText -------------------------------------------------------------------

void TEditText::IEditText(TDocument* document, TView* superView, IDType identifier, const VRect& frame,
                          int32_t maxChars) {
  IControl(document, superView, identifier, frame);
  SetMaxChars(maxChars);
}

void TEditText::SetMaxChars(int32_t maxChars) {
  fMaxChars = std::clamp<int32_t>(maxChars, 0, kTEMaxLength);
  if (fEditor) fEditor->SetMaxChars(fMaxChars);
}

std::string TEditText::GetEditText() const { return fEditor ? fEditor->GetTEText() : GetText(); }

void TEditText::SetText(const std::string& text) { SetText(text, false); }

void TEditText::SetText(const std::string& text, bool redraw) {
  TControl::SetText(text.substr(0, size_t(fMaxChars)));
  if (fEditor) {
    fEditor->SetText(GetText(), redraw);
    fEditor->SetSelection(0, kTEMaxLength, redraw);
  }
  if (redraw) ForceRedraw();
}

VRect TEditText::TextRect() const {
  const VRect e = GetExtent();
  return {e.top + kInsetV, e.left + kInsetH, std::max(e.top + kInsetV, e.bottom - kInsetV),
          std::max(e.left + kInsetH, e.right - kInsetH)};
}

void TEditText::SetTextFace(int16_t font, int16_t size, uint8_t face) {
  fFont = font;
  fSize = size;
  fFace = face;
}

void TEditText::UseTextFace() const {
  if (!qd.thePort) return;
  TextFont(fFont);
  TextSize(fSize);
  TextFace(fFace);
}

void TEditText::InstallEditor(bool selectAll) {
  if (fEditor) return;
  const VRect r = TextRect();
  auto* editor = new TFloatingTEView;
  CObjectOwner<TFloatingTEView> owner(editor);
  {
    // The editor's record takes the current port's font. It is made in the
    // field's own port, whichever port was current (another window's, drawn
    // last in its own font, when a dialog's first field becomes the target
    // as the dialog opens), with the field's face, which is the one the
    // field is drawn in (the port's font as the last drawing left it may be
    // a label's or a grid's); the port's own font and the current port come
    // back afterwards.
    GrafPtr current = qd.thePort;
    TWindow* window = GetWindow();
    if (GrafPtr own = window ? window->GetGrafPort() : nullptr) SetPort(own);
    GrafPtr port = qd.thePort;
    const int16_t font = port ? port->txFont : 0, size = port ? port->txSize : 0;
    const uint8_t face = port ? port->txFace : 0;
    UseTextFace();
    editor->ITEView(GetDocument(), nullptr, kNoIdentifier, ToRect(r), false, fJustification, fMaxChars, false);
    if (port) {
      TextFont(font);
      TextSize(size);
      TextFace(face);
    }
    if (current) SetPort(current);
  }
  editor->SetText(GetText());
  fEntryText = fAcceptedText = GetText();
  editor->SetSelection(selectAll ? 0 : kTEMaxLength, kTEMaxLength, false);
  AddSubView(owner.HandOn());
  fEditor = editor;
  if (fEditor->FocusTE()) TEActivate(fEditor->GetHTE());
  fEditor->SetIdleFreq(GetCaretTime());
  ForceRedraw();
}

void TEditText::RemoveEditor() {
  if (!fEditor) return;
  TFloatingTEView* editor = fEditor;
  fEditor = nullptr;
  TControl::SetText(editor->GetTEText());
  RemoveSubView(editor);
  editor->Free();
  ForceRedraw();
}

int16_t TEditText::Validate() { return kValidValue; }

std::string TEditText::ValidationMessage(int16_t code) {
  switch (code) {
    case kInvalidDate: return "Please enter a valid date.";
    case kValueTooSmall: return "The value is too small.";
    case kValueTooLarge: return "The value is too large.";
    case kNonNumericCharacters: return "Please enter a number.";
    default: return "The entry is not valid.";
  }
}

int16_t TEditText::CheckEntry() {
  if (fEditor) TControl::SetText(fEditor->GetTEText());
  const int16_t code = Validate();
  if (code != kValidValue) {
    Str255 words;
    PStrFromBytes(words, ValidationMessage(code));
    ShowAlert(kValidationAlertID, words);
    if (fEditor) fEditor->SetSelection(0, kTEMaxLength, true);
  } else {
    fAcceptedText = GetText();
    GiveUpUnchangedEntry();
  }
  return code;
}

bool TEditText::GiveUpRefusedEntry() {
  if (!fEditor || Validate() == kValidValue) return false;
  PutBack(fAcceptedText);
  return true;
}

void TEditText::PutBack(const std::string& text) {
  SetText(text, true);
  GiveUpUnchangedEntry();
}

void TEditText::GiveUpUnchangedEntry() {
  if (fEditor && GetText() == fEntryText) fEditor->WithdrawChangeMarks();
}

bool TEditText::ResignTarget() {
  if (CheckEntry() != kValidValue) return false;
  RemoveEditor();
  return true;
}

void TEditText::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  if (source == this && eventNumber == mBecameTarget) InstallEditor(true);
  TControl::DoEvent(eventNumber, source, event);
}

void TEditText::DoMouseCommand(const VPoint& where, const EventRecord& event) {
  // The click made the field the target (HandleMouseDown), unless the
  // field that was refused its leaving.
  if (IsDimmed() || !IsTarget()) return;
  if (!fEditor) InstallEditor(false);
  const VPoint inEditor = SubViewPoint(fEditor, where);
  if (fEditor->GetExtent().Contains(inEditor)) fEditor->DoMouseCommand(inEditor, event);
}

template <class Pass>
auto TEditText::PassToEditor(Pass pass) {
  // While the editor has the request, what it leaves comes back up the
  // chain through this field and goes on past it. The request may close
  // the field's window or page and free the field with it: the field is
  // touched afterwards only while it lives.
  const std::weak_ptr<const char> life = GetLife();
  fForwarding = true;
  CScopeExit done([this, &life] {
    if (!life.expired()) fForwarding = false;
  });
  return pass(fEditor);
}

bool TEditText::DoKeyEvent(const EventRecord& event) {
  if (!fEditor || fForwarding || PassesToDialog(event)) return TControl::DoKeyEvent(event);
  // The editor's behaviours see the key first.
  return PassToEditor([&](TFloatingTEView* editor) { return editor->HandleKeyEvent(event); });
}

bool TEditText::DoMenuCommand(CommandNumber command) {
  if (!fEditor || fForwarding) return TControl::DoMenuCommand(command);
  return PassToEditor([&](TFloatingTEView* editor) { return editor->HandleMenuCommand(command); });
}

void TEditText::DoSetupMenus() {
  if (!fEditor || fForwarding) {
    TControl::DoSetupMenus();
    return;
  }
  PassToEditor([](TFloatingTEView* editor) { editor->HandleSetupMenus(); });
}

void TEditText::Draw(const VRect&) {
  const Rect r = ViewToQDRect(GetExtent());
  const RGBColor black{0, 0, 0}, grey{0x8888, 0x8888, 0x8888}, white{0xFFFF, 0xFFFF, 0xFFFF};
  PenNormal();
  RGBBackColor(&white);
  RGBForeColor(IsDimmed() ? &grey : &black);
  if (fFramed) FrameRect(&r);
  // While the editor is open it draws the text.
  if (fEditor) return;
  UseTextFace();
  const Rect box = ViewToQDRect(TextRect());
  const std::string& text = GetText();
  if (fEraseFirst) {
    EraseRect(&box);
    TETextBox(text.data(), int32_t(text.size()), &box, fJustification);
    return;
  }
  // One line over what lies below, placed as TextEdit places it.
  FontInfo info;
  GetFontInfo(&info);
  const auto count = int16_t(std::min<size_t>(text.size(), 255));
  const int16_t width = TextWidth(text.data(), 0, count);
  int32_t h = box.left;
  if (fJustification == teCenter) h += (box.right - box.left - width) / 2;
  if (fJustification == teFlushRight) h = box.right - width;
  TextMode(srcOr);
  MoveTo(int16_t(h), int16_t(box.top + info.ascent));
  DrawText(text.data(), 0, count);
}

void TEditText::FrameChanged(const VRect& oldFrame, const VRect& newFrame, bool invalidate) {
  TControl::FrameChanged(oldFrame, newFrame, invalidate);
  if (fEditor) fEditor->SetFrame(ToRect(TextRect()), invalidate);
}

// ---- TNumberText ------------------------------------------------------------------

TNumberText::TNumberText() {
  fMinimum = INT32_MIN;
  fMaximum = INT32_MAX;
}

void TNumberText::INumberText(TDocument* document, TView* superView, IDType identifier, const VRect& frame,
                              int32_t value, int32_t minimum, int32_t maximum) {
  IEditText(document, superView, identifier, frame, 11);  // a sign and ten digits
  fMinimum = minimum;
  fMaximum = maximum;
  SetValue(value, false);
}

int32_t TNumberText::GetValue() const {
  int64_t n = 0;
  if (!ParseWholeNumber(GetEditText(), &n)) return 0;
  return int32_t(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
}

void TNumberText::SetValue(int32_t value, bool redraw) {
  fValue = value;
  SetText(NumberText(value), redraw);
}

int16_t TNumberText::Validate() {
  int64_t n = 0;
  if (!ParseWholeNumber(GetEditText(), &n)) return kNonNumericCharacters;
  if (n < fMinimum) return kValueTooSmall;
  if (n > fMaximum) return kValueTooLarge;
  fValue = int32_t(n);
  return kValidValue;
}

std::string TNumberText::ValidationMessage(int16_t code) {
  switch (code) {
    case kValueTooSmall: return "Please enter a number no smaller than " + NumberText(fMinimum) + ".";
    case kValueTooLarge: return "Please enter a number no larger than " + NumberText(fMaximum) + ".";
    case kNonNumericCharacters: return "Please enter a whole number.";
    default: return TEditText::ValidationMessage(code);
  }
}
