/*
 * Connects the primer test window's fields with its document: primers and concentrations are read
 * from the fields into the document, which recalculates, and its figures return as texts when it
 * announces kPrimerTestFiguresChange. Keys, clicks in a primer field and the switch box only post
 * a command, so the fields are read after the event has been dealt with. The paths meet in
 * TPrimerTestView::CalculateFromFields, which stores the input, recalculates and redraws the
 * structures. Posted commands and the trim command's callbacks can outlast the window, so they
 * hold the view's life token and do nothing once it has expired. The MGB classes take the same
 * path with their own document, drawing object and switch.
 */
#include "converter/notebook/PrimerTestWindow.h"

#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/PrimerTestDocument.h"
#include "converter/documents/PrimerTestEditing.h"
#include "converter/drawing/SecondaryStructure.h"
#include "converter/model/base/SearchSwitches.h"
#include "converter/notebook/FieldText.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/TApplication.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The fields' text: monaco 9.
constexpr int16_t kFieldFontSize = 9;

// The codes are written as numbers because the value of a multi-character literal is left to the
// compiler. The first character is the high byte: 'F' is 0x46 and leads 'FPRI'.
constexpr IDType kForwardID = 0x46505249;        // 'FPRI'
constexpr IDType kReverseID = 0x52505249;        // 'RPRI'
constexpr IDType kForwardTmID = 0x544D3520;      // 'TM5 '
constexpr IDType kForwardGCID = 0x47433520;      // 'GC5 '
constexpr IDType kForwardLengthID = 0x4C454E35;  // 'LEN5'
constexpr IDType kReverseTmID = 0x544D3320;      // 'TM3 '
constexpr IDType kReverseGCID = 0x47433320;      // 'GC3 '
constexpr IDType kReverseLengthID = 0x4C454E33;  // 'LEN3'
constexpr IDType kOligoConcID = 0x444E4143;      // 'DNAC'
constexpr IDType kSaltConcID = 0x4E41434C;       // 'NACL'
constexpr IDType kMgConcID = 0x4D472B2B;         // 'MG++'
constexpr IDType kStructureID = 0x53545243;      // 'STRC'
// A view looks for just one of these two boxes, the one its SwitchBoxID answers.
constexpr IDType kTCorrectionBoxID = 0x70705420;  // 'ppT '
constexpr IDType kAltParamsBoxID = 0x70704720;    // 'ppG '

constexpr CommandNumber kUndoCommand = 101;
constexpr CommandNumber kCutCommand = 103;
constexpr CommandNumber kPasteCommand = 105;
constexpr CommandNumber kClearCommand = 106;
constexpr int16_t kBeepDuration = 7;

template <class T>
T* FindAs(TView* root, IDType id) {
  return root->FindSubViewAs<T>(id);
}

// The primer test view above a field.
TPrimerTestView* ViewAbove(const TView* view) {
  // The search starts at the parent, so the field itself is not considered. A null view, or a
  // field outside a primer test view, gives null.
  for (TView* v = view ? view->GetSuperView() : nullptr; v; v = v->GetSuperView())
    if (auto* found = dynamic_cast<TPrimerTestView*>(v)) return found;
  return nullptr;
}

// The primer test view above a field, asked for its posted steps only while
// it lives.
class CViewAbove {
 public:
  // With no view above, fLife stays default-constructed, and an empty weak pointer counts as
  // expired. The one test in the posting methods therefore covers both a view that was never there
  // and one that has gone.
  explicit CViewAbove(TEditText* field) : fView(ViewAbove(field)) {
    if (fView) fLife = fView->GetLife();
  }
  void PostCalculate() const {
    if (!fLife.expired()) fView->PostCalculateCommand();
  }
  void PostStripBadChars() const {
    if (!fLife.expired()) fView->PostStripBadCharsCommand();
  }

 private:
  TPrimerTestView* fView;
  std::weak_ptr<const char> fLife;
};

