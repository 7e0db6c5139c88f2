// Reaction conditions of a PCR document (CPCRRXNParams) and the application's
// stock-solution concentrations (CStockSolutions).
//
// Both are plain records. The numbers are stored as entered; units are those
// of the pages that edit them (temperatures in degrees C, times in seconds,
// Mg in mM, the reaction volume in microlitres).
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>

// Apple-event property codes under which scripts get and set the reaction
// conditions.
inline constexpr OSType kRXNPropDenatureTemp = FourCharCode("DTem");
// Each code packs four characters into one 32-bit value. Scripts address the properties by these
// values, so changing a character breaks scripts that use the old one.
inline constexpr OSType kRXNPropDenatureTime = FourCharCode("DTim");
inline constexpr OSType kRXNPropAnnealTemp = FourCharCode("ATem");
inline constexpr OSType kRXNPropAnnealTime = FourCharCode("ATim");
inline constexpr OSType kRXNPropExtendTemp = FourCharCode("ETem");
inline constexpr OSType kRXNPropExtendTime = FourCharCode("ETim");
inline constexpr OSType kRXNPropNumCycles = FourCharCode("NumC");
inline constexpr OSType kRXNPropMgConcentration = FourCharCode("MgCo");
// Case matters: "Pri1" is the concentration of primer 1, while "pri1" further down is its stock.
inline constexpr OSType kRXNPropPrimer1Conc = FourCharCode("Pri1");
inline constexpr OSType kRXNPropPrimer2Conc = FourCharCode("Pri2");
// Differs from the template stock code "temp" only in its capital letter.
inline constexpr OSType kRXNPropTemplateConc = FourCharCode("Temp");
inline constexpr OSType kRXNPropDATPConc = FourCharCode("dATP");
inline constexpr OSType kRXNPropDCTPConc = FourCharCode("dCTP");
inline constexpr OSType kRXNPropDGTPConc = FourCharCode("dGTP");
inline constexpr OSType kRXNPropDTTPConc = FourCharCode("dTTP");
// The trailing space is part of the code, padding it to the required four characters.
inline constexpr OSType kRXNPropTaqConc = FourCharCode("TAQ ");
inline constexpr OSType kRXNPropPrimer1Stock = FourCharCode("pri1");
inline constexpr OSType kRXNPropPrimer2Stock = FourCharCode("pri2");
inline constexpr OSType kRXNPropTemplateStock = FourCharCode("temp");
inline constexpr OSType kRXNPropReactionVolume = FourCharCode("RVol");

// Holds the conditions of one reaction without checking or converting them. The defaults methods
// overlap: the constructor runs the cycling and reagent sets, and a sequencing set is then laid
// over the result. A set applied to an edited record therefore keeps the edits in the fields it
// does not assign.
class CPCRRXNParams {
 public:
  // All four texts empty, then the PCR cycling and reagent defaults.
  CPCRRXNParams();

  // Denaturation 94 C / 20 s, annealing 55 / 20, extension 72 / 30, 35 cycles.
  void SetDefaultCycling();
  // Every field from the Mg concentration to the long value to the PCR
  // defaults (text 2 is left alone).
  void SetDefaultReagents();
  // Reaction defaults of the sequencing-primer and cycle-sequencing
  // documents, applied over the PCR defaults; other fields keep their values.
  void SetSequencingDefaults();
  // Sets the four nucleotides, Taq and primer 2 to concentration 0, and also zeroes protocol
  // setting 2, which SetSequencingDefaults leaves alone.
  void SetCycleSequencingDefaults();

