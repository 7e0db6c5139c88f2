/*
 * Keeps the user's defaults per assay kind in memory and stores them as resources in a shared
 * preference file. Built-in defaults are made first, DoRead lays the stored resources over them,
 * and each setter changes memory before it writes. File access runs between BeginResourceAccess
 * and EndResourceAccess, which nest and hold a lock, and writes end in StoreResource, which needs
 * the preference file to be current. Documents whose fWritesToFile is false, such as the batch
 * snapshot, keep parameter and penalty changes in memory.
 */
#include "converter/documents/PreferenceDocument.h"

#include "converter/archive/AssayDocRecords.h"
#include "converter/documents/ApplicationGlobals.h"

#include "platform/classlib/Owners.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/Streams.h"
#include "platform/classlib/base/TFile.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TextUtils.h"

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// Set by IOVPreferenceDocument and null again once that document is freed. The static column
// methods fail without it, while PreferredPenaltySet falls back on built-in weights.
TOVPreferenceDocument* gPreferenceDocument = nullptr;
CStockSolutions* gStockSolutions = nullptr;

namespace {

constexpr ResType kAliasType = FourCharCode("alis");
constexpr ResType kDBopType = FourCharCode("DBop");
constexpr ResType kMultiplexExtraType = FourCharCode("MXTR");
constexpr ResType kASPExtraType = FourCharCode("AXTR");
constexpr ResType kTaqManExtraType = FourCharCode("TXTR");
constexpr ResType kStocksType = FourCharCode("STOK");
constexpr ResType kStringListType = FourCharCode("STR#");
constexpr OSType kPreferenceFileType = FourCharCode("OVPr");

// The kinds in array order with their resources and the defaults of their
// parameter and penalty sets.
struct KindRow {
  PreferenceKindInfo info;
  void (CPCRParamRecord::*paramDefaults)();
  void (CPenaltyParams::*penaltyDefaults)();
};

// Indexed directly by PreferenceKind, so the rows must stay in the order of that enumeration; a
// row out of place would read and write another kind's resources. Resources are looked up by type
// and ID, so two kinds may share a resource name but not a type.
const KindRow kKinds[kPreferenceKindCount] = {
    {{FourCharCode("DPPP"), "DNA Params", FourCharCode("D PS"), "DNA PCR Penalty"},
     &CPCRParamRecord::SetDNAPCRDefaults, &CPenaltyParams::SetDNAPCRDefaults},
    {{FourCharCode("RPPP"), "RT Params", FourCharCode("RTPS"), "RT PCR Penalty"},
     &CPCRParamRecord::SetRTPCRDefaults, &CPenaltyParams::SetRTPCRDefaults},
    {{FourCharCode("NPPP"), "Nested Params", FourCharCode("N PS"), "Nested PCR Penalty"},
     &CPCRParamRecord::SetNestedDefaults, &CPenaltyParams::SetNestedPCRDefaults},
    // The allele-specific penalty set is stored under the DNA PCR name.
    {{FourCharCode("APPP"), "Allele Specific Params", FourCharCode("ASPS"), "DNA PCR Penalty"},
     &CPCRParamRecord::SetAlleleSpecificDefaults, &CPenaltyParams::SetAlleleSpecificDefaults},
    {{FourCharCode("MPPP"), "Multiplex Params", FourCharCode("M PS"), "Multiplex PCR Penalty"},
     &CPCRParamRecord::SetMultiplexDefaults, &CPenaltyParams::SetMultiplexDefaults},
    {{FourCharCode("TPPP"), "TaqMan\xA8 Params", FourCharCode("TMPS"), "TaqMan\xA8 PCR Penalty"},
     &CPCRParamRecord::SetTaqManDefaults, &CPenaltyParams::SetTaqManDefaults},
    {{FourCharCode("PPPP"), "TaqMan\xA8 MGB Params", FourCharCode("MGPS"), "TaqMan\xA8 MGB PCR Penalty"},
     &CPCRParamRecord::SetTaqManMGBDefaults, &CPenaltyParams::SetTaqManMGBDefaults},
    {{FourCharCode("CPPP"), "CycleSequencing Params", FourCharCode("CSPS"), "Cycle Sequencing Penalty"},
     &CPCRParamRecord::SetCycleSequencingDefaults, &CPenaltyParams::SetCycleSequencingDefaults},
    {{FourCharCode("SPPP"), "Sequencing Params", FourCharCode("S PS"), "Sequencing Penalty"},
     &CPCRParamRecord::SetSequencingDefaults, &CPenaltyParams::SetSequencingDefaults},
};

// A length-prefixed copy of a C string.
struct PName {
  Str255 s;
  explicit PName(const char* text) { PStrFromBytes(s, text); }
  // Points into this object, so a temporary PName serves as an argument for the length of the call
  // but must not be kept beyond it.
  operator ConstStr255Param() const { return s; }
};

// A new handle holding what `write` puts on a handle stream.
template <class Write>
Handle StreamedHandle(Write write) {
  Handle h = NewHandle(0);
  FailNIL(h);
  // Disposes of the handle when `write` raises a failure; HandOn ends that ownership and gives the
  // handle to the caller.
  CHandleOwner owner(h);
  THandleStream stream(h);
  write(stream);
  return owner.HandOn();
}

struct ReleaseResourceStep {
  void operator()(Handle h) const { ReleaseResource(h); }
};

// Reads a resource of the chain through a handle stream; false when absent.
template <class Read>
bool ReadResource(ResType type, int16_t id, Read read) {
  // GetResource searches the whole chain of open resource files from the current one on, so a
  // resource the preference file lacks can still come from another open file. Get1Resource, used
  // by the writers, looks in the current file alone.
  Handle h = GetResource(type, id);
  if (!h) return false;
  // Releases the resource on leaving, also when `read` rejects the contents with a failure.
  COwner<Handle, ReleaseResourceStep> resource(h);
  THandleStream stream(h);
  read(stream);
  return true;
}

}  // namespace

