// Text between the program and other X programs (the clipboard, drops):
// inside it is Mac Roman with CR line breaks, outside UTF-8 with LF, or
// Latin-1 where a form says so (STRING, text/plain without a charset).
#pragma once

#include <string>
#include <string_view>

namespace x11 {

// Mac Roman text with CR line breaks to UTF-8 with LF, and back (CR LF and
// lone LF becoming CR; a character without a Mac Roman form becomes '?').
std::string ExportText(const std::string& macRoman);
std::string ImportText(std::string_view utf8);

std::string Latin1ToUTF8(std::string_view latin1);
// Characters beyond Latin-1 become '?'.
std::string UTF8ToLatin1(std::string_view utf8);

}  // namespace x11