  // The numeric accessors from here on read and store the field as it is. The setters apply no
  // limits, so a caller that needs a range has to enforce it before the call.
  int16_t GetDenatureTemp() const { return fDenatureTemp; }
  void SetDenatureTemp(int16_t v) { fDenatureTemp = v; }
  int16_t GetDenatureTime() const { return fDenatureTime; }
  void SetDenatureTime(int16_t v) { fDenatureTime = v; }
  int16_t GetAnnealTemp() const { return fAnnealTemp; }
  void SetAnnealTemp(int16_t v) { fAnnealTemp = v; }
  int16_t GetAnnealTime() const { return fAnnealTime; }
  void SetAnnealTime(int16_t v) { fAnnealTime = v; }
  int16_t GetExtendTemp() const { return fExtendTemp; }
  void SetExtendTemp(int16_t v) { fExtendTemp = v; }
  int16_t GetExtendTime() const { return fExtendTime; }
  void SetExtendTime(int16_t v) { fExtendTime = v; }
  int16_t GetNumCycles() const { return fNumCycles; }
  void SetNumCycles(int16_t v) { fNumCycles = v; }
  // A double, unlike the other concentrations, so a fractional value such as 1.5 survives; the
  // int16_t setters would cut it to 1.
  double GetMgConcentration() const { return fMgConcentration; }
  void SetMgConcentration(double v) { fMgConcentration = v; }
  // Starts at 50.0 from SetDefaultReagents; neither sequencing set changes it.
  double GetSecondReal() const { return fSecondReal; }
  void SetSecondReal(double v) { fSecondReal = v; }
  int16_t GetPrimer1Conc() const { return fPrimer1Conc; }
  void SetPrimer1Conc(int16_t v) { fPrimer1Conc = v; }
  int16_t GetPrimer2Conc() const { return fPrimer2Conc; }
  void SetPrimer2Conc(int16_t v) { fPrimer2Conc = v; }
  int16_t GetTemplateConc() const { return fTemplateConc; }
  void SetTemplateConc(int16_t v) { fTemplateConc = v; }
  int16_t GetDATPConc() const { return fDATPConc; }
  void SetDATPConc(int16_t v) { fDATPConc = v; }
  int16_t GetDCTPConc() const { return fDCTPConc; }
  void SetDCTPConc(int16_t v) { fDCTPConc = v; }
  int16_t GetDGTPConc() const { return fDGTPConc; }
  void SetDGTPConc(int16_t v) { fDGTPConc = v; }
  int16_t GetDTTPConc() const { return fDTTPConc; }
  void SetDTTPConc(int16_t v) { fDTTPConc = v; }
  int16_t GetTaqConc() const { return fTaqConc; }
  void SetTaqConc(int16_t v) { fTaqConc = v; }
  // Both sequencing sets put this stock to 0, while the primer 2 stock keeps its earlier value.
  int16_t GetPrimer1Stock() const { return fPrimer1Stock; }
  void SetPrimer1Stock(int16_t v) { fPrimer1Stock = v; }
  int16_t GetPrimer2Stock() const { return fPrimer2Stock; }
  void SetPrimer2Stock(int16_t v) { fPrimer2Stock = v; }
  int16_t GetTemplateStock() const { return fTemplateStock; }
  void SetTemplateStock(int16_t v) { fTemplateStock = v; }
  int16_t GetReactionVolume() const { return fReactionVolume; }
  void SetReactionVolume(int16_t v) { fReactionVolume = v; }
  int16_t GetProtocolSetting1() const { return fProtocolSetting1; }
  void SetProtocolSetting1(int16_t v) { fProtocolSetting1 = v; }
  int16_t GetProtocolSetting2() const { return fProtocolSetting2; }
  void SetProtocolSetting2(int16_t v) { fProtocolSetting2 = v; }
  int16_t GetProtocolSetting3() const { return fProtocolSetting3; }
  void SetProtocolSetting3(int16_t v) { fProtocolSetting3 = v; }
  // Copies the name into the caller's buffer, which should be a full Str255: one length byte and
  // up to 255 characters.
  void GetUserReagent1Name(Str255 out) const;
  // Stores a copy, so the caller's string need not outlive the call.
  void SetUserReagent1Name(ConstStr255Param name);
  int16_t GetUserReagent1ValueA() const { return fUserReagent1ValueA; }
  void SetUserReagent1ValueA(int16_t v) { fUserReagent1ValueA = v; }
  int16_t GetUserReagent1ValueB() const { return fUserReagent1ValueB; }
  void SetUserReagent1ValueB(int16_t v) { fUserReagent1ValueB = v; }
  void GetUserReagent2Name(Str255 out) const;
  void SetUserReagent2Name(ConstStr255Param name);
  int16_t GetUserReagent2ValueA() const { return fUserReagent2ValueA; }
  void SetUserReagent2ValueA(int16_t v) { fUserReagent2ValueA = v; }
  int16_t GetUserReagent2ValueB() const { return fUserReagent2ValueB; }
  void SetUserReagent2ValueB(int16_t v) { fUserReagent2ValueB = v; }
  int16_t GetProtocolSetting4() const { return fProtocolSetting4; }
  void SetProtocolSetting4(int16_t v) { fProtocolSetting4 = v; }
  int16_t GetProtocolSetting5() const { return fProtocolSetting5; }
  void SetProtocolSetting5(int16_t v) { fProtocolSetting5 = v; }
  int16_t GetProtocolSetting6() const { return fProtocolSetting6; }
  void SetProtocolSetting6(int16_t v) { fProtocolSetting6 = v; }
  int16_t GetProtocolSetting7() const { return fProtocolSetting7; }
  void SetProtocolSetting7(int16_t v) { fProtocolSetting7 = v; }
  int16_t GetProtocolFlag() const { return fProtocolFlag; }
  void SetProtocolFlag(int16_t v) { fProtocolFlag = v; }
  void GetText1(Str255 out) const;
  void SetText1(ConstStr255Param text);
  void GetText2(Str255 out) const;
  void SetText2(ConstStr255Param text);
  // The one 32-bit integer in the record; passing it through an int16_t would lose values above
  // 32767.
  int32_t GetLongValue() const { return fLongValue; }
  void SetLongValue(int32_t v) { fLongValue = v; }

