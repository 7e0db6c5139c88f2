/*
 * Starts the database engine together with the application object and takes it down with it.
 * Memory pressure arrives by two ways: a failed C++ allocation reaches NeoNewHandler, which asks
 * NeoPurgeProc, and the Memory Manager calls NeoGrowZoneProc, which has the open documents purge
 * their databases. Deferred jobs wait in a list of pointers that the application owns, and an idle
 * step takes one from its end. On destruction CNeoAppMA first drops its chores and its global
 * registrations, then the base class releases the formats, the shared tables and the allocation
 * handler.
 */
#include "converter/objectdb/app/NeoApp.h"

#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoPersist.h"
#include "converter/objectdb/NeoRegister.h"
#include "converter/objectdb/NeoString.h"
#include "converter/objectdb/app/NeoDoc.h"
#include "platform/classlib/base/Lists.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Threads.h"

#include <memory>
#include <new>

CNeoAppMA* gNeoApp = nullptr;

namespace {

// The C++ run-time's handler of failed allocations, and the one it
// replaced. The run-time does not tell the handler the size it asked for,
// so the purge handler is asked for one byte: the allocation is tried
// again whenever a purge freed anything, and fails when nothing went.
std::new_handler gPreviousNewHandler = nullptr;

// Gives the earlier handler the form of a purge procedure. A new-handler that returns has, by its
// contract, made memory available, so returning from it counts as success.
int32_t CallPreviousNewHandler(int32_t) {
  if (!gPreviousNewHandler) return 0;
  gPreviousNewHandler();  // frees memory, or raises bad_alloc
  return 1;
}

// Returning makes operator new try again and, on another failure, call this handler again. It may
// therefore return only after something was freed, or the allocation would loop forever.
void NeoNewHandler() {
  // The cache belongs to the program's own threads: on a compute thread (a
  // search's compare threads) the allocation fails at once, and the failure
  // goes to the program's thread that waits for that thread's work.
  if (IsComputeThread()) throw std::bad_alloc();
  if (NeoPurgeProc(1)) return;
  throw std::bad_alloc();
}

// Each table is checked on its own, so a repeated call keeps an existing table and its index, and
// a call after a failure makes only what is absent.
void AllocateTables() {
  if (!CNeoPersist::FReferTable) {
    CNeoPersist::FReferTable =
        reinterpret_cast<CNeoPersist**>(NewPtrClear(Size(kNeoReferTableSize * sizeof(CNeoPersist*))));
    FailNIL(CNeoPersist::FReferTable);
    CNeoPersist::FReferTableIndex = 0;
  }
  if (!CNeoPersist::FBusyTable) {
    CNeoPersist::FBusyTable =
        reinterpret_cast<CNeoPersist**>(NewPtrClear(Size(kNeoBusyTableSize * sizeof(CNeoPersist*))));
    FailNIL(CNeoPersist::FBusyTable);
    CNeoPersist::FBusyTableIndex = 0;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// CNeoApp

CNeoApp::CNeoApp(OSType creator, OSType fileType) : TApplication(creator, fileType) {
  AllocateTables();
  initEngine();
}

void CNeoApp::initEngine() {
  NeoRegisterClasses();
  std::new_handler previous = std::set_new_handler(&NeoNewHandler);
  // A second call finds NeoNewHandler already installed. Saving it as the previous handler would
  // make CallPreviousNewHandler call straight back into it.
  if (previous != &NeoNewHandler) gPreviousNewHandler = previous;
  NeoSetPreviousPurgeProc(gPreviousNewHandler ? &CallPreviousNewHandler : nullptr);
}

CNeoApp::~CNeoApp() {
  CNeoMetaClass::releaseAll();
  for (CNeoFormat*& format : fFormats) {
    delete format;
    format = nullptr;
  }
  DisposePtr(reinterpret_cast<Ptr>(CNeoPersist::FReferTable));
  // The null lets AllocateTables build a fresh table if another application object is made later.
  CNeoPersist::FReferTable = nullptr;
  CNeoPersist::FReferTableIndex = 0;
  DisposePtr(reinterpret_cast<Ptr>(CNeoPersist::FBusyTable));
  CNeoPersist::FBusyTable = nullptr;
  CNeoPersist::FBusyTableIndex = 0;
  // The run-time's handler is given back to the one found at start-up.
  std::set_new_handler(gPreviousNewHandler);
  // Cleared only after it was handed back to the run-time above.
  gPreviousNewHandler = nullptr;
  NeoSetPreviousPurgeProc(nullptr);
}

void CNeoApp::getProcessInfo(Str255 buffer) { TApplication::GetProcessName(buffer); }

int32_t CNeoApp::getVersion(void*) { return 0; }

bool CNeoApp::isFrontProcess() { return true; }

CNeoFormat* CNeoApp::getFormat(int32_t version, int32_t signature) {
  int slot = -1;
  switch (version) {
    case kNeoFormat512: slot = 0; break;
    case kNeoFormat768: slot = 1; break;
    case kNeoFormat769:
    case kNeoFormat770: slot = 2; break;
    // The assertion raises, so the slot is never used while it is still -1.
    default: NEO_ASSERT(false);
  }
  // The slot alone decides: once 769 has been asked for, a request for 770 gets that same object,
  // whatever signature it passes.
  if (!fFormats[slot]) fFormats[slot] = new CNeoFormat(signature, version, true, true, 16, 8);
  return fFormats[slot];
}

void CNeoApp::engineEvent(int32_t) {}

void CNeoApp::addChore(CNeoChore* chore) { delete chore; }
void CNeoApp::doChores() {}
void CNeoApp::removeChore(CNeoChore*) {}
bool CNeoApp::purgeDocuments(int32_t&) { return false; }

// ---------------------------------------------------------------------------
// CNeoAppMA

CNeoAppMA::CNeoAppMA(OSType creator, OSType fileType) : CNeoApp(creator, fileType) {
  SetGrowZone(&NeoGrowZoneProc);
  gNeoApp = this;
  gNeoChoreList = this;
}

CNeoAppMA::~CNeoAppMA() {
  if (fChores) {
    for (ArrayIndex i = 1; i <= fChores->GetSize(); ++i) {
      // The array holds bare pointers, so each chore is deleted here before the array goes.
      CNeoChore* chore = nullptr;
      fChores->At(i, &chore);
      delete chore;
    }
    delete fChores;
    fChores = nullptr;
  }
  if (GetGrowZone() == &NeoGrowZoneProc) SetGrowZone(nullptr);
  // The globals are cleared only while they still name this object, so a registration made since
  // by another one stays.
  if (gNeoApp == this) gNeoApp = nullptr;
  if (gNeoChoreList == this) gNeoChoreList = nullptr;
}

int32_t CNeoAppMA::choreCount() const { return fChores ? int32_t(fChores->GetSize()) : 0; }

void CNeoAppMA::addChore(CNeoChore* chore) {
  // The chore belongs to this method from the start: if making or growing the list raises, it is
  // freed. Ownership passes to the list only after the insertion succeeded.
  std::unique_ptr<CNeoChore> owned(chore);
  if (!fChores) {
    fChores = new (std::nothrow) TDynamicArray(int32_t(sizeof(CNeoChore*)));
    FailNIL(fChores);
  }
  fChores->InsertElementsBefore(fChores->GetSize() + 1, &chore, 1);
  owned.release();
}

bool CNeoAppMA::DoIdle(IdlePhase phase) {
  if (fChores && fChores->GetSize() >= 1) {
    CNeoChore* raw = nullptr;
    fChores->At(fChores->GetSize(), &raw);
    // The entry leaves the list before it runs, so the chore may itself add or remove chores, and
    // one that raises is freed and not run again. In that case the base class's idle step below is
    // skipped.
    fChores->DeleteElementsAt(fChores->GetSize(), 1);
    std::unique_ptr<CNeoChore> chore(raw);
    chore->doChore();
  }
  return CNeoApp::DoIdle(phase);
}

void CNeoAppMA::doChores() { (void)DoIdle(idleBegin); }

// A chore that DoIdle has already taken off is not found here, so it is not freed twice. An
// unknown chore is ignored.
void CNeoAppMA::removeChore(CNeoChore* chore) {
  if (!fChores) return;
  for (ArrayIndex i = fChores->GetSize(); i >= 1; --i) {
    CNeoChore* entry = nullptr;
    fChores->At(i, &entry);
    if (entry == chore) {
      fChores->DeleteElementsAt(i, 1);
      delete entry;
      return;
    }
  }
}

// Each document lowers `bytes` by what it freed, and the loop ends once the request is met. For
// 1000 bytes, a first document freeing 600 leaves 400; a second freeing 500 leaves -100, and the
// answer is true.
bool CNeoAppMA::purgeDocuments(int32_t& bytes) {
  for (ArrayIndex i = 1; i <= GetDocumentCount() && bytes >= 1; ++i) {
    if (auto* doc = dynamic_cast<CNeoDocMA*>(DocumentAt(i)); doc && doc->getDatabase()) {
      if (doc->purgeDatabase(bytes)) return true;
    }
  }
  return bytes < 1;
}

TFile* CNeoAppMA::DoMakeFile(OSType) {
  auto* database = new CNeoDatabaseMA(GetCreator(), GetMainFileType());
  CNeoDatabase::setCurrent(database);
  return database;
}

int32_t NeoGrowZoneProc(Size bytesNeeded) {
  CL_ASSERT(gNeoApp);
  // purgeDocuments lowers its argument, so it works on a local copy. The result says only whether
  // the whole request was met; a partial purge answers 0.
  int32_t bytes = int32_t(bytesNeeded);
  return gNeoApp->purgeDocuments(bytes) ? 1 : 0;
}
