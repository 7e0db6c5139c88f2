// The DNA PCR document's scripting: its property tables read and set
// through the core suite's events, the senders the pages call (nothing sent
// for an unchanged value), the range checks of a script's set, the page
// events, feature elements and the property information of the set-data
// command.
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentAlerts.h"
#include "converter/documents/ProgramResources.h"
#include "converter/documents/RequestProtocol.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/Feature.h"
#include "platform/classlib/Scripting.h"
#include "platform/classlib/TApplication.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/TextUtils.h"

#include "platform/classlib/tests/ScriptEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every property a set reached, in order, with its value as a real.
struct SetRecord {
  DescType property;
  double value;
};

class TRecordingDocument : public TDNAPCRDocument {
 public:
  OSErr SetProperty(const AEDesc& value, DescType property) override {
    AEDesc real;
    double v = NAN;
    if (AECoerceDesc(&value, typeIEEE64BitFloatingPoint, &real) == noErr)
      v = bytes::DoubleFromHalves(bytes::GetHost32(real.data.data()), bytes::GetHost32(real.data.data() + 4));
    sets.push_back({property, v});
    return TDNAPCRDocument::SetProperty(value, property);
  }
  std::vector<SetRecord> sets;
};

class ScriptingApp : public TApplication {
 public:
  ScriptingApp() : TApplication(FourCharCode("PCR "), FourCharCode("PCR ")) {}
  // The page events go to the document scripts address, as the program's
  // application passes them on.
  void DoScriptCommand(CommandNumber command, const AppleEvent& event, AppleEvent& reply) override {
    if (gScriptDocument) gScriptDocument->DoScriptCommand(command, event, reply);
  }
};


AEDesc DoubleDesc(double v) {
  uint8_t b[8];
  bytes::PutHost32(b, bytes::DoubleLow(v));
  bytes::PutHost32(b + 4, bytes::DoubleHigh(v));
  AEDesc d;
  AECreateDesc(typeIEEE64BitFloatingPoint, b, 8, &d);
  return d;
}



class DNAPCRScripting : public ::testing::Test {
 protected:
  void SetUp() override {
    AEResetManager();
    InstallScriptingHandlers(app);
    InstallApplicationEventTable();
    doc = new TRecordingDocument;
    doc->IDNAPCRDocument();
    Str255 title;
    PStrFromBytes(title, "Design 1");
    doc->SetTitle(title);
    gScriptDocument = doc;
  }
  void TearDown() override {
    delete doc;
    AEResetManager();
  }

  AEDesc Property(DescType property) {
    AEDesc s;
    CreatePropertySpecifier(doc->GetObjectSpecifier(), property, &s);
    return s;
  }
  OSErr Send(AEEventClass c, AEEventID id, const std::vector<std::pair<AEKeyword, AEDesc>>& params) {
    return SendToSelf(c, id, params, reply);
  }
  OSErr Get(DescType property) { return Send(kAECoreSuite, kAEGetData, {{keyDirectObject, Property(property)}}); }
  OSErr Set(DescType property, const AEDesc& value) {
    return Send(kAECoreSuite, kAESetData, {{keyDirectObject, Property(property)}, {keyAEData, value}});
  }
  AEDesc Answer() {
    AEDesc d;
    AEGetParamDesc(&reply, keyDirectObject, typeWildCard, &d);
    return d;
  }
  double AnswerReal() {
    AEDesc d;
    EXPECT_EQ(AEGetParamDesc(&reply, keyDirectObject, typeIEEE64BitFloatingPoint, &d), noErr);
    return d.data.size() == 8 ? bytes::DoubleFromHalves(bytes::GetHost32(d.data.data()), bytes::GetHost32(d.data.data() + 4))
                              : NAN;
  }

  ScriptingApp app;
  TRecordingDocument* doc = nullptr;
  AppleEvent reply;
};

