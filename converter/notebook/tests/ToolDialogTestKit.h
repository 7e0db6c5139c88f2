// What the tests of the sequence tools' dialogs, the server chooser and the
// program's commands share: the program started as it starts, with the
// copy lister and the clock given back to the program's own afterwards,
// and the helpers that fill a dialog or count what it drew.
#pragma once

#include "converter/archive/ArchiveDocument.h"
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/ApplicationCommands.h"
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/BatchDocument.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/documents/ToolDialogs.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/model/base/TextHelpers.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/Feature.h"
#include "converter/notebook/NotebookView.h"
#include "converter/notebook/ToolDialogViews.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/tests/ScriptEvents.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/ViewServer.h"
#include "platform/display/OffscreenDisplay.h"
#include "platform/managers/Screen.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Aliases.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Files.h"
#include "platform/managers/Drag.h"
#include "platform/classlib/DragDrop.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TargetRecord.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"
#include "platform/toolbox/tests/TempDir.h"
#include "platform/display/Display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tool_dialogs_kit {

inline constexpr IDType Id(const char (&code)[5]) { return FourCharCode(code); }

// The program started (StartedProgram); the copy lister and the clock
// go back to the program's own.
struct ToolDialogs : StartedProgram {
  ~ToolDialogs() override {
    SetServerCopyLister(nullptr);
    SetTickSource(nullptr);
  }

  template <class T>
  static T* Sub(TView* view, const char (&code)[5]) {
    auto* found = dynamic_cast<T*>(view->FindSubView(Id(code)));
    EXPECT_NE(found, nullptr) << code;
    return found;
  }
  // Turns the cluster's radio `place` (1-based) on, as a click does.
  static void ChooseInCluster(TView* dialog, int32_t place) {
    TView* cluster = dialog->FindSubView(Id("STRT"));
    ASSERT_NE(cluster, nullptr);
    static_cast<TRadio*>(cluster->SubViewAt(place - 1))->DoHit();
  }
};

// A new DNA PCR design of the started program, made as File > New makes
// it (its window in front), holding `bases`.
inline TDNAPCRDocument* NewDesignOf(TAmpliScribeApplication& app, const std::string& bases) {
  const ArrayIndex before = app.GetDocumentCount();
  app.OpenNew(10001);
  app.RunUntilIdle();
  TDNAPCRDocument* design = nullptr;
  for (ArrayIndex i = 1; i <= app.GetDocumentCount() && before < app.GetDocumentCount(); ++i)
    if (auto* d = dynamic_cast<TDNAPCRDocument*>(app.DocumentAt(i)); d && !d->HasSequence()) design = d;
  EXPECT_NE(design, nullptr);
  if (design) design->GetPCRResults()->SetSequenceText(bases.data(), int32_t(bases.size()));
  return design;
}

// Sets the design's sequence file to the file at `path` as a script does
// (a set-data event of 'seqf' with the file's alias), runs what it posted
// and answers the reply's error.
inline OSErr SetSequenceFileByScript(TAmpliScribeApplication& app, TDNAPCRDocument& design, const std::string& path) {
  const FSSpec file = MakeFSSpec(path);
  AliasHandle alias = nullptr;
  if (OSErr err = NewAlias(nullptr, &file, &alias)) return err;
  AEDesc property, value;
  CreatePropertySpecifier(design.GetObjectSpecifier(), FourCharCode("seqf"), &property);
  AECreateDesc(FourCharCode("alis"), *alias, GetHandleSize(alias), &value);
  DisposeHandle(alias);
  AppleEvent reply;
  const OSErr err = SendToSelf(kAECoreSuite, kAESetData, {{keyDirectObject, property}, {keyAEData, value}}, reply);
  app.RunPendingCommands();
  return err;
}

// Chooses the menu command in the design's window, as the menu or its key
// does.
inline void ChooseInWindow(TDNAPCRDocument& design, CommandNumber command) {
  ASSERT_GT(design.CountWindows(), 0);
  design.WindowAt(0)->HandleMenuCommand(command);
}

inline int32_t CountSearchHits(const CDNAObj& sequence) {
  int32_t n = 0;
  for (int32_t i = 1; i <= sequence.GetFeatureCount(); ++i) n += sequence.GetFeatureAt(i)->IsSearchHit() ? 1 : 0;
  return n;
}

// An import document holding `bases` under `title`.
inline TTempDNADocument* SequenceOf(const std::string& bases, const std::string& title) {
  auto* other = new TTempDNADocument;
  Handle h = NewHandle(Size(bases.size()));
  for (size_t k = 0; k < bases.size(); ++k) (*h)[k] = char(GetIUPACIndex(static_cast<unsigned char>(bases[k])));
  other->SetBases(h, int32_t(bases.size()));
  Str255 name;
  PStrFromBytes(name, title);
  other->SetTitle(name);
  return other;
}

// Black pixels of the composed screen inside a global rectangle.
inline int32_t CountBlack(const Rect& r) {
  const PixelSurface& screen = ComposeScreen();
  int32_t n = 0;
  for (int16_t v = r.top; v < r.bottom; ++v)
    for (int16_t h = r.left; h < r.right; ++h) n += screen.Row(v)[h] == 0 ? 1 : 0;
  return n;
}

}  // namespace tool_dialogs_kit