const PreferenceKindInfo& GetPreferenceKindInfo(PreferenceKind kind) {
  CL_ASSERT(kind >= 0 && kind < kPreferenceKindCount);
  return kKinds[kind].info;
}

TOVPreferenceDocument::~TOVPreferenceDocument() {
  // A batch snapshot never becomes the global document, so freeing one must leave the pointer to
  // the real one alone.
  if (gPreferenceDocument == this) gPreferenceDocument = nullptr;
  if (fDatabaseAlias) DisposeHandle(fDatabaseAlias);
  if (fBackupAlias) DisposeHandle(fBackupAlias);
}

// Must run before ReadResources, which reads into these records without checking that they exist.
// A kind whose resource is absent simply keeps the values set here.
void TOVPreferenceDocument::MakeDefaults() {
  for (int k = 0; k < kPreferenceKindCount; ++k) {
    fParams[size_t(k)] = std::make_unique<CPCRParamRecord>();
    (fParams[size_t(k)].get()->*kKinds[k].paramDefaults)();
  }
  // Without sets of its own the document leaves its penalty entries as they are; ReadResources
  // skips the null ones.
  if (!fOwnsPenaltySets) return;
  for (int k = 0; k < kPreferenceKindCount; ++k) {
    fPenalties[size_t(k)] = std::make_unique<CPenaltyParams>();
    (fPenalties[size_t(k)].get()->*kKinds[k].penaltyDefaults)();
  }
}

void TOVPreferenceDocument::IOVPreferenceDocument(TFile* file) {
  IFileBasedDocument(file, kPreferenceFileType, kPreferenceFileType);
  gPreferenceDocument = this;
  fWritesToFile = true;
  MakeDefaults();
}

// Affects both sides: the next outermost access opens the file for reading, and the setters that
// check fWritesToFile stop at memory.
void TOVPreferenceDocument::ReadFileOnly() {
  SetOpenPermission(fsRdPerm);
  fWritesToFile = false;
}

TCommand* TOVPreferenceDocument::MakeCloseCommand(CommandNumber command) {
  auto* close = new TPseudoCloseDocCommand;
  close->ICloseDocCommand(command, this);
  return close;
}

// ---- the resource file -------------------------------------------------------

