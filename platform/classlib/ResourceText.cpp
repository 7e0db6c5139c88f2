#include "platform/classlib/ResourceText.h"

#include "platform/classlib/ViewServer.h"
#include "platform/quickdraw/Icons.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"

#include <png.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace {

// A failure inside the compiler: the message, with the line it concerns.
struct TextError {
  std::string message;
};

[[noreturn]] void Fail(const std::string& message) { throw TextError{message}; }

struct Token {
  enum Kind { kWord, kNumber, kCode, kString } kind = kWord;
  std::string text;    // word, or the Mac Roman bytes of a string
  int64_t number = 0;  // number, or the code's value
};

// One line split into tokens, with its indentation.
struct TextLine {
  int number = 0;
  size_t indent = 0;
  std::vector<Token> tokens;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The text between quotes from `at` (just after the opening quote) with its
// escapes; `at` ends after the closing quote.
std::string Quoted(std::string_view s, size_t& at, char quote) {
  std::string out;
  while (true) {
    if (at >= s.size()) Fail("unterminated quote");
    char c = s[at++];
    if (c == quote) return out;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (at >= s.size()) Fail("unterminated quote");
    char e = s[at++];
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        int hi = at < s.size() ? HexDigit(s[at]) : -1;
        int lo = at + 1 < s.size() ? HexDigit(s[at + 1]) : -1;
        if (hi < 0 || lo < 0) Fail("\\x needs two hexadecimal digits");
        out += char(hi * 16 + lo);
        at += 2;
        break;
      }
      default: out += e;
    }
  }
}

TextLine Tokenize(std::string_view s, int number) {
  TextLine line;
  line.number = number;
  size_t at = 0;
  while (at < s.size() && s[at] == ' ') ++at;
  line.indent = at;
  while (at < s.size()) {
    char c = s[at];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++at;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      ++at;
      // Escapes may give bytes that are not UTF-8 (\xHH): they stand as
      // given; the rest is converted from UTF-8.
      std::string raw = Quoted(s, at, '"');
      std::string mac;
      std::string run;
      for (unsigned char ch : raw) {
        if (ch < 0x80) {
          mac += UTF8ToMacRoman(run);
          run.clear();
          mac += char(ch);
        } else {
          run += char(ch);
        }
      }
      mac += UTF8ToMacRoman(run);
      if (mac.size() > 255) Fail("a string longer than 255 bytes");
      line.tokens.push_back({Token::kString, mac, 0});
    } else if (c == '\'') {
      ++at;
      std::string code = Quoted(s, at, '\'');
      if (code.size() != 4) Fail("a four-character code needs four characters: '" + code + "'");
      int64_t v = 0;
      for (unsigned char ch : code) v = (v << 8) | ch;
      line.tokens.push_back({Token::kCode, code, v});
    } else {
      size_t end = at;
      while (end < s.size() && s[end] != ' ' && s[end] != '\t' && s[end] != '\r' && s[end] != '#') ++end;
      std::string word(s.substr(at, end - at));
      at = end;
      Token t{Token::kWord, word, 0};
      const char* p = word.c_str();
      bool negative = *p == '-' || *p == '+';
      if (negative) ++p;
      if (std::isdigit(static_cast<unsigned char>(*p))) {
        char* stop = nullptr;
        errno = 0;
        long long v = std::strtoll(p, &stop, 0);
        // A word that only starts like a number stays a word (hex bytes).
        if (*stop == 0 && errno == 0) {
          t.kind = Token::kNumber;
          t.number = word[0] == '-' ? -v : v;
        }
      }
      line.tokens.push_back(t);
    }
  }
  return line;
}

// The line the compiler is reading, for its error message.
thread_local int tCurrentLine = 0;