// The behaviour of an edited primer field: the keys it takes, the strip
// after a cut, paste or clear, and a recalculation after each.
class TPrimerTestBehavior : public TBehavior {
 public:
  // `primer` may be true only for a TPTDNAEditText, because DoKeyEvent casts the field to that
  // class without a check.
  TPrimerTestBehavior(TEditText* field, bool primer) : fField(field), fPrimer(primer) {}

  // A key or a command may end the editing, or close the window, and free
  // the field and this behaviour with it: what comes after is taken first,
  // and the view is asked to recalculate only while it lives.
  bool DoKeyEvent(const EventRecord& event) override {
    const CViewAbove view(fField);
    // A concentration field's keys pass unfiltered, and each one is followed by a recalculation.
    if (!fPrimer) {
      const bool handled = TBehavior::DoKeyEvent(event);
      view.PostCalculate();
      return handled;
    }
    char key = char(event.message & charCodeMask);
    if (!FilterPrimerKey(key, static_cast<TPTDNAEditText*>(fField)->SelectionLength())) {
      // A refused key is answered as handled, so it goes no further. The text has not changed, so
      // no recalculation is posted.
      SysBeep(kBeepDuration);
      return true;
    }
    EventRecord accepted = event;
    // Only the character byte is replaced, by the key as it stands after the filter; the key code
    // above it stays. The cast to uint8_t matters where char is signed: 0x8E would otherwise widen
    // to 0xFFFFFF8E and overwrite the upper bits.
    accepted.message = (event.message & ~uint32_t(charCodeMask)) | uint8_t(key);
    const bool handled = TBehavior::DoKeyEvent(accepted);
    view.PostCalculate();
    return handled;
  }

  bool DoMenuCommand(CommandNumber command) override {
    const CViewAbove view(fField);
    // Copied beforehand because the command may free this behaviour, after which fPrimer can no
    // longer be read.
    const bool primer = fPrimer;
    const bool handled = TBehavior::DoMenuCommand(command);
    if (!primer) {
      view.PostCalculate();
    } else if (command == kCutCommand || command == kPasteCommand || command == kClearCommand) {
      // The strip is posted ahead of the calculation so that the calculation reads the text
      // without the bad characters.
      view.PostStripBadChars();
      view.PostCalculate();
    } else if (command == kUndoCommand) {
      // Undo brings back earlier text, so it needs new figures but no strip.
      view.PostCalculate();
    }
    return handled;
  }

 private:
  TEditText* fField;  // a TPTDNAEditText when fPrimer
  bool fPrimer;
};

}  // namespace

// ---- primer fields --------------------------------------------------------------------

void TPTDNAEditText::DoPostCreate(TDocument* document) {
  T3DEditText::DoPostCreate(document);
  SetTextFace(monaco, kFieldFontSize, normal);
}

// A field that is not being edited has no floating editor and reports 0 to 0, an empty selection.
// The editor's 16-bit positions are widened for the callers.
void TPTDNAEditText::GetSelection(int32_t& start, int32_t& end) const {
  start = end = 0;
  if (TFloatingTEView* editor = GetFloatingEditor()) {
    int16_t s = 0, e = 0;
    editor->GetSelection(&s, &e);
    start = s;
    end = e;
  }
}

void TPTDNAEditText::SetSelection(int32_t start, int32_t end, bool redraw) {
  if (TFloatingTEView* editor = GetFloatingEditor()) editor->SetSelection(start, end, redraw);
}

int32_t TPTDNAEditText::SelectionLength() const {
  int32_t start = 0, end = 0;
  GetSelection(start, end);
  return end - start;
}

// A selection of two or more characters stands for the whole primer, so that part of it can be
// tested alone: with positions 2 to 5 selected in ACGTACGT the answer is GTA. A caret, a single
// selected character or a selection reaching past the text gives the whole text.
std::string TPTDNAEditText::GetPrimerText() const {
  const std::string whole = GetEditText();
  int32_t start = 0, end = 0;
  GetSelection(start, end);
  if (end - start >= 2 && end <= int32_t(whole.size())) return whole.substr(size_t(start), size_t(end - start));
  return whole;
}