TEST_F(DNAPCRScripting, EveryGettablePropertyAnswersItsFieldInItsType) {
  CPCRParamRecord& p = *doc->GetParamRecord();
  p.fMinPrimerTm = 57.6;
  p.fMaxPrimerGC = 60.4;
  p.fSaltConcentration = 50.5;
  doc->CPCRRXNParams::SetDenatureTemp(-3);  // a 16-bit field is widened with its sign
  struct Case {
    const char* code;
    DescType type;
    double value;
  } cases[] = {
      {"minT", typeSInt32, 58},  // rounded when read
      {"maxG", typeSInt32, 60},
      {"NaCl", typeIEEE64BitFloatingPoint, 50.5},
      {"minL", typeSInt32, double(p.fMinPrimerLength)},
      {"mxAL", typeSInt32, double(p.fMaxAmpliconLength)},
      {"maxD", typeSInt32, double(p.fMaxDistanceFromEnd)},
      {"DTem", typeSInt32, -3},
      {"MgCo", typeIEEE64BitFloatingPoint, doc->GetMgConcentration()},
      {"RVol", typeSInt32, double(doc->GetReactionVolume())},
      {"rpl ", typeSInt32, 50},
      {"seql", typeSInt32, 0},
  };
  for (const Case& c : cases) {
    const char code[5] = {c.code[0], c.code[1], c.code[2], c.code[3], 0};
    ASSERT_EQ(Get(FourCharCode(code)), noErr) << c.code;
    EXPECT_EQ(Answer().descriptorType, c.type) << c.code;
    EXPECT_EQ(AnswerReal(), c.value) << c.code;
  }
  // 'seqf' of a document without an imported file is the Boolean false.
  ASSERT_EQ(Get(FourCharCode("seqf")), noErr);
  EXPECT_EQ(Answer().descriptorType, typeBoolean);
  EXPECT_EQ(Answer().data, std::vector<uint8_t>{0});
  // The properties without a getter are left to the class library's
  // document, which knows none of them.
  for (DescType code : {FourCharCode("REPT"), FourCharCode("AMBG"), FourCharCode("MTCH"), FourCharCode("%MCH"),
                        FourCharCode("3MCH"), DescType(0x32A1434D), DescType(0x32A1544D), FourCharCode("zzzz")})
    EXPECT_EQ(Get(code), errAENoSuchObject) << std::hex << code;
}