// Reads the tokens of one line in order.
struct TokenReader {
  explicit TokenReader(const TextLine& l) : line(l) { tCurrentLine = l.number; }
  const TextLine& line;
  size_t at = 0;
  bool Done() const { return at >= line.tokens.size(); }
  const Token& Next(const char* what) {
    if (Done()) Fail(std::string("missing ") + what);
    return line.tokens[at++];
  }
  int64_t Number(const char* what, int64_t low, int64_t high) {
    const Token& t = Next(what);
    if (t.kind != Token::kNumber) Fail(std::string("expected ") + what + ", found " + t.text);
    if (t.number < low || t.number > high) Fail(std::string(what) + " out of range: " + t.text);
    return t.number;
  }
  int16_t Short(const char* what) { return int16_t(Number(what, -32768, 32767)); }
  std::string String(const char* what) {
    const Token& t = Next(what);
    if (t.kind != Token::kString) Fail(std::string("expected ") + what + " in double quotes");
    return t.text;
  }
  uint32_t Code(const char* what) {
    const Token& t = Next(what);
    if (t.kind != Token::kCode) Fail(std::string("expected ") + what + " in single quotes");
    return uint32_t(t.number);
  }
  bool Word(const char* word) {
    if (Done() || line.tokens[at].kind != Token::kWord || line.tokens[at].text != word) return false;
    ++at;
    return true;
  }
  void End() {
    if (!Done()) Fail("unexpected " + line.tokens[at].text);
  }
};

Rect ReadRect(TokenReader& c) {
  Rect r;
  r.top = c.Short("top");
  r.left = c.Short("left");
  r.bottom = c.Short("bottom");
  r.right = c.Short("right");
  return r;
}