// The text is cut to the field's maximum length, a negative maximum counting as 0. If the result
// equals what the field holds, nothing is set or redrawn.
void TPTDNAEditText::SetPrimerText(const std::string& text, bool redraw) {
  const std::string cut = text.substr(0, size_t(std::max<int32_t>(0, GetMaxChars())));
  if (cut == GetEditText()) return;
  SetText(cut, redraw);
}

// The behaviour belongs to the editor, not to the field, so it is added anew at each installation,
// after the inherited call has had its chance to provide the editor.
void TPTDNAEditText::InstallEditor(bool selectAll) {
  T3DEditText::InstallEditor(selectAll);
  if (TFloatingTEView* editor = GetFloatingEditor()) {
    editor->AddBehavior(new TPrimerTestBehavior(this, true));
  }
}

void TPTDNAEditText::DoMouseCommand(const VPoint& where, const EventRecord& event) {
  if (GetFloatingEditor()) {
    // CharWidth measures in the port's current font, so the field's font is set first. Monaco is
    // monospaced, so the width of one letter serves for the whole text.
    TextFont(monaco);
    TextSize(kFieldFontSize);
    TextFace(normal);
    const int32_t charWidth = CharWidth('A');
    int32_t start = 0, end = 0;
    GetSelection(start, end);
    // The click in the editor's text: the editor lies at the field's text
    // rectangle.
    const VPoint inEditor = SubViewPoint(GetFloatingEditor(), where);
    if (AdjustClickSelection(inEditor.h, charWidth, start, end)) SetSelection(start, end, true);
  }
  // Posted and not run here, so that the selection is read after the inherited call below has
  // handled the click.
  if (TPrimerTestView* view = GetPrimerTestView()) view->PostCalculateCommand();
  T3DEditText::DoMouseCommand(where, event);
}

TPrimerTestView* TPTDNAEditText::GetPrimerTestView() const { return ViewAbove(this); }

// ---- concentration fields ---------------------------------------------------------------

void TPTFloatNumberText::DoPostCreate(TDocument* document) {
  TFloatNumberText::DoPostCreate(document);
  SetTextFace(monaco, kFieldFontSize, normal);
}

void TPTFloatNumberText::InstallEditor(bool selectAll) {
  TFloatNumberText::InstallEditor(selectAll);
  if (TFloatingTEView* editor = GetFloatingEditor()) {
    // With false the behaviour neither filters keys nor strips characters; it only asks for a
    // recalculation after each key and menu command.
    editor->AddBehavior(new TPrimerTestBehavior(this, false));
  }
}

// ---- the structures ---------------------------------------------------------------------

TPTSecondaryStructureView::~TPTSecondaryStructureView() = default;
TPTMGBSecondaryStructureView::~TPTMGBSecondaryStructureView() = default;

void TPTSecondaryStructureView::DoPostCreate(TDocument* document) {
  TView::DoPostCreate(document);
  // Called here and not from a constructor, where a derived class's version would not yet be
  // reached.
  MakeDrawObject();
}

void TPTSecondaryStructureView::MakeDrawObject() {
  fDrawObject.reset(CSecondaryStructureDrawObj::ConstructWithBlockHeight(this, nullptr, kBlockHeight));
}

void TPTMGBSecondaryStructureView::MakeDrawObject() {
  fDrawObject.reset(CSecondaryStructMGBDrawObj::ConstructWithBlockHeight(this, nullptr, kBlockHeight));
}

// The primers are fetched from the document at each drawing and no copy is kept, so a forced
// redraw is enough to show new ones. With a document of another kind the area is only erased.
void TPTSecondaryStructureView::Draw(const VRect& area) {
  Rect erase = ViewToQDRect(area);
  EraseRect(&erase);
  auto* document = dynamic_cast<TPrimerTestBase*>(GetDocument());
  if (!document) return;
  Str255 forward, reverse;
  document->GetForwardPrimer(forward);
  document->GetReversePrimer(reverse);
  DrawStructures(area, forward, reverse);
}