int16_t TOVPreferenceDocument::BeginResourceAccess() {
  // Taken before the file is opened, because opening a resource file makes it the current one. The
  // caller hands this value back to EndResourceAccess.
  int16_t saved = CurResFile();
  // A nested access reuses the open file and its lock. It selects the file again, since the code
  // in between may have made another one current.
  if (fAccessDepth > 0) {
    UseResFile(fResRefNum);
    ++fAccessDepth;
    return saved;
  }
  TFile* file = GetFile();
  FailNIL(file);
  FSSpec spec = file->GetFileSpec();
  // Other copies of the program share the file: each read-modify-write
  // holds its lock from the read to the write.
  FailOSErr(FSpLockBeside(&spec, kPreferenceLockTimeoutMs));
  int16_t ref = FSpOpenResFile(&spec, GetOpenPermission() == fsRdPerm ? fsRdPerm : fsRdWrPerm);
  if (ref == -1) {
    // The error is picked up before unlocking, with a fallback so that a failed open never raises
    // noErr. The lock must go here because fAccessDepth is still 0 and EndResourceAccess would do
    // nothing.
    const OSErr err = ResError() ? ResError() : OSErr(resFNotFound);
    FSpUnlockBeside(&spec);
    RaiseFailure(err);
  }
  fResRefNum = ref;
  // The spec is kept so that the unlock names the same file as the lock, whatever happens to the
  // TFile's spec meanwhile.
  fLockedSpec = spec;
  fAccessDepth = 1;
  return saved;
}

void TOVPreferenceDocument::EndResourceAccess(int16_t saved) {
  if (fAccessDepth == 0) return;
  // Only the outermost call closes the file. With one access inside another the depth goes 1, 2,
  // 1, 0: the inner end merely restores the caller's current file, and the update, close and
  // unlock wait for 0.
  if (--fAccessDepth > 0) {
    UseResFile(saved);
    return;
  }
  UpdateResFile(fResRefNum);
  // Read before CloseResFile, which sets ResError anew. The first error wins, and it is raised
  // only at the end, so that a failed update still closes the file, frees the lock and restores
  // the current file.
  OSErr err = ResError();
  CloseResFile(fResRefNum);
  if (err == noErr) err = ResError();
  fResRefNum = 0;
  FSpUnlockBeside(&fLockedSpec);
  UseResFile(saved);
  FailOSErr(err);
}

// Takes over `h` on every path: it becomes the file's resource, or is disposed of when nothing
// changed or the file refused it. The preference file must be current, because both the lookup and
// AddResource work on the current file.
void TOVPreferenceDocument::StoreResource(Handle h, ResType type, int16_t id, ConstStr255Param name) {
  Handle old = Get1Resource(type, id);
  if (old) {
    // The same bytes under the same name change nothing: the file is not
    // written again (nor synced and renamed) for them.
    Str255 oldName;
    GetResInfo(old, nullptr, nullptr, oldName);
    const Size size = GetHandleSize(h);
    if (GetHandleSize(old) == size && (size == 0 || std::memcmp(*old, *h, size_t(size)) == 0) &&
        PStrToString(oldName) == (name ? PStrToString(name) : std::string())) {
      ReleaseResource(old);
      DisposeHandle(h);
      return;
    }
    // RemoveResource takes the entry out of the map but leaves its memory allocated, hence the
    // separate disposal. Without the removal, AddResource would leave two entries of the same type
    // and ID.
    RemoveResource(old);
    DisposeHandle(old);
  }
  AddResource(h, type, id, name);
  if (OSErr err = ResError(); err != noErr) {
    DisposeHandle(h);
    RaiseFailure(err);
  }
}

void TOVPreferenceDocument::DoRead(TFile*, bool) {
  WithResourceAccess([this] { ReadResources(); });
}