 private:
  // The fields have no initializers of their own. The constructor gives them values through the
  // two PCR defaults methods, so a new field must be added to one of those or to the constructor,
  // or it starts out indeterminate.
  int16_t fDenatureTemp;
  int16_t fDenatureTime;
  int16_t fAnnealTemp;
  int16_t fAnnealTime;
  int16_t fExtendTemp;
  int16_t fExtendTime;
  int16_t fNumCycles;
  double fMgConcentration;
  double fSecondReal;
  int16_t fPrimer1Conc;
  int16_t fPrimer2Conc;
  int16_t fTemplateConc;
  int16_t fDATPConc;
  int16_t fDCTPConc;
  int16_t fDGTPConc;
  int16_t fDTTPConc;
  int16_t fTaqConc;
  int16_t fPrimer1Stock;
  // Neither sequencing set assigns this, so it stays at 50 after construction even where the
  // primer 2 concentration becomes 0.
  int16_t fPrimer2Stock;
  int16_t fTemplateStock;
  int16_t fReactionVolume;
  int16_t fProtocolSetting1;
  // The only protocol setting that a sequencing set changes: 20 by default, 0 for cycle
  // sequencing.
  int16_t fProtocolSetting2;
  int16_t fProtocolSetting3;
  // Pascal strings held inside the record, so the implicit copy of the class duplicates the text
  // and shares no memory with the source.
  Str255 fUserReagent1Name;
  int16_t fUserReagent1ValueA;
  int16_t fUserReagent1ValueB;
  Str255 fUserReagent2Name;
  int16_t fUserReagent2ValueA;
  int16_t fUserReagent2ValueB;
  int16_t fProtocolSetting4;
  int16_t fProtocolSetting5;
  int16_t fProtocolSetting6;
  int16_t fProtocolSetting7;
  int16_t fProtocolFlag;
  // SetDefaultReagents empties this text, so restoring the reagent defaults discards what was
  // entered.
  Str255 fText1;
  // Emptied only by the constructor; it survives all the defaults methods.
  Str255 fText2;
  int32_t fLongValue;
};

// The nine stock concentrations of the application (18 bytes; the preference
// file keeps them big-endian in this order).
class CStockSolutions {
 public:
  // Sizes the value array and the defaults table and bounds the copy and comparison, so a tenth
  // stock would also change the 18-byte record (9 × 2 bytes).
  static constexpr int kCount = 9;

  // A new object already holds the defaults, so reading it before any setter gives defined values.
  CStockSolutions() { SetDefaults(); }
  // Needs no SetDefaults first, since CopyFrom overwrites all nine values.
  CStockSolutions(const CStockSolutions& other) { CopyFrom(other); }
  CStockSolutions& operator=(const CStockSolutions& other) {
    CopyFrom(other);
    return *this;
  }

  // 10, 10, 10, 10, 25, 5, 10, 50, 50.
  void SetDefaults();
  void CopyFrom(const CStockSolutions& other);
  bool operator==(const CStockSolutions& other) const;

  // The named accessors are fixed positions in the array that GetValue and SetValue index. Moving
  // a name to another index would make it read a different stock from existing preference data.
  int16_t GetDATPStock() const { return fValues[0]; }
  void SetDATPStock(int16_t v) { fValues[0] = v; }
  int16_t GetDCTPStock() const { return fValues[1]; }
  void SetDCTPStock(int16_t v) { fValues[1] = v; }
  int16_t GetDGTPStock() const { return fValues[2]; }
  void SetDGTPStock(int16_t v) { fValues[2] = v; }
  int16_t GetDTTPStock() const { return fValues[3]; }
  void SetDTTPStock(int16_t v) { fValues[3] = v; }
  // Index 4 comes right after the four nucleotides; its default is 25.
  int16_t GetMgCl2Stock() const { return fValues[4]; }
  void SetMgCl2Stock(int16_t v) { fValues[4] = v; }
  int16_t GetTaqStock() const { return fValues[5]; }
  void SetTaqStock(int16_t v) { fValues[5] = v; }
  int16_t GetBufferStock() const { return fValues[6]; }
  void SetBufferStock(int16_t v) { fValues[6] = v; }
  // The name counts from one, the index from zero: the eighth stock is fValues[7].
  int16_t GetEighthStock() const { return fValues[7]; }
  void SetEighthStock(int16_t v) { fValues[7] = v; }
  int16_t GetNinthStock() const { return fValues[8]; }
  void SetNinthStock(int16_t v) { fValues[8] = v; }

  // The nine values in record order (index 0 .. 8), for the preference
  // file's stream form.
  int16_t GetValue(int index) const { return fValues[index]; }
  // The index is not checked here or in GetValue, so the caller must keep it within 0..8.
  void SetValue(int index, int16_t v) { fValues[index] = v; }

 private:
  // Has no initializer; the constructors fill it through SetDefaults or CopyFrom.
  int16_t fValues[kCount];
};
