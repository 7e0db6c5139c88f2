// The headless view tree of the class library.
//
//   TEventHandler
//    └ TView               identifier, frame, shown state, subviews (owned)
//       └ TWindow          title, document, place in the application's
//                          front-to-back window list
//          └ TFloatWindow  a palette that floats above document windows
//
// Nothing draws yet: views keep the state that drawing would use, and a
// drawing back end joins later under the same interfaces. A view's next
// handler is its superview; a window's is its document, else the
// application.
#pragma once

#include "platform/classlib/TEventHandler.h"
#include "platform/toolbox/MacTypes.h"

#include <string>
#include <vector>

class TDocument;
class TWindow;

constexpr IDType kNoIdentifier = 0x3F3F3F3F;  // '????'

class TView : public TEventHandler {
  CL_DECLARE_CLASS(TView, TEventHandler)

 public:
  TView() = default;
  // Frees its subviews and leaves its superview.
  ~TView() override;

  void IView(TDocument* document, TView* superView, IDType identifier, const Rect& frame);

  IDType GetIdentifier() const { return fIdentifier; }
  void SetIdentifier(IDType identifier) { fIdentifier = identifier; }
  const Rect& GetFrame() const { return fFrame; }
  void SetFrame(const Rect& frame) { fFrame = frame; }
  // The view's text (a window's title, a field's contents), Mac Roman.
  const std::string& GetText() const { return fText; }
  virtual void SetText(const std::string& text) { fText = text; }

  // Subviews: the view owns them, in the order added.
  void AddSubView(TView* view);
  // The view gives it up (not freed).
  void RemoveSubView(TView* view);
  int32_t CountSubViews() const { return int32_t(fSubViews.size()); }
  TView* SubViewAt(int32_t index) const { return fSubViews.at(size_t(index)); }
  TView* GetSuperView() const { return fSuperView; }
  // This view or the first of its descendants (depth first, in order) with
  // the identifier; null when none.
  TView* FindSubView(IDType identifier);

  // The view's own shown flag.
  bool IsShown() const { return fShown; }
  // Shown itself, and every superview shown.
  bool IsVisible() const;
  virtual void Show(bool state, bool redraw);
  virtual void Activate(bool entering);
  virtual bool IsActive() const { return fActive; }

  TWindow* GetWindow() const;
  TDocument* GetDocument() const { return fDocument; }
  void SetDocument(TDocument* document) { fDocument = document; }

  // Told once the whole tree of a view description has been made.
  virtual void DoPostCreate(TDocument* document);

 private:
  IDType fIdentifier = kNoIdentifier;
  Rect fFrame;
  std::string fText;
  TView* fSuperView = nullptr;
  std::vector<TView*> fSubViews;
  TDocument* fDocument = nullptr;
  bool fShown = true;
  bool fActive = false;
};

class TWindow : public TView {
  CL_DECLARE_CLASS(TWindow, TView)

 public:
  // A window starts hidden and unopened.
  TWindow();
  // Leaves its document and the window list.
  ~TWindow() override;

  void IWindow(TDocument* document, const std::string& title, const Rect& frame);

  const std::string& GetTitle() const { return GetText(); }
  void SetTitle(const std::string& title) { SetText(title); }

  // Enters the window list (in front), shows and selects the window.
  virtual void Open();
  bool IsOpened() const { return fOpened; }
  // Brings the window to the front of the window list.
  virtual void Select();
  void Show(bool state, bool redraw) override;

  // Closes the window alone: it leaves its document and the window list
  // and is freed.
  virtual void Close();
  // The close command: the document closes (through its close command)
  // when this window closes it, else the window alone.
  bool DoMenuCommand(CommandNumber command) override;
  void DoSetupMenus() override;

  // Whether closing this window closes its document.
  bool fClosesDocument = true;
  virtual bool IsFloating() const { return false; }

  // Where the window lies on the screen (global coordinates).
  Point GetLocation() const { return {GetFrame().top, GetFrame().left}; }
  Point GetSize() const;
  // Moves the window's top-left corner there.
  virtual void Locate(Point location, bool redraw);

  // The handler that key and menu commands start from: the window's
  // chosen target view, else the window.
  TEventHandler* GetTarget() { return fTarget ? fTarget : this; }
  void SetTarget(TEventHandler* target) { fTarget = target; }

 private:
  bool fOpened = false;
  TEventHandler* fTarget = nullptr;
};

class TFloatWindow : public TWindow {
  CL_DECLARE_CLASS(TFloatWindow, TWindow)

 public:
  TFloatWindow() = default;
  bool IsFloating() const override { return true; }
};

// Screen geometry of the headless display, settable so that placement is
// the same on every machine and in tests: the device area holding a window
// and the client area of the program's main frame window (global
// coordinates).
Rect GetScreenRect();
void SetScreenRect(const Rect& rect);
Rect GetMainFrameClientRect();
void SetMainFrameClientRect(const Rect& rect);