void TOVPreferenceDocument::ReadResources() {
  for (Handle* alias : {&fDatabaseAlias, &fBackupAlias}) {
    Handle h = GetResource(kAliasType, alias == &fDatabaseAlias ? kPreferenceResID : kBackupAliasResID);
    // Detached so that the handle outlives the closing of the file; from here on the document owns
    // it and the destructor disposes of it. When no alias is found, the old one is dropped and the
    // field becomes null.
    if (h) DetachResource(h);
    if (*alias) DisposeHandle(*alias);
    *alias = h;
  }
  if (Handle h = GetResource(kDBopType, kPreferenceResID)) {
    // One character, as SetDatabaseIsOpen writes it: '1' is open, anything else is closed. An
    // empty resource counts as closed, and the size is tested before the byte is read.
    fDatabaseIsOpen = GetHandleSize(h) >= 1 && (*h)[0] == '1';
    ReleaseResource(h);
  }
  for (int k = 0; k < kPreferenceKindCount; ++k) {
    CPCRParamRecord* record = fParams[size_t(k)].get();
    ReadResource(kKinds[k].info.paramType, kPreferenceResID, [&](TStream& s) {
      record->ReadFrom(s);
      // Another copy or another program may have written the file: a set
      // the preference pages would refuse never reaches an engine.
      if (record->ValidationCode() != CPCRParamRecord::kValid) RaiseFailure(mapReadErr);
    });
  }
  // The fields are read in the order and widths WriteExtras uses: short, long, short. They go
  // through locals so that refused settings leave the current ones untouched.
  ReadResource(kMultiplexExtraType, kPreferenceResID, [&](TStream& s) {
    const int16_t threePrimeEnd = s.ReadInteger();
    const int32_t spacing = s.ReadLong();
    const int16_t tmDiff = s.ReadInteger();
    // Settings a stored multiplex design cannot hold never reach a design
    // (its Params page's defaults), as parameter sets the pages refuse.
    if (!CMultiplexPCRDBData::HoldsSettings(threePrimeEnd, spacing, tmDiff)) RaiseFailure(mapReadErr);
    fThreePrimeEndChoice = threePrimeEnd;
    fMinAmpliconSpacing = spacing;
    fMaxTmDiffBetweenSets = tmDiff;
  });
  ReadResource(kASPExtraType, kPreferenceResID, [&](TStream& s) { fASPExtra = s.ReadLong(); });
  ReadResource(kTaqManExtraType, kPreferenceResID, [&](TStream& s) {
    // Stored as whole hundredths: 150 in the file is an offset of 1.5.
    fProbeTmOffset = s.ReadLong() / 100.0;
    fNoG = s.ReadByte() != 0;
  });
  if (gStockSolutions) {
    ReadResource(kStocksType, kPreferenceResID, [&](TStream& s) {
      for (int i = 0; i < CStockSolutions::kCount; ++i) gStockSolutions->SetValue(i, s.ReadInteger());
    });
  }
  for (int k = 0; k < kPreferenceKindCount; ++k) {
    CPenaltyParams* penalty = fPenalties[size_t(k)].get();
    if (!penalty) continue;
    ReadResource(kKinds[k].info.penaltyType, kPreferenceResID, [&](TStream& s) { penalty->ReadFrom(s); });
  }
}

// ---- writers ---------------------------------------------------------------------

namespace {

// Runs a write of the preference file between BeginResourceAccess and
// EndResourceAccess. The file is replaced whole or not at all, so a write
// that fails leaves it as it was: a failure that says nothing of its own
// says that the settings could not be saved there.
template <class Body>
void WithWriteAccess(TOVPreferenceDocument& document, Body body) {
  try {
    document.WithResourceAccess(body);
  } catch (const Failure& failure) {
    // A failure that already carries a message passes unchanged; any other keeps its error code
    // and gains the message about unsaved preferences.
    if (failure.GetMessage() != kNoMessage) throw;
    RaiseFailure(failure.GetError(), kPreferencesNotSavedMessage);
  }
}

}  // namespace

void TOVPreferenceDocument::WriteResource(Handle h, ResType type, int16_t id, ConstStr255Param name) {
  // Disposed of when the access fails before the file took it.
  CHandleOwner owner(h);
  // StoreResource takes the handle over at HandOn. If the lock or the open fails first, the body
  // never runs and `owner` still disposes of the handle.
  WithWriteAccess(*this, [&] { StoreResource(owner.HandOn(), type, id, name); });
}

void TOVPreferenceDocument::WriteParamRecord(const CPCRParamRecord& record, ResType type, int16_t id,
                                             ConstStr255Param name) {
  if (!fWritesToFile) return;
  WriteResource(StreamedHandle([&](TStream& s) { record.WriteTo(s); }), type, id, name);
}

