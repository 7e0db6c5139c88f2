// The pipetting arithmetic of the protocol pages, apart from any view: the
// worksheet of volumes, the texts the volume fields show, and the
// laboratory protocols written from the last calculation (Macintosh
// character set, lines ended by CR, 0xA1 the degree sign).
#pragma once

#include "converter/model/base/TextBuffer.h"
#include "platform/toolbox/MacTypes.h"

#include <array>
#include <cstdint>
#include <string>

// The reagents that have a stock and a final concentration, in the order
// the page computes them.
enum ProtocolReagent : int {
  kDATP,
  kDCTP,
  kDGTP,
  kDTTP,
  kForwardPrimer,
  kReversePrimer,
  kPolymerase,
  kMgCl2,
  kTemplate,
  kUserReagent1,
  kUserReagent2,
  kProtocolReagentCount,
};

// Which protocol page computes: the sequencing-primer page pipettes its
// nucleotides from stocks in the same unit as their finals.
enum class ProtocolPageKind { kPCR, kSequencingPrimer, kCycleSequencing };

// What the page's number fields hold when the volumes are computed: the
// reaction volume, tubes and extra percent as whole numbers, every stock and
// final as the field's single-precision value.
struct ProtocolFieldValues {
  int32_t reactionVolume = 0;
  int32_t tubes = 0;
  int32_t extraPercent = 0;
  float bufferStock = 0;
  std::array<float, kProtocolReagentCount> stock{};
  std::array<float, kProtocolReagentCount> final{};
};

// The page's 39 single-precision slots and the two user-reagent names: the
// reaction volume, tubes, extra volume as a fraction, water, the buffer's
// stock and volume, then stock, final and volume of each reagent.
class CProtocolWorksheet {
 public:
  static constexpr int kSlotCount = 39;
  static constexpr int kReactionVolumeSlot = 0;
  static constexpr int kTubesSlot = 1;
  static constexpr int kExtraSlot = 2;
  static constexpr int kWaterSlot = 3;
  static constexpr int kBufferStockSlot = 4;
  static constexpr int kBufferVolumeSlot = 5;

  // Every slot 0, both names empty.
  CProtocolWorksheet();

  float GetSlot(int slot) const { return fSlots[slot]; }
  void SetSlot(int slot, float value) { fSlots[slot] = value; }
  static int StockSlot(ProtocolReagent r) { return 6 + 3 * r; }
  static int FinalSlot(ProtocolReagent r) { return 7 + 3 * r; }
  static int VolumeSlot(ProtocolReagent r) { return 8 + 3 * r; }
  float GetVolume(ProtocolReagent r) const { return fSlots[VolumeSlot(r)]; }

  // A reagent (or the buffer) whose stock is 0 has no volume: it is shown
  // blank, takes no water and is left out of the protocols.
  bool IsBlank(ProtocolReagent r) const { return fSlots[StockSlot(r)] == 0; }
  bool IsBufferBlank() const { return fSlots[kBufferStockSlot] == 0; }
  // A reagent asked for (a final above 0) whose stock is 0: its volume
  // cannot be known, so the water would take its share.
  bool IsStockMissing(ProtocolReagent r) const { return IsBlank(r) && fSlots[FinalSlot(r)] > 0; }

  // which: 1 or 2.
  void GetUserName(int which, Str255 out) const;
  void SetUserName(int which, ConstStr255Param name);

 private:
  float fSlots[kSlotCount];
  Str255 fUserNames[2];
};

// Fills the worksheet from the fields: the water starts at the reaction
// volume and loses every volume; nucleotides (except on the sequencing-
// primer page), primers and polymerase are pipetted from stocks a thousand
// times the unit of their finals.
void CalculateVolumes(CProtocolWorksheet& sheet, const ProtocolFieldValues& fields, ConstStr255Param userName1,
                      ConstStr255Param userName2, ProtocolPageKind kind);

// The texts of the 13 volume fields in the order PCRB DATP DCTP DGTP DTTP
// PRI5 PRI3 TAQP MGCL TEMP USR1 USR2 DH2O, as the real fields show them;
// empty for a reagent without stock.
std::array<std::string, 13> ShownVolumes(const CProtocolWorksheet& sheet);

// A set of reagents, one bit (1 << reagent) each.
using ReagentSet = uint32_t;
constexpr ReagentSet kEveryReagent = (1u << kProtocolReagentCount) - 1;
// The reagents the protocol of the protocol pop-up's item pipettes (none
// for an item outside 1 to 3): the magnesium titration takes its MgCl2 from
// its own tubes, the polymerase titration its polymerase from its own
// dilutions.
ReagentSet ProtocolReagents(int16_t item);
// Those of the cycle-sequencing protocol: the sequencing primer, the
// template and the user reagents.
ReagentSet CycleSequencingReagents();
// The first reagent of `among` whose stock is missing; kProtocolReagentCount
// when none is.
ProtocolReagent FirstStockMissing(const CProtocolWorksheet& sheet, ReagentSet among = kEveryReagent);
// A reagent's name as its row on the page shows it (Macintosh text): a user
// reagent's own name, or "User reagent 1" (2) while it has none.
std::string ReagentName(const CProtocolWorksheet& sheet, ProtocolReagent r);

// How far the reagents exceed the reaction volume, in ul, as the water
// field shows the magnitude of its negative volume ("122.7" for -122.7);
// empty while the water is not negative. A volume beyond what a field
// shows is "more than 2147483647".
std::string ReagentExcess(const CProtocolWorksheet& sheet);

// x to the nearest tenth, the decimal always written (12 -> "12.0"); a
// negative x is "-" and the text of its magnitude.
std::string FormatTenths(double x);

// The master-mix volume of a per-tube volume: times the tubes, plus the
// extra fraction, as FormatTenths with blanks in front up to 6 characters.
std::string FormatMixVolume(const CProtocolWorksheet& sheet, double volume);

// The protocol of the protocol pop-up's item into `out` (1 hot start, 2
// magnesium titration with 7 tubes, 3 polymerase titration with 5 tubes;
// any other item writes nothing). The titrations count their own tubes
// while they write and the worksheet's count is back afterwards, also when
// writing fails.
void WriteProtocol(CProtocolWorksheet& sheet, int16_t item, CTextBuffer& out);

// The cycle-sequencing page's protocol.
void WriteCycleSequencingProtocol(const CProtocolWorksheet& sheet, CTextBuffer& out);

// Template stock and final of the cycle-sequencing page's template pop-up
// item (1 to 3); false for any other item.
bool CycleSequencingTemplate(int16_t item, float& stock, float& final);
