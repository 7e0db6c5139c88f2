// The credential cipher: escapes, the key's place, round trips, refusals of
// malformed input, password blocks and pairs, and the table settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/krnLib/Cypher.h"
#include "core/krnLib/Settings.h"
#include "core/krnLib/tests/KrnTestKit.h"

namespace {

using krntest::TempHome;

SecretBytes S(const std::string& s) { return secretOf(s); }
std::string T(const SecretBytes& b) { return std::string(b.begin(), b.end()); }

struct FillerScope {
  explicit FillerScope(std::vector<uint8_t> f) { krn::test::setFillers(std::move(f)); }
  ~FillerScope() { krn::test::setFillers({}); }
};

TEST(Cypher, EscapesAndFillers) {
  struct {
    std::string plain, escaped;
  } cases[] = {
      {std::string("\x01", 1), "^!"},       {"\x1f", "^?"},      {"\x7f", "~\xa0"}, {"\x9f", "~\xc0"},
      {"^", "\\^"},                         {"~", "\\~"},        {"\\", "\\\\"},    {"\xff", "~\""},
      {"a \xa0\xfe", "a \xa0\xfe"},         {std::string(1, '\0'), "^ "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(T(Cypher::escape(S(c.plain))), c.escaped);
    SecretBytes back;
    ASSERT_TRUE(Cypher::unescape(S(c.escaped), back));
    EXPECT_EQ(T(back), c.plain);
  }
  SecretBytes out;
  EXPECT_FALSE(Cypher::unescape(S("ab^"), out));  // an escape at the very end
  struct {
    uint32_t r;
    uint8_t filler;
  } fillers[] = {{0, 32}, {31, 63}, {32, 32}, {126, 126}, {127, 160}, {159, 192}, {160, 160}, {254, 254}, {255, 32}};
  for (const auto& f : fillers) EXPECT_EQ(krn::fillerFromR(f.r), f.filler) << f.r;
}

TEST(Cypher, KeyPlaceAndRoundTrips) {
  Cypher c;
  for (size_t n = 0; n <= 10; ++n) {
    std::string plain(n, 'a');
    SecretBytes cipher = c.encrypt(S(plain));
    EXPECT_EQ(cipher.size(), n ? n + 1 : 0) << n;
    SecretBytes back;
    EXPECT_EQ(c.decrypt(cipher, back), int32_t(n));
    EXPECT_EQ(T(back), plain);
  }
  // The key character decides the result: the same filler gives the same text.
  SecretBytes a, b;
  {
    FillerScope f({'K'});
    a = c.encrypt(S("same"));
  }
  {
    FillerScope f({'K'});
    b = c.encrypt(S("same"));
  }
  EXPECT_EQ(a, b);
  {
    FillerScope f({'L'});
    EXPECT_NE(c.encrypt(S("same")), a) << "another key character gives another text";
  }
  // Without a set filler the key character is drawn afresh each time: two
  // texts may match by chance, twenty all alike would not.
  std::set<SecretBytes> drawn;
  for (int i = 0; i < 20; ++i) drawn.insert(c.encrypt(S("same")));
  EXPECT_GT(drawn.size(), 1u);

  std::mt19937 random(3);
  for (int i = 0; i < 500; ++i) {
    std::string plain(random() % 50, '\0');
    for (char& ch : plain) ch = char(random() % 256);
    SecretBytes back;
    Cypher other;  // another object decodes with the same tables
    ASSERT_GE(other.decrypt(c.encrypt(S(plain)), back), 0);
    ASSERT_EQ(T(back), plain);
  }
}

TEST(Cypher, MalformedInputIsRefused) {
  Cypher c;
  SecretBytes cipher = c.encrypt(S("hello world"));
  SecretBytes outside = cipher;
  outside[3] = 0x85;
  SecretBytes out;
  struct {
    const char* what;
    SecretBytes input;
  } cases[] = {
      {"bytes outside the pages", outside},
      {"a control byte", S(std::string("abc\x01", 4))},
      {"the byte 255", S("abc\xff")},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(c.decrypt(k.input, out), -1) << k.what;
    EXPECT_TRUE(out.empty());
  }
  // Any bytes of the pages decode to something or are refused, never past
  // the tables.
  std::mt19937 random(5);
  for (int i = 0; i < 2000; ++i) {
    SecretBytes junk(random() % 60);
    for (uint8_t& b : junk) b = uint8_t(random() % 2 ? 32 + random() % 95 : 160 + random() % 95);
    c.decrypt(junk, out);
    c.decryptPw(junk, out);
    c.decryptUnPw(junk);
  }
}

TEST(Cypher, PasswordBlocks) {
  Cypher c;
  SecretBytes block = c.encryptPw(S("abcdefghijklmnopqrstuvwxyz01234"));
  ASSERT_EQ(block.size(), 40u);
  SecretBytes back;
  EXPECT_EQ(c.decryptPw(block, back), 30);
  EXPECT_EQ(T(back), "abcdefghijklmnopqrstuvwxyz0123");
  SecretBytes empty = c.encryptPw(S(""));
  ASSERT_EQ(empty.size(), 40u);
  EXPECT_EQ(c.decryptPw(empty, back), 0);
  EXPECT_TRUE(back.empty());
  SecretBytes short39(block.begin(), block.begin() + 39);
  EXPECT_EQ(c.decryptPw(short39, back), -1);

  // An enciphered password longer than 37 bytes cannot survive a block.
  EXPECT_TRUE(c.encryptPw(S(std::string(19, '^'))).empty());  // 38 escaped bytes + key
  // Every block given out gives its password back; others are refused.
  std::mt19937 random(11);
  int refused = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string pw(30, ' ');
    for (char& ch : pw) ch = i % 3 ? char(32 + random() % 95) : "^~\\ab"[random() % 5];
    SecretBytes b = c.encryptPw(S(pw));
    if (b.empty()) {
      ++refused;
      continue;
    }
    ASSERT_EQ(b.size(), 40u);
    ASSERT_EQ(c.decryptPw(b, back), 30) << pw;
    ASSERT_EQ(T(back), pw);
  }
  EXPECT_GT(refused, 0);
}

TEST(Cypher, Pairs) {
  Cypher c;
  c.decryptUnPw(c.encryptUnPw(S("someone"), S("pa^ss")));
  EXPECT_EQ(T(c.userName()), "someone");
  EXPECT_EQ(T(c.password()), "pa^ss");
  // A new pair first forgets the kept user name and blanks the password.
  SecretBytes pair = c.encryptUnPw(S("u"), S("p"));
  EXPECT_TRUE(c.userName().empty());
  EXPECT_EQ(T(c.password()), "xxxxx");
  c.decryptUnPw(pair);
  EXPECT_EQ(T(c.userName()), "u");
  // A user name whose cipher text has 100 bytes or more cannot be carried.
  EXPECT_TRUE(c.encryptUnPw(S(std::string(99, 'u')), S("p")).empty());
  EXPECT_FALSE(c.encryptUnPw(S(std::string(98, 'u')), S("p")).empty());
  // Length digits that promise more than there is.
  c.decryptUnPw(c.encrypt(S("99abc")));
  EXPECT_TRUE(c.userName().empty() && c.password().empty());
  c.decryptUnPw(c.encrypt(S("x1abc")));
  EXPECT_TRUE(c.userName().empty());
  EXPECT_EQ(Cypher::erasePw(4), "xxxx");
  uint8_t array[] = {'a', 'b', 0, 'c'};
  EXPECT_EQ(Cypher::length(array, 4), 3);
  EXPECT_EQ(Cypher::length(array, 2), 3);  // no 0 byte: every byte plus 1
}

TEST(Cypher, CompiledInTablesAreArrangements) {
  CipherTables t{};
  std::string why;
  EXPECT_TRUE(t.fromBytes(kDefaultCipherTableBytes, kCipherTableBytes, why)) << why;
  std::vector<uint8_t> bad(kDefaultCipherTableBytes, kDefaultCipherTableBytes + kCipherTableBytes);
  bad[200] = bad[201];  // row 0 of page 0 holds one character twice
  EXPECT_FALSE(t.fromBytes(bad.data(), bad.size(), why));
  EXPECT_FALSE(t.fromBytes(bad.data(), bad.size() - 1, why));
}

TEST(Cypher, TableSetting) {
  // A valid table file (the compiled-in tables with the key alphabet of page
  // 0 reversed) changes the cipher texts; an invalid one is reported and
  // ignored.
  std::vector<uint8_t> other(kDefaultCipherTableBytes, kDefaultCipherTableBytes + kCipherTableBytes);
  std::reverse(other.begin(), other.begin() + 95);
  TempHome home;
  home.write("Lang/InfoStrings-English.properties", "");
  home.write("tables.bin", std::string(other.begin(), other.end()));
  home.write("short.bin", "abc");
  home.write("Config/Kestrix.properties", "CipherTables = " + (home.path() / "tables.bin").string() + "\n");
  krn::test::reloadSettings();
  SecretBytes withSetting, withDefault;
  {
    FillerScope f({'K'});
    withSetting = Cypher().encrypt(S("text"));
  }
  home.write("Config/Kestrix.properties", "CipherTables = " + (home.path() / "short.bin").string() + "\n");
  krn::test::reloadSettings();
  std::string out = krntest::stdoutOf([&] {
    FillerScope f({'K'});
    withDefault = Cypher().encrypt(S("text"));
  });
  EXPECT_NE(out.find("short.bin is not valid"), std::string::npos) << out;
  EXPECT_NE(withSetting, withDefault);
  krn::test::reloadSettings();
}

}  // namespace