void TOVPreferenceDocument::WritePenaltySet(const CPenaltyParams& penalty, ResType type, int16_t id,
                                            ConstStr255Param name) {
  if (!fWritesToFile) return;
  WriteResource(StreamedHandle([&](TStream& s) { penalty.WriteTo(s); }), type, id, name);
}

// Values go out by index with no count in front, so ReadResources relies on the same
// CStockSolutions::kCount and order.
void TOVPreferenceDocument::WriteStocks() {
  if (!fWritesToFile || !gStockSolutions) return;
  Handle h = StreamedHandle([&](TStream& s) {
    for (int i = 0; i < CStockSolutions::kCount; ++i) s.WriteInteger(gStockSolutions->GetValue(i));
  });
  WriteResource(h, kStocksType, kPreferenceResID, PName("Stocks"));
}

void TOVPreferenceDocument::WriteExtras(PreferenceKind kind) {
  if (!fWritesToFile) return;
  Handle h = nullptr;
  ResType type = 0;
  const char* name = nullptr;
  switch (kind) {
    case kPrefAlleleSpecific:
      h = StreamedHandle([&](TStream& s) { s.WriteLong(fASPExtra); });
      type = kASPExtraType;
      name = "ASP xtra";
      break;
    case kPrefMultiplex:
      h = StreamedHandle([&](TStream& s) {
        s.WriteInteger(fThreePrimeEndChoice);
        s.WriteLong(fMinAmpliconSpacing);
        s.WriteInteger(fMaxTmDiffBetweenSets);
      });
      type = kMultiplexExtraType;
      name = "Multiplex xtra";
      break;
    case kPrefTaqMan:
    // Both TaqMan kinds share one resource.
    case kPrefTaqManMGB:
      h = StreamedHandle([&](TStream& s) {
        // Adding 0.5 before truncation rounds a positive offset to the nearest hundredth. 0.29 *
        // 100 comes out just under 29 in binary; plain truncation would store 28, whereas this
        // stores 29, which reads back as 0.29.
        s.WriteLong(int32_t(std::trunc(fProbeTmOffset * 100 + 0.5)));
        s.WriteByte(fNoG ? 1 : 0);
      });
      type = kTaqManExtraType;
      name = kind == kPrefTaqMan ? "TaqMan\xA8 xtra" : "TaqMan\xA8 MGB xtra";
      break;
    // The other kinds have no extra settings, so SetParams can call this for any kind.
    default:
      return;
  }
  WriteResource(h, type, kPreferenceResID, PName(name));
}

void TOVPreferenceDocument::SetParams(PreferenceKind kind, const CPCRParamRecord& record) {
  CL_ASSERT(kind >= 0 && kind < kPreferenceKindCount);
  // Copied before the old set is freed, so `record` may be the very set this document holds.
  // Memory changes before the file does: if the write fails, the new values stay in force here.
  auto copy = std::make_unique<CPCRParamRecord>();
  copy->CopyFrom(record);
  fParams[size_t(kind)] = std::move(copy);
  WriteParamRecord(*fParams[size_t(kind)], kKinds[kind].info.paramType, kPreferenceResID, PName(kKinds[kind].info.paramName));
  WriteExtras(kind);
}

void TOVPreferenceDocument::SetPenalty(PreferenceKind kind, const CPenaltyParams& penalty) {
  CL_ASSERT(kind >= 0 && kind < kPreferenceKindCount);
  auto copy = std::make_unique<CPenaltyParams>();
  copy->CopyFrom(penalty);
  // As in SetParams, the copy replaces the old set before the write, which then works from the
  // stored copy and not from the argument.
  fPenalties[size_t(kind)] = std::move(copy);
  WritePenaltySet(*fPenalties[size_t(kind)], kKinds[kind].info.penaltyType, kPreferenceResID,
                  PName(kKinds[kind].info.penaltyName));
}

// ---- archive support ----------------------------------------------------------

