// Names read from files: UTF-8 taken into the program's characters, any
// other bytes as they are, cut between characters.
#include "converter/import/ImportNames.h"

#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Times(const std::string& unit, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += unit;
  return out;
}

// Only well-formed UTF-8 counts as a character: a lone continuation byte,
// a lead byte cut short or followed by another, an overlong form, a
// surrogate and a code point beyond U+10FFFF do not.
TEST(ImportNames, UTF8CharacterLengthTakesWellFormedCharactersOnly) {
  const struct {
    std::string bytes;
    size_t length;
  } cases[] = {
      {"", 0},          {"a\xC3", 1},         {"\xC3\xA9!", 2},       {"\xE2\x84\xA2", 3},     {"\xF0\x9F\x98\x80", 4},
      {"\xEF\xBF\xBF", 3}, {"\xA9", 0},        {"\xC3", 0},            {"\xC3" "a", 0},         {"\xE2\x84", 0},
      {"\xC0\xAF", 0},  {"\xC1\xBF", 0},      {"\xE0\x9F\xBF", 0},    {"\xED\xA0\x80", 0},     {"\xF4\x90\x80\x80", 0},
      {"\xF5\x80\x80\x80", 0}, {"\xFF", 0},   {"\x8E\x8E", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(UTF8CharacterLength(c.bytes), c.length) << c.bytes;
}

// A name in UTF-8 becomes the program's characters, one a character, a
// character the program lacks '?' (said lost; a '?' of the name is not);
// other bytes stay as they are; 255 characters are kept, whole.
TEST(ImportNames, AUTF8NameBecomesTheProgramsCharacters) {
  const struct {
    const char* what;
    std::string bytes, name;
    bool lost;
  } cases[] = {
      {"plain", "gene 1?", "gene 1?", false},
      {"e acute and trade mark", "caf\xC3\xA9\xE2\x84\xA2", "caf\x8E\xAA", false},
      {"alpha and an emoji", "\xCE\xB1-\xF0\x9F\x98\x80", "?-?", true},
      {"Mac Roman bytes", "caf\x8E \xAA", "caf\x8E \xAA", false},
      {"UTF-8 spoilt by one byte", "caf\xC3\xA9\x8E", "caf\xC3\xA9\x8E", false},
      {"300 e acute", Times("\xC3\xA9", 300), std::string(255, '\x8E'), false},
      {"300 Mac Roman bytes", std::string(300, '\x8E'), std::string(255, '\x8E'), false},
  };
  for (const auto& c : cases) {
    const CImportedName name(c.bytes);
    EXPECT_EQ(PStrToString(name.Get()), c.name) << c.what;
    EXPECT_EQ(name.Lost(), c.lost) << c.what;
  }
}

// A text cut at a byte count loses the character the cut went through, and
// no other byte; the first characters' bytes count UTF-8 characters.
TEST(ImportNames, CutsFallBetweenCharacters) {
  EXPECT_EQ(WithoutCutCharacter("ab\xE2\x84"), "ab");
  EXPECT_EQ(WithoutCutCharacter("ab\xF0\x9F\x98"), "ab");
  EXPECT_EQ(WithoutCutCharacter("ab\xC3"), "ab");
  EXPECT_EQ(WithoutCutCharacter("ab\xE2\x84\xA2"), "ab\xE2\x84\xA2");
  EXPECT_EQ(WithoutCutCharacter("ab\x8E"), "ab\x8E");
  EXPECT_EQ(BytesOfFirstCharacters("\xC3\xA9t\xC3\xA9 ACGT", 4), 6u);
  EXPECT_EQ(BytesOfFirstCharacters("\x8E" "t\x8E ACGT", 4), 4u);
  EXPECT_EQ(BytesOfFirstCharacters("ab", 10), 2u);
  EXPECT_EQ(CountNameCharacters(Times("\xC3\xA9", 300)), 300u);
  EXPECT_EQ(CountNameCharacters(std::string(300, '\x8E')), 300u);
}

}  // namespace