TEST_F(DNAPCRScripting, ScriptsSetValuesAndRefusedOnesLeaveTheDocumentAsItWas) {
  ASSERT_EQ(Set(FourCharCode("minT"), LongDesc(50)), noErr);
  EXPECT_EQ(double(doc->GetParamRecord()->fMinPrimerTm), 50.0);  // stored as a real
  ASSERT_EQ(Set(FourCharCode("minT"), DoubleDesc(51.0)), noErr);  // coerced to a long first
  EXPECT_EQ(double(doc->GetParamRecord()->fMinPrimerTm), 51.0);
  ASSERT_EQ(Set(FourCharCode("%MCH"), LongDesc(1)), noErr);
  EXPECT_EQ(doc->GetMaxPercentMatch(), 1.0);
  ASSERT_EQ(Set(FourCharCode("TAQ "), TextDesc("12")), noErr);
  EXPECT_EQ(doc->GetTaqConc(), 12);
  ASSERT_EQ(Set(FourCharCode("NaCl"), DoubleDesc(42.5)), noErr);
  EXPECT_EQ(doc->GetPCRResults()->GetSaltConcentration(), 42.5);  // the results follow
  EXPECT_EQ(doc->GetChangeCount(), 0);  // a document without a sequence never counts as changed

  const CPCRParamRecord& p = *doc->GetParamRecord();
  struct Case {
    const char* what;
    DescType property;
    AEDesc value;
    OSErr err;
  } refused[] = {
      {"a minimum Tm above the maximum", FourCharCode("minT"), LongDesc(int32_t(p.fMaxPrimerTm) + 5), paramErr},
      {"a negative length", FourCharCode("minL"), LongDesc(-1), paramErr},
      {"a distance below -1", FourCharCode("minD"), LongDesc(-2), paramErr},
      {"a match fraction above 1", FourCharCode("%MCH"), DoubleDesc(1.5), paramErr},
      {"a salt that is not finite", FourCharCode("NaCl"), DoubleDesc(INFINITY), paramErr},
      {"a reaction value past 16 bits", FourCharCode("DTem"), LongDesc(40000), paramErr},
      {"a negative volume", FourCharCode("RVol"), LongDesc(-5), paramErr},
      {"text that is no number", FourCharCode("minL"), TextDesc("abc"), errAECoercionFail},
      {"a list for a real", FourCharCode("MgCo"), [] {
         AEDesc list;
         AECreateList(nullptr, 0, false, &list);
         return list;
       }(), errAECoercionFail},
      {"a property nobody has", FourCharCode("zzzz"), LongDesc(1), errAENoSuchObject},
      {"a read-only property", FourCharCode("seql"), LongDesc(1), errAENoSuchObject},
  };
  for (Case& c : refused) {
    const CPCRParamRecord before = [&] {
      CPCRParamRecord copy;
      copy.CopyFrom(p);
      return copy;
    }();
    const int16_t volume = doc->GetReactionVolume(), temp = doc->GetDenatureTemp();
    const int32_t perLine = doc->GetResiduesPerLine();
    EXPECT_EQ(Set(c.property, c.value), c.err) << c.what;
    EXPECT_EQ(std::memcmp(&before.fSaltConcentration, &p.fSaltConcentration, sizeof(CExtendedDouble)), 0) << c.what;
    EXPECT_EQ(double(before.fMinPrimerTm), double(p.fMinPrimerTm)) << c.what;
    EXPECT_EQ(before.fMinPrimerLength, p.fMinPrimerLength) << c.what;
    EXPECT_EQ(before.fMinDistanceFromEnd, p.fMinDistanceFromEnd) << c.what;
    EXPECT_EQ(double(before.fMaxPercentMatch), double(p.fMaxPercentMatch)) << c.what;
    EXPECT_EQ(volume, doc->GetReactionVolume()) << c.what;
    EXPECT_EQ(temp, doc->GetDenatureTemp()) << c.what;
    EXPECT_EQ(perLine, doc->GetResiduesPerLine()) << c.what;
  }
  // A refused range says why.
  EXPECT_EQ(Set(FourCharCode("minL"), LongDesc(-1)), paramErr);
  AEDesc reason;
  ASSERT_EQ(AEGetParamDesc(&reply, keyErrorString, typeChar, &reason), noErr);
  EXPECT_EQ(std::string(reason.data.begin(), reason.data.end()), "The value is too small.");
}

TEST_F(DNAPCRScripting, EditorLayoutValuesAreClampedAndTheOneLineLayoutIsNotSettable) {
  // Bases per line into [10, 120], bases per block into [0, L].
  const struct {
    const char* code;
    int32_t value, perLine, perBlock;
  } cases[] = {
      {"rpl ", 0, 10, 10}, {"rpl ", 500, 120, 10}, {"rpb ", -1, 120, 0}, {"rpb ", 130, 120, 120}, {"rpl ", 40, 40, 40},
  };
  for (const auto& c : cases) {
    const char code[5] = {c.code[0], c.code[1], c.code[2], c.code[3], 0};
    ASSERT_EQ(Set(FourCharCode(code), LongDesc(c.value)), noErr) << c.code << c.value;
    EXPECT_EQ(doc->GetResiduesPerLine(), c.perLine) << c.code << c.value;
    EXPECT_EQ(doc->GetResiduesPerBlock(), c.perBlock) << c.code << c.value;
  }
  // The alignment's one-line layout stays what it is.
  doc->SetSingleLineLayout();
  EXPECT_EQ(Set(FourCharCode("rpl "), LongDesc(50)), errAENotModifiable);
  EXPECT_EQ(Set(FourCharCode("rpb "), LongDesc(10)), errAENotModifiable);
  EXPECT_EQ(doc->GetResiduesPerLine(), 100000);
  EXPECT_EQ(doc->GetResiduesPerBlock(), 0);
}