void TOVPreferenceDocument::WriteDatabaseAlias(Handle alias, bool current) {
  int16_t id = current ? kPreferenceResID : kBackupAliasResID;
  // A non-null alias is handed over: WriteResource stores or disposes of it, so the caller must
  // not use the handle as its own afterwards. A null alias removes the stored one instead.
  if (alias) {
    WriteResource(alias, kAliasType, id, PName("DB Alias"));
    return;
  }
  WithWriteAccess(*this, [&] {
    // With loading off, the entry is found without reading its data, which is about to be
    // discarded. The switch is global to the Resource Manager, so it is turned on again right
    // after the lookup.
    SetResLoad(false);
    Handle old = Get1Resource(kAliasType, id);
    SetResLoad(true);
    if (old) {
      RemoveResource(old);
      DisposeHandle(old);
    }
  });
}

void TOVPreferenceDocument::SetDatabaseIsOpen(bool open) {
  fDatabaseIsOpen = open;
  if (!fWritesToFile) return;
  Handle h = NewHandle(1);
  FailNIL(h);
  (*h)[0] = open ? '1' : '0';
  WriteResource(h, kDBopType, kPreferenceResID, PName("DatabaseIsOpen"));
}

bool TOVPreferenceDocument::IsColumnShown(ConstStr255Param column, int16_t documentKind) {
  FailNIL(gPreferenceDocument);
  bool shown = true;
  gPreferenceDocument->WithResourceAccess([&] {
    // The list names the hidden columns of one document kind, so a missing or unreadable list
    // means that every column is shown.
    Handle list = Get1Resource(kStringListType, int16_t(kHiddenColumnsListBase + documentKind));
    std::vector<std::string> names;
    if (list && ReadStringList(list, &names)) {
      Str255 name;
      for (const std::string& n : names) {
        PStrFromBytes(name, n);
        // RelString gives 0 for equal strings; these flags ignore case but respect diacritical
        // marks, so "Length" matches "length".
        if (RelString(name, column, false, true) == 0) shown = false;
      }
    }
    if (list) ReleaseResource(list);
  });
  return shown;
}

void TOVPreferenceDocument::SetColumnShown(ConstStr255Param column, bool show, int16_t documentKind) {
  FailNIL(gPreferenceDocument);
  int16_t id = int16_t(kHiddenColumnsListBase + documentKind);
  WithWriteAccess(*gPreferenceDocument, [&] {
    Handle list = Get1Resource(kStringListType, id);
    std::vector<std::string> names;
    // A damaged list counts as empty, so hiding a column then writes a fresh list holding just
    // that column.
    if (list && !ReadStringList(list, &names)) names.clear();
    Str255 name;
    auto found = names.end();
    for (auto it = names.begin(); it != names.end(); ++it) {
      PStrFromBytes(name, *it);
      if (RelString(name, column, false, true) == 0) {
        found = it;
        break;
      }
    }
    // The file changes in two cases only: showing a column that is listed, or hiding one that is
    // not. In the others the column already is as asked, and the access ends without a store.
    if (found != names.end() && show) {
      names.erase(found);
    } else if (found == names.end() && !show) {
      names.push_back(PStrToString(column));
    } else {
      if (list) ReleaseResource(list);
      return;
    }
    if (list) ReleaseResource(list);
    gPreferenceDocument->StoreStringList(id, names, PName(""));
  });
}

void TOVPreferenceDocument::InstallFindLists() {
  struct List {
    int16_t id;
    const char* name;
  };
  for (List l : {List{kFindNamesListID, "names"}, List{kFindSequencesListID, "sequences"}}) {
    int16_t current = CurResFile();
    // The lists come from the program's built-in resources. Get1Resource then cannot pick up the
    // preference file's own lists.
    UseResFile(kBuiltInResFile);
    Handle list = Get1Resource(kStringListType, l.id);
    // A handle that still belongs to a resource file cannot be added to another one; once
    // detached, it can be handed to WriteResource.
    if (list) DetachResource(list);
    UseResFile(current);
    if (!list) continue;
    WriteResource(list, kStringListType, l.id, PName(l.name));
  }
}

namespace {

// The strings of list `id` of the current resource file; none when it is
// missing or damaged.
std::vector<std::string> CurrentStringList(int16_t id) {
  std::vector<std::string> strings;
  if (Handle list = Get1Resource(kStringListType, id)) {
    if (!ReadStringList(list, &strings)) strings.clear();
    ReleaseResource(list);
  }
  return strings;
}

}  // namespace