void PutPString(std::vector<uint8_t>& out, const std::string& s) {
  out.push_back(uint8_t(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}

// ---- bodies by type -----------------------------------------------------------

std::vector<uint8_t> StringListBody(const std::vector<TextLine>& body) {
  std::vector<std::string> strings;
  for (const TextLine& l : body) {
    TokenReader c{l};
    strings.push_back(c.String("a string"));
    c.End();
  }
  return MakeStringList(strings);
}

std::vector<uint8_t> StringBody(const std::vector<TextLine>& body) {
  if (body.size() != 1) Fail("'STR ' holds one string");
  TokenReader c{body[0]};
  std::string s = c.String("a string");
  c.End();
  std::vector<uint8_t> out;
  PutPString(out, s);
  return out;
}

// A size rule by its name.
SizeDeterminer SizeRule(TokenReader& c) {
  static const std::pair<const char*, SizeDeterminer> kRules[] = {
      {"superview", kSizeSuperView}, {"relative", kSizeRelSuperView}, {"variable", kSizeVariable},
      {"fixed", kSizeFixed},         {"page", kSizePage},             {"fillpages", kSizeFillPages}};
  for (const auto& [name, rule] : kRules)
    if (c.Word(name)) return rule;
  Fail("expected a size rule: superview, relative, variable, fixed, page or fillpages");
}

std::vector<uint8_t> ViewBody(const std::vector<TextLine>& body) {
  if (body.empty()) Fail("a view description needs its root view");
  std::vector<ViewDescription> views;
  const size_t rootIndent = body[0].indent;
  int16_t depth = 0;
  for (const TextLine& l : body) {
    tCurrentLine = l.number;
    if (l.indent < rootIndent || (l.indent - rootIndent) % 2 != 0) Fail("indent views by two spaces a level");
    size_t d = (l.indent - rootIndent) / 2;
    if (!views.empty() && d == 0) Fail("only the first view is the root");
    if (d > size_t(depth) + 1) Fail("a view is indented more than one level below the view above");
    depth = int16_t(d);
    TokenReader c{l};
    ViewDescription v;
    v.depth = depth;
    const Token& cls = c.Next("class name");
    if (cls.kind != Token::kWord) Fail("expected a class name");
    v.className = cls.text;
    v.identifier = c.Code("identifier");
    v.frame = ReadRect(c);
    if (c.Word("shown")) {
      v.shown = true;
    } else if (c.Word("hidden")) {
      v.shown = false;
    } else {
      Fail("expected shown or hidden");
    }
    if (!c.Done() && c.line.tokens[c.at].kind == Token::kString) v.text = c.String("the view's text");
    while (!c.Done()) {
      if (c.Word("size")) {
        v.vertical = SizeRule(c);
        v.horizontal = SizeRule(c);
      } else if (c.Word("adorner")) {
        AdornerDescription a;
        const Token& adorner = c.Next("adorner class name");
        if (adorner.kind != Token::kWord) Fail("expected an adorner class name");
        a.className = adorner.text;
        a.priority = c.Short("adorner priority");
        if (!c.Done() && c.line.tokens[c.at].kind == Token::kCode) a.identifier = c.Code("adorner identifier");
        v.adorners.push_back(std::move(a));
      } else {
        Fail("unexpected " + c.line.tokens[c.at].text);
      }
    }
    views.push_back(std::move(v));
  }
  return MakeViewResource(views);
}

// 'MENU', and with `withCommands` the class library's 'cmnu' (each item
// followed by its command number).
std::vector<uint8_t> MenuBody(int16_t id, const std::vector<TextLine>& body, bool withCommands) {
  if (body.empty()) Fail("a menu needs its title");
  std::vector<uint8_t> out(14, 0);
  bytes::PutBE16(out.data(), uint16_t(id));
  uint32_t enable = 0;
  TokenReader head{body[0]};
  if (!head.Word("title")) Fail("a menu starts with its title");
  PutPString(out, head.String("the title"));
  if (!head.Word("disabled")) enable |= 1;
  head.End();
  for (size_t i = 1; i < body.size(); ++i) {
    TokenReader c{body[i]};
    if (!c.Word("item")) Fail("expected item");
    std::string text = c.String("the item's text");
    uint8_t icon = 0, key = 0, mark = 0, style = 0;
    int64_t command = 0;
    bool enabled = text != "-";
    while (!c.Done()) {
      if (withCommands && c.Word("command")) {
        command = c.Number("the command number", INT32_MIN, INT32_MAX);
      } else if (c.Word("key")) {
        std::string k = c.String("the key");
        if (k.size() != 1) Fail("a key is one character");
        key = uint8_t(k[0]);
      } else if (c.Word("mark")) {
        std::string m = c.String("the mark");
        if (m.size() != 1) Fail("a mark is one character");
        mark = uint8_t(m[0]);
      } else if (c.Word("check")) {
        mark = 0x12;  // the check mark character
      } else if (c.Word("icon")) {
        icon = uint8_t(c.Number("the icon number", 0, 255));
      } else if (c.Word("style")) {
        style = uint8_t(c.Number("the style", 0, 127));
      } else if (c.Word("disabled")) {
        enabled = false;
      } else {
        Fail("unexpected " + c.Next("").text);
      }
    }
    if (text.empty()) Fail("an item needs text");
    if (enabled && i <= 31) enable |= uint32_t(1) << i;
    if (withCommands && text != "-" && command == 0) Fail("an item needs its command number");
    PutPString(out, text);
    out.insert(out.end(), {icon, key, mark, style});
    if (withCommands) {
      out.resize(out.size() + 4);
      bytes::PutBE32(out.data() + out.size() - 4, uint32_t(int32_t(command)));
    }
  }
  bytes::PutBE32(out.data() + 10, enable);
  out.push_back(0);
  return out;
}

std::vector<uint8_t> MenuBarBody(const std::vector<TextLine>& body) {
  std::vector<uint8_t> out(2, 0);
  for (const TextLine& l : body) {
    TokenReader c{l};
    if (!c.Word("menu")) Fail("expected menu");
    const int16_t id = c.Short("the menu id");
    c.End();
    out.resize(out.size() + 2);
    bytes::PutBE16(out.data() + out.size() - 2, uint16_t(id));
  }
  bytes::PutBE16(out.data(), uint16_t(body.size()));
  return out;
}

std::vector<uint8_t> DialogItemsBody(const std::vector<TextLine>& body) {
  if (body.empty()) Fail("a dialog item list needs at least one item");
  static const std::map<std::string, uint8_t> kKinds = {
      {"user", 0},   {"button", 4}, {"checkbox", 5}, {"radio", 6},    {"control", 7},
      {"static", 8}, {"edit", 16},  {"icon", 32},    {"picture", 64},
  };
  std::vector<uint8_t> out(2);
  bytes::PutBE16(out.data(), uint16_t(body.size() - 1));
  for (const TextLine& l : body) {
    TokenReader c{l};
    const Token& kindWord = c.Next("an item kind");
    auto kind = kKinds.find(kindWord.text);
    if (kindWord.kind != Token::kWord || kind == kKinds.end()) Fail("unknown item kind " + kindWord.text);
    Rect r = ReadRect(c);
    std::vector<uint8_t> data;
    switch (kind->second) {
      case 0: break;
      case 7:
      case 32:
      case 64: {
        data.resize(2);
        bytes::PutBE16(data.data(), uint16_t(c.Short("a resource id")));
        break;
      }
      default: {
        std::string s = c.String("the item's text");
        data.assign(s.begin(), s.end());
      }
    }
    uint8_t type = kind->second;
    if (c.Word("disabled")) type |= 0x80;
    c.End();
    out.insert(out.end(), 4, 0);
    uint8_t rect[8];
    bytes::PutBE16(rect, uint16_t(r.top));
    bytes::PutBE16(rect + 2, uint16_t(r.left));
    bytes::PutBE16(rect + 4, uint16_t(r.bottom));
    bytes::PutBE16(rect + 6, uint16_t(r.right));
    out.insert(out.end(), rect, rect + 8);
    out.push_back(type);
    out.push_back(uint8_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2) out.push_back(0);
  }
  return out;
}

// An alert: its bounds, its item list and, optionally, its stages (the
// sound and default of each of the four showings; 0x5555 when not given).
std::vector<uint8_t> AlertBody(const std::vector<TextLine>& body) {
  if (body.size() != 1) Fail("an alert is one line: bounds, then items and the item list's id");
  TokenReader c{body[0]};
  const Rect r = ReadRect(c);
  if (!c.Word("items")) Fail("expected items");
  const int16_t items = c.Short("the item list's id");
  uint16_t stages = 0x5555;
  if (c.Word("stages")) stages = uint16_t(c.Number("the stages", 0, 0xFFFF));
  c.End();
  std::vector<uint8_t> out(12);
  bytes::PutBE16(out.data(), uint16_t(r.top));
  bytes::PutBE16(out.data() + 2, uint16_t(r.left));
  bytes::PutBE16(out.data() + 4, uint16_t(r.bottom));
  bytes::PutBE16(out.data() + 6, uint16_t(r.right));
  bytes::PutBE16(out.data() + 8, uint16_t(items));
  bytes::PutBE16(out.data() + 10, stages);
  return out;
}

std::vector<uint8_t> CursorBody(const std::vector<TextLine>& body) {
  if (body.size() != 17) Fail("a cursor is a hotspot line and 16 rows");
  TokenReader head{body[0]};
  if (!head.Word("hotspot")) Fail("a cursor starts with its hotspot");
  int16_t v = int16_t(head.Number("the hotspot's v", 0, 15));
  int16_t h = int16_t(head.Number("the hotspot's h", 0, 15));
  head.End();
  std::vector<uint8_t> out(68, 0);
  for (int row = 0; row < 16; ++row) {
    const TextLine& l = body[size_t(row) + 1];
    if (l.tokens.size() != 1 || l.tokens[0].kind != Token::kWord || l.tokens[0].text.size() != 16)
      Fail("a cursor row is 16 characters");
    uint16_t data = 0, mask = 0;
    for (int col = 0; col < 16; ++col) {
      const uint16_t bit = uint16_t(0x8000 >> col);
      switch (l.tokens[0].text[size_t(col)]) {
        case '@': data |= bit; mask |= bit; break;
        case 'o': mask |= bit; break;
        case '.': break;
        case 'x': data |= bit; break;
        default: Fail("a cursor row holds only @ o . x");
      }
    }
    bytes::PutBE16(out.data() + 2 * row, data);
    bytes::PutBE16(out.data() + 32 + 2 * row, mask);
  }
  bytes::PutBE16(out.data() + 64, uint16_t(v));
  bytes::PutBE16(out.data() + 66, uint16_t(h));
  return out;
}

// The 16 rows of a cursor picture: one token of 16 characters each.
const std::string& CursorRow(const TextLine& l) {
  if (l.tokens.size() != 1 || l.tokens[0].kind == Token::kString || l.tokens[0].kind == Token::kCode ||
      l.tokens[0].text.size() != 16)
    Fail("a cursor row is 16 characters");
  return l.tokens[0].text;
}

// A colour cursor: the hot spot, the colours its picture names, then the 16
// rows. The bytes follow the 'crsr' layout of platform/quickdraw/Icons.h:
//    0  2  0x8001
//    2  4  offset of the pixel map (96)
//    6  4  offset of the pixel rows (146)
//   10 10  0
//   20 32  1-bit image, 52 32 mask, 84 4 hot spot (v, h), 88 8 0
//   96 50  pixel map: 16 x 16, the smallest depth of 1, 2, 4 or 8 bits that
//          holds the colours, its table field the offset of the table
//  146     pixel rows, then the colour table: white (index 0), black (1),
//          then the named colours in the order given
std::vector<uint8_t> ColourCursorBody(const std::vector<TextLine>& body) {
  const int resourceLine = tCurrentLine;
  if (body.empty()) Fail("a colour cursor starts with its hotspot");
  TokenReader head{body[0]};
  if (!head.Word("hotspot")) Fail("a colour cursor starts with its hotspot");
  const int16_t hotV = int16_t(head.Number("the hotspot's v", 0, 15));
  const int16_t hotH = int16_t(head.Number("the hotspot's h", 0, 15));
  head.End();
  struct Colour {
    uint16_t r, g, b;
  };
  std::vector<Colour> table = {{0xFFFF, 0xFFFF, 0xFFFF}, {0, 0, 0}};
  std::map<char, uint8_t> index = {{'@', 1}, {'o', 0}};
  size_t at = 1;
  for (; at < body.size(); ++at) {
    TokenReader c{body[at]};
    if (!c.Word("colour")) break;
    const std::string& key = c.Next("the colour's character").text;
    if (key.size() != 1 || !std::isalnum(static_cast<unsigned char>(key[0])) || key == "o" || key == "x")
      Fail("a colour's character is one letter or digit other than o and x");
    if (index.count(key[0])) Fail("colour " + key + " given twice");
    Colour colour;
    colour.r = uint16_t(c.Number("red", 0, 0xFFFF));
    colour.g = uint16_t(c.Number("green", 0, 0xFFFF));
    colour.b = uint16_t(c.Number("blue", 0, 0xFFFF));
    c.End();
    if (table.size() == 256) Fail("a colour cursor has at most 254 colours of its own");
    index[key[0]] = uint8_t(table.size());
    table.push_back(colour);
  }
  if (body.size() - at != 16) {
    tCurrentLine = resourceLine;
    Fail("a colour cursor is a hotspot line, its colours and 16 rows");
  }
  const uint16_t depth = table.size() <= 2 ? 1 : table.size() <= 4 ? 2 : table.size() <= 16 ? 4 : 8;
  const uint16_t rowBytes = uint16_t(2 * depth);
  constexpr uint32_t kMapAt = 96, kRowsAt = kMapAt + 50;
  const uint32_t tableAt = kRowsAt + 16u * rowBytes;
  std::vector<uint8_t> out(tableAt + 8 + 8 * table.size(), 0);
  uint8_t* p = out.data();
  bytes::PutBE16(p, 0x8001);
  bytes::PutBE32(p + 2, kMapAt);
  bytes::PutBE32(p + 6, kRowsAt);
  for (int row = 0; row < 16; ++row) {
    const TextLine& l = body[at + size_t(row)];
    tCurrentLine = l.number;
    const std::string& text = CursorRow(l);
    uint16_t data = 0, mask = 0;
    for (int col = 0; col < 16; ++col) {
      const uint16_t bit = uint16_t(0x8000 >> col);
      const char ch = text[size_t(col)];
      uint8_t pixel = 0;
      if (ch == 'x') {
        // Inverts the screen: no mask, set in the image, black in colour.
        data |= bit;
        pixel = 1;
      } else if (ch != '.') {
        auto found = index.find(ch);
        if (found == index.end()) Fail(std::string("a colour cursor row holds . x @ o or a named colour, not ") + ch);
        pixel = found->second;
        const Colour& c = table[pixel];
        mask |= bit;
        // Dark colours are black on screens of two colours.
        if ((uint32_t(c.r) + c.g + c.b) / 3 < 0x8000) data |= bit;
      }
      const int32_t bitAt = col * depth;
      p[kRowsAt + size_t(row) * rowBytes + size_t(bitAt / 8)] |= uint8_t(pixel << (8 - depth - bitAt % 8));
    }
    bytes::PutBE16(p + 20 + 2 * row, data);
    bytes::PutBE16(p + 52 + 2 * row, mask);
  }
  bytes::PutBE16(p + 84, uint16_t(hotV));
  bytes::PutBE16(p + 86, uint16_t(hotH));
  uint8_t* map = p + kMapAt;
  bytes::PutBE16(map + 4, uint16_t(0x8000 | rowBytes));
  bytes::PutBE16(map + 10, 16);  // bounds 0 0 16 16
  bytes::PutBE16(map + 12, 16);
  bytes::PutBE32(map + 22, 0x00480000);  // 72 dpi both ways
  bytes::PutBE32(map + 26, 0x00480000);
  bytes::PutBE16(map + 32, depth);  // pixel size
  bytes::PutBE16(map + 34, 1);      // one component
  bytes::PutBE16(map + 36, depth);  // of the pixel's size
  bytes::PutBE32(map + 42, tableAt);
  uint8_t* t = p + tableAt;
  bytes::PutBE16(t + 6, uint16_t(table.size() - 1));
  for (size_t i = 0; i < table.size(); ++i) {
    uint8_t* e = t + 8 + 8 * i;
    bytes::PutBE16(e, uint16_t(i));
    bytes::PutBE16(e + 2, table[i].r);
    bytes::PutBE16(e + 4, table[i].g);
    bytes::PutBE16(e + 6, table[i].b);
  }
  return out;
}

std::vector<uint8_t> HexBody(const std::vector<TextLine>& body) {
  std::vector<uint8_t> out;
  for (const TextLine& l : body) {
    TokenReader c{l};
    if (!c.Word("hex")) Fail("expected hex");
    while (!c.Done()) {
      const std::string& t = c.Next("bytes").text;
      if (t.size() % 2) Fail("hex bytes are two digits each");
      for (size_t i = 0; i < t.size(); i += 2) {
        int hi = HexDigit(t[i]), lo = HexDigit(t[i + 1]);
        if (hi < 0 || lo < 0) Fail("not hexadecimal: " + t);
        out.push_back(uint8_t(hi * 16 + lo));
      }
    }
  }
  return out;
}

// ---- icons from PNG images ----------------------------------------------------------

struct IconShape {
  int32_t width, height, depth;
};

std::optional<IconShape> IconShapeOf(ResType type) {
  static const std::map<ResType, IconShape> kShapes = {
      {FourCharCode("ICN#"), {32, 32, 1}}, {FourCharCode("icl4"), {32, 32, 4}}, {FourCharCode("icl8"), {32, 32, 8}},
      {FourCharCode("ics#"), {16, 16, 1}}, {FourCharCode("ics4"), {16, 16, 4}}, {FourCharCode("ics8"), {16, 16, 8}},
      {FourCharCode("icm#"), {16, 12, 1}}, {FourCharCode("icm4"), {16, 12, 4}}, {FourCharCode("icm8"), {16, 12, 8}},
  };
  auto it = kShapes.find(type);
  if (it == kShapes.end()) return std::nullopt;
  return it->second;
}

// The image's pixels as 0xAARRGGBB.
std::vector<uint32_t> ReadImage(const std::string& path, int32_t* width, int32_t* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) Fail("cannot read the image " + path);
  image.format = PNG_FORMAT_ARGB;
  // Within the icon sizes there is nothing large to fear; a bigger image is
  // refused before its pixels are read.
  if (image.width > 64 || image.height > 64) {
    png_image_free(&image);
    Fail("the image " + path + " is larger than an icon");
  }
  std::vector<uint8_t> argb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, argb.data(), 0, nullptr)) {
    png_image_free(&image);
    Fail("cannot read the image " + path);
  }
  *width = int32_t(image.width);
  *height = int32_t(image.height);
  std::vector<uint32_t> out(size_t(*width) * size_t(*height));
  for (size_t i = 0; i < out.size(); ++i) out[i] = bytes::GetBE32(argb.data() + 4 * i);
  return out;
}

