// The primer-selection pages' rules, apart from any view: which fields
// each page class stores and in which order, how a field shows the
// document's value and when what it shows counts as changed, the page's
// cross-field check, and what leaving the page does. The pages
// (SelectionPages.h) and pages-driver both run them.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The eight page classes.
enum class SelectionPageKind {
  kParent,          // TPrimerSelectionViewParent
  kStandard,        // TPrimerSelectionView
  kIntense,         // TIntensePrimerSelectionView
  kSequencing,      // TSequencingPrimerSelectionView
  kMultiplex,       // TMultiplexPrimerSelection
  kAlleleSpecific,  // TAlleleSpecificPrimerSelectionView
  kTaqMan,          // TTaqManPrimerSelectionView
  kIntenseTaqMan,   // TIntenseTaqManPrimerSelectionView
};

// How a field shows what the document holds.
enum class SelectionForm {
  kWhole,        // a whole number held as one
  kRoundedReal,  // a real held, shown as the nearest whole number
  kPercent,      // a fraction held, shown as a whole percentage
  kTail,         // a 5' tail, text compared ignoring case
  kOneDecimal,   // a real shown with the real field's decimals
};

struct SelectionField {
  OSType id;
  SelectionForm form;
  // The set-data event's property, or 0 for a value written directly.
  OSType property;
  // The document operation of a direct write.
  const char* direct;
};

// The identifier of a field from its four characters.
OSType FieldCodeOf(const char* id);

// The field of that identifier; null for a field no selection page stores.
const SelectionField* FindSelectionField(OSType id);
// The fields a page of the kind stores, in the order it stores them (the
// base class's first).
const std::vector<OSType>& SelectionPageFields(SelectionPageKind kind);

// A value of a field or of the document: a number, or the text of a tail.
struct SelectionValue {
  double number = 0;
  std::string text;
};

// What the field shows for the value the document holds: a whole number
// (kRoundedReal the nearest, kPercent the fraction x 100 + 0.000000001
// cut toward zero, so that a stored 0.29 shows 29), the real itself for
// kOneDecimal, the text of a tail.
SelectionValue ShownSelectionValue(const SelectionField& field, const SelectionValue& stored);
// The value the document's setter gets when the field's value differs
// from what the field would show for the stored one; nothing when it does
// not. A percentage stores n / 100; a real of one decimal differs only when
// its shown text does; tails differ only beyond letter case.
std::optional<SelectionValue> SelectionStoreValue(const SelectionField& field, const SelectionValue& shown,
                                                  const SelectionValue& stored);

// The whole numbers of the fields the cross-field check reads.
struct SelectionLimits {
  int32_t minTm = 0, maxTm = 0, optTm = 0;
  int32_t minGC = 0, maxGC = 0;
  int32_t minLength = 0, maxLength = 0, optLength = 0;
  int32_t minAmpliconTm = 0, maxAmpliconTm = 0;
  int32_t minAmpliconLength = 0, maxAmpliconLength = 0;
  int32_t minDistance = 0, maxDistance = 0;
};
// The page's check of a field against the others: 0, 2 (too small) or 3
// (too large), and the other field's value the field has to keep to (a
// maximum no smaller than the minimum and the optimum, and so on). Pages
// with amplicon fields test those first, the sequencing page its
// distances.
struct SelectionBreach {
  int16_t code = 0;
  int32_t bound = 0;
};
SelectionBreach SelectionFieldBreach(SelectionPageKind kind, OSType field, const SelectionLimits& limits);
int16_t SelectionFieldCode(SelectionPageKind kind, OSType field, const SelectionLimits& limits);
// What the validation alert says of a breach: "Please enter a number no
// smaller than 40." (code 2), "... no larger than ..." (code 3); empty for
// a field that keeps to the others.
std::string SelectionBreachMessage(const SelectionBreach& breach);

// What leaving the page does, in order.
enum class SelectionCommitAction { kResetForRecalculation, kAnnounceEdit, kStartSearchIfReady };
std::vector<SelectionCommitAction> SelectionCommitActions(bool somethingStored);

// The items of the multiplex page's 3' end pop-up ('LAST'), as the
// preferences dialog offers them too.
const std::vector<std::string>& ThreePrimeEndChoices();

// The status line a page shows: where to go next, or that a sequence is
// needed first.
std::string SelectionStatusText(bool hasSequence);
