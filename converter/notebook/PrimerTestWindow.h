// The primer test windows (view descriptions 14000 and 14001): two primer
// fields, an oligo and a salt concentration field (and magnesium for the
// MGB twin), six figures, a structure view and a check box. Every edit of
// a primer or concentration field posts a recalculation, so the figures
// always match what is typed; a selection of two or more characters in a
// primer field stands for the whole primer, and the trim command (4401)
// makes it the primer.
//
//   TPrimerTestView        'FPRI' 'RPRI' primers, 'TM5 ' 'GC5 ' 'LEN5'
//    └ TPrimerTestMGBView  'TM3 ' 'GC3 ' 'LEN3' figures, 'DNAC' 'NACL'
//                          concentrations ('MG++' in the twin), 'STRC' the
//                          structures, 'ppT ' the T correction box ('ppG '
//                          the twin's second parameter set)
//
// While a field is edited its floating editor carries a behaviour:
// a primer field's filters the keys (FilterPrimerKey) and strips what a
// cut, paste or clear leaves; a concentration field's recalculates after
// every key and command.
#pragma once

#include "converter/notebook/EntryFields.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/TView.h"

#include <memory>
#include <string>

class CSecondaryStructMGBDrawObj;
class CSecondaryStructureDrawObj;
class TCheckBox;
class TPrimerTestBase;
class TPrimerTestView;

// A primer field.
class TPTDNAEditText : public T3DEditText {
  CL_DECLARE_CLASS(TPTDNAEditText, T3DEditText)

 public:
  TPTDNAEditText() = default;
  // The field's face: monaco 9, edited or not (a fixed width, so that a
  // click's character is its place divided by the width of one).
  void DoPostCreate(TDocument* document) override;
  // While edited with two or more characters selected: the selection;
  // otherwise the whole text.
  std::string GetPrimerText() const;
  // Cut to the field's length; nothing when it equals the whole text.
  void SetPrimerText(const std::string& text, bool redraw);
  // The selection of the editor (0, 0 while not edited).
  void GetSelection(int32_t& start, int32_t& end) const;
  void SetSelection(int32_t start, int32_t end, bool redraw);
  int32_t SelectionLength() const;
  void InstallEditor(bool selectAll) override;
  // A click near the start of a selection collapses it to its end; a
  // recalculation follows the click.
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;
  TPrimerTestView* GetPrimerTestView() const;
};

class TPTMGBDNAEditText : public TPTDNAEditText {
  CL_DECLARE_CLASS(TPTMGBDNAEditText, TPTDNAEditText)

 public:
  TPTMGBDNAEditText() = default;
};

// A concentration field: a real, 0 when its text is empty or no number.
class TPTFloatNumberText : public TFloatNumberText {
  CL_DECLARE_CLASS(TPTFloatNumberText, TFloatNumberText)

 public:
  TPTFloatNumberText() = default;
  // The primer fields' face.
  void DoPostCreate(TDocument* document) override;
  void InstallEditor(bool selectAll) override;
};

class TPTMGBFloatNumberText : public TPTFloatNumberText {
  CL_DECLARE_CLASS(TPTMGBFloatNumberText, TPTFloatNumberText)

 public:
  TPTMGBFloatNumberText() = default;
};

// The structures of what is typed: each primer's self-pairing under
// "Forward Primer" and "Reverse Primer" and their "Primer Dimer", in blocks
// 120 high.
class TPTSecondaryStructureView : public TView {
  CL_DECLARE_CLASS(TPTSecondaryStructureView, TView)

 public:
  static constexpr int32_t kBlockHeight = 120;
  TPTSecondaryStructureView() = default;
  ~TPTSecondaryStructureView() override;
  // The drawing object, made for this view without results.
  void DoPostCreate(TDocument* document) override;
  // White, then the document's two oligos.
  void Draw(const VRect& area) override;

 protected:
  virtual void MakeDrawObject();
  virtual void DrawStructures(const VRect& area, ConstStr255Param first, ConstStr255Param second);

 private:
  std::unique_ptr<CSecondaryStructureDrawObj> fDrawObject;
};

// The probes' self-pairing under "Probe 1" and "Probe 2" (no dimer).
class TPTMGBSecondaryStructureView : public TPTSecondaryStructureView {
  CL_DECLARE_CLASS(TPTMGBSecondaryStructureView, TPTSecondaryStructureView)

