// The application adapters of the engine. CNeoApp is the application base
// of a program that uses databases: its construction starts the engine
// (registers the engine's classes, installs the out-of-memory handling) and
// its destruction releases the engine's tables. CNeoAppMA adds the chores
// (deferred jobs run one per idle step), the grow-zone procedure and the
// database file objects of documents.
#pragma once

#include "converter/objectdb/NeoFreeList.h"
#include "platform/classlib/TApplication.h"

class CNeoFormat;
class TDynamicArray;

class CNeoApp : public TApplication, public CNeoChoreList {
  CL_DECLARE_CLASS(CNeoApp, TApplication)

 public:
  CNeoApp(OSType creator, OSType fileType);
  ~CNeoApp() override;

  // Registers the engine's classes and installs NeoPurgeProc as the
  // handler of failed allocations (keeping the previous one).
  static void initEngine();

  // The name of this process.
  virtual void getProcessInfo(Str255 buffer);
  // Copies the application's version record into buffer and answers its
  // size; 0 when there is none (this platform keeps no resource files).
  virtual int32_t getVersion(void* buffer);
  // Whether this process is the front process (always, headless).
  virtual bool isFrontProcess();
  // The format of a version group (512; 768; 769 and 770 share one), made
  // on first use with this request's signature and version and kept until
  // the application ends. Any other version fails the assertion "FALSE".
  virtual CNeoFormat* getFormat(int32_t version, int32_t signature);
  // Told before and after long jobs (256/257 conversion, 512/513 index
  // rebuild); ignores every code.
  virtual void engineEvent(int32_t code);
  // Chores: the base keeps none (a chore handed to it is freed unrun).
  void addChore(CNeoChore* chore) override;
  virtual void doChores();
  virtual void removeChore(CNeoChore* chore);
  virtual bool purgeDocuments(int32_t& bytes);

 private:
  CNeoFormat* fFormats[3] = {};
};

class CNeoAppMA : public CNeoApp {
  CL_DECLARE_CLASS(CNeoAppMA, CNeoApp)

 public:
  // Installs NeoGrowZoneProc and becomes gNeoApp and the engine's chore
  // list.
  CNeoAppMA(OSType creator, OSType fileType);
  // Frees the chores not yet run.
  ~CNeoAppMA() override;

  // Appended at the end; the chores run from the end, so the most recently
  // added runs first.
  void addChore(CNeoChore* chore) override;
  // One idle step: runs one chore.
  void doChores() override;
  // Frees the last entry equal to `chore`.
  void removeChore(CNeoChore* chore) override;
  // Asks the database of each open database document to purge until the
  // outstanding request falls below 1; true when it did.
  bool purgeDocuments(int32_t& bytes) override;
  // Takes the last chore off the list, runs it and frees it, then the
  // application's idle step.
  bool DoIdle(IdlePhase phase) override;
  // Only a waiting chore is idle work: the application's idle period of a
  // tick does not wake the program when there is none.
  bool HasIdleWork() const override { return choreCount() > 0; }
  // A new CNeoDatabaseMA, made the current database.
  TFile* DoMakeFile(OSType fileType) override;

  int32_t choreCount() const;

 private:
  TDynamicArray* fChores = nullptr;
};

extern CNeoAppMA* gNeoApp;

// The Memory Manager's grow-zone procedure: gNeoApp->purgeDocuments
// (needed); 1 when the request was met, else 0.
int32_t NeoGrowZoneProc(Size bytesNeeded);
