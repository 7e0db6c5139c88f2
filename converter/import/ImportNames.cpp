/*
 * Tells UTF-8 text from Mac Roman and converts, cuts and counts it by character.
 * UTF8CharacterLength is the one validator: IsUTF8Text walks the whole text with it, and the loops
 * that step by its result run only after that test passed, so a step is never 0 and they end. A
 * severed last character would fail the test for the whole text, so a cut name goes through
 * WithoutCutCharacter first.
 */
#include "converter/import/ImportNames.h"

#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cstdint>
#include <string>

size_t UTF8CharacterLength(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto lead = uint8_t(bytes[0]);
  if (lead < 0x80) return 1;
  // The length a lead byte announces and the least code point of that
  // length (a smaller one is an overlong form).
  size_t length = 0;
  uint32_t cp = 0, least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1Fu, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07u, least = 0x10000;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    const auto next = uint8_t(bytes[k]);
    if ((next & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (next & 0x3Fu);
  }
  // E0 80 AF passes the loop but gives 0x2F, below the 0x800 a three-byte form needs, so the
  // answer is 0.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

namespace {

// Whether the bytes are well-formed UTF-8 with a character of more than one
// byte (plain ASCII reads the same either way).
bool IsUTF8Text(std::string_view bytes) {
  bool wide = false;
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = UTF8CharacterLength(bytes.substr(i));
    if (length == 0) return false;
    wide = wide || length > 1;
    i += length;
  }
  return wide;
}

}  // namespace

std::string_view WithoutCutCharacter(std::string_view bytes) {
  // Back over the continuation bytes at the end to their lead byte.
  size_t lead = bytes.size();
  // Three steps suffice, as no character has more continuation bytes; `lead` ends one past the
  // candidate lead byte.
  for (int back = 0; back < 3 && lead > 0 && (uint8_t(bytes[lead - 1]) & 0xC0) == 0x80; ++back) --lead;
  if (lead == 0 || uint8_t(bytes[lead - 1]) < 0xC0) return bytes;
  --lead;
  const auto first = uint8_t(bytes[lead]);
  const size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
  // For 'a' E2 82, `lead` is 1 and two bytes remain of the three E2 announces, so only 'a' is
  // kept.
  return bytes.size() - lead < length ? bytes.substr(0, lead) : bytes;
}

CImportedName::CImportedName(std::string_view bytes) {
  if (!IsUTF8Text(bytes)) {
    PStrFromBytes(fText, bytes);
    return;
  }
  size_t count = 0;
  for (size_t i = 0; i < bytes.size() && count < 255; ++count) {
    const std::string_view character = bytes.substr(i, UTF8CharacterLength(bytes.substr(i)));
    const std::string mac = UTF8ToMacRoman(character);
    fText[count + 1] = uint8_t(mac[0]);
    // A question mark already in the source converts to itself and is no loss.
    fLost = fLost || (mac == "?" && character != "?");
    i += character.size();
  }
  fText[0] = uint8_t(count);
}

CImportedName ImportedFileName(const FSSpec& spec) {
  // Without a path only the length-prefixed name is left, which may end inside a character.
  if (spec.path.empty())
    return CImportedName(WithoutCutCharacter({reinterpret_cast<const char*>(spec.name + 1), spec.name[0]}));
  const size_t slash = spec.path.find_last_of('/');
  return CImportedName(slash == std::string::npos ? std::string_view(spec.path)
                                                  : std::string_view(spec.path).substr(slash + 1));
}

size_t BytesOfFirstCharacters(std::string_view bytes, size_t count) {
  if (!IsUTF8Text(bytes)) return std::min(count, bytes.size());
  size_t i = 0;
  for (size_t k = 0; k < count && i < bytes.size(); ++k) i += UTF8CharacterLength(bytes.substr(i));
  return i;
}

size_t CountNameCharacters(std::string_view bytes) {
  if (!IsUTF8Text(bytes)) return bytes.size();
  // In validated text each character has exactly one byte that is no continuation byte.
  return size_t(std::count_if(bytes.begin(), bytes.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
}
