// The protocol pages' arithmetic: the volumes of the default reaction (the
// water against single-precision arithmetic written out here), the tenths
// and master-mix texts, and the protocols as bytes worked out by hand from
// the defaults: 100 ul, 1 tube, 20 % extra, so every master-mix volume is
// the per-tube volume times 1.2.
#include "converter/notebook/ProtocolArithmetic.h"

#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The reaction record's and the stock record's defaults as the page shows
// them: stocks 10 (nucleotides, buffer), 50 (primers), 5 (polymerase),
// 25 (MgCl2), 250 (template), 35 (user reagents); finals 200, 50, 25, 1.0,
// 5 and 0.
ProtocolFieldValues Defaults() {
  ProtocolFieldValues v;
  v.reactionVolume = 100;
  v.tubes = 1;
  v.extraPercent = 20;
  v.bufferStock = 10;
  v.stock = {10, 10, 10, 10, 50, 50, 5, 25, 250, 35, 35};
  v.final = {200, 200, 200, 200, 50, 50, 25, 1.0f, 5, 0, 0};
  return v;
}

CProtocolWorksheet Calculated(const ProtocolFieldValues& v, ProtocolPageKind kind = ProtocolPageKind::kPCR,
                              const char* user1 = "User 1") {
  CProtocolWorksheet sheet;
  Str255 name1, name2;
  PStrFromBytes(name1, user1);
  PStrFromBytes(name2, "User 2");
  CalculateVolumes(sheet, v, name1, name2, kind);
  return sheet;
}

std::string Text(CProtocolWorksheet& sheet, int16_t item) {
  CTextBuffer out;
  WriteProtocol(sheet, item, out);
  return std::string(out.GetBytes(), size_t(out.GetLength()));
}

const std::string kClosing =
    " ul of master mix to each tube.  Mix.  Overlay with oil.  Heat to 95\xA1, cool to 85\xA1 for 5 min, then add ";
const std::string kTaqClosing = " ul of Taq polymerase to each tube.  Cool to 55\xA1.  Then perform standard cycling.\r";

}  // namespace

TEST(ProtocolVolumes, DefaultsShowTheReactionsVolumes) {
  CProtocolWorksheet sheet = Calculated(Defaults());
  const std::array<std::string, 13> shown = ShownVolumes(sheet);
  const std::array<std::string, 13> want = {"10.0", "2.0", "2.0", "2.0", "2.0",  "0.1", "0.1",
                                            "0.5",  "4.0", "2.0", "0.00", "0.00", "75.3"};
  EXPECT_EQ(shown, want);
  // The water loses each volume in single precision, in the page's order.
  float water = 100.0f - 10.0f;
  for (float v : {2.0f, 2.0f, 2.0f, 2.0f, 0.1f, 0.1f, 0.5f, 4.0f, 2.0f, 0.0f, 0.0f}) water -= v;
  EXPECT_EQ(sheet.GetSlot(CProtocolWorksheet::kWaterSlot), water);
  EXPECT_EQ(sheet.GetSlot(CProtocolWorksheet::kExtraSlot), 0.2f);

  // The sequencing-primer page takes the nucleotides without the factor
  // 1000: 100 x 2 / 10 = 20.
  ProtocolFieldValues seq = Defaults();
  seq.final[kDATP] = 2;
  CProtocolWorksheet sequencing = Calculated(seq, ProtocolPageKind::kSequencingPrimer);
  EXPECT_EQ(ShownVolumes(sequencing)[1], "20.0");
  EXPECT_EQ(ShownVolumes(sequencing)[5], "0.1");
}

