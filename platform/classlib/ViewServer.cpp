/*
 * Converts view descriptions to and from big-endian bytes, and builds a live view tree from such
 * bytes held in a resource. DoCreateViews has the whole resource decoded by ReadViewResource
 * before it makes the first view, so bytes cut short or left over fail with nothing to undo. It
 * then makes the views in entry order, finding parents through a path of the latest view at each
 * depth, and calls DoPostCreate in a second walk.
 */
#include "platform/classlib/ViewServer.h"

#include "platform/classlib/base/Failure.h"
#include "platform/classlib/TDocument.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"

#include <functional>

std::vector<uint8_t> MakeViewResource(const std::vector<ViewDescription>& views) {
  std::vector<uint8_t> out;
  // High byte first, whatever the host's order. A coordinate of -2 is written as FF FE, and the
  // reader's int16_t cast turns it back into -2.
  auto u16 = [&](uint16_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
  };
  // The length has one byte, so longer text is cut: 300 characters become the byte 255 and the
  // first 255 characters.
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
    out.push_back(v.vertical);
    out.push_back(v.horizontal);
    // The count byte and the loop below share the limit of 255; if they differed, the reader would
    // take adorner bytes for the next entry.
    out.push_back(uint8_t(std::min<size_t>(v.adorners.size(), 255)));
    for (size_t i = 0; i < v.adorners.size() && i < 255; ++i) {
      const AdornerDescription& a = v.adorners[i];
      text(a.className);
      u16(uint16_t(a.priority));
      u16(uint16_t(a.identifier >> 16));
      u16(uint16_t(a.identifier));
    }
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
    // With size 10, a two-byte read at 8 passes and one at 9 raises. Reads check before they move
    // `at`, so it never exceeds size.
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

SizeDeterminer ReadSizeRule(Reader& r) {
  const uint8_t rule = r.U8();
  if (rule > kLastSizeDeterminer) RaiseFailure(kViewDescriptionDamaged);
  return SizeDeterminer(rule);
}

}  // namespace

std::vector<ViewDescription> ReadViewResource(const uint8_t* bytes, size_t size) {
  Reader r{bytes, size};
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
    v.vertical = ReadSizeRule(r);
    v.horizontal = ReadSizeRule(r);
    v.adorners.resize(r.U8());
    for (AdornerDescription& a : v.adorners) {
      a.className = r.Text();
      a.priority = int16_t(r.U16());
      a.identifier = (IDType(r.U16()) << 16) | r.U16();
    }
  }
  if (r.at != size) RaiseFailure(kViewDescriptionDamaged);
  return views;
}

namespace {

// Attaches the description's adorners, each made by its class name.
void Adorn(TView* view, const ViewDescription& v) {
  for (const AdornerDescription& a : v.adorners) {
    // Checked before anything is made, because the static_cast below relies on it.
    if (!IsClassMemberOf(a.className, TAdorner::kClassName)) RaiseFailure(kViewClassUnknown);
    TObject* object = NewObjectByClassName(a.className);
    if (!object) RaiseFailure(kViewClassUnknown);
    auto* adorner = static_cast<TAdorner*>(object);
    try {
      if (a.identifier != kNoIdentifier) adorner->IAdorner(a.identifier);
      view->AddAdorner(adorner, a.priority, false);
    } catch (...) {
      adorner->Free();
      throw;
    }
  }
}

}  // namespace

TView* DoCreateViews(TDocument* document, TView* superView, int16_t viewID) {
  Handle h = GetResource(kViewResourceType, viewID);
  // Memory refused to the description's handle or bytes is no missing view.
  if (ResError() == memFullErr) RaiseFailure(memFullErr);
  // A missing resource raises the same error as an unknown class name.
  if (!h) RaiseFailure(kViewClassUnknown);
  std::vector<ViewDescription> views =
      ReadViewResource(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)));
  // The chain of the latest view at each depth.
  std::vector<TView*> path;
  TView* root = nullptr;
  try {
    for (const ViewDescription& v : views) {
      bool first = root == nullptr;
      // Depths 0, 1, 2, 1 for A, B, C, D grow the path to A, B, C; D then takes path[0], A, as its
      // parent and cuts the path to A, D. A depth of 3 after that raises, since the path holds
      // only two views.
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
            // The outer handler frees from root, and this view is neither root nor attached yet,
            // so it must be freed here.
            view->Free();
            throw;
          }
        }
      }
      // Set only after AddSubView has succeeded; earlier, a failure there would free the root view
      // in both handlers.
      if (first) root = view;
      view->SetSizeDeterminers(v.vertical, v.horizontal);
      Adorn(view, v);
      path.resize(size_t(v.depth));
      path.push_back(view);
    }
  } catch (...) {
    if (root) root->Free();
    throw;
  }
  // A view is told before its subviews. The count is read again on each round, so subviews that
  // DoPostCreate appends are visited too.
  std::function<void(TView*)> post = [&](TView* v) {
    v->DoPostCreate(document);
    for (int32_t i = 0; i < v->CountSubViews(); ++i) post(v->SubViewAt(i));
  };
  post(root);
  return root;
}
