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
// A description that breaks the layout, names an unknown class or one that
// is no view fails with resNotFound-style errors (below) and frees what was
// made.
#pragma once

#include "platform/classlib/TView.h"

#include <cstdint>
#include <string>
#include <vector>

class TDocument;

constexpr ResType kViewResourceType = 0x56696577;  // 'View'

// Errors of the view server.
constexpr OSErr kViewDescriptionDamaged = -199;  // mapReadErr
constexpr OSErr kViewClassUnknown = -192;        // resNotFound

// One entry of a view description, for building descriptions in code.
struct ViewDescription {
  int16_t depth = 0;
  std::string className;
  IDType identifier = kNoIdentifier;
  Rect frame;
  bool shown = true;
  std::string text;
};
std::vector<uint8_t> MakeViewResource(const std::vector<ViewDescription>& views);

// Makes the views of 'View' `viewID` under `superView` (none: the root
// stands alone, and a root window joins `document`); answers the root.
// Each view is told DoPostCreate once the whole tree stands.
TView* DoCreateViews(TDocument* document, TView* superView, int16_t viewID);