// A stock of 0 leaves its volume blank, out of the water and out of the
// texts; reagents beyond the reaction volume leave negative water, written
// as "-" and its magnitude in the field and in the text.
TEST(ProtocolVolumes, ZeroStockAndNegativeWater) {
  ProtocolFieldValues v = Defaults();
  v.reactionVolume = 10;
  v.extraPercent = 0;
  v.stock[kDATP] = 0;
  v.stock[kTemplate] = 1;
  v.final[kTemplate] = 20;  // 200 ul of template in 10 ul
  v.final[kUserReagent1] = 7;
  CProtocolWorksheet sheet = Calculated(v, ProtocolPageKind::kPCR, "BSA");
  const std::array<std::string, 13> shown = ShownVolumes(sheet);
  const std::array<std::string, 13> want = {"1.0",  "",      "0.2",   "0.2",  "0.2",  "0.01",  "0.01",
                                            "0.05", "0.4",   "200.0", "2.0",  "0.00", "-194.1"};
  EXPECT_EQ(shown, want);
  EXPECT_EQ(Text(sheet, 1),
            "Hot-Start PCR Amplification Protocol\r\r"
            "Make up Master Mix as follows:\r"
            "     -194.1 ul of Sterile H2O\r"
            "        1.0 ul of Buffer Stock Solution\r"
            "        0.4 ul of MgCl2 Stock Solution\r"
            "        0.2 ul of dCTP Stock Solution\r"
            "        0.2 ul of dGTP Stock Solution\r"
            "        0.2 ul of dTTP Stock Solution\r"
            "        0.0 ul of forward primer Stock Solution\r"
            "        0.0 ul of reverse primer Stock Solution\r"
            "      200.0 ul of template DNA Stock Solution\r"
            "        2.0 ul of BSA\r"
            "\r"
            "Pipette 9.9" +
                kClosing + "0.1" + kTaqClosing);

  ProtocolFieldValues noBuffer = Defaults();
  noBuffer.bufferStock = 0;
  CProtocolWorksheet blank = Calculated(noBuffer);
  EXPECT_EQ(ShownVolumes(blank)[0], "");
  EXPECT_EQ(ShownVolumes(blank)[12], "85.3");
  EXPECT_EQ(Text(blank, 1).find("Buffer"), std::string::npos);
}

// How far the reagents exceed the reaction volume: the magnitude of a
// negative water volume as its field shows it, nothing for water of 0 or
// more, and no digits a field cannot show.
TEST(ProtocolVolumes, ReagentExcess) {
  const struct {
    float water;
    const char* excess;
  } cases[] = {{-122.7f, "122.7"}, {-194.05f, "194.1"}, {-0.004f, "0.00"}, {0, ""},
               {75.3f, ""},        {-3e9f, "more than 2147483647"}};
  for (const auto& c : cases) {
    CProtocolWorksheet sheet;
    sheet.SetSlot(CProtocolWorksheet::kWaterSlot, c.water);
    EXPECT_EQ(ReagentExcess(sheet), c.excess) << c.water;
  }
  ProtocolFieldValues v = Defaults();
  v.final[kTemplate] = 500;  // 200 ul of template in 100 ul
  EXPECT_EQ(ReagentExcess(Calculated(v)), "122.7");
  EXPECT_EQ(ReagentExcess(Calculated(Defaults())), "");
}

TEST(ProtocolVolumes, TenthsAndMixVolumes) {
  const struct {
    double x;
    const char* text;
  } tenths[] = {{12, "12.0"}, {0, "0.0"}, {0.04, "0.0"}, {0.36, "0.4"}, {90.36, "90.4"},
                {99.5, "99.5"}, {-1.23, "-1.2"}, {-0.5, "-0.5"}, {1234.96, "1235.0"}};
  for (const auto& c : tenths) EXPECT_EQ(FormatTenths(c.x), c.text) << c.x;

  CProtocolWorksheet sheet;
  const struct {
    float tubes, extra;
    double volume;
    const char* text;
  } mixes[] = {{1, 0.2f, 75.3f, "  90.4"}, {7, 0.2f, 2, "  16.8"}, {1, 0, 0.1f, "   0.1"},
               {10, 0.5f, 100, "1500.0"}, {1, 0, -1.23, "  -1.2"}, {3, 0, 1000, "3000.0"}};
  for (const auto& c : mixes) {
    sheet.SetSlot(CProtocolWorksheet::kTubesSlot, c.tubes);
    sheet.SetSlot(CProtocolWorksheet::kExtraSlot, c.extra);
    EXPECT_EQ(FormatMixVolume(sheet, c.volume), c.text) << c.volume;
  }
}

