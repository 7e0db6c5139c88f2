// pages-driver: the notebook pages' arithmetic and entry fields, one
// request line in, one answer line out (tests/driver/pages_driver_cases.txt
// shows the requests). A text is written x:<hex of its bytes>, "-" is
// none, "na" answers a request the driver does not offer and "error" one it
// cannot read.
#include "converter/notebook/EntryFields.h"
#include "converter/notebook/FieldText.h"
#include "converter/notebook/ProtocolArithmetic.h"
#include "converter/notebook/ReactionArithmetic.h"
#include "converter/notebook/SelectionFields.h"
#include "platform/toolbox/TextUtils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Thrown by the parsing helpers for a missing or malformed token. main catches this one type and
// answers "error", so a bad request costs one line and the loop goes on to the next.
struct BadRequest : std::runtime_error {
  BadRequest() : std::runtime_error("bad request") {}
};

// An empty text comes out as "x:", which keeps it apart from "-" for none. The loop takes unsigned
// chars because a negative char would make c >> 4 index before the digits.
std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "x:";
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::string Unhex(const std::string& token) {
  // The prefix is two characters long, so an odd total length means half a byte at the end: "x:4"
  // is refused, while "x:" alone is the empty text.
  if (token.rfind("x:", 0) != 0 || token.size() % 2 != 0) throw BadRequest();
  auto nibble = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw BadRequest();
  };
  std::string bytes;
  // Two digits make one byte, high half first: "x:4a" gives 4 * 16 + 10 = 74, the letter J.
  for (size_t i = 2; i < token.size(); i += 2) bytes += char(nibble(token[i]) * 16 + nibble(token[i + 1]));
  return bytes;
}

// Reals shortest-round-trip; whole numbers without a point.
std::string Real(double v) {
  // The shortest form of a double needs at most 24 characters, so the conversion cannot run out of
  // room and err goes unchecked. The shorter notation wins: 100000 is written 1e+05.
  char buf[64];
  auto [end, err] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}
