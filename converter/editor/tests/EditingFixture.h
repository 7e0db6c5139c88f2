// A design document whose sequence editor sits alone in an open window:
// the editor's clicks, drags and keys go through the application's event
// loop as a user's would, and the commands they post run there.
#pragma once

#include "converter/documents/DNAEditorParameters.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/tests/DesignDocumentFixture.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/editor/DNAEditorDrawObj.h"
#include "converter/editor/DNALine.h"
#include "converter/editor/EditorViews.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/Feature.h"
#include "platform/classlib/Clipboard.h"
#include "platform/managers/Scrap.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Memory.h"

#include <memory>
#include <string>

// A sequence's annotations as "kind:start-stop", in list order.
inline std::string AnnotationsOf(const CDNAObj& sequence) {
  std::string out;
  for (int32_t i = 1; i <= sequence.GetFeatureCount(); ++i) {
    const TFeature* f = sequence.GetFeatureAt(i);
    if (!f->IsAnnotation()) continue;
    if (!out.empty()) out += ' ';
    out += std::to_string(f->GetKind()) + ':' + std::to_string(f->GetStart()) + '-' + std::to_string(f->GetStop());
  }
  return out;
}

struct EditorWindow {
  std::unique_ptr<TDNAPCRDocument> document;
  TWindow* window = nullptr;
  TDNAEditor* editor = nullptr;

  void Open(const Rect& frame) {
    document.reset(NewDNAPCRDocument());
    window = new TWindow;
    window->IWindow(nullptr, "Sequence", frame);
    editor = new TDNAEditor;
    editor->IView(document.get(), window, FourCharCode("DNA "),
                  VRect{0, 0, frame.bottom - frame.top, frame.right - frame.left});
    window->Open();
    // 50 bases a line in blocks of 10.
    document->GetEditorParams()->SetResiduesPerLine(50);
    document->GetEditorParams()->SetResiduesPerBlock(10);
    editor->DoPostCreate(document.get());
    window->Select();
  }
  void Close() {
    if (gApplication) gApplication->CommitLastCommand();
    if (window) window->Free();
    window = nullptr;
    document.reset();
  }
  CPCRResults* Sequence() const { return document->GetPCRResults(); }
  void SetBases(const std::string& bases) {
    Sequence()->SetSequenceText(bases.data(), int32_t(bases.size()));
    Sequence()->SetInsertionPoint(0);
    editor->Relayout();
  }
  std::string Bases() const {
    std::string out;
    for (int32_t p = 1; p <= Sequence()->GetLength(); ++p) out += Sequence()->GetBaseChar(p);
    return out;
  }
  // The annotations as "kind:start-stop", in list order.
  std::string Annotations() const { return AnnotationsOf(*Sequence()); }
  std::pair<int32_t, int32_t> Selection() const {
    return {Sequence()->GetSelectionStart(), Sequence()->GetSelectionEnd()};
  }
  // The middle of base p's cell (the gap before it is p - 1).
  VPoint BaseCell(int32_t p) const {
    const auto rects = editor->GetDrawObject()->SelectionRects(Sequence(), p, p);
    const VRect r = rects.at(0);
    return VPoint{(r.top + r.bottom) / 2, (r.left + r.right) / 2};
  }
  Point Global(const VPoint& inEditor) const {
    const VPoint o = editor->GetOffsetInWindow();
    const VRect& f = window->GetFrame();
    return Point{int16_t(f.top + o.v + inEditor.v), int16_t(f.left + o.h + inEditor.h)};
  }
  // The line feature of a feature on the line that holds base p.
  const TLineFeature* LineFeatureOf(const TFeature* feature, int32_t p) const {
    const CDNALine* line = editor->LineAt(BaseCell(p));
    for (int32_t i = 0; line && i < line->CountLineFeatures(); ++i)
      if (line->LineFeatureAtIndex(i)->GetFeature() == feature) return line->LineFeatureAtIndex(i);
    return nullptr;
  }
};

inline EventRecord MouseEvent(int16_t what, Point global, uint16_t modifiers = 0) {
  EventRecord e;
  e.what = what;
  e.where = global;
  e.modifiers = modifiers;
  return e;
}

inline EventRecord KeyEvent(uint8_t key, uint16_t modifiers = 0) {
  EventRecord e;
  e.what = keyDown;
  e.message = key;
  e.modifiers = modifiers;
  return e;
}

// The clipboard's 'TEXT' ("" when it holds none).
inline std::string ClipboardText() {
  Handle h = NewHandle(0);
  const int32_t n = gClipboardMgr->GetDataToPaste(FourCharCode("TEXT"), h);
  std::string text(*h, size_t(n));
  DisposeHandle(h);
  return text;
}

inline void SetClipboardText(const std::string& text) {
  gClipboardMgr->PutData(FourCharCode("TEXT"), text.data(), int32_t(text.size()));
}

class EditingTest : public DesignDocumentTest {
 protected:
  void SetUp() override {
    DesignDocumentTest::SetUp();
    one.Open(Rect{40, 40, 440, 640});
  }
  void TearDown() override {
    one.Close();
    DesignDocumentTest::TearDown();
  }
  // Press at one point and let go at another (editor points), as the user
  // would; then the commands run.
  void Drag(EditorWindow& w, const VPoint& from, const VPoint& to, uint16_t modifiers = 0) {
    PostEventRecord(MouseEvent(mouseDown, w.Global(from), modifiers));
    PostEventRecord(MouseEvent(mouseUp, w.Global(to), modifiers));
    app.RunUntilIdle();
  }
  void Click(EditorWindow& w, const VPoint& at, uint16_t modifiers = 0) { Drag(w, at, at, modifiers); }
  void Key(uint8_t key) {
    one.editor->HandleKeyEvent(KeyEvent(key));
    app.RunPendingCommands();
  }
  void Type(const std::string& keys) {
    for (char c : keys) Key(uint8_t(c));
  }
  void Menu(CommandNumber command) {
    one.editor->HandleMenuCommand(command);
    app.RunPendingCommands();
  }
  // Undo, or Redo after an Undo (the application's command).
  void Undo() {
    app.HandleMenuCommand(cUndo);
    app.RunPendingCommands();
  }
  void SetBases(const std::string& bases) { one.SetBases(bases); }
  std::string Bases() const { return one.Bases(); }
  CPCRResults* Sequence() const { return one.Sequence(); }
  std::pair<int32_t, int32_t> Selection() const { return one.Selection(); }
  void Select(int32_t s, int32_t e) { Sequence()->SetSelection(s, e); }

  EditorWindow one;
};
