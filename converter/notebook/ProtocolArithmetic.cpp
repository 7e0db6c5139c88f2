/*
 * Turns the numbers of a protocol page into pipetting volumes and then into the text of a
 * laboratory protocol. CalculateVolumes fills the worksheet with volumes for one tube; the field
 * texts, the checks for a missing stock or an excess and the protocol writers all read that
 * worksheet, so it has to run before them. Volumes stay per tube in the worksheet, and
 * FormatMixVolume applies the tube count and the extra fraction only when a master-mix line is
 * written. The titrations replace the tube count while they write and correct the water for what
 * goes into the tubes separately.
 */
#include "converter/notebook/ProtocolArithmetic.h"

#include "converter/model/base/TextHelpers.h"
#include "converter/notebook/FieldText.h"
#include "platform/toolbox/TextUtils.h"

namespace {

constexpr const char* kEachTube =
    " ul of master mix to each tube.  Mix.  Overlay with oil.  Heat to 95\xA1, cool to 85\xA1 for 5 min, then add ";
constexpr const char* kTaqToEachTube = " ul of Taq polymerase to each tube.  Cool to 55\xA1.  Then perform standard cycling.\r";

// The labels of the master-mix lines in the order they are written.
struct ReagentLine {
  ProtocolReagent reagent;
  const char* label;
};
// Polymerase and MgCl2 are not in this table: the polymerase goes into the tubes after the mix,
// and MasterMixLines writes MgCl2 only when its caller asks for it.
constexpr ReagentLine kNucleotideAndPrimerLines[] = {
    {kDATP, " ul of dATP Stock Solution\r"},
    {kDCTP, " ul of dCTP Stock Solution\r"},
    {kDGTP, " ul of dGTP Stock Solution\r"},
    {kDTTP, " ul of dTTP Stock Solution\r"},
    {kForwardPrimer, " ul of forward primer Stock Solution\r"},
    {kReversePrimer, " ul of reverse primer Stock Solution\r"},
    {kTemplate, " ul of template DNA Stock Solution\r"},
};

void Append(CTextBuffer& out, const std::string& s) { out.AppendCString(s.c_str()); }

// The volume passed in is for one tube; FormatMixVolume scales it to the whole batch.
void MixLine(const CProtocolWorksheet& sheet, CTextBuffer& out, double volume, const char* label) {
  out.AppendCString("     ");
  Append(out, FormatMixVolume(sheet, volume));
  out.AppendCString(label);
}

// Only a stock of 0 drops the line. A reagent with a stock and a final of 0 is still written, as
// 0.0.
void ReagentMixLine(const CProtocolWorksheet& sheet, CTextBuffer& out, ProtocolReagent r, const char* label) {
  if (!sheet.IsBlank(r)) MixLine(sheet, out, sheet.GetVolume(r), label);
}

void UserReagentLines(const CProtocolWorksheet& sheet, CTextBuffer& out) {
  const ProtocolReagent users[2] = {kUserReagent1, kUserReagent2};
  for (int i = 0; i < 2; ++i) {
    // Tests the volume, not the stock, so a user reagent with a stock but a final of 0 is left out
    // too, unlike the fixed reagents.
    if (sheet.GetVolume(users[i]) == 0) continue;
    out.AppendCString("     ");
    Append(out, FormatMixVolume(sheet, sheet.GetVolume(users[i])));
    out.AppendCString(" ul of ");
    Str255 name;
    sheet.GetUserName(i + 1, name);
    out.AppendPString(name);
    out.AppendCString("\r");
  }
}

// The master mix of the PCR protocols: water (as given), buffer, MgCl2 when
// asked, nucleotides, primers, template, user reagents.
void MasterMixLines(const CProtocolWorksheet& sheet, CTextBuffer& out, double water, bool withMgCl2) {
  // The water comes from the caller because the titrations hold part of it back; the worksheet's
  // own water slot would be wrong for them.
  MixLine(sheet, out, water, " ul of Sterile H2O\r");
  if (!sheet.IsBufferBlank())
    MixLine(sheet, out, sheet.GetSlot(CProtocolWorksheet::kBufferVolumeSlot), " ul of Buffer Stock Solution\r");
  if (withMgCl2) ReagentMixLine(sheet, out, kMgCl2, " ul of MgCl2 Stock Solution\r");
  for (const ReagentLine& line : kNucleotideAndPrimerLines) ReagentMixLine(sheet, out, line.reagent, line.label);
  UserReagentLines(sheet, out);
}

// The worksheet's tube count for the time a titration is written.
class TubeCountOverride {
 public:
  // The old count is saved in the initializer list, before the body overwrites the slot.
  TubeCountOverride(CProtocolWorksheet& sheet, float tubes)
      : fSheet(sheet), fSaved(sheet.GetSlot(CProtocolWorksheet::kTubesSlot)) {
    sheet.SetSlot(CProtocolWorksheet::kTubesSlot, tubes);
  }
  // Restoring in the destructor also covers an exception thrown while the text grows, so the
  // page's own count survives a failed write.
  ~TubeCountOverride() { fSheet.SetSlot(CProtocolWorksheet::kTubesSlot, fSaved); }
  TubeCountOverride(const TubeCountOverride&) = delete;
  TubeCountOverride& operator=(const TubeCountOverride&) = delete;

