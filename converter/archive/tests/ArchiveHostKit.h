// The archive document's host for tests: the preference file's aliases
// and the layers above, in memory.
#pragma once

#include "converter/archive/ArchiveDocument.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TextUtils.h"

#include <map>
#include <string>
#include <vector>

// The preference file's aliases and the layers above, in memory.
class TestArchiveHost : public TArchiveHost {
 public:
  // The host registers itself in the global gArchiveHost and the destructor clears it, so keep
  // just one alive at a time.
  TestArchiveHost() { gArchiveHost = this; }
  ~TestArchiveHost() override {
    gArchiveHost = nullptr;
    for (auto& [current, alias] : fAliases) DisposeHandle(alias);
  }
  AliasHandle GetDatabaseAlias(bool current) override {
    auto it = fAliases.find(current);
    if (it == fAliases.end()) return nullptr;
    // HandToHand replaces the handle in `copy` with a new duplicate, so the caller can dispose of
    // the result without touching the map's own.
    Handle copy = it->second;
    HandToHand(&copy);
    return copy;
  }
  void WriteDatabaseAlias(AliasHandle alias, bool current) override {
    auto it = fAliases.find(current);
    if (it != fAliases.end()) {
      DisposeHandle(it->second);
      // Erasing the entry keeps the destructor from disposing of the same handle twice; a null
      // alias thus simply removes what was stored.
      fAliases.erase(it);
    }
    if (!alias) return;
    Handle copy = alias;
    HandToHand(&copy);
    fAliases[current] = copy;
  }
  std::string AliasPath(bool current) {
    std::string path;
    // The count check keeps operator[] from inserting a null alias; with none stored the path
    // stays empty.
    if (fAliases.count(current)) GetAliasPath(fAliases[current], &path);
    return path;
  }
  void PostNewDocumentCommand(int32_t command) override { fPosted.push_back(command); }
  void ShowOpenDocument(MOpenDocument* document) override { fShown.push_back(document); }
  void OpenDocumentOnRecord(int16_t kind, CNeoPersist*) override { fOpened.push_back(kind); }
  bool ConfirmDelete(ConstStr255Param kind, const std::string& name) override {
    fAsked.push_back(PStrToString(kind) + ":" + name);
    return fConfirm;
  }

  // Owns its handles, at most one per value of `current`.
  std::map<bool, AliasHandle> fAliases;
  std::vector<int32_t> fPosted;
  std::vector<MOpenDocument*> fShown;
  std::vector<int16_t> fOpened;
  std::vector<std::string> fAsked;
  // The answer ConfirmDelete gives after logging the question as "kind:name".
  bool fConfirm = true;
};

