#include "platform/toolbox/Seams.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<int, void (*)()>>& Resets() {
  static std::vector<std::pair<int, void (*)()>> resets;
  return resets;
}

}  // namespace

SeamReset::SeamReset(SeamLayer layer, void (*reset)()) { Resets().emplace_back(layer, reset); }

void ResetSeams() {
  auto& resets = Resets();
  // Stable: seams of one layer keep the order of their registration.
  std::stable_sort(resets.begin(), resets.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& entry : resets) entry.second();
}
