// The DNA PCR document's scripting: its properties, the senders the pages
// call, its feature elements and its script commands.
//
// Every value a page changes travels as a set-data event that this program
// sends to itself ('core'/'setd', no reply, direct object the property of
// this document), so that it is recorded and undone like a script's set.
// The property tables below say how each code is read and stored:
//   long      a 32-bit field of the search parameters, as it stands
//   rounded   a real field read as a whole number (0.5 added, truncated),
//             stored as the real of the value set
//   real      a real field read and set as 'doub'
//   rxn       a 16-bit reaction field, read widened to 'long'
// Properties without a getter ('REPT', 'AMBG', 'MTCH', '%MCH', '3MCH' and
// the two self-complementarity codes) are answered by the class library's
// document, which knows none of them.
#include "converter/documents/DNAPCRCommands.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentNotebook.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/DNAObj.h"
#include "converter/model/sequence/Feature.h"
#include "converter/documents/RequestProtocol.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/TEditText.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TApplication.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TextUtils.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr CommandNumber kImportCommand = 9004;
constexpr DescType kSequenceFileProperty = FourCharCode("seqf");
constexpr DescType kSequenceNameProperty = FourCharCode("seqn");
constexpr DescType kSequenceLengthProperty = FourCharCode("seql");
constexpr DescType kSwapPagesProperty = FourCharCode("sWaP");
constexpr DescType kResiduesPerLineProperty = FourCharCode("rpl ");
constexpr DescType kResiduesPerBlockProperty = FourCharCode("rpb ");
constexpr DescType typeAlias = FourCharCode("alis");

// The two self-complementarity codes: "2", the degree sign (0xA1), then
// "CM" or "TM".
constexpr DescType kSelfConsecutiveProperty = 0x32A1434D;
constexpr DescType kSelfTotalProperty = 0x32A1544D;

enum class Kind { kLong, kRounded, kReal };

struct ParamProperty {
  DescType code;
  Kind kind;
  int32_t CPCRParamRecord::*longField;
  CExtendedDouble CPCRParamRecord::*realField;
  bool gettable;
};

constexpr ParamProperty Long(const char (&code)[5], int32_t CPCRParamRecord::*field, bool gettable = true) {
  return {FourCharCode(code), Kind::kLong, field, nullptr, gettable};
}
constexpr ParamProperty Rounded(const char (&code)[5], CExtendedDouble CPCRParamRecord::*field) {
  return {FourCharCode(code), Kind::kRounded, nullptr, field, true};
}
constexpr ParamProperty Real(const char (&code)[5], CExtendedDouble CPCRParamRecord::*field, bool gettable = true) {
  return {FourCharCode(code), Kind::kReal, nullptr, field, gettable};
}

using R = CPCRParamRecord;
const ParamProperty kParamProperties[] = {
    Real("NaCl", &R::fSaltConcentration),
    Real("DNAc", &R::fDNAConcentration),
    Rounded("minG", &R::fMinPrimerGC),
    Rounded("maxG", &R::fMaxPrimerGC),
    Long("minL", &R::fMinPrimerLength),
    Long("maxL", &R::fMaxPrimerLength),
    Long("optL", &R::fOptimalPrimerLength),
    Rounded("minT", &R::fMinPrimerTm),
    Rounded("maxT", &R::fMaxPrimerTm),
    Rounded("optT", &R::fOptimalPrimerTm),
    Rounded("difT", &R::fMaxTmDifference),
    Long("gcCl", &R::fGCClampResidues),
    Long("REPT", &R::fMaxPrimerGRepeats, false),
    Long("AMBG", &R::fMaxAmbiguousResidues, false),
    Long("MTCH", &R::fMaxConsecutiveMatch, false),
    Real("%MCH", &R::fMaxPercentMatch, false),
    Long("3MCH", &R::fMax3PrimeConsecutiveMatch, false),
    {kSelfConsecutiveProperty, Kind::kLong, &R::fMaxConsecutiveBasePairs, nullptr, false},
    {kSelfTotalProperty, Kind::kLong, &R::fMaxTotalBasePairs, nullptr, false},
    Long("mnAL", &R::fMinAmpliconLength),
    Long("mxAL", &R::fMaxAmpliconLength),
    Rounded("mnAT", &R::fMinAmpliconTm),
    Rounded("mxAT", &R::fMaxAmpliconTm),
    Long("minD", &R::fMinDistanceFromEnd),
    Long("maxD", &R::fMaxDistanceFromEnd),
};