 private:
  CProtocolWorksheet& fSheet;
  float fSaved;
};

// The closing sentence of the hot-start and magnesium-titration texts.
void PipetteThenAddTaq(CTextBuffer& out, double mixPerTube, double taq) {
  // Both amounts go into a single tube, so they are written with FormatTenths and not scaled by
  // the tube count.
  out.AppendCString("Pipette ");
  Append(out, FormatTenths(mixPerTube));
  out.AppendCString(kEachTube);
  Append(out, FormatTenths(taq));
  out.AppendCString(kTaqToEachTube);
}

double ReactionVolume(const CProtocolWorksheet& sheet) { return sheet.GetSlot(CProtocolWorksheet::kReactionVolumeSlot); }
double Water(const CProtocolWorksheet& sheet) { return sheet.GetSlot(CProtocolWorksheet::kWaterSlot); }

void WriteHotStart(const CProtocolWorksheet& sheet, CTextBuffer& out) {
  const double taq = sheet.GetVolume(kPolymerase);
  out.AppendCString("Hot-Start PCR Amplification Protocol\r\r");
  out.AppendCString("Make up Master Mix as follows:\r");
  MasterMixLines(sheet, out, Water(sheet), true);
  out.AppendCString("\r");
  // The mix holds everything but the polymerase, so each tube gets the reaction volume less the
  // enzyme: with 100 ul and 0.5 ul of polymerase, 99.5 ul of mix and then 0.5 ul.
  PipetteThenAddTaq(out, ReactionVolume(sheet) - taq, taq);
}

void WriteMagnesiumTitration(CProtocolWorksheet& sheet, CTextBuffer& out) {
  // Has to stand before MasterMixLines, whose volumes are multiplied by the count in the
  // worksheet.
  TubeCountOverride seven(sheet, 7);
  const double u = ReactionVolume(sheet) / 100;
  const double taq = sheet.GetVolume(kPolymerase);
  out.AppendCString("Magnesium Titration Protocol\r\r");
  out.AppendCString("Make up Master Mix as follows:\r");
  // Each tube gets 9 hundredths of the reaction volume as its own water and MgCl2, so the mix
  // gives up that much water. The worksheet's water has already lost the page's MgCl2 volume,
  // which is not pipetted here and is added back: for 100 ul with 60 ul of water and 2 ul of
  // MgCl2, 60 - (9 - 2) = 53 ul.
  MasterMixLines(sheet, out, Water(sheet) - (9 * u - sheet.GetVolume(kMgCl2)), false);
  out.AppendCString("\r");
  out.AppendCString("Prepare 7 tubes as follows:\r");
  out.AppendCString("    Tube       H2O        100mM MgCl2\r");
  // Read from the front for water and from the back for MgCl2, so each row adds up to 9 shares. In
  // a 100 ul reaction tube 2 gets 7.5 ul of water and 1.5 ul of MgCl2. A changed entry must keep
  // that sum, or the tubes differ in volume.
  static constexpr double kWaterShares[7] = {9, 7.5, 6, 4.5, 3, 1.5, 0};
  for (int k = 0; k < 7; ++k) {
    std::string row = "     k         ";
    // Index 5 is the place of the letter k in the row above; one character is enough for tubes 1
    // to 7.
    row[5] = char('1' + k);
    row += FormatTenths(u * kWaterShares[k]) + "          " + FormatTenths(u * kWaterShares[6 - k]) + "\r";
    Append(out, row);
  }
  out.AppendCString("\r\r");
  PipetteThenAddTaq(out, ReactionVolume(sheet) - taq - 9 * u, taq);
}

void WritePolymeraseTitration(CProtocolWorksheet& sheet, CTextBuffer& out) {
  TubeCountOverride five(sheet, 5);
  const double u = ReactionVolume(sheet) / 100;
  out.AppendCString("Polymerase Titration Protocol\r\r");
  out.AppendCString("Make up Master Mix as follows:\r");
  // Two hundredths of the reaction volume are kept free for the enzyme, and the page's own
  // polymerase volume returns to the water. For 100 ul with 60 ul of water and 0.5 ul of
  // polymerase the mix takes 60 - (2 - 0.5) = 58.5 ul per tube.
  MasterMixLines(sheet, out, Water(sheet) - (2 * u - sheet.GetVolume(kPolymerase)), true);
  out.AppendCString("\r");
  out.AppendCString(
      "Now prepare 4 2-fold dilutions of Taq Polymerase in 1X buffer by adding 4 ul of enzyme to 4 ul of buffer, "
      "mixing, adding 4 ul of this diluted enzyme to 4 ul of buffer, etc.\r");
  out.AppendCString("\r");
  out.AppendCString("Pipette ");
  Append(out, FormatTenths(ReactionVolume(sheet) - 2 * u));
  out.AppendCString(
      " ul of master mix to each of 5 tubes.  Mix.  Overlay with oil.  Heat to 95\xA1, cool to 85\xA1 for 5 min, "
      "then add ");
  out.AppendCString(
      " 2 ul of Taq polymerase to the first tube, and 2 ul of each of the 4 dilutions to the other tubes.  Cool to "
      "55\xA1.  Then perform standard cycling.\r");
}

}  // namespace