TEST_F(DNAPCRScripting, SendersSendOnlyChangedValuesAndThePrimerConcentrationFollows) {
  // The same optimal length sends nothing; another one sends one event that
  // stores it.
  const int32_t optimal = doc->GetOptimalPrimerLength();
  doc->SetOptimalPrimerLength(optimal);
  EXPECT_TRUE(doc->sets.empty());
  doc->SetOptimalPrimerLength(optimal + 1);
  ASSERT_EQ(doc->sets.size(), 1u);
  EXPECT_EQ(doc->sets[0].property, FourCharCode("optL"));
  EXPECT_EQ(doc->GetOptimalPrimerLength(), optimal + 1);

  // A minimum Tm of 57.6 reads back as 58: 58 sends nothing, 60 stores 60.0.
  doc->sets.clear();
  doc->GetParamRecord()->fMaxPrimerTm = 65.0;
  doc->GetParamRecord()->fOptimalPrimerTm = 62.0;
  doc->GetParamRecord()->fMinPrimerTm = 57.6;
  doc->SetMinPrimerTm(58);
  EXPECT_TRUE(doc->sets.empty());
  doc->SetMinPrimerTm(60);
  ASSERT_EQ(doc->sets.size(), 1u);
  EXPECT_EQ(double(doc->GetParamRecord()->fMinPrimerTm), 60.0);

  // Reaction fields compare as 16-bit values.
  doc->sets.clear();
  doc->SetNumCycles(doc->GetNumCycles());
  EXPECT_TRUE(doc->sets.empty());

  // 'Pri1' from 50 to 100 with a reverse primer concentration of 50: the
  // 'Pri1' event, then a 'DNAc' event with 75.0; the results take 75.0.
  doc->CPCRRXNParams::SetPrimer1Conc(50);
  doc->GetParamRecord()->fReversePrimerConcentration = 50;
  doc->GetParamRecord()->fDNAConcentration = 50.0;
  doc->sets.clear();
  doc->SetPrimer1Conc(100);
  ASSERT_EQ(doc->sets.size(), 2u);
  EXPECT_EQ(doc->sets[0].property, FourCharCode("Pri1"));
  EXPECT_EQ(doc->sets[0].value, 100.0);
  EXPECT_EQ(doc->sets[1].property, FourCharCode("DNAc"));
  EXPECT_EQ(doc->sets[1].value, 75.0);
  EXPECT_EQ(doc->GetPrimer1Conc(), 100);
  EXPECT_EQ(doc->GetDNAConcentration(), 75.0);
  EXPECT_EQ(doc->GetPCRResults()->GetOligoConcentration(), 75.0);
  // 'Pri2' to the value that gives the same mean: the oligo concentration
  // is not sent again, but the results still take it.
  doc->sets.clear();
  doc->GetParamRecord()->fForwardPrimerConcentration = 100;
  doc->SetPrimer2Conc(50 + 1);
  doc->SetPrimer2Conc(50);
  ASSERT_GE(doc->sets.size(), 1u);
  EXPECT_EQ(doc->sets[0].property, FourCharCode("Pri2"));

  // A set made by a sender is undone like a script's.
  doc->sets.clear();
  const int32_t before = doc->GetMaxPrimerLength();
  doc->SetMaxPrimerLength(before + 2);
  ASSERT_NE(app.GetLastCommand(), nullptr);
  EXPECT_EQ(app.GetLastCommand()->GetCommandNumber(), cSetProperty);
  app.GetLastCommand()->Undo();
  EXPECT_EQ(doc->GetMaxPrimerLength(), before);
}

TEST_F(DNAPCRScripting, PropertyInformationOfTheSetDataCommand) {
  ScriptPropertyInfo info;
  doc->GetPropertyInfo(FourCharCode("minT"), info);
  EXPECT_EQ(info.command, 215);
  EXPECT_TRUE(info.canUndo);
  EXPECT_TRUE(info.causesChange);
  EXPECT_EQ(info.notify, doc);
  doc->GetPropertyInfo(FourCharCode("seqf"), info);
  EXPECT_EQ(info.command, 9004);
  EXPECT_FALSE(info.canUndo);
  // 'seqf' set to anything but an alias only unlocks the sequence.
  const std::string bases = DesignTemplate(80);
  doc->GetPCRResults()->SetSequenceText(bases.data(), 80);
  doc->GetPCRResults()->SetLocked(true);
  ASSERT_EQ(Set(FourCharCode("seqf"), LongDesc(0)), noErr);
  EXPECT_FALSE(doc->GetPCRResults()->IsLocked());
  EXPECT_EQ(doc->GetPCRResults()->GetLength(), 80);
}