struct RxnProperty {
  DescType code;
  int16_t (CPCRRXNParams::*get)() const;
  void (CPCRRXNParams::*set)(int16_t);
};

using X = CPCRRXNParams;
const RxnProperty kRxnProperties[] = {
    {kRXNPropDenatureTemp, &X::GetDenatureTemp, &X::SetDenatureTemp},
    {kRXNPropDenatureTime, &X::GetDenatureTime, &X::SetDenatureTime},
    {kRXNPropAnnealTemp, &X::GetAnnealTemp, &X::SetAnnealTemp},
    {kRXNPropAnnealTime, &X::GetAnnealTime, &X::SetAnnealTime},
    {kRXNPropExtendTemp, &X::GetExtendTemp, &X::SetExtendTemp},
    {kRXNPropExtendTime, &X::GetExtendTime, &X::SetExtendTime},
    {kRXNPropNumCycles, &X::GetNumCycles, &X::SetNumCycles},
    {kRXNPropPrimer1Conc, &X::GetPrimer1Conc, &X::SetPrimer1Conc},
    {kRXNPropPrimer2Conc, &X::GetPrimer2Conc, &X::SetPrimer2Conc},
    {kRXNPropTemplateConc, &X::GetTemplateConc, &X::SetTemplateConc},
    {kRXNPropDATPConc, &X::GetDATPConc, &X::SetDATPConc},
    {kRXNPropDCTPConc, &X::GetDCTPConc, &X::SetDCTPConc},
    {kRXNPropDGTPConc, &X::GetDGTPConc, &X::SetDGTPConc},
    {kRXNPropDTTPConc, &X::GetDTTPConc, &X::SetDTTPConc},
    {kRXNPropTaqConc, &X::GetTaqConc, &X::SetTaqConc},
    {kRXNPropPrimer1Stock, &X::GetPrimer1Stock, &X::SetPrimer1Stock},
    {kRXNPropPrimer2Stock, &X::GetPrimer2Stock, &X::SetPrimer2Stock},
    {kRXNPropTemplateStock, &X::GetTemplateStock, &X::SetTemplateStock},
    {kRXNPropReactionVolume, &X::GetReactionVolume, &X::SetReactionVolume},
};

const ParamProperty* FindParam(DescType code) {
  for (const ParamProperty& p : kParamProperties)
    if (p.code == code) return &p;
  return nullptr;
}

const RxnProperty* FindRxn(DescType code) {
  for (const RxnProperty& p : kRxnProperties)
    if (p.code == code) return &p;
  return nullptr;
}

int32_t Rounded(double v) { return int32_t(std::trunc(v + 0.5)); }

// A value as a real: 'doub' as it stands, any other type coerced first.
OSErr DescriptorToDouble(const AEDesc& value, double* out) {
  AEDesc d;
  if (OSErr err = AECoerceDesc(&value, typeIEEE64BitFloatingPoint, &d)) return err;
  *out = bytes::DoubleFromHalves(bytes::GetHost32(d.data.data()), bytes::GetHost32(d.data.data() + 4));
  return noErr;
}

// A value as a long: 'long' as it stands, any other type coerced first.
OSErr DescriptorToLong(const AEDesc& value, int32_t* out) {
  AEDesc d;
  if (OSErr err = AECoerceDesc(&value, typeSInt32, &d)) return err;
  return AEGetLong(d, out);
}

OSErr MakeDouble(double v, AEDesc* result) {
  uint8_t b[8];
  bytes::PutHost32(b, bytes::DoubleLow(v));
  bytes::PutHost32(b + 4, bytes::DoubleHigh(v));
  return AECreateDesc(typeIEEE64BitFloatingPoint, b, 8, result);
}

// A real a field would refuse: below 0 is too small; one that is not
// finite counts as too large, as the whole record's check counts it.
void CheckReal(double v) {
  if (!std::isfinite(v)) FailValidation(kValueTooLarge);
  if (v < 0) FailValidation(kValueTooSmall);
}

}  // namespace