CProtocolWorksheet::CProtocolWorksheet() {
  // Zero stocks make every reagent and the buffer blank until the first calculation.
  for (float& slot : fSlots) slot = 0;
  fUserNames[0][0] = 0;
  fUserNames[1][0] = 0;
}

// Names are numbered from 1 and stored from 0; the index is not checked, so which must be 1 or 2.
void CProtocolWorksheet::GetUserName(int which, Str255 out) const { PStrCopy(out, fUserNames[which - 1]); }
void CProtocolWorksheet::SetUserName(int which, ConstStr255Param name) { PStrCopy(fUserNames[which - 1], name); }

void CalculateVolumes(CProtocolWorksheet& sheet, const ProtocolFieldValues& fields, ConstStr255Param userName1,
                      ConstStr255Param userName2, ProtocolPageKind kind) {
  using W = CProtocolWorksheet;
  const double rv = fields.reactionVolume;
  sheet.SetSlot(W::kReactionVolumeSlot, float(rv));
  // The water starts as the whole reaction and is reduced below, so this slot must be set before
  // the first takeWater.
  sheet.SetSlot(W::kWaterSlot, float(rv));
  sheet.SetSlot(W::kTubesSlot, float(fields.tubes));
  sheet.SetSlot(W::kExtraSlot, float(fields.extraPercent / 100.0));
  // A volume comes off the water only when its stock is known.
  auto takeWater = [&](float volume) {
    // Nothing stops at 0: a negative result is kept, and ReagentExcess reads it as the amount by
    // which the reagents are too much.
    sheet.SetSlot(W::kWaterSlot, float(double(sheet.GetSlot(W::kWaterSlot)) - volume));
  };
  // The stock is stored first because IsBufferBlank reads it from the slot. A stock of 10 in a 100
  // ul reaction gives 100 / 10 = 10 ul of buffer.
  sheet.SetSlot(W::kBufferStockSlot, fields.bufferStock);
  sheet.SetSlot(W::kBufferVolumeSlot, 0);
  if (!sheet.IsBufferBlank()) {
    sheet.SetSlot(W::kBufferVolumeSlot, float(rv / fields.bufferStock));
    takeWater(sheet.GetSlot(W::kBufferVolumeSlot));
  }
  for (int i = 0; i < kProtocolReagentCount; ++i) {
    const auto r = ProtocolReagent(i);
    const double stock = fields.stock[i], final = fields.final[i];
    sheet.SetSlot(W::StockSlot(r), fields.stock[i]);
    sheet.SetSlot(W::FinalSlot(r), fields.final[i]);
    // Cleared before the blank test, so a reagent whose stock was removed does not keep the volume
    // of the previous calculation. The test also keeps a stock of 0 out of the division below.
    sheet.SetSlot(W::VolumeSlot(r), 0);
    if (sheet.IsBlank(r)) continue;
    const bool nucleotide = r <= kDTTP;
    // Relies on the enum order: everything up to kPolymerase is the nucleotides, the two primers
    // and the polymerase. With 100 ul, a stock of 10 and a final of 200, such a reagent takes 100
    // * 200 / (10 * 1000) = 2 ul; the others divide by the stock alone, so a stock of 100 and a
    // final of 2 also give 2 ul.
    const bool perThousand = r <= kPolymerase && !(nucleotide && kind == ProtocolPageKind::kSequencingPrimer);
    const float volume = float(perThousand ? rv * final / (stock * 1000) : rv * final / stock);
    sheet.SetSlot(W::VolumeSlot(r), volume);
    takeWater(volume);
  }
  sheet.SetUserName(1, userName1);
  sheet.SetUserName(2, userName2);
}

