/*
 * Turns a completed character into the number of the first of three button titles that begins with
 * the buffered bytes, compared exactly, case included.
 */
#include "converter/documents/DialogTypeAhead.h"

int16_t CDialogTypeAhead::Type(uint8_t character, bool firstOfDouble, const std::vector<std::string>& titles) {
  if (fTyped.size() < kCapacity) fTyped.push_back(char(character));
  if (firstOfDouble) return 0;
  int16_t answer = 0;
  for (size_t i = 0; i < titles.size() && i < 3 && answer == 0; ++i)
    if (titles[i].compare(0, fTyped.size(), fTyped) == 0 && titles[i].size() >= fTyped.size()) answer = int16_t(i + 1);
  fTyped.clear();
  return answer;
}