// ---- properties ----------------------------------------------------------------------

bool TDNAPCRDocument::ReadLongProperty(DescType property, int32_t& value) const {
  if (const ParamProperty* p = FindParam(property)) {
    if (!fParams) return false;
    if (p->kind == Kind::kLong) value = fParams->*(p->longField);
    else if (p->kind == Kind::kRounded) value = Rounded(fParams->*(p->realField));
    else return false;
    return true;
  }
  if (const RxnProperty* p = FindRxn(property)) {
    value = (this->*(p->get))();
    return true;
  }
  if (property == kResiduesPerLineProperty) {
    value = GetResiduesPerLine();
    return true;
  }
  if (property == kResiduesPerBlockProperty) {
    value = GetResiduesPerBlock();
    return true;
  }
  return false;
}

OSErr TDNAPCRDocument::GetProperty(AEDesc& reply, DescType property) const {
  if (const ParamProperty* p = FindParam(property); p && p->gettable && fParams) {
    if (p->kind == Kind::kReal) return MakeDouble(fParams->*(p->realField), &reply);
    int32_t v = 0;
    ReadLongProperty(property, v);
    return AECreateLongDesc(v, &reply);
  }
  if (property == kRXNPropMgConcentration) return MakeDouble(GetMgConcentration(), &reply);
  if (FindRxn(property) || property == kResiduesPerLineProperty || property == kResiduesPerBlockProperty) {
    int32_t v = 0;
    ReadLongProperty(property, v);
    return AECreateLongDesc(v, &reply);
  }
  if (property == kSequenceFileProperty) {
    AliasHandle alias = GetSequenceFileAlias();
    if (!alias) return AECreateBooleanDesc(false, &reply);
    return AECreateDesc(typeAlias, *alias, GetHandleSize(alias), &reply);
  }
  if (property == kSequenceNameProperty) {
    Str255 name;
    GetSequenceName(name);
    return AECreateTextDesc(name, &reply);
  }
  if (property == kSequenceLengthProperty) return AECreateLongDesc(fResults ? fResults->GetLength() : 0, &reply);
  return TOVDocument::GetProperty(reply, property);
}

OSErr TDNAPCRDocument::SetProperty(const AEDesc& value, DescType property) {
  if (const ParamProperty* p = FindParam(property); p && fParams) {
    // The change is made on a copy and checked as the pages check a whole
    // record, so that a refused value leaves the document as it was.
    CPCRParamRecord changed;
    changed.CopyFrom(*fParams);
    if (p->kind == Kind::kReal) {
      double v = 0;
      if (OSErr err = DescriptorToDouble(value, &v)) return err;
      CheckReal(v);
      if (property == FourCharCode("%MCH") && v > 1) FailValidation(kValueTooLarge);
      changed.*(p->realField) = v;
    } else {
      int32_t v = 0;
      if (OSErr err = DescriptorToLong(value, &v)) return err;
      // Counts and limits are never negative (the distances use -1 for no
      // limit, which the record's check allows).
      const bool distance = property == FourCharCode("minD") || property == FourCharCode("maxD");
      if (v < (distance ? -1 : 0)) FailValidation(kValueTooSmall);
      if (p->kind == Kind::kLong) changed.*(p->longField) = v;
      else changed.*(p->realField) = double(v);
    }
    if (int16_t code = changed.ValidationCode(); code != CPCRParamRecord::kValid) FailValidation(code);
    fParams->CopyFrom(changed);
    if (property == FourCharCode("NaCl") && fResults) fResults->SetSaltConcentration(GetSaltConcentration());
    if (property == FourCharCode("DNAc") && fResults) fResults->SetOligoConcentration(GetDNAConcentration());
    return noErr;
  }
  if (property == kRXNPropMgConcentration) {
    double v = 0;
    if (OSErr err = DescriptorToDouble(value, &v)) return err;
    CheckReal(v);
    CPCRRXNParams::SetMgConcentration(v);
    return noErr;
  }
  if (const RxnProperty* p = FindRxn(property)) {
    int32_t v = 0;
    if (OSErr err = DescriptorToLong(value, &v)) return err;
    if (v < 0) FailValidation(kValueTooSmall);
    if (v > std::numeric_limits<int16_t>::max()) FailValidation(kValueTooLarge);
    (this->*(p->set))(int16_t(v));
    return noErr;
  }
  if (property == kResiduesPerLineProperty || property == kResiduesPerBlockProperty) {
    int32_t v = 0;
    if (OSErr err = DescriptorToLong(value, &v)) return err;
    // The one-line layout (the allele-specific alignment's) is not the
    // script's to change; otherwise the record's setters clamp the value
    // into its range.
    if (GetResiduesPerLine() == kSingleLineResidues) return errAENotModifiable;
    if (property == kResiduesPerLineProperty) CDNAEditorParameters::SetResiduesPerLine(v);
    else CDNAEditorParameters::SetResiduesPerBlock(v);
    Changed(kEditorLayoutChange, this);
    return noErr;
  }
  if (property == kSequenceFileProperty) {
    // A refused import answers its error, which the application has shown.
    if (value.descriptorType != typeAlias) return ImportSequenceFile(nullptr);
    // The alias travels as its record's bytes; the import keeps its own
    // copy, this one is freed here.
    CHandleOwner alias(NewHandle(Size(value.data.size())));
    FailNIL(alias.Get());
    if (!value.data.empty()) std::memcpy(*alias.Get(), value.data.data(), value.data.size());
    return ImportSequenceFile(alias.Get());
  }
  if (property == kSwapPagesProperty) {
    auto* command = new TSwapParamPagesCommand;
    command->ISwapParamPagesCommand(this);
    PostCommand(command);
    return noErr;
  }
  return TOVDocument::SetProperty(value, property);
}