std::array<std::string, 13> ShownVolumes(const CProtocolWorksheet& sheet) {
  static constexpr ProtocolReagent kShown[11] = {kDATP,     kDCTP,    kDGTP,     kDTTP,         kForwardPrimer, kReversePrimer,
                                                 kPolymerase, kMgCl2, kTemplate, kUserReagent1, kUserReagent2};
  // Entry 0 is the buffer, 1 to 11 the reagents and 12 the water. Blank entries keep their empty
  // string, which clears the field; the water is written whatever its value.
  std::array<std::string, 13> texts;
  if (!sheet.IsBufferBlank()) texts[0] = FormatFloatValue(sheet.GetSlot(CProtocolWorksheet::kBufferVolumeSlot));
  for (int i = 0; i < 11; ++i)
    if (!sheet.IsBlank(kShown[i])) texts[i + 1] = FormatFloatValue(sheet.GetVolume(kShown[i]));
  texts[12] = FormatFloatValue(sheet.GetSlot(CProtocolWorksheet::kWaterSlot));
  return texts;
}

ReagentSet ProtocolReagents(int16_t item) {
  switch (item) {
    case 1:
      return kEveryReagent;
    case 2:
      // A reagent taken out of the set may lack a stock without holding up the protocol. Here bit
      // 7 goes, leaving 2047 - 128 = 1919.
      return kEveryReagent & ~(1u << kMgCl2);
    case 3:
      return kEveryReagent & ~(1u << kPolymerase);
    default:
      return 0;
  }
}

ReagentSet CycleSequencingReagents() {
  return 1u << kForwardPrimer | 1u << kTemplate | 1u << kUserReagent1 | 1u << kUserReagent2;
}

ProtocolReagent FirstStockMissing(const CProtocolWorksheet& sheet, ReagentSet among) {
  // Goes in enum order, so with several stocks missing the caller hears of the first one only.
  for (int i = 0; i < kProtocolReagentCount; ++i)
    if ((among >> i & 1) != 0 && sheet.IsStockMissing(ProtocolReagent(i))) return ProtocolReagent(i);
  return kProtocolReagentCount;
}