void TPTSecondaryStructureView::DrawStructures(const VRect& area, ConstStr255Param first, ConstStr255Param second) {
  if (fDrawObject) fDrawObject->DrawPrimerTestStructures(area, first, second);
}

void TPTMGBSecondaryStructureView::DrawStructures(const VRect& area, ConstStr255Param first,
                                                  ConstStr255Param second) {
  if (fDrawObject) fDrawObject->DrawProbeTestStructures(area, first, second);
}

// ---- the window's view ------------------------------------------------------------------

void TPrimerTestView::Draw(const VRect& area) {
  // The figures are texts without a background of their own: what they
  // showed before goes with the view's white.
  Rect r = ViewToQDRect(area);
  EraseRect(&r);
}

void TPrimerTestView::DoPostCreate(TDocument* document) {
  TView::DoPostCreate(document);
  // A document of another kind leaves fDocument null, and then ShowResults and CalculateFromFields
  // do nothing. Being a dependent is what brings the document's changes to DoUpdate.
  fDocument = dynamic_cast<TPrimerTestBase*>(document);
  if (fDocument) fDocument->AddDependent(this);
  TView* root = this;
  // A field the window lacks stays null here; the methods that use these pointers test them first.
  fForwardField = FindAs<TPTDNAEditText>(root, kForwardID);
  fReverseField = FindAs<TPTDNAEditText>(root, kReverseID);
  fForwardTmField = FindSubView(kForwardTmID);
  fForwardGCField = FindSubView(kForwardGCID);
  fForwardLengthField = FindSubView(kForwardLengthID);
  fReverseTmField = FindSubView(kReverseTmID);
  fReverseGCField = FindSubView(kReverseGCID);
  fReverseLengthField = FindSubView(kReverseLengthID);
  fOligoConcField = FindAs<TPTFloatNumberText>(root, kOligoConcID);
  fSaltConcField = FindAs<TPTFloatNumberText>(root, kSaltConcID);
  fStructureView = FindSubView(kStructureID);
  fSwitchBox = FindAs<TCheckBox>(root, SwitchBoxID());
  ShowResults(false);
}

void TPrimerTestView::ShowResults(bool redraw) {
  if (!fDocument) return;
  using Getter = void (TPrimerTestBase::*)(StringPtr) const;
  // Pairs each figure's field with the document's getter for it, so that one loop serves all six.
  // A new figure needs one more row.
  const struct {
    TView* field;
    Getter get;
  } figures[] = {{fForwardTmField, &TPrimerTestBase::GetForwardTmText},
                 {fForwardGCField, &TPrimerTestBase::GetForwardGCText},
                 {fForwardLengthField, &TPrimerTestBase::GetForwardLengthText},
                 {fReverseTmField, &TPrimerTestBase::GetReverseTmText},
                 {fReverseGCField, &TPrimerTestBase::GetReverseGCText},
                 {fReverseLengthField, &TPrimerTestBase::GetReverseLengthText}};
  for (const auto& f : figures) {
    if (!f.field) continue;
    Str255 text;
    text[0] = 0;
    (fDocument->*f.get)(text);
    const std::string shown = PStrToString(text);
    // Unchanged figures are left alone, which spares needless redrawing while each typed key
    // brings a recalculation.
    if (f.field->GetText() == shown) continue;
    f.field->SetText(shown);
    if (redraw) f.field->ForceRedraw();
  }
}

void TPrimerTestView::DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) {
  if (change == kPrimerTestFiguresChange) ShowResults(true);
  TView::DoUpdate(change, changedObject, changedBy);
}

void TPrimerTestView::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord*) {
  // The test for a null source matters: in a window without the box fSwitchBox is null too, and
  // the comparison alone would match.
  if (eventNumber == mCheckBoxHit && source && source == fSwitchBox) {
    SetSwitch(fSwitchBox->GetValue() != 0);
    PostCalculateCommand();
  } else if ((eventNumber == mScrollBarHit || eventNumber == mResignedTarget) && source &&
             (source == fForwardField || source == fReverseField)) {
    // Leaving a primer field calculates at once, without a posted command.
    CalculateFromFields();
  }
}