 public:
  TPTMGBSecondaryStructureView() = default;
  ~TPTMGBSecondaryStructureView() override;

 protected:
  void MakeDrawObject() override;
  void DrawStructures(const VRect& area, ConstStr255Param first, ConstStr255Param second) override;

 private:
  std::unique_ptr<CSecondaryStructMGBDrawObj> fDrawObject;
};

class TPrimerTestView : public TView {
  CL_DECLARE_CLASS(TPrimerTestView, TView)

 public:
  static constexpr CommandNumber kTrimCommand = 4401;
  TPrimerTestView() = default;

  // Depends on the document, finds the fields and shows the figures.
  void DoPostCreate(TDocument* document) override;
  // The six figures from the document's texts.
  void ShowResults(bool redraw);
  // White under the fields and figures.
  void Draw(const VRect& area) override;
  // Change 2023 shows the figures again.
  void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) override;
  // The check box sets the program-wide switch and posts a recalculation;
  // a primer field that is left recalculates at once.
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;
  // Becoming active: the switch follows this window's box.
  void Activate(bool entering) override;
  // 4401 is enabled exactly when a primer field holds a selection of two
  // or more characters (the figures then follow the selection).
  void DoSetupMenus() override;
  bool DoMenuCommand(CommandNumber command) override;

  // The fields' texts and values into the document, then its recalculation
  // and the structures redrawn.
  void CalculateFromFields();
  void PostCalculateCommand();
  void PostStripBadCharsCommand();
  // Each edited primer field keeps only the letters it takes.
  void StripBadChars();

  TPrimerTestBase* GetPrimerTestDocument() const { return fDocument; }
  TPTDNAEditText* GetForwardField() const { return fForwardField; }
  TPTDNAEditText* GetReverseField() const { return fReverseField; }
  TCheckBox* GetSwitchBox() const { return fSwitchBox; }

 protected:
  // The concentration fields' values into the document (0 for a text that
  // is no number).
  virtual void SetConcentrations();
  // The program-wide switch of the check box.
  virtual IDType SwitchBoxID() const;
  virtual void SetSwitch(bool on);
  TPTFloatNumberText* fOligoConcField = nullptr;
  TPTFloatNumberText* fSaltConcField = nullptr;

 private:
  TPrimerTestBase* fDocument = nullptr;
  TPTDNAEditText* fForwardField = nullptr;
  TPTDNAEditText* fReverseField = nullptr;
  TView* fForwardTmField = nullptr;
  TView* fForwardGCField = nullptr;
  TView* fForwardLengthField = nullptr;
  TView* fReverseTmField = nullptr;
  TView* fReverseGCField = nullptr;
  TView* fReverseLengthField = nullptr;
  TView* fStructureView = nullptr;
  TCheckBox* fSwitchBox = nullptr;
};

class TPrimerTestMGBView : public TPrimerTestView {
  CL_DECLARE_CLASS(TPrimerTestMGBView, TPrimerTestView)

 public:
  TPrimerTestMGBView() = default;
  // The three concentration fields show the document's values.
  void DoPostCreate(TDocument* document) override;

 protected:
  IDType SwitchBoxID() const override;
  void SetSwitch(bool on) override;
  // Magnesium as well, after the salt.
  void SetConcentrations() override;

 private:
  TPTFloatNumberText* fMgConcField = nullptr;
};

// The posted recalculation and strip (not undoable, no change).
class TCalculatePrimerTestCommand : public TCommand {
  CL_DECLARE_CLASS(TCalculatePrimerTestCommand, TCommand)

 public:
  TCalculatePrimerTestCommand() = default;
  void ICalculatePrimerTestCommand(TPrimerTestView* view);
  void DoIt() override;

 private:
  TPrimerTestView* fView = nullptr;
  std::weak_ptr<const char> fLife;
};

class TStripBadCharsCommand : public TCommand {
  CL_DECLARE_CLASS(TStripBadCharsCommand, TCommand)

 public:
  TStripBadCharsCommand() = default;
  void IStripBadCharsCommand(TPrimerTestView* view);
  void DoIt() override;

 private:
  TPrimerTestView* fView = nullptr;
  std::weak_ptr<const char> fLife;
};

// Registers the primer test windows' classes (a start-up step).
void RegisterPrimerTestViewClasses();
