// The state of a string list as the tests and the driver print it:
// "C H T items", the cursor left where it was. C is the cursor's node index
// from 0 (L off left or when the list is empty, R off right), H and T are
// atHead and atTail as 0/1, then every item from head to tail.
#pragma once

#include <functional>
#include <string>

#include "core/krnLib/Containers.h"

namespace krntest {

inline std::string listState(LinkedList<MString>& list, const std::function<std::string(const MString&)>& show) {
  std::string out;
  int index = 0;
  bool left = list.offLeft(), right = list.offRight() && !list.isEmpty();
  if (!left && !right) {
    // Step back to off left, counting, then forward to the same node again.
    for (; !list.offLeft(); list.prev()) ++index;
    list.toHead();
    for (int k = 1; k < index; ++k) list.next();
    out = std::to_string(index - 1);
  } else {
    out = left ? "L" : "R";
  }
  out += list.atHead() ? " 1" : " 0";
  out += list.atTail() ? " 1" : " 0";
  LinkedList<MString> walk(list);
  for (; !walk.offRight(); walk.next()) out += " " + show(*walk.item());
  return out;
}

}  // namespace krntest