void TDNAPCRDocument::GetPropertyInfo(DescType property, ScriptPropertyInfo& info) const {
  info = ScriptPropertyInfo{};
  info.command = property == kSequenceFileProperty ? kImportCommand : cSetProperty;
  info.canUndo = property != kSequenceFileProperty;
  info.causesChange = true;
  info.notify = const_cast<TDNAPCRDocument*>(this);
}

// ---- senders --------------------------------------------------------------------------

AEDesc TDNAPCRDocument::GetObjectSpecifier() const {
  // By its place among the application's documents, which names this
  // document alone even where titles repeat (or are still empty); by its
  // title outside an application.
  AEDesc specifier;
  for (ArrayIndex i = 1; gApplication && i <= gApplication->GetDocumentCount(); ++i) {
    if (gApplication->DocumentAt(i) != this) continue;
    FailOSErr(CreateIndexSpecifier(AEDesc{}, cDocument, int32_t(i), &specifier));
    return specifier;
  }
  return GetNameSpecifier();
}

AEDesc TDNAPCRDocument::GetNameSpecifier() const {
  Str255 title;
  GetTitle(title);
  AEDesc specifier;
  FailOSErr(CreateNameSpecifier(AEDesc{}, cDocument, title, &specifier));
  return specifier;
}

namespace {

void SendToSelf(AppleEvent& event) {
  AppleEvent reply;
  FailOSErr(AESend(&event, &reply, kAENoReply, 0, kAEDefaultTimeout));
}

AppleEvent SetDataEvent(const AEDesc& document, DescType property) {
  AEAddressDesc self;
  FailOSErr(AECreateCurrentProcessAddress(&self));
  AppleEvent event;
  FailOSErr(AECreateAppleEvent(kAECoreSuite, kAESetData, &self, kAutoGenerateReturnID, kAnyTransactionID, &event));
  AEDesc specifier;
  FailOSErr(CreatePropertySpecifier(document, property, &specifier));
  FailOSErr(AEPutParamDesc(&event, keyDirectObject, &specifier));
  return event;
}

}  // namespace

void TDNAPCRDocument::SendSetDataEvent(int32_t value, DescType property) {
  AppleEvent event = SetDataEvent(GetObjectSpecifier(), property);
  AEDesc data;
  FailOSErr(AECreateLongDesc(value, &data));
  FailOSErr(AEPutParamDesc(&event, keyAEData, &data));
  SendToSelf(event);
}