TEST(ProtocolTexts, DefaultTexts) {
  CProtocolWorksheet sheet = Calculated(Defaults());
  const std::string mix =
      "        2.4 ul of dATP Stock Solution\r"
      "        2.4 ul of dCTP Stock Solution\r"
      "        2.4 ul of dGTP Stock Solution\r"
      "        2.4 ul of dTTP Stock Solution\r"
      "        0.1 ul of forward primer Stock Solution\r"
      "        0.1 ul of reverse primer Stock Solution\r"
      "        2.4 ul of template DNA Stock Solution\r";
  const struct {
    int16_t item;
    std::string text;
  } cases[] = {
      {1,
       "Hot-Start PCR Amplification Protocol\r\r"
       "Make up Master Mix as follows:\r"
       "       90.4 ul of Sterile H2O\r"
       "       12.0 ul of Buffer Stock Solution\r"
       "        4.8 ul of MgCl2 Stock Solution\r" +
           mix + "\rPipette 99.5" + kClosing + "0.5" + kTaqClosing},
      // Seven tubes: 8.4 times each volume; the water less the 9 ul of the
      // titration, less the MgCl2 it replaces.
      {2,
       "Magnesium Titration Protocol\r\r"
       "Make up Master Mix as follows:\r"
       "      590.5 ul of Sterile H2O\r"
       "       84.0 ul of Buffer Stock Solution\r"
       "       16.8 ul of dATP Stock Solution\r"
       "       16.8 ul of dCTP Stock Solution\r"
       "       16.8 ul of dGTP Stock Solution\r"
       "       16.8 ul of dTTP Stock Solution\r"
       "        0.8 ul of forward primer Stock Solution\r"
       "        0.8 ul of reverse primer Stock Solution\r"
       "       16.8 ul of template DNA Stock Solution\r"
       "\r"
       "Prepare 7 tubes as follows:\r"
       "    Tube       H2O        100mM MgCl2\r"
       "     1         9.0          0.0\r"
       "     2         7.5          1.5\r"
       "     3         6.0          3.0\r"
       "     4         4.5          4.5\r"
       "     5         3.0          6.0\r"
       "     6         1.5          7.5\r"
       "     7         0.0          9.0\r"
       "\r\r"
       "Pipette 90.5" +
           kClosing + "0.5" + kTaqClosing},
      // Five tubes: 6 times each volume; the water less the 2 ul of enzyme
      // dilution, less the polymerase it replaces.
      {3,
       "Polymerase Titration Protocol\r\r"
       "Make up Master Mix as follows:\r"
       "      442.8 ul of Sterile H2O\r"
       "       60.0 ul of Buffer Stock Solution\r"
       "       24.0 ul of MgCl2 Stock Solution\r"
       "       12.0 ul of dATP Stock Solution\r"
       "       12.0 ul of dCTP Stock Solution\r"
       "       12.0 ul of dGTP Stock Solution\r"
       "       12.0 ul of dTTP Stock Solution\r"
       "        0.6 ul of forward primer Stock Solution\r"
       "        0.6 ul of reverse primer Stock Solution\r"
       "       12.0 ul of template DNA Stock Solution\r"
       "\r"
       "Now prepare 4 2-fold dilutions of Taq Polymerase in 1X buffer by adding 4 ul of enzyme to 4 ul of buffer, "
       "mixing, adding 4 ul of this diluted enzyme to 4 ul of buffer, etc.\r"
       "\r"
       "Pipette 98.0 ul of master mix to each of 5 tubes.  Mix.  Overlay with oil.  Heat to 95\xA1, cool to 85\xA1 "
       "for 5 min, then add  2 ul of Taq polymerase to the first tube, and 2 ul of each of the 4 dilutions to the "
       "other tubes.  Cool to 55\xA1.  Then perform standard cycling.\r"},
      {0, ""},
      {4, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(sheet, c.item), c.text) << c.item;
    // The titrations count their own tubes only while they write.
    EXPECT_EQ(sheet.GetSlot(CProtocolWorksheet::kTubesSlot), 1.0f) << c.item;
  }
}

