// The protocol pages of a design document's notebook: stocks and final
// concentrations in, the pipetting volumes of one reaction out, and a
// button that writes a laboratory protocol into a new plain-text window.
//
//   TNotebookBaseView
//    └ TProtocolView                   PCR documents
//       ├ TSequencingPrimerProtocolView  nucleotides from stocks in their
//       │                                finals' unit; makes no text
//       └ TCycleSequencingProtocolView   the template pop-up 'TPOP' and the
//                                        cycle-sequencing text
//   TFloatNumberText
//    └ TReportNumberText   the page's number fields: while one is edited
//                          it carries a TProtocolBehavior ('PROT'),
//                          which posts a TCalculateVolumesCommand for the
//                          keys typed (Tab before it moves on, other keys
//                          after they are handled) and after Paste.
//
// Every field is found by its four-character id: per reagent the stock with
// a capital first letter ('Datp'), the final in small letters ('datp'), the
// volume in capitals ('DATP'); 'RVOL', 'TUBE', 'SLOP', 'PPOP', 'DH2O',
// 'cus1'/'cus2' (user reagent names), 'POP1'/'POP2' (their units, repeated
// by the texts 'pop1'/'pop2'), 'MAKE', 'HELP', and 'OVER', the words under
// a negative water volume saying by how much the reagents exceed the
// reaction volume, or which reagent asked for has no stock. The arithmetic and the texts are those of
// ProtocolArithmetic.h.
#pragma once

#include "converter/notebook/EntryFields.h"
#include "converter/notebook/NotebookView.h"
#include "converter/notebook/ProtocolArithmetic.h"
#include "platform/classlib/TCommand.h"

#include <memory>

constexpr IDType kProtocolBehaviorID = 0x50524F54;  // 'PROT'

class CPCRRXNParams;
class TProtocolView;

class TProtocolView : public TNotebookBaseView, public MCommitsTypedValues {
  CL_DECLARE_CLASS(TProtocolView, TNotebookBaseView)

 public:
  TProtocolView() = default;
  // The worksheet is made, the pop-ups get their items, 'HELP' is hidden,
  // the fields are loaded and the volumes computed (no redraw), and the
  // status line is set.
  void DoPostCreate(TDocument* document) override;
  // Leaving the page stores its fields.
  void Activate(bool entering) override;
  // 'MAKE' (3) writes the protocol; a pop-up choice (11) repeats the user
  // reagents' units in 'pop1'/'pop2'; 6 computes; becoming the target (26)
  // computes and goes on; everything else goes on.
  void DoChoice(TView* origin, EventNumber eventNumber) override;

  // Stocks into the program's stock record or the reaction record, finals
  // and the rest into the reaction record: directly, no set-data event, no
  // change, no search.
  virtual void StoreFields();
  void CommitTypedValues() override { StoreFields(); }
  virtual void LoadFields(bool redraw);
  // The worksheet from the fields, the 13 volumes shown.
  virtual void CalculateVolumes(bool redraw);
  // The text of the 'PPOP' item handed to the next plain-text document
  // (command 10014); any other item gives an empty window.
  virtual void MakeProtocol();
  // Posts the calculation (run with redraw) for the page; it is dropped
  // when the page has gone before it runs.
  void PostVolumeCalculation();

  CProtocolWorksheet* GetWorksheet() const { return fWorksheet.get(); }

 protected:
  virtual ProtocolPageKind GetPageKind() const { return ProtocolPageKind::kPCR; }
  // The fields as the calculation reads them.
  ProtocolFieldValues ReadFieldValues() const;
  // The reaction record of the page's document (null outside one).
  CPCRRXNParams* ReactionRecord() const;
  // Hands a written text to the next plain-text document.
  void OpenProtocolText(const CTextBuffer& text);
  // Whether the last calculation can be written as a protocol that
  // pipettes `pipetted`: when one of them is asked for without a stock, the
  // alert names it; when the reagents exceed the reaction volume, the alert
  // names by how many ul; either way the page writes no protocol.
  bool ReagentsFitTheVolume(ReagentSet pipetted);

 private:
  std::unique_ptr<CProtocolWorksheet> fWorksheet;
};

class TSequencingPrimerProtocolView : public TProtocolView {
  CL_DECLARE_CLASS(TSequencingPrimerProtocolView, TProtocolView)

 public:
  TSequencingPrimerProtocolView() = default;
  // The sequencing-primer page writes no protocol.
  void MakeProtocol() override {}

 protected:
  ProtocolPageKind GetPageKind() const override { return ProtocolPageKind::kSequencingPrimer; }
};

class TCycleSequencingProtocolView : public TProtocolView {
  CL_DECLARE_CLASS(TCycleSequencingProtocolView, TProtocolView)

 public:
  TCycleSequencingProtocolView() = default;
  void DoPostCreate(TDocument* document) override;
  // A 'TPOP' item sets the template's stock and final and computes; the
  // rest as the base.
  void DoChoice(TView* origin, EventNumber eventNumber) override;
  void MakeProtocol() override;

 protected:
  ProtocolPageKind GetPageKind() const override { return ProtocolPageKind::kCycleSequencing; }
};

// A real field of a protocol page.
class TReportNumberText : public TFloatNumberText {
  CL_DECLARE_CLASS(TReportNumberText, TFloatNumberText)

 public:
  TReportNumberText() = default;
  ~TReportNumberText() override;
  void InstallEditor(bool selectAll) override;
  void RemoveEditor() override;

 private:
  void RemoveRecalculation();
};

class TProtocolBehavior : public TBehavior {
  CL_DECLARE_CLASS(TProtocolBehavior, TBehavior)

 public:
  TProtocolBehavior() = default;
  void IProtocolBehavior(TProtocolView* page);
  IDType GetIdentifier() const { return kProtocolBehaviorID; }
  bool DoKeyEvent(const EventRecord& event) override;
  bool DoMenuCommand(CommandNumber command) override;

 private:
  TProtocolView* fPage = nullptr;
  std::weak_ptr<const char> fPageLife;
};

// Runs the page's calculation; nothing once the page has gone.
class TCalculateVolumesCommand : public TCommand {
  CL_DECLARE_CLASS(TCalculateVolumesCommand, TCommand)

 public:
  TCalculateVolumesCommand() = default;
  void ICalculateVolumesCommand(TProtocolView* page, bool redraw);
  void DoIt() override;

 private:
  TProtocolView* fPage = nullptr;
  std::weak_ptr<const char> fPageLife;
  bool fRedraw = true;
};

// Registers the protocol pages' classes with the class library (part of
// the start-up step RegisterSelectionViewClasses).
void RegisterProtocolPageClasses();