void TDNAPCRDocument::SendSetDataEventDouble(double value, DescType property) {
  AppleEvent event = SetDataEvent(GetObjectSpecifier(), property);
  AEDesc data;
  FailOSErr(MakeDouble(value, &data));
  FailOSErr(AEPutParamDesc(&event, keyAEData, &data));
  SendToSelf(event);
}

void TDNAPCRDocument::SendIfChanged(DescType property, int32_t value) {
  int32_t current = 0;
  if (!ReadLongProperty(property, current)) RaiseFailure(errAENoSuchObject);
  // The reaction fields compare as the 16-bit values they hold.
  if (FindRxn(property) ? int16_t(value) == int16_t(current) : value == current) return;
  SendSetDataEvent(value, property);
}

void TDNAPCRDocument::SetSaltConcentration(double value) {
  if (value != CPCRParams::GetSaltConcentration()) SendSetDataEventDouble(value, FourCharCode("NaCl"));
  if (fResults) fResults->SetSaltConcentration(value);
}

void TDNAPCRDocument::SetDNAConcentration(double value) {
  if (value != CPCRParams::GetDNAConcentration()) SendSetDataEventDouble(value, FourCharCode("DNAc"));
  if (fResults) fResults->SetOligoConcentration(value);
}

void TDNAPCRDocument::SetMaxPercentMatch(double value) {
  if (value != GetMaxPercentMatch()) SendSetDataEventDouble(value, FourCharCode("%MCH"));
}

void TDNAPCRDocument::SetMaxSelfConsecutiveBasePairs(int32_t value) {
  if (value != GetMaxConsecutiveBasePairs()) SendSetDataEvent(value, kSelfConsecutiveProperty);
}

void TDNAPCRDocument::SetMaxSelfTotalBasePairs(int32_t value) {
  if (value != GetMaxTotalBasePairs()) SendSetDataEvent(value, kSelfTotalProperty);
}

void TDNAPCRDocument::SetMgConcentration(double value) {
  if (value != GetMgConcentration()) SendSetDataEventDouble(value, kRXNPropMgConcentration);
}

void TDNAPCRDocument::SetPrimer1Conc(int16_t value) {
  if (value == GetPrimer1Conc()) return;
  SendSetDataEvent(value, kRXNPropPrimer1Conc);
  SetDNAConcentration((double(value) + double(GetReversePrimerConcentration())) / 2);
}

void TDNAPCRDocument::SetPrimer2Conc(int16_t value) {
  if (value == GetPrimer2Conc()) return;
  SendSetDataEvent(value, kRXNPropPrimer2Conc);
  SetDNAConcentration((double(value) + double(GetForwardPrimerConcentration())) / 2);
}

void TDNAPCRDocument::SendPageCommand(CommandNumber command) {
  static constexpr AEEventID kPageEvents[] = {FourCharCode("ShSe"), FourCharCode("ShPa"), FourCharCode("ShRC"),
                                              FourCharCode("ShPr"), FourCharCode("ShMa"), FourCharCode("ShRe"),
                                              FourCharCode("ShRz")};
  if (command < kFirstPageCommand || command > kLastPageCommand) RaiseFailure(paramErr);
  AEAddressDesc self;
  FailOSErr(AECreateCurrentProcessAddress(&self));
  AppleEvent event;
  FailOSErr(AECreateAppleEvent(kPCRSEventClass, kPageEvents[command - kFirstPageCommand], &self,
                               kAutoGenerateReturnID, kAnyTransactionID, &event));
  AEDesc specifier = GetNameSpecifier();
  FailOSErr(AEPutParamDesc(&event, keyDirectObject, &specifier));
  SendToSelf(event);
}

// ---- elements and commands -------------------------------------------------------------

int32_t TDNAPCRDocument::CountElements(DescType elementClass) const {
  if (elementClass != kFeatureClass) return 0;
  return fResults ? GetSequence()->GetFeatureCount() : 0;
}

MScriptableObject* TDNAPCRDocument::GetElement(DescType elementClass, int32_t index) const {
  if (elementClass != kFeatureClass) return TOVDocument::GetElement(elementClass, index);
  if (index < 1 || index > CountElements(elementClass)) return nullptr;
  return GetSequence()->GetFeatureAt(index);
}

