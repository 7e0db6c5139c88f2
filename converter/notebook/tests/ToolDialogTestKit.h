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
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/ViewServer.h"
#include "platform/display/OffscreenDisplay.h"
#include "platform/managers/Screen.h"
#include "platform/toolbox/Alerts.h"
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