std::vector<uint8_t> IconFromImage(ResType type, const std::string& path) {
  std::optional<IconShape> shape = IconShapeOf(type);
  if (!shape) Fail("only icon types are made from images");
  int32_t width = 0, height = 0;
  std::vector<uint32_t> px = ReadImage(path, &width, &height);
  if (width != shape->width || height != shape->height)
    Fail("the image " + path + " must be " + std::to_string(shape->width) + " x " + std::to_string(shape->height));
  auto opaque = [&](size_t i) { return (px[i] >> 24) >= 0x80; };
  auto rgb = [&](size_t i) { return px[i] & 0xFFFFFF; };
  if (shape->depth == 1) {
    // Image rows, then mask rows, 16 pixels to a 16-bit row word.
    const size_t rowBytes = size_t(width) / 8;
    std::vector<uint8_t> out(2 * rowBytes * size_t(height), 0);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        size_t i = size_t(y) * size_t(width) + size_t(x);
        uint32_t p = rgb(i);
        uint32_t mean = ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3;
        uint8_t bit = uint8_t(0x80 >> (x % 8));
        size_t at = size_t(y) * rowBytes + size_t(x / 8);
        if (opaque(i) && mean < 128) out[at] |= bit;
        if (opaque(i)) out[rowBytes * size_t(height) + at] |= bit;
      }
    }
    return out;
  }
  const int32_t perByte = 8 / shape->depth;
  std::vector<uint8_t> out(size_t(width / perByte) * size_t(height), 0);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      size_t i = size_t(y) * size_t(width) + size_t(x);
      uint8_t index = opaque(i) ? StandardColorIndex(rgb(i), int16_t(shape->depth)) : 0;
      size_t at = size_t(y) * size_t(width / perByte) + size_t(x / perByte);
      int shift = shape->depth == 8 ? 0 : (x % 2 == 0 ? 4 : 0);
      out[at] |= uint8_t(index << shift);
    }
  }
  return out;
}