OSErr TDNAPCRDocument::CreateElement(const AppleEvent& event, AppleEvent&) {
  AEDesc classDesc;
  if (AEGetParamDesc(&event, keyAEObjectClass, typeType, &classDesc) != noErr || classDesc.data.size() != 4 ||
      bytes::GetHost32(classDesc.data.data()) != kFeatureClass)
    return noErr;
  FailNIL(fResults);
  // The kind by the name the event gives ("site" without one or for a name
  // nobody knows).
  uint32_t kind = kSiteFeatureKind;
  AEDesc data;
  if (AEGetParamDesc(&event, keyAEData, typeWildCard, &data) == noErr) {
    Str255 name = {0};
    AEDesc text;
    if (AECoerceDesc(&data, typeChar, &text) == noErr) AEGetPString(text, name, 255);
    static const struct {
      const char* name;
      uint32_t kind;
    } kKinds[] = {{"site", kSiteFeatureKind},
                  {"orf", kOrfFeatureKind},
                  {"underline", kUnderlineFeatureKind},
                  {"required", kTargetFeatureKind},
                  {"ignore", kIgnoreFeatureKind}};
    for (const auto& k : kKinds) {
      Str255 known;
      PStrFromBytes(known, k.name);
      if (EqualString(name, known, false, true)) kind = k.kind;
    }
  }
  CDNAObj& sequence = *GetSequence();
  TFeature* const selected = sequence.GetSelectedFeature();
  sequence.SetSelectedFeature(nullptr);
  CObjectOwner<TFeature> made;
  switch (kind) {
    case kOrfFeatureKind: made.Reset(new TOrfFeature); break;
    case kUnderlineFeatureKind: made.Reset(new TUnderlineFeature); break;
    case kTargetFeatureKind: made.Reset(new TColorFeature(&sequence)); break;
    case kIgnoreFeatureKind: made.Reset(new TIgnoreFeature); break;
    default: made.Reset(new TSiteFeature); break;
  }
  TFeature* feature = made.Get();
  // The event's properties give the feature its name and place (an item
  // that cannot be read is skipped) before it is bound. A place given that
  // does not lie on the sequence is refused in words, and so is one given
  // whole and turned round (its start after its stop); the sequence is
  // then as it was, its target and its count of features too. A feature
  // made without a place (or given one end) lies at 0 for the script to
  // place, each end checked as it is given; a search meanwhile refuses a
  // target or excluded region so placed (FindPrimers).
  try {
    AEDesc properties;
    bool startGiven = false, stopGiven = false;
    if (AEGetParamDesc(&event, keyAEPropData, typeAERecord, &properties) == noErr) {
      for (const AEKeyDesc& item : properties.items) {
        (void)feature->SetProperty(item.descContent, item.descKey);
        startGiven = startGiven || item.descKey == kFeatureStartProperty;
        stopGiven = stopGiven || item.descKey == kFeatureStopProperty;
      }
    }
    feature->CheckOnSequence(sequence, startGiven, stopGiven);
  } catch (const Failure&) {
    sequence.SetSelectedFeature(selected);
    throw;
  }
  // From here on the sequence owns the feature: a listed kind through its
  // binding, the target (bound but not listed) once it is added.
  if (feature->IsAutoListed()) {
    feature->AttachToSequence(&sequence);
    made.HandOn();
  } else {
    sequence.AddFeature(made.HandOn());
  }
  sequence.SortFeatures();
  sequence.SetSelectedFeature(feature);
  FeaturesChanged(feature);
  return noErr;
}

void TDNAPCRDocument::DoScriptCommand(CommandNumber command, const AppleEvent& event, AppleEvent& reply) {
  if (command >= kFirstPageCommand && command <= kLastPageCommand) {
    SetCurrentPage(int16_t(command - kFirstPageCommand));
    return;
  }
  switch (command) {
    case kExplainNoPrimersCommand: ExplainNoPrimers(); return;
    case kStartSearchCommand: StartSearchIfReady(); return;
    case kSavePairsAsTextCommand: PostSavePrimerPairsAsText(); return;
    case kHideInterimResultsCommand:
    case kShowInterimResultsCommand: ForceInterimResultsWindow(command == kShowInterimResultsCommand); return;
    default: TOVDocument::DoScriptCommand(command, event, reply);
  }
}