// The cycle-sequencing page with its record's defaults (20 ul, no extra,
// template 5 from 100, primer 160 from a stock of 10) and one user reagent.
TEST(ProtocolTexts, CycleSequencing) {
  ProtocolFieldValues v = Defaults();
  v.reactionVolume = 20;
  v.extraPercent = 0;
  v.final = {0, 0, 0, 0, 160, 0, 0, 0, 5, 1, 0};
  v.stock[kForwardPrimer] = 10;
  v.stock[kTemplate] = 100;
  v.stock[kUserReagent1] = 10;
  CProtocolWorksheet sheet = Calculated(v, ProtocolPageKind::kCycleSequencing, "DMSO");
  CTextBuffer out;
  WriteCycleSequencingProtocol(sheet, out);
  EXPECT_EQ(std::string(out.GetBytes(), size_t(out.GetLength())),
            "Cycle Sequencing Protocol\r\r"
            "Mix the following:\r"
            "       14.7 ul of Sterile H2O\r"
            "        2.0 ul of Terminator RR premix\r"
            "        0.3 ul of Sequencing Primer Stock Solution\r"
            "        1.0 ul of Template DNA Stock Solution\r"
            "        2.0 ul of DMSO\r"
            "\r"
            "Mix.  Overlay with oil.  Perform 25 cycles as follows:\r     96\xA1"
            "C for 30 secs\r     50\xA1"
            "C for 15 secs\r     60\xA1"
            "C for 4 minutes\rthen hold at 4\xA1"
            "C. ");

  // No water line when the reagents fill the reaction.
  v.final[kTemplate] = 100;
  sheet = Calculated(v, ProtocolPageKind::kCycleSequencing);
  CTextBuffer full;
  WriteCycleSequencingProtocol(sheet, full);
  EXPECT_EQ(std::string(full.GetBytes(), size_t(full.GetLength())).find("H2O"), std::string::npos);

  const struct {
    int16_t item;
    bool known;
    float stock, final;
  } templates[] = {{1, true, 100, 5}, {2, true, 200, 25}, {3, true, 10, 2.5f}, {0, false, 0, 0}, {4, false, 0, 0}};
  for (const auto& c : templates) {
    float stock = 0, final = 0;
    EXPECT_EQ(CycleSequencingTemplate(c.item, stock, final), c.known) << c.item;
    EXPECT_EQ(stock, c.stock);
    EXPECT_EQ(final, c.final);
  }
}

// A titration that fails while it writes (the buffer full) still gives the
// worksheet its own tube count back.
TEST(ProtocolTexts, TubeCountComesBackAfterAFailure) {
  ProtocolFieldValues v = Defaults();
  v.tubes = 3;
  CProtocolWorksheet sheet = Calculated(v);
  for (int16_t item : {2, 3}) {
    CTextBuffer out;
    const std::string filler(size_t(CTextBuffer::kMaxLength - 100), 'x');
    out.AppendCString(filler.c_str());
    EXPECT_ANY_THROW(WriteProtocol(sheet, item, out)) << item;
    EXPECT_EQ(sheet.GetSlot(CProtocolWorksheet::kTubesSlot), 3.0f) << item;
  }
}
