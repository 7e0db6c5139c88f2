/*
 * Checks the default values of the PCR reaction settings and of the stock solutions, and which
 * fields each command for restoring defaults touches. Cycling and Reagents flatten the numeric
 * settings into vectors, so that one comparison covers a whole group and also catches a field that
 * should have stayed the same. The concentration of Mg, the texts and the long value are checked
 * one by one.
 */
#include "converter/model/params/RXNParams.h"

#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> Cycling(const CPCRRXNParams& r) {
  return {r.GetDenatureTemp(), r.GetDenatureTime(), r.GetAnnealTemp(), r.GetAnnealTime(),
          r.GetExtendTemp(),   r.GetExtendTime(),   r.GetNumCycles()};
}

// Every 16-bit reagent field from primer 1 concentration to the protocol
// flag, in record order.
std::vector<int> Reagents(const CPCRRXNParams& r) {
  // The order matters: the sequencing test changes the expected values by their index in this
  // list, for example 7 for Taq and 11 for the reaction volume.
  return {r.GetPrimer1Conc(),        r.GetPrimer2Conc(),        r.GetTemplateConc(),    r.GetDATPConc(),
          r.GetDCTPConc(),           r.GetDGTPConc(),           r.GetDTTPConc(),        r.GetTaqConc(),
          r.GetPrimer1Stock(),       r.GetPrimer2Stock(),       r.GetTemplateStock(),   r.GetReactionVolume(),
          r.GetProtocolSetting1(),   r.GetProtocolSetting2(),   r.GetProtocolSetting3(), r.GetUserReagent1ValueA(),
          r.GetUserReagent1ValueB(), r.GetUserReagent2ValueA(), r.GetUserReagent2ValueB(), r.GetProtocolSetting4(),
          r.GetProtocolSetting5(),   r.GetProtocolSetting6(),   r.GetProtocolSetting7(), r.GetProtocolFlag()};
}

// Takes the getter as a member pointer, so one helper serves all the text fields that fill a
// Pascal string.
std::string Text(void (CPCRRXNParams::*get)(Str255) const, const CPCRRXNParams& r) {
  Str255 s;
  (r.*get)(s);
  return PStrToString(s);
}

const std::vector<int> kPCRReagents = {50, 50, 5, 200, 200, 200, 200, 25, 50, 50, 250, 100,
                                       1,  20, 1, 35,  0,   35,  0,   4,  4,  2,  2,   0};

TEST(RXNParams, PCRDefaults) {
  const CPCRRXNParams r;
  EXPECT_EQ(Cycling(r), (std::vector<int>{94, 20, 55, 20, 72, 30, 35}));
  EXPECT_EQ(Reagents(r), kPCRReagents);
  EXPECT_EQ(r.GetMgConcentration(), 1.0);
  EXPECT_EQ(r.GetSecondReal(), 50.0);
  EXPECT_EQ(Text(&CPCRRXNParams::GetUserReagent1Name, r), "User 1");
  EXPECT_EQ(Text(&CPCRRXNParams::GetUserReagent2Name, r), "User 2");
  EXPECT_EQ(Text(&CPCRRXNParams::GetText1, r), "");
  EXPECT_EQ(Text(&CPCRRXNParams::GetText2, r), "");
  EXPECT_EQ(r.GetLongValue(), 0);
}

// Fields from both groups are first moved away from their defaults. Restoring the cycling must
// leave Taq at 10 and Mg at 2.5; restoring the reagents then resets these, the first user name,
// the first text and the long value.
TEST(RXNParams, DefaultCommandsRestoreTheirOwnFieldsOnly) {
  CPCRRXNParams r;
  Str255 name;
  CopyCStringToPascal("Betaine", name);
  r.SetDenatureTemp(95);
  r.SetNumCycles(40);
  r.SetAnnealTemp(60);
  r.SetTaqConc(10);
  r.SetMgConcentration(2.5);
  r.SetUserReagent1Name(name);
  r.SetText1(name);
  r.SetText2(name);
  r.SetLongValue(7);

  r.SetDefaultCycling();
  EXPECT_EQ(Cycling(r), (std::vector<int>{94, 20, 55, 20, 72, 30, 35}));
  EXPECT_EQ(r.GetTaqConc(), 10);
  EXPECT_EQ(r.GetMgConcentration(), 2.5);

  r.SetDefaultReagents();
  EXPECT_EQ(Reagents(r), kPCRReagents);
  EXPECT_EQ(r.GetMgConcentration(), 1.0);
  EXPECT_EQ(Text(&CPCRRXNParams::GetUserReagent1Name, r), "User 1");
  EXPECT_EQ(Text(&CPCRRXNParams::GetText1, r), "");
  EXPECT_EQ(Text(&CPCRRXNParams::GetText2, r), "Betaine");  // only the constructor clears it
  EXPECT_EQ(r.GetLongValue(), 0);
}

TEST(RXNParams, SequencingDefaults) {
  CPCRRXNParams seq;
  seq.SetSequencingDefaults();
  EXPECT_EQ(Cycling(seq), (std::vector<int>{94, 20, 55, 20, 72, 30, 35}));
  std::vector<int> expected = kPCRReagents;
  // primer 1, primer 2, template, dATP, dCTP, dGTP, dTTP, Taq, primer 1 stock,
  // primer 2 stock, template stock, volume ...
  expected[0] = 60, expected[1] = 0, expected[2] = 50, expected[3] = 1, expected[4] = 1, expected[5] = 1;
  expected[6] = 0, expected[7] = 100, expected[8] = 0, expected[10] = 250, expected[11] = 10;
  EXPECT_EQ(Reagents(seq), expected);
  EXPECT_EQ(seq.GetMgConcentration(), 0.0);

  CPCRRXNParams cycle;
  cycle.SetCycleSequencingDefaults();
  // Starts again from the PCR values, so that nothing carries over from the sequencing case above.
  expected = kPCRReagents;
  expected[0] = 160, expected[1] = 0, expected[2] = 5, expected[3] = 0, expected[4] = 0, expected[5] = 0;
  expected[6] = 0, expected[7] = 0, expected[8] = 0, expected[10] = 100, expected[11] = 20, expected[13] = 0;
  EXPECT_EQ(Reagents(cycle), expected);
  EXPECT_EQ(cycle.GetMgConcentration(), 0.0);
}

TEST(RXNParams, StockSolutions) {
  CStockSolutions stocks;
  std::vector<int> values;
  // By index, 4 is the MgCl2 stock, 5 the Taq stock, 6 the buffer and 8 the ninth stock.
  for (int i = 0; i < CStockSolutions::kCount; ++i) values.push_back(stocks.GetValue(i));
  EXPECT_EQ(values, (std::vector<int>{10, 10, 10, 10, 25, 5, 10, 50, 50}));
  EXPECT_EQ(stocks.GetMgCl2Stock(), 25);
  EXPECT_EQ(stocks.GetTaqStock(), 5);

  stocks.SetBufferStock(20);
  stocks.SetNinthStock(7);
  const CStockSolutions copy(stocks);
  EXPECT_EQ(copy, stocks);
  EXPECT_EQ(copy.GetValue(6), 20);
  EXPECT_EQ(copy.GetValue(8), 7);
  // The copy was compared before this reset. Afterwards the changed buffer and ninth stock must be
  // back at 10 and 50, as in a newly built object.
  stocks.SetDefaults();
  EXPECT_EQ(stocks, CStockSolutions());
}

}  // namespace