TEST_F(DNAPCRScripting, PageEventsShowTheirPages) {
  for (CommandNumber command = kFirstPageCommand; command <= kLastPageCommand; ++command) {
    doc->SendPageCommand(command);
    EXPECT_EQ(doc->GetCurrentPage(), command - kFirstPageCommand) << command;
  }
  EXPECT_THROW(doc->SendPageCommand(8007), Failure);
  // A menu's page command goes the same way.
  EXPECT_TRUE(doc->DoMenuCommand(8002));
  EXPECT_EQ(doc->GetCurrentPage(), 2);
}

TEST_F(DNAPCRScripting, CreateElementMakesFeaturesOfTheNamedKind) {
  const std::string bases = DesignTemplate(200);
  doc->GetPCRResults()->SetSequenceText(bases.data(), 200);
  AEDesc self = doc->GetObjectSpecifier();
  struct Case {
    const char* data;  // null: no 'data'
    uint32_t kind;
  } cases[] = {{"ORF", kOrfFeatureKind},     {"primer", kSiteFeatureKind},   {nullptr, kSiteFeatureKind},
               {"Underline", kUnderlineFeatureKind}, {"IGNORE", kIgnoreFeatureKind}};
  for (const Case& c : cases) {
    AEDesc properties;
    AECreateList(nullptr, 0, true, &properties);
    AEDesc start = LongDesc(40), stop = LongDesc(90);
    AEPutKeyDesc(&properties, kFeatureStartProperty, &start);
    AEPutKeyDesc(&properties, kFeatureStopProperty, &stop);
    std::vector<std::pair<AEKeyword, AEDesc>> params{
        {keyAEObjectClass, TypeDesc(kFeatureClass)}, {keyAEInsertHere, self}, {keyAEPropData, properties}};
    if (c.data) params.push_back({keyAEData, TextDesc(c.data)});
    const int32_t before = doc->CountElements(kFeatureClass);
    ASSERT_EQ(Send(kAECoreSuite, kAECreateElement, params), noErr) << (c.data ? c.data : "none");
    EXPECT_EQ(doc->CountElements(kFeatureClass), before + 1);
    const TFeature* made = doc->GetSequence()->GetSelectedFeature();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetKind(), c.kind) << (c.data ? c.data : "none");
    EXPECT_EQ(made->GetStart(), 40);
  }
  // Another class makes nothing.
  const int32_t before = doc->CountElements(kFeatureClass);
  ASSERT_EQ(Send(kAECoreSuite, kAECreateElement, {{keyAEObjectClass, TypeDesc(FourCharCode("cwin"))}, {keyAEInsertHere, self}}),
            noErr);
  EXPECT_EQ(doc->CountElements(kFeatureClass), before);
  // The features are the document's elements, reached by position.
  AEDesc first;
  CreateIndexSpecifier(self, kFeatureClass, 1, &first);
  AEDesc start;
  CreatePropertySpecifier(first, kFeatureStartProperty, &start);
  ASSERT_EQ(Send(kAECoreSuite, kAEGetData, {{keyDirectObject, start}}), noErr);
  AEDesc past;
  CreateIndexSpecifier(self, kFeatureClass, before + 1, &past);
  CreatePropertySpecifier(past, kFeatureStartProperty, &start);
  EXPECT_EQ(Send(kAECoreSuite, kAEGetData, {{keyDirectObject, start}}), errAENoSuchObject);
}

