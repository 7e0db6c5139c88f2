// What the preferences dialog edits, apart from its views: the ten pages
// (chosen with a pop-up), the fields of each page and how each shows and
// stores a value of the search parameter record, the rules that refuse a
// field's value, and the working copies that only OK hands to the
// preference document (whose setters write the file).
//
// Pages (pop-up item, kind, view resource):
//    1 DNA PCR 10101        2 RT-PCR 10101          3 nested PCR 10101
//    4 allele-specific 10104 5 multiplex 10103      6 TaqMan 10105
//    7 cycle sequencing 10102 8 sequencing 10102    9 stocks 10006
//   10 TaqMan MGB 10106
//
// A real of the record shows as a whole number cut toward zero and is
// stored back as that number; '%MCH' (the fraction matching elsewhere)
// shows as the primer-selection pages show it (ShownPercentMatch) and is
// stored as the number / 100, so a stored 0.29 shows 29 and stays 0.29.
#pragma once

#include "converter/documents/PreferenceDocument.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/RXNParams.h"
#include "platform/toolbox/MacTypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

constexpr int16_t kStockPageItem = 9;
constexpr int16_t kPreferencePageCount = 10;
// The class library's validation codes.
enum : int16_t { kFieldValid = 0, kFieldTooSmall = 2, kFieldTooLarge = 3 };

struct PreferencePage {
  int16_t item;
  PreferenceKind kind;  // the stock page: kPreferenceKindCount
  int16_t viewID;
  const char* pageClass;
};
// Null for an item outside 1..10.
const PreferencePage* FindPreferencePage(int16_t item);
// The page shown first after a document of that kind command was made.
int16_t InitialPreferencePage(int32_t lastKindCommand);

// The field identifiers of a page (number fields, tails, pop-up, check
// box, real field), in the order the page lays them out.
const std::vector<OSType>& FieldsOfPage(int16_t item);
// The first field of a page ('MINT', or 'Pcrb' on the stock page).
OSType FirstFieldOfPage(int16_t item);

// '%MCH' as a whole percentage: the fraction x 100 + 0.000000001, cut
// toward zero (0.857 shows 85; 0.29, whose double lies just below, shows
// 29 and not 28, so that it does not drift down at each save).
int32_t ShownPercentMatch(double fraction);

// A number field of the parameter record as the page shows it, and stored
// back from what the user typed; false for a field that is no number field
// of the record.
bool GetRecordNumber(const CPCRParamRecord& record, OSType field, int32_t& shown);
bool SetRecordNumber(CPCRParamRecord& record, OSType field, int32_t typed);
// The tails 'FPRE' and 'RPRE'.
bool GetRecordText(const CPCRParamRecord& record, OSType field, StringPtr text);
bool SetRecordText(CPCRParamRecord& record, OSType field, ConstStr255Param text);
// Stock fields of the stock page.
bool GetStockNumber(const CStockSolutions& stocks, OSType field, int32_t& shown);
bool SetStockNumber(CStockSolutions& stocks, OSType field, int32_t typed);

// A page's field under the parameter set's rule (CPCRParamRecord's), with
// the record as the page's fields hold it: the breach of that field, code
// kFieldValid for a field the rule does not bound.
CPCRParamRecord::Breach CheckPreferenceField(const CPCRParamRecord& record, OSType field);
// The page's field of a field the rule bounds.
OSType PreferenceFieldOf(CPCRParamRecord::Field field);
// What the validation alert says about a breach: the bound it names is the
// other field's value or the field's floor ("Please enter a number no
// smaller than 20.").
std::string PreferenceBreachMessage(const CPCRParamRecord::Breach& breach);
// The same words for a code (2 too small, 3 too large) and the bound the
// value has to keep to; empty for any other code.
std::string BoundBreachMessage(int16_t code, int32_t bound);

// A working copy the rule refuses: its page, its field and the breach.
struct PreferenceBreach {
  int16_t item = 0;
  OSType field = 0;
  CPCRParamRecord::Breach breach;
};

// The dialog's working state (the TPreferencesView's data).
class CPreferenceEditor {
 public:
  // Copies the six extras from the document.
  explicit CPreferenceEditor(TOVPreferenceDocument* document);

  TOVPreferenceDocument* GetDocument() const { return fDocument; }
  int16_t GetCurrentPage() const { return fCurrentPage; }
  // Makes the page current; its working copy is made from the document's
  // set (or the global stocks) the first time.
  void ShowPage(int16_t item);
  // Nil until the page was first shown.
  CPCRParamRecord* GetWorkingCopy(int16_t item) const;
  CStockSolutions* GetStockCopy() const { return fStockCopy.get(); }
  // The current page's working copy back to its defaults (and the extras
  // of the allele-specific and multiplex pages).
  void RestoreDefaults();
  // The first working copy the rule refuses (the current page's first),
  // if any.
  std::optional<PreferenceBreach> FindBreach() const;
  // OK: each working copy that exists goes to the document's setter (with
  // its kind's extras first); the stocks overwrite the global ones and are
  // written. The copies stay for the next opening. Nothing is stored, and
  // the answer is false, while a copy breaks the rule: the document never
  // holds (nor writes) a set the start-up would refuse.
  bool AcceptChanges();
  // Cancel: the copies are dropped, the extras reloaded, page 1 current.
  void DiscardChanges();

  // The extras as the dialog edits them.
  int16_t fThreePrimeEndChoice = 0;
  int32_t fMinAmpliconSpacing = 0;
  int16_t fMaxTmDiffBetweenSets = 0;
  int32_t fASPExtra = 0;
  double fProbeTmOffset = 0;
  bool fNoG = false;

 private:
  void LoadExtras();
  TOVPreferenceDocument* fDocument;
  int16_t fCurrentPage = 1;
  std::array<std::unique_ptr<CPCRParamRecord>, kPreferenceKindCount> fCopies;
  std::unique_ptr<CStockSolutions> fStockCopy;
};

// The preferences dialog of a preference document (the application's
// command 8100 for gPreferenceDocument, a batch's own snapshot): posed by
// the dialog's views, which the program's start-up installs; nothing
// without them.
using PreferencesDialogProc = std::function<void(TOVPreferenceDocument*)>;
void SetPreferencesDialogProc(PreferencesDialogProc proc);
void ShowPreferencesDialogFor(TOVPreferenceDocument* document);
// The penalty dialog of a preference document (command 8101), posed the
// same way by its views; until a layer installs it the command is not
// offered and the start-up logs the dialog as waiting.
void SetPenaltyDialogProc(PreferencesDialogProc proc);
bool IsPenaltyDialogInstalled();
void ShowPenaltyDialogFor(TOVPreferenceDocument* document);