// Kept apart from Real because the shortest digits depend on the type: 0.1f is written 0.1 here,
// but widened to double it would read 0.10000000149011612.
std::string Single(float v) {
  char buf[64];
  auto [end, err] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

// Splits the line at white space and hands out the tokens from left to right. Each read moves
// fNext on, so the order of the reads in a handler is the order of the arguments in the request,
// and changing one changes the other.
class Request {
 public:
  explicit Request(const std::string& line) {
    std::istringstream in(line);
    for (std::string t; in >> t;) fTokens.push_back(t);
  }
  bool Empty() const { return fTokens.empty(); }
  bool Done() const { return fNext == fTokens.size(); }
  std::string Word() {
    // Running out of arguments is a bad request, which also keeps fNext from passing the end of
    // fTokens.
    if (Done()) throw BadRequest();
    return fTokens[fNext++];
  }
  std::string Text() { return Unhex(Word()); }
  double RealValue() {
    const std::string t = Word();
    if (t == "inf") return INFINITY;
    if (t == "-inf") return -INFINITY;
    if (t == "nan") return NAN;
    std::optional<double> v = ScanDecimal(t);
    if (!v) throw BadRequest();
    return *v;
  }
  int32_t Whole() {
    const std::string t = Word();
    int32_t v = 0;
    auto [end, err] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The number must fill the token: "12x" and "3.5" stop early and are refused, and 3000000000
    // is refused because it does not fit 32 bits.
    if (err != std::errc() || end != t.data() + t.size()) throw BadRequest();
    return v;
  }

 private:
  std::vector<std::string> fTokens;
  size_t fNext = 0;
};

// A number field as a page's view description makes it: the text length
// an edit text allows, the limits the page gives.
template <class Field>
void MakeAsOnAPage(Field& field, TView* page, int32_t minimum, int32_t maximum) {
  field.IView(nullptr, page, kNoIdentifier, {0, 0, 20, 80});
  field.SetMinimum(minimum, false);
  field.SetMaximum(maximum, false);
}

// A real field's text after SetFloatValue, "-" when it kept its text.
std::string ShownByField(double value) {
  TFloatNumberText field;
  MakeAsOnAPage(field, nullptr, 0, 100);
  // A marker to detect whether SetFloatValue wrote anything: if "?" is still there afterwards, the
  // field kept its text and the answer is "-".
  field.SetText("?");
  field.SetFloatValue(float(value), false);
  return field.GetText() == "?" ? "-" : Hex(field.GetText());
}

// A missing value and a field that kept its text both give "-", so the answer does not tell them
// apart.
std::string Shown(const std::optional<double>& value) { return value ? ShownByField(*value) : "-"; }

// A page whose own check answers a given code.
class TFixedPage : public TValidatingView {
 public:
  explicit TFixedPage(int16_t code) : fCode(code) {}
  // Ignores which field is asked about, so a vint request settles the page's answer with its last
  // number.
  int16_t ValidateField(TView*) override { return fCode; }

 private:
  int16_t fCode;
};

// Takes the commands without an rx., pr. or sel. prefix. An unknown command falls through to "na"
// before any argument is read.
std::string FieldRequest(const std::string& command, Request& r) {
  if (command == "sfv") return ShownByField(r.RealValue());
  if (command == "gfv" || command == "vfloat") {
    TFloatNumberText field;
    const std::string text = r.Text();
    int32_t lo = 0, hi = 0;
    // Only vfloat carries limits, low then high. A gfv request ends after its text, and its field
    // is made with both limits 0.
    if (command == "vfloat") {
      lo = r.Whole();
      hi = r.Whole();
    }
    MakeAsOnAPage(field, nullptr, lo, hi);
    field.SetText(text);
    return command == "gfv" ? Single(field.GetFloatValue()) : std::to_string(field.Validate());
  }
  if (command == "vint") {
    const std::string text = r.Text();
    const int32_t lo = r.Whole(), hi = r.Whole();
    TFixedPage page(int16_t(r.Whole()));
    page.IView(nullptr, nullptr, kNoIdentifier, {0, 0, 100, 100});
    auto* field = new TValidatedNumberText;
    MakeAsOnAPage(*field, &page, lo, hi);
    field->SetText(text);
    return std::to_string(field->Validate());
  }
  if (command == "key") {
    char c = char(r.Whole());
    // The cast to uint8_t keeps codes above 127 positive: 200 is answered as 200, where a signed
    // char would print -56.
    return FilterSequenceKey(c) ? std::to_string(uint8_t(c)) : "-";
  }
  if (command == "paste") return Hex(FilterSequencePaste(r.Text()));
  if (command == "date.get" || command == "date.valid") {
    TDateEditText field;
    field.IEditText(nullptr, nullptr, kNoIdentifier, {0, 0, 20, 80}, 255);
    field.SetText(r.Text());
    // Both arms of the conditional need one type, and int64_t holds a 32-bit value with or without
    // a sign unchanged.
    return std::to_string(command == "date.get" ? int64_t(field.GetDate()) : int64_t(field.Validate()));
  }
  if (command == "date.set") {
    // Read as a real because Whole stops at 2147483647, while SetDate is given an unsigned value
    // that can reach 4294967295.
    const double s = r.RealValue();
    // The range test is written as a negation so that nan, for which every comparison is false, is
    // refused too. It must come before the cast to uint32_t, which is undefined for values out of
    // range. The second test refuses fractions such as 1.5.
    if (!(s >= 0 && s <= double(UINT32_MAX)) || s != std::trunc(s)) throw BadRequest();
    TDateStaticText field;
    field.IView(nullptr, nullptr, kNoIdentifier, {0, 0, 20, 80});
    field.SetDate(uint32_t(s), false);
    return Hex(field.GetText());
  }
  return "na";
}

AmountField AmountFieldOf(const std::string& word) {
  if (word == "conc") return AmountField::kConcentration;
  if (word == "od") return AmountField::kOpticalDensity;
  if (word == "moles") return AmountField::kMolarAmount;
  throw BadRequest();
}

TemplateUnit UnitOf(const std::string& word) {
  // Requests name a unit by the same words that TemplateUnitName gives the answers. The loop
  // relies on the units being consecutive from kFemtomolar to kMicromolar.
  for (int u = kFemtomolar; u <= kMicromolar; ++u)
    if (word == TemplateUnitName(TemplateUnit(u))) return TemplateUnit(u);
  throw BadRequest();
}

std::string ReactionRequest(const std::string& command, Request& r) {
  if (command == "rx.daltons") return Hex(AsEnteredItemText(r.RealValue()));
  if (command == "rx.molarity") {
    TemplateMolarity m = TemplateMolarityOf(r.RealValue());
    return std::string(TemplateUnitName(m.unit)) + " " + ShownByField(m.amount);
  }
  if (command == "rx.mantexp") {
    std::optional<MantissaExponent> split = SplitTemplateWeight(r.RealValue());
    if (!split) return "-";
    // The mantissa is read back from its shown text, not from the split value, so the last number
    // of the answer includes whatever the formatting rounded away.
    const std::string shown = FormatFloatValue(split->mantissa);
    return Hex(shown) + " " + std::to_string(split->exponent) + " " +
           Real(ReadTemplateWeight(FloatValueOf(shown), split->exponent));
  }
  if (command == "rx.kind") {
    const int32_t item = r.Whole();
    // Declarators in one declaration are evaluated left to right, so sequence takes the first
    // number. Two reads inside one call's argument list would have no fixed order.
    const double sequence = r.RealValue(), current = r.RealValue();
    return Real(TemplateKindWeight(int16_t(item), sequence, current));
  }
  if (command == "rx.primer" || command == "rx.template") {
    const AmountField field = AmountFieldOf(r.Word());
    // The page reads the edited field in single precision.
    const double value = float(r.RealValue()), weight = r.RealValue();
    if (command == "rx.primer") {
      CoupledAmounts a = PrimerAmountsFrom(field, value, weight);
      return Shown(a.concentration) + " " + Shown(a.opticalDensity) + " " + Shown(a.amount);
    }
    const TemplateUnit unit = UnitOf(r.Word());
    CoupledAmounts a = TemplateAmountsFrom(field, value, weight, unit);
    // The unit chosen by the calculation comes first. Without one, an edited molar amount echoes
    // the unit of the request, and any other field shows "-".
    const char* shownUnit = a.unit ? TemplateUnitName(*a.unit) : field == AmountField::kMolarAmount ? TemplateUnitName(unit) : "-";
    return Shown(a.concentration) + " " + Shown(a.opticalDensity) + " " + Shown(a.amount) + " " + shownUnit;
  }
  if (command == "rx.preset") {
    std::optional<BufferPreset> preset = BufferPresetFor(int16_t(r.Whole()));
    if (!preset) return "-";
    // The primer amount is one constant for every preset; only salt and magnesium come from the
    // preset found.
    return ShownByField(kPresetPrimerAmount) + " " + ShownByField(preset->salt) + " " + ShownByField(preset->magnesium);
  }
  if (command == "rx.store") {
    ReactionFields fields;
    fields.templateAmount = FloatValueOf(r.Text());
    fields.salt = FloatValueOf(r.Text());
    fields.magnesium = FloatValueOf(r.Text());
    fields.forwardPrimer = FloatValueOf(r.Text());
    // Read as a plain word because "-" is not a valid x: text. It leaves reversePrimer unset by
    // the request, while "x:" means a field that is there but empty.
    const std::string reverse = r.Word();
    if (reverse != "-") fields.reversePrimer = FloatValueOf(Unhex(reverse));
    ReactionRecordValues record;
    record.templateAmount = int16_t(r.Whole());
    record.salt = r.RealValue();
    record.magnesium = r.RealValue();
    record.primer1 = int16_t(r.Whole());
    record.primer2 = int16_t(r.Whole());
    std::vector<ReactionStore> stores = ReactionStores(fields, record);
    // The answer is a flag for whether anything is stored, the number of stores, then a setter and
    // a value for each, in the order ReactionStores returns them.
    std::string answer = std::string(stores.empty() ? "0" : "1") + " " + std::to_string(stores.size());
    for (const ReactionStore& s : stores) answer += " " + Hex(s.setter) + " " + Real(s.value);
    return answer;
  }
  return "na";
}

SelectionPageKind SelectionKindOf(const std::string& word) {
  // The position in this list is cast to SelectionPageKind, so the names must stay in the order of
  // the enumeration. A name out of place would silently select another page.
  static const char* const kNames[] = {"parent",       "std",    "intense", "seq",
                                       "multiplex", "allele", "taqman",  "intense_taqman"};
  for (size_t i = 0; i < std::size(kNames); ++i)
    if (word == kNames[i]) return SelectionPageKind(i);
  throw BadRequest();
}

OSType FieldCode(const std::string& bytes) {
  if (bytes.size() != 4) throw BadRequest();
  OSType code = 0;
  // Packs the first byte highest: "ABCD" becomes 0x41424344. Unsigned chars keep a byte above 127
  // from spreading its sign over the bytes already packed.
  for (unsigned char c : bytes) code = (code << 8) | c;
  return code;
}

// A whole number, or x:text.
SelectionValue SelectionToken(Request& r, bool isText) {
  // Only the member that matches the field's form is filled; the other keeps its default.
  SelectionValue v;
  if (isText)
    v.text = r.Text();
  else
    v.number = r.RealValue();
  return v;
}

std::string SelectionRequest(const std::string& command, Request& r) {
  if (command == "sel.store") {
    const SelectionPageKind kind = SelectionKindOf(r.Word());
    const int32_t count = r.Whole();
    if (count < 0) throw BadRequest();
    struct Given {
      SelectionValue shown, stored;
    };
    std::vector<std::pair<OSType, Given>> given;
    for (int32_t i = 0; i < count; ++i) {
      const OSType id = FieldCode(r.Text());
      const SelectionField* field = FindSelectionField(id);
      // Refusing unknown codes here is what allows the later loop to dereference
      // FindSelectionField for the same code without a check.
      if (!field) throw BadRequest();
      Given g;
      // A one-decimal field gives its shown value as the text on the page, read through
      // FloatValueOf, but its stored value as a plain number. The other forms give both values
      // alike.
      if (field->form == SelectionForm::kOneDecimal)
        g.shown.number = FloatValueOf(r.Text());
      else
        g.shown = SelectionToken(r, field->form == SelectionForm::kTail);
      g.stored = SelectionToken(r, field->form == SelectionForm::kTail);
      given.emplace_back(id, g);
    }
    std::string calls;
    int32_t stores = 0;
    // The page's field list drives the outer loop, so the calls follow the page's order and not
    // the request's. A given field that the page lacks is passed over, and one given twice is
    // judged twice.
    for (OSType id : SelectionPageFields(kind)) {
      for (const auto& [givenID, g] : given) {
        if (givenID != id) continue;
        const SelectionField& field = *FindSelectionField(id);
        std::optional<SelectionValue> store = SelectionStoreValue(field, g.shown, g.stored);
        if (!store) continue;
        ++stores;
        std::string setter;
        if (field.property) {
          // The reverse of FieldCode: 0x41424344 gives back "ABCD", highest byte first. A property
          // of zero means the field is named by its direct setter instead.
          for (int shift = 24; shift >= 0; shift -= 8) setter += char((field.property >> shift) & 0xFF);
        } else {
          setter = std::string("direct:") + field.direct;
        }
        // Each call brings its own leading space, so the list can be appended straight after the
        // count, and an empty list adds nothing.
        calls += " " + Hex(setter) + " ";
        if (field.form == SelectionForm::kTail)
          calls += Hex(store->text);
        else
          calls += Real(store->number);
      }
    }
    return std::string(stores ? "1" : "0") + " " + std::to_string(stores) + calls;
  }
  if (command == "sel.valid") {
    const SelectionPageKind kind = SelectionKindOf(r.Word());
    const OSType id = FieldCode(r.Text());
    SelectionLimits v;
    // The order of this list is the order of the fourteen numbers in the request. Moving an entry
    // would put values under the wrong limits without any error.
    for (int32_t* n : {&v.minTm, &v.maxTm, &v.optTm, &v.minGC, &v.maxGC, &v.minLength, &v.maxLength, &v.optLength,
                       &v.minAmpliconTm, &v.maxAmpliconTm, &v.minAmpliconLength, &v.maxAmpliconLength,
                       &v.minDistance, &v.maxDistance})
      *n = r.Whole();
    return std::to_string(SelectionFieldCode(kind, id, v));
  }
  if (command == "sel.commit") {
    const int32_t stored = r.Whole();
    if (stored != 0 && stored != 1) throw BadRequest();
    std::string answer;
    for (SelectionCommitAction action : SelectionCommitActions(stored == 1)) {
      // The last arm is the default, so an action added to the enumeration would be reported as
      // StartSearchIfReady until it gets an arm of its own.
      const char* name = action == SelectionCommitAction::kResetForRecalculation ? "ResetForRecalculation"
                         : action == SelectionCommitAction::kAnnounceEdit        ? "Changed 2021"
                                                                                 : "StartSearchIfReady";
      answer += (answer.empty() ? "" : " ") + Hex(name);
    }
    return answer;
  }
  return "na";
}

// RVOL TUBE SLOP Pcrb, then stock and final of each reagent.
ProtocolFieldValues ProtocolFields(Request& r) {
  ProtocolFieldValues v;
  // The three whole-number fields are read as reals and cut toward zero, so 25.9 becomes 25.
  v.reactionVolume = int32_t(r.RealValue());
  v.tubes = int32_t(r.RealValue());
  v.extraPercent = int32_t(r.RealValue());
  v.bufferStock = float(r.RealValue());
  for (int i = 0; i < kProtocolReagentCount; ++i) {
    v.stock[i] = float(r.RealValue());
    v.final[i] = float(r.RealValue());
  }
  return v;
}

CProtocolWorksheet Calculated(const ProtocolFieldValues& v, ProtocolPageKind kind, const std::string& name1,
                              const std::string& name2) {
  CProtocolWorksheet sheet;
  // The names are passed on as Str255, with the length in the first byte, so they are converted
  // before the calculation.
  Str255 n1, n2;
  PStrFromBytes(n1, name1);
  PStrFromBytes(n2, name2);
  CalculateVolumes(sheet, v, n1, n2, kind);
  return sheet;
}

std::string ProtocolRequest(const std::string& command, Request& r) {
  // The page hands FormatTenths a volume of its worksheet: a single.
  if (command == "pr.tenths") return Hex(FormatTenths(float(r.RealValue())));
  if (command == "pr.mix") {
    const double volume = r.RealValue();
    CProtocolWorksheet sheet;
    // FormatMixVolume gets a worksheet with just the tubes and extra slots set here; the volume
    // goes beside it and stays a double.
    sheet.SetSlot(CProtocolWorksheet::kTubesSlot, float(r.RealValue()));
    sheet.SetSlot(CProtocolWorksheet::kExtraSlot, float(r.RealValue()));
    return Hex(FormatMixVolume(sheet, volume));
  }
  if (command == "pr.volumes") {
    const std::string page = r.Word();
    if (page != "pcr" && page != "seq") throw BadRequest();
    const ProtocolFieldValues v = ProtocolFields(r);
    CProtocolWorksheet sheet =
        Calculated(v, page == "seq" ? ProtocolPageKind::kSequencingPrimer : ProtocolPageKind::kPCR, "", "");
    std::string answer;
    for (const std::string& text : ShownVolumes(sheet)) answer += (answer.empty() ? "" : " ") + Hex(text);
    return answer;
  }
  if (command == "pr.text") {
    // The item is read for both pages, though only WriteProtocol uses it, so that a cycle request
    // has the same layout as a pcr one.
    const int32_t item = r.Whole();
    const std::string page = r.Word();
    if (page != "pcr" && page != "cycle") throw BadRequest();
    const ProtocolFieldValues v = ProtocolFields(r);
    const std::string name1 = r.Text(), name2 = r.Text();
    CProtocolWorksheet sheet = Calculated(
        v, page == "cycle" ? ProtocolPageKind::kCycleSequencing : ProtocolPageKind::kPCR, name1, name2);
    CTextBuffer out;
    if (page == "cycle")
      WriteCycleSequencingProtocol(sheet, out);
    else
      WriteProtocol(sheet, int16_t(item), out);
    // The length is passed explicitly, so the text does not depend on a closing zero and a zero
    // byte inside it would not cut it short.
    return Hex(std::string(out.GetBytes(), size_t(out.GetLength())));
  }
  if (command == "pr.tpop") {
    float stock = 0, final = 0;
    // The two floats are filled by the call and printed only when it returns true; otherwise the
    // answer is "-" and their starting zeros never show.
    if (!CycleSequencingTemplate(int16_t(r.Whole()), stock, final)) return "-";
    return Single(stock) + " " + Single(final);
  }
  return "na";
}

// Chooses the handler by the command's prefix; rfind from position 0 matches at the start only. A
// blank line is answered with "error", so every line in still has one line out.
std::string Answer(const std::string& line) {
  Request r(line);
  if (r.Empty()) return "error";
  const std::string command = r.Word();
  std::string answer;
  if (command.rfind("rx.", 0) == 0)
    answer = ReactionRequest(command, r);
  else if (command.rfind("pr.", 0) == 0)
    answer = ProtocolRequest(command, r);
  else if (command.rfind("sel.", 0) == 0)
    answer = SelectionRequest(command, r);
  else
    answer = FieldRequest(command, r);
  // Tokens left over mean the request was misread, so the answer is dropped for "error". An "na"
  // is exempt because an unknown command leaves its arguments unread.
  if (answer != "na" && !r.Done()) throw BadRequest();
  return answer;
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::string answer;
    try {
      answer = Answer(line);
    } catch (const BadRequest&) {
      answer = "error";
    }
    // Flushed after each answer so that a caller on a pipe can wait for it before sending the next
    // request.
    std::cout << answer << '\n' << std::flush;
  }
  return 0;
}