// A place a script gives a feature (made, or its start or stop set) must
// lie on the sequence: a place below 1 or past the last base is refused
// with paramErr and words that say where it lies, and so is a place given
// whole in one event and turned round (its start after its stop); nothing
// then changes (a made feature is not kept; the design's target stays its
// target, with its amplicon request). A feature made without a place, or
// given one end, is taken, lying at 0 for the script to place.
TEST_F(DNAPCRScripting, APlaceOffTheSequenceIsRefusedWhereItIsGiven) {
  const std::string bases = DesignTemplate(200);
  doc->GetPCRResults()->SetSequenceText(bases.data(), 200);
  CDNAObj& sequence = *doc->GetSequence();
  sequence.SetTarget(60, 120);
  AEDesc self = doc->GetObjectSpecifier();
  const auto make = [&](const char* kind, std::vector<std::pair<DescType, int32_t>> places) {
    AEDesc properties;
    AECreateList(nullptr, 0, true, &properties);
    for (const auto& [code, value] : places) {
      AEDesc v = LongDesc(value);
      AEPutKeyDesc(&properties, code, &v);
    }
    return Send(kAECoreSuite, kAECreateElement,
                {{keyAEObjectClass, TypeDesc(kFeatureClass)}, {keyAEInsertHere, self}, {keyAEPropData, properties},
                 {keyAEData, TextDesc(kind)}});
  };
  const std::string past = "The place 25,001 lies past the end of the sequence, whose last base is 200.";
  const std::string before = "The place 0 lies before the first base of the sequence.";
  struct Case {
    const char* kind;
    std::vector<std::pair<DescType, int32_t>> places;
    const char* words;  // none: taken
  } cases[] = {
      {"required", {{kFeatureStartProperty, 25001}, {kFeatureStopProperty, 25200}}, past.c_str()},
      {"required", {{kFeatureStartProperty, 150}, {kFeatureStopProperty, 201}},
       "The place 201 lies past the end of the sequence, whose last base is 200."},
      {"ignore", {{kFeatureStartProperty, 0}, {kFeatureStopProperty, 10}}, before.c_str()},
      {"ignore", {{kFeatureStartProperty, -5}, {kFeatureStopProperty, 10}},
       "The place -5 lies before the first base of the sequence."},
      {"required", {{kFeatureStartProperty, 150}, {kFeatureStopProperty, 101}},
       "The place 150..101 is turned round: its start lies after its stop."},
      {"ignore", {{kFeatureStopProperty, 10}, {kFeatureStartProperty, 20}},
       "The place 20..10 is turned round: its start lies after its stop."},
      {"underline", {{kFeatureStartProperty, 30}, {kFeatureStopProperty, 29}},
       "The place 30..29 is turned round: its start lies after its stop."},
      {"site", {{kFeatureStartProperty, 200}}, nullptr},  // a site at the last base
      {"ignore", {{kFeatureStartProperty, 1}, {kFeatureStopProperty, 200}}, nullptr},
      {"ignore", {{kFeatureStartProperty, 7}, {kFeatureStopProperty, 7}}, nullptr},
      {"site", {}, nullptr},  // a mark made without a place, for the script to place
      {"orf", {}, nullptr},
      {"orf", {{kFeatureStartProperty, 10}}, nullptr},  // its stop to come
      {"ignore", {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << (c.words ? c.words : "taken"));
    const int32_t features = doc->CountElements(kFeatureClass);
    const OSErr answered = make(c.kind, c.places);
    AEDesc words;
    const bool said = AEGetParamDesc(&reply, keyErrorString, typeChar, &words) == noErr;
    if (!c.words) {
      EXPECT_EQ(answered, noErr);
      EXPECT_FALSE(said);
      EXPECT_EQ(doc->CountElements(kFeatureClass), features + 1);
      continue;
    }
    EXPECT_EQ(answered, paramErr);
    ASSERT_TRUE(said);
    EXPECT_EQ(std::string(words.data.begin(), words.data.end()), c.words);
    EXPECT_EQ(doc->CountElements(kFeatureClass), features);
    int32_t start = 0, stop = 0;
    sequence.GetTargetRange(start, stop, 1);
    EXPECT_EQ(start, 60);
    EXPECT_EQ(stop, 120);
    EXPECT_EQ(sequence.CountTargets(), 1);
    EXPECT_EQ(sequence.CountAmpliconRequests(), 1);
  }

  // 'ftst' and 'ften' of a feature: a place on the sequence is taken, one
  // off it refused with the feature as it was.
  AEDesc target;
  CreateIndexSpecifier(self, kFeatureClass, doc->CountElements(kFeatureClass), &target);
  for (int32_t i = 1; i <= doc->CountElements(kFeatureClass); ++i) {
    if (sequence.GetFeatureAt(i)->GetKind() == kTargetFeatureKind) CreateIndexSpecifier(self, kFeatureClass, i, &target);
  }
  const auto set = [&](DescType property, int32_t value) {
    AEDesc where;
    CreatePropertySpecifier(target, property, &where);
    return Send(kAECoreSuite, kAESetData, {{keyDirectObject, where}, {keyAEData, LongDesc(value)}});
  };
  EXPECT_EQ(set(kFeatureStopProperty, 201), paramErr);
  AEDesc words;
  ASSERT_EQ(AEGetParamDesc(&reply, keyErrorString, typeChar, &words), noErr);
  EXPECT_EQ(std::string(words.data.begin(), words.data.end()),
            "The place 201 lies past the end of the sequence, whose last base is 200.");
  EXPECT_EQ(set(kFeatureStartProperty, 0), paramErr);
  int32_t start = 0, stop = 0;
  sequence.GetTargetRange(start, stop, 1);
  EXPECT_EQ(std::make_pair(start, stop), std::make_pair(60, 120));
  EXPECT_EQ(set(kFeatureStopProperty, 200), noErr);
  EXPECT_EQ(set(kFeatureStartProperty, 1), noErr);
  sequence.GetTargetRange(start, stop, 1);
  EXPECT_EQ(std::make_pair(start, stop), std::make_pair(1, 200));
  // An end set on its own is taken even where it turns the place round for
  // a while (the target moved end by end).
  EXPECT_EQ(set(kFeatureStartProperty, 190), noErr);
  EXPECT_EQ(set(kFeatureStopProperty, 20), noErr);
  sequence.GetTargetRange(start, stop, 1);
  EXPECT_EQ(std::make_pair(start, stop), std::make_pair(190, 20));
  EXPECT_EQ(set(kFeatureStartProperty, 10), noErr);
  sequence.GetTargetRange(start, stop, 1);
  EXPECT_EQ(std::make_pair(start, stop), std::make_pair(10, 20));

  // A target made without a place is taken: it lies at 0..0, the design's
  // target, until the script places it, each end checked as it is given.
  const int32_t features = doc->CountElements(kFeatureClass);
  EXPECT_EQ(make("required", {}), noErr);
  EXPECT_EQ(doc->CountElements(kFeatureClass), features + 1);
  sequence.GetTargetRange(start, stop, 1);
  EXPECT_EQ(std::make_pair(start, stop), std::make_pair(0, 0));
  EXPECT_EQ(sequence.CountAmpliconRequests(), 1);
  CreateIndexSpecifier(self, kFeatureClass, features + 1, &target);
  for (int32_t i = 1; i <= doc->CountElements(kFeatureClass); ++i) {
    const TFeature* f = sequence.GetFeatureAt(i);
    if (f->GetKind() == kTargetFeatureKind && f->GetStart() == 0) CreateIndexSpecifier(self, kFeatureClass, i, &target);
  }
  EXPECT_EQ(set(kFeatureStopProperty, 201), paramErr);
  EXPECT_EQ(set(kFeatureStartProperty, 41), noErr);
  EXPECT_EQ(set(kFeatureStopProperty, 80), noErr);
  sequence.GetTargetRange(start, stop, 1);
  EXPECT_EQ(std::make_pair(start, stop), std::make_pair(41, 80));
}

// A search never takes a target or excluded region turned round or without
// a place: Find Primers says which, naming it, in the alert for the person
// and on standard error where a script asked for the search, and searches
// nothing until it is put right.
TEST_F(DNAPCRScripting, ASearchRefusesATargetOrRegionOutOfPlaceInWordsNamingIt) {
  RegisterProgramResources();
  const std::string bases = DesignTemplate(200);
  doc->GetPCRResults()->SetSequenceText(bases.data(), 200);
  doc->GetPCRResults()->SetStatus(CStatus::eShouldCalculate);
  AEDesc self = doc->GetObjectSpecifier();
  const auto make = [&](const char* kind) {
    AEDesc properties;
    AECreateList(nullptr, 0, true, &properties);
    return Send(kAECoreSuite, kAECreateElement,
                {{keyAEObjectClass, TypeDesc(kFeatureClass)}, {keyAEInsertHere, self}, {keyAEPropData, properties},
                 {keyAEData, TextDesc(kind)}});
  };
  const auto set = [&](int32_t index, DescType property, int32_t value) {
    AEDesc feature, where;
    CreateIndexSpecifier(self, kFeatureClass, index, &feature);
    CreatePropertySpecifier(feature, property, &where);
    return Send(kAECoreSuite, kAESetData, {{keyDirectObject, where}, {keyAEData, LongDesc(value)}});
  };
  const auto indexOf = [&](uint32_t kind) {
    for (int32_t i = 1; i <= doc->CountElements(kFeatureClass); ++i)
      if (doc->GetSequence()->GetFeatureAt(i)->GetKind() == kind) return i;
    return 0;
  };
  const auto idOf = [&](uint32_t kind) {
    return std::to_string(doc->GetSequence()->GetFeatureAt(indexOf(kind))->GetId());
  };
  // What one Find Primers says: the alert's words, none when it searched.
  const auto find = [&] {
    ClearRecordedAlerts();
    doc->FindPrimers();
    const auto& told = GetRecordedAlerts();
    if (told.empty()) return std::string("searched");
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].id, kSearchRefusedAlert);
    EXPECT_EQ(doc->GetPCRResults()->GetStatus(), CStatus::eShouldCalculate) << "nothing was searched";
    return MacRomanToUTF8(told[0].params[0]);
  };

  ASSERT_EQ(make("required"), noErr);
  const std::string target = idOf(kTargetFeatureKind);
  EXPECT_EQ(find(), "“Design 1” was not searched: its target (Feature-" + target +
                        ") has no place on the sequence yet, lying at 0..0. Give it its start and stop, then search "
                        "again.");
  ASSERT_EQ(set(indexOf(kTargetFeatureKind), kFeatureStartProperty, 150), noErr);
  EXPECT_EQ(find(), "“Design 1” was not searched: its target (Feature-" + target +
                        ") has no place on the sequence yet, lying at 150..0. Give it its start and stop, then search "
                        "again.");
  ASSERT_EQ(set(indexOf(kTargetFeatureKind), kFeatureStopProperty, 101), noErr);
  EXPECT_EQ(find(), "“Design 1” was not searched: its target at 150..101 (Feature-" + target +
                        ") is turned round, its start after its stop. Give it a start before its stop, then search "
                        "again.");
  // Where a script asked for the search, the words go to standard error.
  doc->SetSearchAskedByScript(true);
  ClearRecordedAlerts();
  testing::internal::CaptureStderr();
  doc->FindPrimers();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "OVXToXML: “Design 1” was not searched: its target at 150..101 (Feature-" + target +
                ") is turned round, its start after its stop. Give it a start before its stop, then search again.\n");
  EXPECT_TRUE(GetRecordedAlerts().empty());
  doc->SetSearchAskedByScript(false);
  ASSERT_EQ(set(indexOf(kTargetFeatureKind), kFeatureStartProperty, 60), noErr);

  ASSERT_EQ(make("ignore"), noErr);
  EXPECT_EQ(find(), "“Design 1” was not searched: its excluded region (Feature-" + idOf(kIgnoreFeatureKind) +
                        ") has no place on the sequence yet, lying at 0..0. Give it its start and stop, then search "
                        "again.");
  ASSERT_EQ(set(indexOf(kIgnoreFeatureKind), kFeatureStartProperty, 10), noErr);
  ASSERT_EQ(set(indexOf(kIgnoreFeatureKind), kFeatureStopProperty, 20), noErr);
  EXPECT_EQ(find(), "searched");
  EXPECT_EQ(doc->GetPCRResults()->GetStatus(), CStatus::eCalculating);
}

}  // namespace