void TPrimerTestView::Activate(bool entering) {
  TView::Activate(entering);
  // The switch is set from this window's box at each entering, so a value set from another window
  // in the meantime does not stay in force here.
  if (entering && fSwitchBox) SetSwitch(fSwitchBox->GetValue() != 0);
}

IDType TPrimerTestView::SwitchBoxID() const { return kTCorrectionBoxID; }

void TPrimerTestView::SetSwitch(bool on) { SetProbeTmTCorrection(on ? 1 : 0); }

void TPrimerTestView::DoSetupMenus() {
  TView::DoSetupMenus();
  const bool selection = (fForwardField && fForwardField->SelectionLength() >= 2) ||
                         (fReverseField && fReverseField->SelectionLength() >= 2);
  Enable(kTrimCommand, selection);
  // Selecting part of a primer changes what GetPrimerText answers without changing the text, so
  // menu set-up also serves to bring the figures into line with the selection.
  if (selection) CalculateFromFields();
}

bool TPrimerTestView::DoMenuCommand(CommandNumber command) {
  if (command != kTrimCommand) return TView::DoMenuCommand(command);
  // If both fields have a selection of two or more, the forward one is trimmed.
  TPTDNAEditText* field =
      fForwardField && fForwardField->SelectionLength() >= 2 ? fForwardField : fReverseField;
  // Trimming works on an open editor; without one the command counts as handled and changes
  // nothing.
  if (!field || !field->GetFloatingEditor()) return true;
  // The command may outlive the window (it stays the last command): its
  // steps do nothing once the view has gone.
  const std::weak_ptr<const char> life = GetLife();
  PrimerField access;
  // The callbacks keep a plain pointer to the field. The field is a subview, so the view's life
  // token is what tells whether the pointer may still be used.
  access.getText = [field, life] { return life.expired() ? std::string() : field->GetEditText(); };
  access.setText = [field, life](const std::string& text) {
    if (!life.expired()) field->SetPrimerText(text, true);
  };
  access.setSelection = [field, life](int32_t start, int32_t end) {
    if (!life.expired()) field->SetSelection(start, end, true);
  };
  access.getSelection = [field, life](int32_t& start, int32_t& end) {
    start = end = 0;
    if (!life.expired()) field->GetSelection(start, end);
  };
  auto* trim = new TTrimSelectionCommand;
  TEventHandler* context = field->GetFloatingEditor();
  trim->ITrimSelectionCommand(context, std::move(access), [this, life] {
    if (!life.expired()) CalculateFromFields();
  });
  PostCommand(trim);
  return true;
}

// The order matters: primers and concentrations must be in the document before Recalculate, and
// the structure view draws from the document, so it is redrawn last. If a primer field is missing,
// the document keeps the primer it had.
void TPrimerTestView::CalculateFromFields() {
  if (!fDocument) return;
  Str255 text;
  if (fReverseField) {
    PStrFromBytes(text, fReverseField->GetPrimerText());
    fDocument->SetReversePrimer(text);
  }
  if (fForwardField) {
    PStrFromBytes(text, fForwardField->GetPrimerText());
    fDocument->SetForwardPrimer(text);
  }
  SetConcentrations();
  fDocument->Recalculate();
  if (fStructureView) fStructureView->ForceRedraw();
}

// A missing field counts as a concentration of 0. Documents of another class are left untouched.
void TPrimerTestView::SetConcentrations() {
  auto* test = dynamic_cast<TPrimerTestDocument*>(fDocument);
  if (!test) return;
  test->SetOligoConcentration(fOligoConcField ? fOligoConcField->GetFloatValue() : 0.0);
  test->SetSaltConcentration(fSaltConcField ? fSaltConcField->GetFloatValue() : 0.0);
}

void TPrimerTestView::PostCalculateCommand() {
  auto* command = new TCalculatePrimerTestCommand;
  command->ICalculatePrimerTestCommand(this);
  PostCommand(command);
}

