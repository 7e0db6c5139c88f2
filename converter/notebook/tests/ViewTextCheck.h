// The check that the texts of a tree of views are drawn whole with room
// around them (test_view_labels.cpp says what it asks), over views as a
// view description writes them or as the program made them.
#pragma once

#include "platform/classlib/Controls.h"
#include "platform/classlib/TView.h"
#include "platform/classlib/ViewServer.h"
#include "platform/classlib/base/TObject.h"
#include "platform/quickdraw/Text.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace view_text_check {

// The least room between a text and a view beside it.
constexpr int16_t kRoom = 2;
// What a pop-up's box leaves for its item: the text starts 6 pixels in and
// is cut 18 pixels before the right edge, where the mark is.
constexpr int16_t kPopupMargins = 6 + 18;

struct Face {
  int16_t font, size;
  uint8_t face;
};

// A view as the check sees it.
struct Seen {
  int parent = -1;  // its superview's index; -1 when none is listed
  std::string what;  // how a fault names it
  Rect frame{};
  bool shown = true;
  bool bare = false;   // a bare container view, which draws nothing
  bool label = false;  // a static text: `texts` are its lines
  bool popup = false;  // a pop-up: `texts` are its items
  std::vector<std::string> texts;
  Face face{0, 12, 0};
  int16_t justification = 0;
};

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line, '\r');) lines.push_back(line);
  return lines;
}

inline int16_t Widest(const std::vector<std::string>& texts, const Face& face) {
  TextFont(face.font);
  TextSize(face.size);
  TextFace(face.face);
  int16_t widest = 0;
  for (const std::string& text : texts)
    widest = std::max(widest, TextWidth(text.data(), 0, int16_t(std::min<size_t>(text.size(), 255))));
  return widest;
}

inline std::string FrameText(const Rect& r) {
  std::ostringstream out;
  out << r.top << " " << r.left << " " << r.bottom << " " << r.right;
  return out.str();
}

// The columns of a label's box its widest line covers.
inline std::pair<int32_t, int32_t> InkSpan(const Seen& label) {
  const int16_t width = Widest(label.texts, label.face);
  const Rect& r = label.frame;
  int32_t left = r.left;
  if (label.justification == 1) left = (r.left + r.right - width) / 2;
  if (label.justification == -1) left = r.right - width;
  return {left, left + width};
}

// What is wrong with the texts of one tree of views: one line per fault.
inline std::vector<std::string> TextFaults(const std::vector<Seen>& views) {
  std::vector<bool> visible(views.size());
  for (size_t i = 0; i < views.size(); ++i)
    visible[i] = views[i].shown && (views[i].parent < 0 || visible[size_t(views[i].parent)]);
  std::vector<std::string> faults;
  for (size_t i = 0; i < views.size(); ++i) {
    const Seen& view = views[i];
    if (!visible[i] || view.texts.empty()) continue;
    const int16_t room = int16_t(view.frame.right - view.frame.left - (view.popup ? kPopupMargins : 0));
    if (view.popup) {
      for (const std::string& item : view.texts)
        if (const int16_t width = Widest({item}, view.face); width > room)
          faults.push_back(view.what + ": the item \"" + item + "\" is " + std::to_string(width) +
                           " pixels wide, its box leaves " + std::to_string(room));
      continue;
    }
    if (!view.label) continue;
    if (const int16_t width = Widest(view.texts, view.face); width > room)
      faults.push_back(view.what + ": the text is " + std::to_string(width) + " pixels wide in a box of " +
                       std::to_string(room));
    const auto [inkLeft, inkRight] = InkSpan(view);
    for (size_t j = 0; j < views.size(); ++j) {
      const Seen& other = views[j];
      if (j == i || other.parent != view.parent || !visible[j] || other.bare) continue;
      Rect common;
      if (SectRect(&view.frame, &other.frame, &common)) {
        faults.push_back(view.what + ": covered by " + other.what);
        continue;
      }
      if (other.frame.bottom <= view.frame.top || view.frame.bottom <= other.frame.top) continue;
      // Beside it on its row: a label by the text it draws, a view by its
      // frame.
      std::pair<int32_t, int32_t> span{other.frame.left, other.frame.right};
      if (other.label && !other.texts.empty()) span = InkSpan(other);
      const int32_t gap = span.first >= inkRight ? span.first - inkRight : inkLeft - span.second;
      if (gap < kRoom)
        faults.push_back(view.what + ": " + std::to_string(gap) + " pixels from " + other.what);
    }
  }
  return faults;
}

// ---- the views as described -------------------------------------------------------------

inline std::vector<Seen> FromDescription(int16_t viewID, const std::vector<ViewDescription>& views) {
  std::vector<Seen> seen(views.size());
  for (size_t i = 0; i < views.size(); ++i) {
    const ViewDescription& d = views[i];
    Seen& s = seen[i];
    // Its superview: the nearest earlier entry one level up.
    for (size_t j = i; j-- > 0;)
      if (views[j].depth == d.depth - 1) {
        s.parent = int(j);
        break;
      }
    s.what = "view description " + std::to_string(viewID) + ", " + d.className + " \"" + d.text + "\" " +
             FrameText(d.frame);
    s.frame = d.frame;
    s.shown = d.shown;
    s.bare = d.className == "TView";
    if (d.text.empty() || !IsClassMemberOf(d.className, TStaticText::kClassName)) continue;
    s.label = true;
    s.texts = Lines(d.text);
    // The face and justification a static text of its class draws in.
    if (TObject* object = NewObjectByClassName(d.className)) {
      if (auto* text = dynamic_cast<TStaticText*>(object)) {
        s.face = Face{text->fFont, text->fSize, text->fFace};
        s.justification = text->fJustification;
      }
      object->Free();
    }
  }
  return seen;
}

// ---- the views as made ------------------------------------------------------------------

inline void Collect(TView* view, int parent, std::vector<Seen>& seen) {
  Seen s;
  s.parent = parent;
  const IDType id = view->GetIdentifier();
  std::string code(4, ' ');
  for (int k = 0; k < 4; ++k) code[size_t(k)] = char(id >> (24 - 8 * k));
  s.frame = ToRect(view->GetFrame());
  s.what = std::string(view->GetClassName()) + " '" + code + "' \"" + view->GetText() + "\" " + FrameText(s.frame);
  s.shown = view->IsShown();
  s.bare = std::string(view->GetClassName()) == "TView";
  if (auto* text = dynamic_cast<TStaticText*>(view); text && !text->GetText().empty()) {
    s.label = true;
    s.texts = Lines(text->GetText());
    s.face = Face{text->fFont, text->fSize, text->fFace};
    s.justification = text->fJustification;
  }
  if (auto* popup = dynamic_cast<TPopup*>(view)) {
    s.popup = true;
    s.texts = popup->GetItems();
    s.face = Face{systemFont, 12, normal};
  }
  seen.push_back(s);
  const int me = int(seen.size()) - 1;
  for (int32_t k = 0; k < view->CountSubViews(); ++k) Collect(view->SubViewAt(k), me, seen);
}

inline std::vector<Seen> FromViews(TView* root) {
  std::vector<Seen> seen;
  Collect(root, -1, seen);
  return seen;
}

inline std::string Joined(const std::vector<std::string>& faults) {
  std::string all;
  for (const std::string& fault : faults) all += fault + "\n";
  return all;
}

}  // namespace view_text_check
