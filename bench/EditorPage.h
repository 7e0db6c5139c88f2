// A design on its window as the editor's benchmarks type in it: seeded
// bases with sites, exclude regions and underlines, its window 1024 x 768
// on the Sequence page with the editor as its target; keys, clicks and a
// person's pause as the program receives them.
#pragma once

#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/DocumentNotebook.h"
#include "converter/editor/DNAEditorDrawObj.h"
#include "converter/editor/EditorViews.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/Feature.h"
#include "platform/classlib/TApplication.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/TextUtils.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

// `length` seeded bases with `features` sites (named), exclude regions and
// underlines in turn, spread evenly (a sequence has one target, which
// would take the place of the one before).
inline void FillEditorDesign(TDNAPCRDocument* document, int32_t length, int32_t features) {
  std::mt19937 random(1234);
  std::string bases(size_t(length), 'A');
  for (char& c : bases) c = "ACGT"[random() % 4];
  CPCRResults* sequence = document->GetPCRResults();
  sequence->SetSequenceText(bases.data(), length);
  Str255 name;
  PStrFromBytes(name, "EcoRI");
  const int32_t step = length / features;
  for (int32_t k = 0; k < features; ++k) {
    const int32_t at = 1 + k * step + step / 3;
    switch (k % 3) {
      case 0: sequence->CreateFeature(kSiteFeatureKind, at, at + 5)->Rename(name); break;
      case 1: sequence->CreateFeature(kIgnoreFeatureKind, at, at + 40); break;
      default: sequence->CreateFeature(kUnderlineFeatureKind, at, at + 120); break;
    }
  }
}

// The document's window, 1024 x 768, on the Sequence page with the editor
// as its target.
struct EditorPage {
  TAmpliScribeApplication* app;
  TDNAPCRDocument* document = nullptr;
  TWindow* window = nullptr;
  TDNAEditor* editor = nullptr;

  EditorPage(TAmpliScribeApplication* program, int32_t length, int32_t features) : app(program) {
    document = dynamic_cast<TDNAPCRDocument*>(MakeDocumentForCommand(TDNAPCRDocument::kNewCommand, nullptr));
    FillEditorDesign(document, length, features);
    document->MakeWindows();
    window = document->WindowAt(0);
    // Opened at its description's size, then widened to 1024 x 768 (the
    // page keeps its own size inside).
    window->Open();
    const VRect f = window->GetFrame();
    window->SetFrame(VRect{f.top, f.left, f.top + 768, f.left + 1024}, true);
    document->GetNotebook()->ShowPage(0);
    app->RunPendingCommands();
    editor = window->FindSubViewAs<TDNAEditor>(FourCharCode("DNA "));
    if (!editor || !editor->BecomeTarget()) std::abort();
    window->UpdateNow();
  }
  ~EditorPage() {
    app->CommitLastCommand();
    document->Close();
    app->RunPendingCommands();
  }
  CPCRResults* Sequence() const { return document->GetPCRResults(); }
  void Settle() {
    app->RunPendingCommands();
    window->UpdateNow();
  }
  void Key(uint8_t key) {
    EventRecord e;
    e.what = keyDown;
    e.message = key;
    e.modifiers = 0;
    editor->HandleKeyEvent(e);
    Settle();
  }
  // The insertion point at gap g, the line of base g scrolled into the
  // window.
  void ShowInsertionPoint(int32_t g) {
    Sequence()->SetInsertionPoint(g);
    editor->RefreshHighlight();
    const std::vector<VRect> at = editor->GetDrawObject()->SelectionRects(Sequence(), g, g);
    if (at.empty()) std::abort();
    editor->RevealRect(at.front(), Point{int16_t(at.front().Height()), 0}, true);
    Settle();
  }
  // A press and release on base p's cell, as the user makes them: they
  // end the typing run and put the insertion point at the press.
  void Click(int32_t p) {
    PostClick(p);
    app->RunUntilIdle();
    window->UpdateNow();
  }
  // The press and release on base p's cell, posted for the loop.
  void PostClick(int32_t p) {
    const std::vector<VRect> at = editor->GetDrawObject()->SelectionRects(Sequence(), p, p);
    if (at.empty()) std::abort();
    const VPoint o = editor->GetOffsetInWindow();
    const VRect& f = window->GetFrame();
    EventRecord e{};
    e.where = Point{int16_t(f.top + o.v + (at.front().top + at.front().bottom) / 2),
                    int16_t(f.left + o.h + at.front().left + 1)};
    e.what = mouseDown;
    PostEventRecord(e);
    e.what = mouseUp;
    PostEventRecord(e);
  }
  // A person's pause before the next click: the editor's idle steps (the
  // loop gives it one every 10 ticks), which lay out waiting lines and
  // ready what the next edit needs.
  void Pause() {
    for (int step = 0; step < 10; ++step) editor->DoIdle(idleContinue);
  }
  void Menu(CommandNumber command) {
    editor->HandleMenuCommand(command);
    Settle();
  }
  void Undo() {
    app->HandleMenuCommand(cUndo);
    Settle();
  }
  void Counters(benchmark::State& state) const {
    state.counters["bases"] = double(Sequence()->GetLength());
    state.counters["features"] = double(Sequence()->GetFeatureCount());
    state.counters["window_w"] = double(window->GetFrame().Width());
    state.counters["window_h"] = double(window->GetFrame().Height());
    const VRect shown = editor->GetVisibleRect();
    state.counters["editor_shown_h"] = double(shown.Height());
    state.counters["editor_shown_w"] = double(shown.Width());
  }
};