std::string ReagentName(const CProtocolWorksheet& sheet, ProtocolReagent r) {
  static constexpr const char* kNames[kProtocolReagentCount] = {
      "dATP", "dCTP", "dGTP", "dTTP", "Forward primer", "Reverse primer", "Polymerase", "MgCl2", "Template",
      "User reagent 1", "User reagent 2"};
  if (r == kUserReagent1 || r == kUserReagent2) {
    Str255 name;
    sheet.GetUserName(r == kUserReagent1 ? 1 : 2, name);
    // The first byte of a Pascal string is its length; an empty name falls through to the standard
    // one.
    if (name[0] > 0) return PStrToString(name);
  }
  return kNames[r];
}

std::string ReagentExcess(const CProtocolWorksheet& sheet) {
  const float water = sheet.GetSlot(CProtocolWorksheet::kWaterSlot);
  // Written as a negation so that a water value that is not a number also counts as no excess.
  if (!(water < 0)) return "";
  return CanShowFloatValue(-water) ? FormatFloatValue(-water) : "more than 2147483647";
}

std::string FormatTenths(double x) {
  if (x < 0) return "-" + FormatTenths(-x);
  // Adding half a tenth and cutting off rounds to the nearest tenth and carries into the whole
  // part: 12.34 becomes 12.39 and gives 12.3, 9.96 becomes 10.01 and gives 10.0. The whole part
  // passes through an int32_t, so it must fit one.
  const double a = x + 0.05;
  const int32_t whole = TruncateToLong(a);
  Str255 digits;
  NumberToText(whole, digits);
  return PStrToString(digits) + "." + char('0' + TruncateToLong((a - whole) * 10));
}

std::string FormatMixVolume(const CProtocolWorksheet& sheet, double volume) {
  double x = volume * sheet.GetSlot(CProtocolWorksheet::kTubesSlot);
  // The extra is a share of the batch: 2.5 ul for 4 tubes with a fraction of 0.1 is 10 + 1 = 11,
  // written as 11.0 behind two blanks. Longer texts are not cut.
  x = x + x * sheet.GetSlot(CProtocolWorksheet::kExtraSlot);
  std::string text = FormatTenths(x);
  if (text.size() < 6) text.insert(0, 6 - text.size(), ' ');
  return text;
}

void WriteProtocol(CProtocolWorksheet& sheet, int16_t item, CTextBuffer& out) {
  switch (item) {
    case 1:
      WriteHotStart(sheet, out);
      break;
    case 2:
      WriteMagnesiumTitration(sheet, out);
      break;
    case 3:
      WritePolymeraseTitration(sheet, out);
      break;
    default:
      break;
  }
}

void WriteCycleSequencingProtocol(const CProtocolWorksheet& sheet, CTextBuffer& out) {
  out.AppendCString("Cycle Sequencing Protocol\r\r");
  out.AppendCString("Mix the following:\r");
  // Unlike the PCR master mix, this text leaves the water line out when no water remains.
  if (Water(sheet) > 0) MixLine(sheet, out, Water(sheet), " ul of Sterile H2O\r");
  if (!sheet.IsBufferBlank())
    MixLine(sheet, out, sheet.GetSlot(CProtocolWorksheet::kBufferVolumeSlot), " ul of Terminator RR premix\r");
  ReagentMixLine(sheet, out, kForwardPrimer, " ul of Sequencing Primer Stock Solution\r");
  ReagentMixLine(sheet, out, kTemplate, " ul of Template DNA Stock Solution\r");
  UserReagentLines(sheet, out);
  out.AppendCString("\r");
  // The literals are split after the degree sign because C is a hexadecimal digit: written
  // together, the escape would swallow it and no longer fit one character.
  out.AppendCString(
      "Mix.  Overlay with oil.  Perform 25 cycles as follows:\r     96\xA1"
      "C for 30 secs\r     50\xA1"
      "C for 15 secs\r     60\xA1"
      "C for 4 minutes\rthen hold at 4\xA1"
      "C. ");
}

bool CycleSequencingTemplate(int16_t item, float& stock, float& final) {
  static constexpr float kTemplates[3][2] = {{100, 5}, {200, 25}, {10, 2.5f}};
  // For any other item stock and final are left untouched.
  if (item < 1 || item > 3) return false;
  stock = kTemplates[item - 1][0];
  final = kTemplates[item - 1][1];
  return true;
}
