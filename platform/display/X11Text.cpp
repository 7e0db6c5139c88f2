/*
 * Converts text between Mac Roman, UTF-8 and Latin-1. Line breaks are changed while the text is in
 * Mac Roman, before the export's conversion and after the import's, where each character is one
 * byte.
 */
#include "platform/display/X11Text.h"

#include "platform/toolbox/TextUtils.h"

#include <algorithm>

namespace x11 {

std::string ExportText(const std::string& macRoman) {
  std::string text = macRoman;
  std::replace(text.begin(), text.end(), '\r', '\n');
  return MacRomanToUTF8(text);
}

std::string ImportText(std::string_view utf8) {
  std::string text = UTF8ToMacRoman(utf8);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // The CR of a CR LF is dropped and its LF then becomes the one CR; a lone CR stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i] == '\n' ? '\r' : text[i];
  }
  return out;
}

std::string Latin1ToUTF8(std::string_view latin1) {
  std::string out;
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      out += char(c);
    } else {
      // For example, 0xE9 becomes 0xC3 0xA9.
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string UTF8ToLatin1(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += char(c);
      ++i;
      continue;
    }
    size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    // Only these two lead bytes encode U+0080 to U+00FF.
    if (c == 0xC2 || c == 0xC3) {
      if (i + 1 < utf8.size()) out += char(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
    } else {
      out += '?';
    }
    i += length;
  }
  return out;
}

}  // namespace x11
