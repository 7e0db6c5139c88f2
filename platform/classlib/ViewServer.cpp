#include "platform/classlib/ViewServer.h"

#include "platform/classlib/Failure.h"
#include "platform/classlib/TDocument.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"

#include <functional>

std::vector<uint8_t> MakeViewResource(const std::vector<ViewDescription>& views) {
  std::vector<uint8_t> out;
  auto u16 = [&](uint16_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
  };
  auto text = [&](const std::string& s) {
    size_t n = std::min<size_t>(s.size(), 255);
    out.push_back(uint8_t(n));
    out.insert(out.end(), s.begin(), s.begin() + long(n));
  };
  u16(uint16_t(views.size()));
  for (const ViewDescription& v : views) {
    u16(uint16_t(v.depth));
    text(v.className);
    u16(uint16_t(v.identifier >> 16));
    u16(uint16_t(v.identifier));
    u16(uint16_t(v.frame.top));
    u16(uint16_t(v.frame.left));
    u16(uint16_t(v.frame.bottom));
    u16(uint16_t(v.frame.right));
    out.push_back(v.shown ? 1 : 0);
    text(v.text);
  }
  return out;
}

namespace {

// Reads descriptions with every length checked against the resource.
struct Reader {
  const uint8_t* p;
  size_t size;
  size_t at = 0;
  void Need(size_t n) const {
    if (at + n > size) RaiseFailure(kViewDescriptionDamaged);
  }
  uint16_t U16() {
    Need(2);
    uint16_t v = bytes::GetBE16(p + at);
    at += 2;
    return v;
  }
  uint8_t U8() {
    Need(1);
    return p[at++];
  }
  std::string Text() {
    size_t n = U8();
    Need(n);
    std::string s(reinterpret_cast<const char*>(p + at), n);
    at += n;
    return s;
  }
};

std::vector<ViewDescription> ReadDescriptions(Handle h) {
  Reader r{reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h))};
  uint16_t count = r.U16();
  if (count == 0) RaiseFailure(kViewDescriptionDamaged);
  std::vector<ViewDescription> views(count);
  for (ViewDescription& v : views) {
    v.depth = int16_t(r.U16());
    v.className = r.Text();
    v.identifier = (IDType(r.U16()) << 16) | r.U16();
    v.frame.top = int16_t(r.U16());
    v.frame.left = int16_t(r.U16());
    v.frame.bottom = int16_t(r.U16());
    v.frame.right = int16_t(r.U16());
    v.shown = r.U8() != 0;
    v.text = r.Text();
  }
  return views;
}

}  // namespace

TView* DoCreateViews(TDocument* document, TView* superView, int16_t viewID) {
  Handle h = GetResource(kViewResourceType, viewID);
  if (!h) RaiseFailure(kViewClassUnknown);
  std::vector<ViewDescription> views = ReadDescriptions(h);
  // The chain of the latest view at each depth.
  std::vector<TView*> path;
  TView* root = nullptr;
  try {
    for (const ViewDescription& v : views) {
      bool first = root == nullptr;
      if (first ? v.depth != 0 : (v.depth < 1 || size_t(v.depth) > path.size())) RaiseFailure(kViewDescriptionDamaged);
      if (!IsClassMemberOf(v.className, TView::kClassName)) RaiseFailure(kViewClassUnknown);
      TObject* object = NewObjectByClassName(v.className);
      if (!object) RaiseFailure(kViewClassUnknown);
      auto* view = static_cast<TView*>(object);
      TView* parent = first ? superView : path[size_t(v.depth - 1)];
      if (first && view->IsMemberClass(TWindow::kClassName) && !superView) {
        auto* window = static_cast<TWindow*>(view);
        window->IWindow(document, v.text, v.frame);
        window->SetIdentifier(v.identifier);
      } else {
        view->IView(document, nullptr, v.identifier, v.frame);
        view->SetText(v.text);
        view->Show(v.shown, false);
        if (parent) {
          try {
            parent->AddSubView(view);
          } catch (...) {
            view->Free();
            throw;
          }
        }
      }
      if (first) root = view;
      path.resize(size_t(v.depth));
      path.push_back(view);
    }
  } catch (...) {
    if (root) root->Free();
    throw;
  }
  std::function<void(TView*)> post = [&](TView* v) {
    v->DoPostCreate(document);
    for (int32_t i = 0; i < v->CountSubViews(); ++i) post(v->SubViewAt(i));
  };
  post(root);
  return root;
}
