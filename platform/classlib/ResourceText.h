// Resource descriptions: the program's resources written as readable text
// (and PNG images for icons), compiled into the classic resource bytes the
// Resource Manager reads. The build compiles each description file with
// the host tool `ampli-rez` (tools/ampli_rez.cpp) into a resource file and
// into a C++ array that the program loads into its built-in resources at
// start-up (RegisterBuiltInResourceFile), so every template lives in a
// reviewable file and the program needs no file beside it.
//
// The text form. A file is a sequence of blocks; blank lines and anything
// after '#' (outside a string) are ignored. Tokens are words, numbers
// (decimal, optionally signed, or 0x hexadecimal), four-character codes in
// single quotes ('STR#'; \' and \\ escape) and strings in double quotes
// (UTF-8 in the file, stored as Mac Roman; \" \\ \n \r \t and \xHH escape;
// at most 255 bytes after conversion).
//
//   resource 'TYPE' ID ["name"] [from "image.png"]
//     ...body lines...
//   end
//
// A block with `from` takes its bytes from a PNG (path relative to the
// description file) and has no body and no `end`. Bodies by type:
//
//   'STR#'  one string per line, in order.
//   'STR '  one string.
//   'View'  one view per line: class identifier top left bottom right,
//           then `shown` or `hidden`, then optionally its text, then
//           optionally `size V H` (its vertical and horizontal size rules:
//           superview, relative, variable, fixed, page or fillpages; fixed
//           when not given) and any number of `adorner Class priority
//           ['code']` (an adorner made by its class name, drawn at that
//           priority, with the identifier given or its class's own). The
//           first line is the root; each further line's indentation
//           (spaces, two per level below the root) gives its depth, and a
//           view's superview is the nearest line above one level up.
//   'MENU'  `title "text"` first (`title "text" disabled` for a menu that
//           starts disabled), then one item per line:
//             item "text" [key "K"] [mark "c" | check] [icon N] [style N] [disabled]
//           An item "-" is a separator line (disabled).
//   'cmnu'  as 'MENU', and every item but a separator names its command:
//             item "text" command N [key "K"] ...
//   'MBAR'  one `menu ID` line per menu of the bar, in order.
//   'DITL'  one item per line: kind top left bottom right, then per kind
//           `button`, `checkbox`, `radio`, `static`, `edit` a string;
//           `control`, `icon`, `picture` a resource id; `user` nothing; any
//           item may end with `disabled`.
//   'ALRT'  one line: top left bottom right `items` ID [`stages` N], ID
//           the alert's 'DITL' (stages 0x5555 when not given).
//   'CURS'  `hotspot V H`, then 16 rows of 16 characters: '@' black,
//           'o' white, '.' transparent, 'x' the screen inverted.
//   'crsr'  `hotspot V H`, then any number of `colour C R G B` lines (C one
//           letter or digit other than o and x; R G B 16-bit channels),
//           then 16 rows of 16 characters: '@' black, 'o' white, '.'
//           transparent, 'x' the screen inverted, or a colour's character.
//           The 1-bit image of screens of two colours shows the dark
//           colours (channel mean below 0x8000) black.
//   any     `hex` lines of two-digit bytes (spaces between bytes allowed),
//           for types without a text form of their own.
//
// PNG images (`from`): 'ICN#' 32 x 32, 'ics#' 16 x 16 and 'icm#' 16 x 12:
// a pixel is black when it is opaque (alpha at least 128) and dark (the
// mean of its channels below 128); the mask is the opaque pixels. 'icl4',
// 'ics4', 'icm4', 'icl8', 'ics8', 'icm8': each opaque pixel becomes the
// nearest colour of the standard 16- or 256-colour table, a transparent one
// white (index 0).
//
// Byte layouts produced (big-endian), beside those of 'STR#' and 'STR '
// (platform/toolbox/Resources.h), 'View' (ViewServer.h) and the icons and
// 'CURS' and 'crsr' (platform/quickdraw/Icons.h):
//   'MENU'  0 2 menu id (the resource id), 2 2 width 0, 4 2 height 0,
//           6 2 definition 0 (text menu), 8 2 filler 0, 10 4 enable flags
//           (bit 0 the menu, bit n item n; items past 31 are always
//           enabled), 14 title (length byte and text), then per item: text
//           (length byte and text), icon number, key character, mark
//           character, style (1 byte each); a 0 length byte ends the list.
//   'cmnu'  as 'MENU', each item's style byte followed by its 4-byte
//           command number (0 for a separator).
//   'MBAR'  0 2 number of menus, then each menu id (2 bytes).
//   'DITL'  0 2 number of items - 1, then per item: 4 reserved 0, 8 rect
//           (top, left, bottom, right), 1 kind (user 0, button 4,
//           checkbox 5, radio 6, control 7, static 8, edit 16, icon 32,
//           picture 64; +128 disabled), 1 length n of the data, n data (the
//           text, or the 2-byte resource id), and a 0 byte when n is odd.
//   'ALRT'  0 8 bounds (top, left, bottom, right), 8 2 'DITL' id, 10 2
//           stages.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CompiledResource {
  ResType type = 0;
  int16_t id = 0;
  std::string name;  // Mac Roman; empty: unnamed
  std::vector<uint8_t> bytes;
};

struct ResourceTextResult {
  std::vector<CompiledResource> resources;
  // Empty on success; else "line N: what is wrong".
  std::string error;
  bool ok() const { return error.empty(); }
};

// Compiles a description; images are looked up relative to `folder`.
// A resource given twice (same type and id) is an error.
ResourceTextResult CompileResourceText(std::string_view text, const std::string& folder);

// Writes the resources as a resource file at `path` (replaced when it
// exists) through the Resource Manager; noErr or its error.
OSErr WriteResourceFile(const std::vector<CompiledResource>& resources, const std::string& path);