// Must be called within an access, since StoreResource acts on the current file; AddRememberedSite
// and SetColumnShown do so from inside WithWriteAccess.
void TOVPreferenceDocument::StoreStringList(int16_t id, const std::vector<std::string>& strings,
                                            ConstStr255Param name) {
  const std::vector<uint8_t> bytes = MakeStringList(strings);
  Handle fresh = NewHandle(Size(bytes.size()));
  FailNIL(fresh);
  std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(*fresh));
  StoreResource(fresh, kStringListType, id, name);
}

void TOVPreferenceDocument::GetRememberedSites(std::vector<std::string>& names, std::vector<std::string>& sequences) {
  WithResourceAccess([&] {
    // Entries at the same position in the two lists describe one site, as AddRememberedSite
    // appends to both. Reading them in one access keeps another copy of the program from changing
    // one list in between.
    names = CurrentStringList(kFindNamesListID);
    sequences = CurrentStringList(kFindSequencesListID);
  });
}

void TOVPreferenceDocument::AddRememberedSite(const std::string& sequence, const std::string& name) {
  WithWriteAccess(*this, [&] {
    // A list the file lacks (or that reads as damaged) starts with its
    // title, so that the first site is item 2 of the pop-up.
    for (auto [id, text, listName, title] : {std::tuple{kFindNamesListID, &name, "names", "Sites"},
                                             std::tuple{kFindSequencesListID, &sequence, "sequences", "-"}}) {
      std::vector<std::string> strings = CurrentStringList(id);
      if (strings.empty()) strings.emplace_back(title);
      // A list item has a single length byte, so longer text is cut to 255 characters.
      strings.push_back(text->substr(0, 255));
      StoreStringList(id, strings, PName(listName));
    }
  });
}

// ---- batch snapshot ----------------------------------------------------------------

void TBatchPreferenceDocument::IBatchPreferenceDocument(TFile* file) {
  IFileBasedDocument(file, kPreferenceFileType, kPreferenceFileType);
  // Cleared before the copying below, so that SetParams fills this document's memory and writes
  // nothing to the shared file. The snapshot then no longer follows later changes of the global
  // preferences.
  fWritesToFile = false;
  FailNIL(gPreferenceDocument);
  for (int k = 0; k < kPreferenceKindCount; ++k) {
    auto copy = std::make_unique<CPCRParamRecord>();
    copy->CopyFrom(*gPreferenceDocument->GetParams(PreferenceKind(k)));
    SetParams(PreferenceKind(k), *copy);
  }
  SetASPExtra(gPreferenceDocument->GetASPExtra());
  SetThreePrimeEndChoice(gPreferenceDocument->GetThreePrimeEndChoice());
  SetMinAmpliconSpacing(gPreferenceDocument->GetMinAmpliconSpacing());
  SetMaxTmDiffBetweenSets(gPreferenceDocument->GetMaxTmDiffBetweenSets());
}

// Gives the built-in values and ignores what the user has stored; an unknown kind fails with
// paramErr.
void SetDefaultParams(PreferenceKind kind, CPCRParamRecord& record) {
  switch (kind) {
    case kPrefDNAPCR: return record.SetDNAPCRDefaults();
    case kPrefRTPCR: return record.SetRTPCRDefaults();
    case kPrefNested: return record.SetNestedDefaults();
    case kPrefAlleleSpecific: return record.SetAlleleSpecificDefaults();
    case kPrefMultiplex: return record.SetMultiplexDefaults();
    case kPrefTaqMan: return record.SetTaqManDefaults();
    case kPrefTaqManMGB: return record.SetTaqManMGBDefaults();
    case kPrefCycleSequencing: return record.SetCycleSequencingDefaults();
    case kPrefSequencing: return record.SetSequencingDefaults();
    default: RaiseFailure(paramErr);
  }
}

// Returns a copy, so the caller may alter the weights without touching the preferences. The
// fallback indexes kKinds unchecked, so `kind` must be a valid one.
CPenaltyParams PreferredPenaltySet(PreferenceKind kind) {
  if (gPreferenceDocument)
    if (const CPenaltyParams* set = gPreferenceDocument->GetPenalty(kind)) return *set;
  CPenaltyParams weights;
  (weights.*kKinds[size_t(kind)].penaltyDefaults)();
  return weights;
}
