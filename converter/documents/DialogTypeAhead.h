// Typing the first letters of a button's title in an alert or a modal
// dialog presses that button: the typed characters gather in a buffer of
// up to 32 characters; once the last one is complete (a single-byte
// character, or the second byte of a double-byte one) the buffer is
// compared with the beginning of the titles of items 1, 2 and 3 in turn (as
// many characters as were typed, exact bytes) and the buffer is emptied,
// whether an item matched or not. The first byte of a double-byte character
// waits for its second.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CDialogTypeAhead {
 public:
  static constexpr size_t kCapacity = 32;

  // A typed character; `firstOfDouble` marks the first byte of a
  // double-byte character. Answers the item (1 to 3) whose title starts
  // with what was typed, 0 for none or while a character is incomplete.
  int16_t Type(uint8_t character, bool firstOfDouble, const std::vector<std::string>& titles);
  // The dialog became active: nothing typed yet.
  void Clear() { fTyped.clear(); }
  const std::string& Typed() const { return fTyped; }

 private:
  std::string fTyped;
};