std::string Folder(const std::string& folder, const std::string& file) {
  if (!file.empty() && file[0] == '/') return file;
  return folder.empty() ? file : folder + "/" + file;
}

}  // namespace

ResourceTextResult CompileResourceText(std::string_view text, const std::string& folder) {
  ResourceTextResult result;
  std::vector<TextLine> lines;
  int lineNumber = 0;
  tCurrentLine = 0;
  try {
    size_t at = 0;
    while (at <= text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      tCurrentLine = ++lineNumber;
      TextLine l = Tokenize(text.substr(at, end - at), lineNumber);
      if (!l.tokens.empty()) lines.push_back(std::move(l));
      at = end + 1;
    }
    std::set<std::pair<ResType, int16_t>> seen;
    for (size_t i = 0; i < lines.size();) {
      TokenReader head{lines[i]};
      if (!head.Word("resource")) Fail("expected resource");
      CompiledResource r;
      r.type = head.Code("the resource type");
      r.id = head.Short("the resource id");
      if (!head.Done() && head.line.tokens[head.at].kind == Token::kString) r.name = head.String("the name");
      if (!seen.insert({r.type, r.id}).second) Fail("resource given twice");
      ++i;
      if (head.Word("from")) {
        std::string file = head.String("the image file");
        head.End();
        r.bytes = IconFromImage(r.type, Folder(folder, file));
        result.resources.push_back(std::move(r));
        continue;
      }
      head.End();
      std::vector<TextLine> body;
      while (true) {
        if (i >= lines.size()) {
          tCurrentLine = head.line.number;
          Fail("the resource has no end");
        }
        TokenReader c{lines[i]};
        if (c.Word("end") && c.Done()) break;
        body.push_back(lines[i]);
        ++i;
      }
      ++i;
      // Faults of the body as a whole are reported at its resource line.
      tCurrentLine = head.line.number;
      if (!body.empty() && body[0].tokens[0].kind == Token::kWord && body[0].tokens[0].text == "hex") {
        r.bytes = HexBody(body);
      } else {
        switch (r.type) {
          case FourCharCode("STR#"): r.bytes = StringListBody(body); break;
          case FourCharCode("STR "): r.bytes = StringBody(body); break;
          case FourCharCode("View"): r.bytes = ViewBody(body); break;
          case FourCharCode("MENU"): r.bytes = MenuBody(r.id, body, false); break;
          case FourCharCode("cmnu"): r.bytes = MenuBody(r.id, body, true); break;
          case FourCharCode("MBAR"): r.bytes = MenuBarBody(body); break;
          case FourCharCode("DITL"): r.bytes = DialogItemsBody(body); break;
          case FourCharCode("ALRT"): r.bytes = AlertBody(body); break;
          case FourCharCode("CURS"): r.bytes = CursorBody(body); break;
          case FourCharCode("crsr"): r.bytes = ColourCursorBody(body); break;
          default: Fail("no text form for this type: use hex lines");
        }
      }
      result.resources.push_back(std::move(r));
    }
  } catch (const TextError& e) {
    result.resources.clear();
    result.error = "line " + std::to_string(tCurrentLine) + ": " + e.message;
  }
  return result;
}