void TPrimerTestView::PostStripBadCharsCommand() {
  auto* command = new TStripBadCharsCommand;
  command->IStripBadCharsCommand(this);
  PostCommand(command);
}

void TPrimerTestView::StripBadChars() {
  for (TPTDNAEditText* field : {fForwardField, fReverseField}) {
    // Only a field with an open editor is stripped, and an empty text needs no work.
    if (!field || !field->GetFloatingEditor()) continue;
    const std::string text = field->GetPrimerText();
    if (text.empty()) continue;
    // The leading :: is needed: inside the class the plain name finds this method, which takes no
    // argument, and not the function that strips a text.
    field->SetPrimerText(::StripBadChars(text), true);
  }
}

// ---- the MGB twin -----------------------------------------------------------------------

void TPrimerTestMGBView::DoPostCreate(TDocument* document) {
  // The inherited call comes first because it finds the oligo and salt fields. They are then
  // filled from the document; otherwise the first calculation would read them unfilled and
  // overwrite the document's concentrations.
  TPrimerTestView::DoPostCreate(document);
  fMgConcField = FindAs<TPTFloatNumberText>(this, kMgConcID);
  if (auto* test = dynamic_cast<TPrimerTestMGBDocument*>(document)) {
    if (fOligoConcField) fOligoConcField->SetFloatValue(float(test->GetOligoConcentration()), true);
    if (fSaltConcField) fSaltConcField->SetFloatValue(float(test->GetSaltConcentration()), true);
    if (fMgConcField) fMgConcField->SetFloatValue(float(test->GetMgConcentration()), true);
  }
}

void TPrimerTestMGBView::SetConcentrations() {
  // Unlike the base view's version, this one writes three concentrations and needs an MGB
  // document. Here too a missing field counts as 0.
  auto* test = dynamic_cast<TPrimerTestMGBDocument*>(GetPrimerTestDocument());
  if (!test) return;
  test->SetOligoConcentration(fOligoConcField ? fOligoConcField->GetFloatValue() : 0.0);
  test->SetSaltConcentration(fSaltConcField ? fSaltConcField->GetFloatValue() : 0.0);
  test->SetMgConcentration(fMgConcField ? fMgConcField->GetFloatValue() : 0.0);
}

IDType TPrimerTestMGBView::SwitchBoxID() const { return kAltParamsBoxID; }

void TPrimerTestMGBView::SetSwitch(bool on) { SetMGBTmAltParameters(on ? 1 : 0); }

// ---- posted commands --------------------------------------------------------------------

void TCalculatePrimerTestCommand::ICalculatePrimerTestCommand(TPrimerTestView* view) {
  ICommand(cNoCommand, view->GetDocument(), false, false);
  // The plain pointer may be used only while fLife has not expired; DoIt tests that before it
  // touches the view.
  fView = view;
  fLife = view->GetLife();
}

void TCalculatePrimerTestCommand::DoIt() {
  if (!fLife.expired()) fView->CalculateFromFields();
}

void TStripBadCharsCommand::IStripBadCharsCommand(TPrimerTestView* view) {
  ICommand(cNoCommand, view->GetDocument(), false, false);
  fView = view;
  fLife = view->GetLife();
}

void TStripBadCharsCommand::DoIt() {
  // If the window closed while the command was waiting, there are no fields left to strip and the
  // command ends without effect.
  if (!fLife.expired()) fView->StripBadChars();
}

// The MGB twins are classes of their own and are registered beside the plain ones; a new view
// class for either window needs its line here as well.
void RegisterPrimerTestViewClasses() {
  RegisterClass<TPrimerTestView>();
  RegisterClass<TPTDNAEditText>();
  RegisterClass<TPTFloatNumberText>();
  RegisterClass<TPTSecondaryStructureView>();
  RegisterClass<TPrimerTestMGBView>();
  RegisterClass<TPTMGBDNAEditText>();
  RegisterClass<TPTMGBFloatNumberText>();
  RegisterClass<TPTMGBSecondaryStructureView>();
}
