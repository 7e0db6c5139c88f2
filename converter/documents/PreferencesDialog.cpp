/*
 * Holds the working state behind the preference pages and translates between four-character field
 * identifiers and the members of the parameter record or the stock solutions. Static tables tie
 * page items to kinds and views, and identifiers to members, so a view needs nothing but an
 * identifier to read or store a value. CPreferenceEditor makes a working copy when ShowPage first
 * reaches a kind, the views edit that copy, and AcceptChanges checks the copies before the
 * document gets them, while DiscardChanges drops them. The dialogs themselves are reached through
 * two installed hooks that are independent of the editor.
 */
#include "converter/documents/PreferencesDialog.h"

#include "converter/model/base/TextHelpers.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Hooks.h"
#include "platform/toolbox/TextUtils.h"

#include <cmath>

namespace {

// Pages may share a view but not a kind: items 1 to 3 all use view 10101, yet each has its own
// kind and so its own working copy. The stock row carries kPreferenceKindCount, one past the last
// index of fCopies, so code that indexes by kind has to rule out the stock page first.
constexpr PreferencePage kPages[] = {
    {1, kPrefDNAPCR, 10101, "TDNAPCRPreferencesView"},
    {2, kPrefRTPCR, 10101, "TDNAPCRPreferencesView"},
    {3, kPrefNested, 10101, "TDNAPCRPreferencesView"},
    {4, kPrefAlleleSpecific, 10104, "TAlleleSpecificPreferencesView"},
    {5, kPrefMultiplex, 10103, "TMultiplexPreferencesView"},
    {6, kPrefTaqMan, 10105, "TTaqManPreferencesView"},
    {7, kPrefCycleSequencing, 10102, "TSequencingPrimerPreferencesView"},
    {8, kPrefSequencing, 10102, "TSequencingPrimerPreferencesView"},
    {9, kPreferenceKindCount, 10006, "TStockPreferenceView"},
    {10, kPrefTaqManMGB, 10106, "TTaqManPreferencesView"},
};

// How a number field of the record is kept.
enum class Form { kLong, kReal, kPercent };
// One of the two member pointers is set: longField for kLong, realField for kReal and kPercent.
// The get and set functions choose by form and use the matching pointer without a null test, so a
// new row must pair them the same way.
struct NumberField {
  OSType id;
  Form form;
  int32_t CPCRParamRecord::*longField;
  CExtendedDouble CPCRParamRecord::*realField;
};

// The literals with \xA1 are split because a hex escape takes in all hex digits that follow it:
// unsplit, the C of "CM" would become part of the escape.
const NumberField kNumberFields[] = {
    {FourCharCode("MINT"), Form::kReal, nullptr, &CPCRParamRecord::fMinPrimerTm},
    {FourCharCode("MAXT"), Form::kReal, nullptr, &CPCRParamRecord::fMaxPrimerTm},
    {FourCharCode("OPTT"), Form::kReal, nullptr, &CPCRParamRecord::fOptimalPrimerTm},
    {FourCharCode("MING"), Form::kReal, nullptr, &CPCRParamRecord::fMinPrimerGC},
    {FourCharCode("MAXG"), Form::kReal, nullptr, &CPCRParamRecord::fMaxPrimerGC},
    {FourCharCode("CLMP"), Form::kLong, &CPCRParamRecord::fGCClampResidues, nullptr},
    {FourCharCode("MINL"), Form::kLong, &CPCRParamRecord::fMinPrimerLength, nullptr},
    {FourCharCode("MAXL"), Form::kLong, &CPCRParamRecord::fMaxPrimerLength, nullptr},
    {FourCharCode("OPTL"), Form::kLong, &CPCRParamRecord::fOptimalPrimerLength, nullptr},
    {FourCharCode("REPT"), Form::kLong, &CPCRParamRecord::fMaxPrimerGRepeats, nullptr},
    {FourCharCode("AMBG"), Form::kLong, &CPCRParamRecord::fMaxAmbiguousResidues, nullptr},
    {FourCharCode("MTCH"), Form::kLong, &CPCRParamRecord::fMaxConsecutiveMatch, nullptr},
    {FourCharCode("%MCH"), Form::kPercent, nullptr, &CPCRParamRecord::fMaxPercentMatch},
    {FourCharCode("3MCH"), Form::kLong, &CPCRParamRecord::fMax3PrimeConsecutiveMatch, nullptr},
    {FourCharCode("2\xA1" "CM"), Form::kLong, &CPCRParamRecord::fMaxConsecutiveBasePairs, nullptr},
    {FourCharCode("2\xA1" "TM"), Form::kLong, &CPCRParamRecord::fMaxTotalBasePairs, nullptr},
    {FourCharCode("DIFF"), Form::kReal, nullptr, &CPCRParamRecord::fMaxTmDifference},
    {FourCharCode("AMNT"), Form::kReal, nullptr, &CPCRParamRecord::fMinAmpliconTm},
    {FourCharCode("AMXT"), Form::kReal, nullptr, &CPCRParamRecord::fMaxAmpliconTm},
    {FourCharCode("AMNL"), Form::kLong, &CPCRParamRecord::fMinAmpliconLength, nullptr},
    {FourCharCode("AMXL"), Form::kLong, &CPCRParamRecord::fMaxAmpliconLength, nullptr},
    {FourCharCode("MIND"), Form::kLong, &CPCRParamRecord::fMinDistanceFromEnd, nullptr},
    {FourCharCode("MAXD"), Form::kLong, &CPCRParamRecord::fMaxDistanceFromEnd, nullptr},
};

// Null marks an identifier that is no number field of the record, such as 'FPRE', 'LAST' or a
// stock field; the get and set functions turn it into false.
const NumberField* FindNumberField(OSType id) {
  for (const NumberField& f : kNumberFields)
    if (f.id == id) return &f;
  return nullptr;
}

struct StockField {
  OSType id;
  int index;  // in CStockSolutions::GetValue
};
// The rows follow the order of the page, not of the index: 'Pcrb' comes first but stands for value
// 6.
const StockField kStockFields[] = {
    {FourCharCode("Pcrb"), 6}, {FourCharCode("Datp"), 0}, {FourCharCode("Dctp"), 1}, {FourCharCode("Dgtp"), 2},
    {FourCharCode("Dttp"), 3}, {FourCharCode("Pri5"), 7}, {FourCharCode("Pri3"), 8}, {FourCharCode("Taqp"), 5},
};

// Packs each name with its first character in the high byte, so "2\xA1" "CM" becomes 0x32A1434D.
// The casts to uint8_t matter where char is signed: \xA1 would otherwise extend to 0xFFFFFFA1 and,
// once shifted, overwrite the byte of the '2'. Names need four characters, as no length is
// checked.
std::vector<OSType> Ids(std::initializer_list<const char*> names) {
  std::vector<OSType> ids;
  for (const char* n : names)
    ids.push_back((OSType(uint8_t(n[0])) << 24) | (OSType(uint8_t(n[1])) << 16) | (OSType(uint8_t(n[2])) << 8) |
                  OSType(uint8_t(n[3])));
  return ids;
}

// The first list is taken by value, so the shared parent list stays unchanged and can be extended
// again for another page.
std::vector<OSType> Join(std::vector<OSType> a, const std::vector<OSType>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

using PreferencesDialogHook = CountedHook<void(TOVPreferenceDocument*)>;

// The hook is a local static, built at the first call, so code that installs a dialog early in
// start-up does not depend on the initialization order of other source files.
PreferencesDialogHook& DialogProc() {
  static PreferencesDialogHook proc("preferences dialog");
  return proc;
}

PreferencesDialogHook& PenaltyDialogProc() {
  static PreferencesDialogHook proc("penalty dialog");
  return proc;
}

}  // namespace

const PreferencePage* FindPreferencePage(int16_t item) {
  for (const PreferencePage& page : kPages)
    if (page.item == item) return &page;
  return nullptr;
}

// The commands don't map by a fixed offset: 10005 opens page 5, but 10006 opens page 7, and page 6
// belongs to 10012. Other commands open page 1, and none leads to the stock page.
int16_t InitialPreferencePage(int32_t lastKindCommand) {
  switch (lastKindCommand) {
    case 10002: return 2;
    case 10003: return 3;
    case 10004: return 4;
    case 10005: return 5;
    case 10006: return 7;
    case 10012: return 6;
    case 10013: return 8;
    case 10016: return 10;
    default: return 1;
  }
}

// The lists are built once and returned by reference, so a caller may keep the reference. They
// grow from each other and must stay in this order: the 17 parent fields plus 6 give the 23 of
// dnaPCR, and 3 more give the 26 of multiplex. An unknown item gets an empty list.
const std::vector<OSType>& FieldsOfPage(int16_t item) {
  static const std::vector<OSType> parent = Ids({"MINT", "MAXT", "OPTT", "MING", "MAXG", "CLMP", "MINL", "MAXL",
                                                 "OPTL", "REPT", "AMBG", "MTCH", "%MCH", "3MCH", "2\xA1" "CM",
                                                 "2\xA1" "TM", "FPRE"});
  static const std::vector<OSType> dnaPCR = Join(parent, Ids({"DIFF", "RPRE", "AMNT", "AMXT", "AMNL", "AMXL"}));
  static const std::vector<OSType> sequencing = Join(parent, Ids({"MIND", "MAXD"}));
  static const std::vector<OSType> multiplex = Join(dnaPCR, Ids({"LAST", "SPAC", "DIF2"}));
  static const std::vector<OSType> alleleSpecific = Join(dnaPCR, Ids({"DISC"}));
  static const std::vector<OSType> taqMan = Join(dnaPCR, Ids({"TQTM", "NO G"}));
  static const std::vector<OSType> stock = Ids({"Pcrb", "Datp", "Dctp", "Dgtp", "Dttp", "Pri5", "Pri3", "Taqp"});
  static const std::vector<OSType> none;
  switch (item) {
    case 1: case 2: case 3: return dnaPCR;
    case 4: return alleleSpecific;
    case 5: return multiplex;
    case 6: case 10: return taqMan;
    case 7: case 8: return sequencing;
    case 9: return stock;
    default: return none;
  }
}

// Must agree with the first entry of the lists in FieldsOfPage. An unknown item also answers
// 'MINT', although its list is empty.
OSType FirstFieldOfPage(int16_t item) {
  return item == kStockPageItem ? FourCharCode("Pcrb") : FourCharCode("MINT");
}

int32_t ShownPercentMatch(double fraction) { return TruncateToLong(fraction * 100.0 + 0.000000001); }

// On false, shown keeps its old value. Reading can lose digits: a real of 58.7 shows 58, and
// passing that 58 to SetRecordNumber stores 58.0.
bool GetRecordNumber(const CPCRParamRecord& record, OSType field, int32_t& shown) {
  const NumberField* f = FindNumberField(field);
  if (!f) return false;
  switch (f->form) {
    case Form::kLong: shown = record.*(f->longField); break;
    case Form::kReal: shown = TruncateToLong(record.*(f->realField)); break;
    case Form::kPercent: shown = ShownPercentMatch(record.*(f->realField)); break;
  }
  return true;
}

// Stores the number as typed, without any range check. Bounds are judged afterwards, by
// CheckPreferenceField for one field or by FindBreach for whole copies, so a record may hold a
// refused value while it is being edited.
bool SetRecordNumber(CPCRParamRecord& record, OSType field, int32_t typed) {
  const NumberField* f = FindNumberField(field);
  if (!f) return false;
  switch (f->form) {
    case Form::kLong: record.*(f->longField) = typed; break;
    case Form::kReal: record.*(f->realField) = double(typed); break;
    case Form::kPercent: record.*(f->realField) = typed / 100.0; break;
  }
  return true;
}

// The caller's buffer needs room for the length byte and the whole tail; on false it is left
// untouched.
bool GetRecordText(const CPCRParamRecord& record, OSType field, StringPtr text) {
  if (field == FourCharCode("FPRE")) PStrCopy(text, record.fForwardTail);
  else if (field == FourCharCode("RPRE")) PStrCopy(text, record.fReverseTail);
  else return false;
  return true;
}

bool SetRecordText(CPCRParamRecord& record, OSType field, ConstStr255Param text) {
  if (field == FourCharCode("FPRE")) PStrCopy(record.fForwardTail, text);
  else if (field == FourCharCode("RPRE")) PStrCopy(record.fReverseTail, text);
  else return false;
  return true;
}

bool GetStockNumber(const CStockSolutions& stocks, OSType field, int32_t& shown) {
  for (const StockField& f : kStockFields)
    if (f.id == field) {
      shown = stocks.GetValue(f.index);
      return true;
    }
  return false;
}

bool SetStockNumber(CStockSolutions& stocks, OSType field, int32_t typed) {
  for (const StockField& f : kStockFields)
    if (f.id == field) {
      // Stock values are set as 16-bit numbers, so a typed number has to lie within -32768..32767
      // to arrive unchanged.
      stocks.SetValue(f.index, int16_t(typed));
      return true;
    }
  return false;
}

namespace {

// The page's fields of the fields the rule bounds, in Field order.
const OSType kRuledFieldIds[CPCRParamRecord::kRuledFieldCount] = {
    FourCharCode("MINT"), FourCharCode("OPTT"), FourCharCode("MAXT"), FourCharCode("MING"), FourCharCode("MAXG"),
    FourCharCode("MINL"), FourCharCode("OPTL"), FourCharCode("MAXL"), FourCharCode("AMNT"), FourCharCode("AMXT"),
    FourCharCode("AMNL"), FourCharCode("AMXL"), FourCharCode("MIND"), FourCharCode("MAXD"),
};

}  // namespace

// Indexes the table directly, so its rows must keep the order of the Field enumeration; two
// exchanged rows would make a breach point at the wrong field.
OSType PreferenceFieldOf(CPCRParamRecord::Field field) { return kRuledFieldIds[size_t(field)]; }

// The inverse of PreferenceFieldOf: the row number becomes the Field, so 'MAXT' in row 2 is
// checked as Field(2). The whole record is needed because a bound can be the value of another
// field. 'CLMP', for one, has no row and gets the default breach.
CPCRParamRecord::Breach CheckPreferenceField(const CPCRParamRecord& record, OSType field) {
  for (int f = 0; f < CPCRParamRecord::kRuledFieldCount; ++f)
    if (kRuledFieldIds[f] == field) return record.CheckField(CPCRParamRecord::Field(f));
  return {};
}

std::string PreferenceBreachMessage(const CPCRParamRecord::Breach& breach) {
  return BoundBreachMessage(breach.code, breach.bound);
}

std::string BoundBreachMessage(int16_t code, int32_t limit) {
  Str255 number;
  NumToString(limit, number);
  const std::string bound = PStrToString(number);
  switch (code) {
    case kFieldTooSmall: return "Please enter a number no smaller than " + bound + ".";
    case kFieldTooLarge: return "Please enter a number no larger than " + bound + ".";
    default: return std::string();
  }
}

// ---- the working state ----------------------------------------------------------------------

CPreferenceEditor::CPreferenceEditor(TOVPreferenceDocument* document) : fDocument(document) {
  // Has to precede LoadExtras, which calls the document at once. No working copy exists yet,
  // although page 1 already counts as current; ShowPage(1) makes it.
  FailNIL(document);
  LoadExtras();
}

// The extras are held once per editor and not per kind, so both TaqMan pages, 6 and 10, edit the
// same probe offset and the same fNoG.
void CPreferenceEditor::LoadExtras() {
  fThreePrimeEndChoice = fDocument->GetThreePrimeEndChoice();
  fMinAmpliconSpacing = fDocument->GetMinAmpliconSpacing();
  fMaxTmDiffBetweenSets = fDocument->GetMaxTmDiffBetweenSets();
  fASPExtra = fDocument->GetASPExtra();
  fProbeTmOffset = fDocument->GetProbeTmOffset();
  fNoG = fDocument->GetNoGFlag();
}

// An unknown item leaves the current page as it was. Showing a page has an effect beyond display:
// the copy it makes is handed over by AcceptChanges even if no field was edited.
void CPreferenceEditor::ShowPage(int16_t item) {
  const PreferencePage* page = FindPreferencePage(item);
  if (!page) return;
  fCurrentPage = item;
  if (item == kStockPageItem) {
    if (!fStockCopy) fStockCopy = std::make_unique<CStockSolutions>(gStockSolutions ? *gStockSolutions : CStockSolutions());
    return;
  }
  auto& copy = fCopies[size_t(page->kind)];
  // An existing copy is kept, so edits survive a change of page and are not overwritten from the
  // document.
  if (copy) return;
  copy = std::make_unique<CPCRParamRecord>();
  if (const CPCRParamRecord* set = fDocument->GetParams(page->kind))
    copy->CopyFrom(*set);
  else
    SetDefaultParams(page->kind, *copy);
}

// The editor keeps ownership, and the pointer is good only until DiscardChanges frees the copies.
CPCRParamRecord* CPreferenceEditor::GetWorkingCopy(int16_t item) const {
  const PreferencePage* page = FindPreferencePage(item);
  if (!page || item == kStockPageItem) return nullptr;
  return fCopies[size_t(page->kind)].get();
}

// Changes the working state of the current page alone; the document keeps its values until
// AcceptChanges. The TaqMan extras are left as they stand.
void CPreferenceEditor::RestoreDefaults() {
  if (fCurrentPage == kStockPageItem) {
    if (fStockCopy) fStockCopy->SetDefaults();
    return;
  }
  const PreferencePage* page = FindPreferencePage(fCurrentPage);
  if (!page) return;
  if (CPCRParamRecord* copy = fCopies[size_t(page->kind)].get()) SetDefaultParams(page->kind, *copy);
  if (page->kind == kPrefAlleleSpecific) fASPExtra = 8;
  if (page->kind == kPrefMultiplex) {
    fThreePrimeEndChoice = 1;
    fMinAmpliconSpacing = 8;
    fMaxTmDiffBetweenSets = 3;
  }
}

// With page 5 current the order is 5, 1, 2, 3 and so on, so a breach on the visible page is
// reported before others. The current page comes up twice, which changes nothing: it is reached
// again only if its copy passed. The stock page and pages not yet shown have no record copy and
// are skipped.
std::optional<PreferenceBreach> CPreferenceEditor::FindBreach() const {
  std::vector<int16_t> items = {fCurrentPage};
  for (const PreferencePage& page : kPages) items.push_back(page.item);
  for (int16_t item : items) {
    const CPCRParamRecord* copy = GetWorkingCopy(item);
    if (!copy) continue;
    const CPCRParamRecord::Breach breach = copy->FirstBreach();
    if (breach.code != CPCRParamRecord::kValid) return PreferenceBreach{item, PreferenceFieldOf(breach.field), breach};
  }
  return std::nullopt;
}

// All copies are checked before the first setter runs, so a breach on one page cannot leave
// another page's values already stored. Extras go out only with the copy of their kind: without a
// multiplex copy, the three multiplex extras are not handed over.
bool CPreferenceEditor::AcceptChanges() {
  if (FindBreach()) return false;
  for (int k = 0; k < kPreferenceKindCount; ++k) {
    const CPCRParamRecord* copy = fCopies[size_t(k)].get();
    if (!copy) continue;
    const auto kind = PreferenceKind(k);
    if (kind == kPrefAlleleSpecific) fDocument->SetASPExtra(fASPExtra);
    if (kind == kPrefMultiplex) {
      fDocument->SetThreePrimeEndChoice(fThreePrimeEndChoice);
      fDocument->SetMinAmpliconSpacing(fMinAmpliconSpacing);
      fDocument->SetMaxTmDiffBetweenSets(fMaxTmDiffBetweenSets);
    }
    if (kind == kPrefTaqMan || kind == kPrefTaqManMGB) {
      fDocument->SetProbeTmOffset(fProbeTmOffset);
      fDocument->SetNoGFlag(fNoG);
    }
    fDocument->SetParams(kind, *copy);
  }
  if (fStockCopy) {
    // The global object is created if needed and then assigned to, not replaced, so pointers to an
    // existing one stay valid. It is updated before WriteStocks, which is handed no stocks of its
    // own.
    if (!gStockSolutions) gStockSolutions = new CStockSolutions;
    *gStockSolutions = *fStockCopy;
    fDocument->WriteStocks();
  }
  return true;
}

// The copies must go before ShowPage(1), which would otherwise find the old one and keep it. Page
// 1 then gets a fresh copy from the document, while the other pages wait until they are shown.
void CPreferenceEditor::DiscardChanges() {
  for (auto& copy : fCopies) copy.reset();
  fStockCopy.reset();
  LoadExtras();
  fCurrentPage = 1;
  ShowPage(1);
}

void SetPreferencesDialogProc(PreferencesDialogProc proc) { DialogProc().Set(std::move(proc)); }

// One hook serves all preference documents, and the document to edit travels as the argument. A
// null document poses nothing.
void ShowPreferencesDialogFor(TOVPreferenceDocument* document) {
  if (document) DialogProc()(document);
}

void SetPenaltyDialogProc(PreferencesDialogProc proc) { PenaltyDialogProc().Set(std::move(proc)); }

bool IsPenaltyDialogInstalled() { return PenaltyDialogProc().IsInstalled(); }

// Uses a hook of its own, so the preferences dialog can be available while this one is not.
void ShowPenaltyDialogFor(TOVPreferenceDocument* document) {
  if (document) PenaltyDialogProc()(document);
}