OSErr WriteResourceFile(const std::vector<CompiledResource>& resources, const std::string& path) {
  FSSpec spec;
  OSErr err = FSMakeFSSpec(path, &spec);
  if (err == noErr) err = FSpDelete(&spec);
  if (err != noErr && err != fnfErr) return err;
  FSpCreateResFile(&spec, FourCharCode("RSED"), FourCharCode("rsrc"));
  if (ResError() != noErr) return ResError();
  const int16_t saved = CurResFile();
  const int16_t file = FSpOpenResFile(&spec, fsRdWrPerm);
  if (file == -1) return ResError();
  err = noErr;
  for (const CompiledResource& r : resources) {
    Handle h = NewHandle(Size(r.bytes.size()));
    if (!h) {
      err = memFullErr;
      break;
    }
    if (!r.bytes.empty()) std::memcpy(*h, r.bytes.data(), r.bytes.size());
    Str255 name;
    PStrFromBytes(name, r.name);
    AddResource(h, r.type, r.id, r.name.empty() ? nullptr : name);
    if (ResError() != noErr) {
      err = ResError();
      DisposeHandle(h);
      break;
    }
  }
  CloseResFile(file);
  if (err == noErr) err = ResError();
  UseResFile(saved);
  // A half-written file would pass for a whole one.
  if (err != noErr) FSpDelete(&spec);
  return err;
}
