// The view server: makes a tree of views from a view description, a
// resource of type 'View' found through the resource chain. Each view is
// made by its class name through the class registry (RegisterClass is how
// a view class installs its creation function; the library's own classes
// are registered by RegisterLibraryViewClasses, ClassLibRegistration.h).
//
// Layout of a 'View' resource (big-endian):
//   0  2  number of views n (at least 1)
//   then n entries, the root first, each view after its superview:
//      0    2  depth: 0 for the root, else 1 + the depth of its superview,
//              which is the nearest earlier entry one level up
//      2  1+k  class name (length byte, then k characters)
//      .    4  identifier
//      .    8  frame: top, left, bottom, right (16-bit each)
//      .    1  shown (0 or 1)
//      .  1+m  text (a window's title, a field's contents)
//      .    1  vertical size rule (SizeDeterminer, 0 to 5)
//      .    1  horizontal size rule
//      .    1  number of adorners a
//      then a adorners, each drawn on the view at its priority:
//           0  1+c  class name of the adorner (a TAdorner class)
//           .    2  priority (below kDrawView: before the view)
//           .    4  identifier, or kNoIdentifier: the class's own
// A description that breaks the layout, names an unknown class or one that
// is no view (or no adorner) fails with resNotFound-style errors (below)
// and frees what was made.
#pragma once

#include "platform/classlib/TView.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TDocument;

constexpr ResType kViewResourceType = 0x56696577;  // 'View'

// Errors of the view server.
constexpr OSErr kViewDescriptionDamaged = -199;  // mapReadErr
constexpr OSErr kViewClassUnknown = -192;        // resNotFound

// An adorner a view description attaches to its view.
struct AdornerDescription {
  std::string className;
  int16_t priority = 0;
  IDType identifier = kNoIdentifier;
  friend bool operator==(const AdornerDescription&, const AdornerDescription&) = default;
};
// One entry of a view description, for building descriptions in code.
struct ViewDescription {
  ViewDescription() = default;
  ViewDescription(int16_t d, std::string name, IDType id, Rect r, bool isShown, std::string viewText,
                  SizeDeterminer v = kSizeFixed, SizeDeterminer h = kSizeFixed,
                  std::vector<AdornerDescription> adornments = {})
      : depth(d), className(std::move(name)), identifier(id), frame(r), shown(isShown), text(std::move(viewText)),
        vertical(v), horizontal(h), adorners(std::move(adornments)) {}
  int16_t depth = 0;
  std::string className;
  IDType identifier = kNoIdentifier;
  Rect frame;
  bool shown = true;
  std::string text;
  SizeDeterminer vertical = kSizeFixed;
  SizeDeterminer horizontal = kSizeFixed;
  std::vector<AdornerDescription> adorners;
};
std::vector<uint8_t> MakeViewResource(const std::vector<ViewDescription>& views);
// The entries of a 'View' resource's bytes; a damaged layout raises
// kViewDescriptionDamaged.
std::vector<ViewDescription> ReadViewResource(const uint8_t* bytes, size_t size);

// Makes the views of 'View' `viewID` under `superView` (none: the root
// stands alone, and a root window joins `document`); answers the root.
// Each view is told DoPostCreate once the whole tree stands.
TView* DoCreateViews(TDocument* document, TView* superView, int16_t viewID);
