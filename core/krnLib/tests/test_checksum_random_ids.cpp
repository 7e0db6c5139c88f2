// Checksums, the shared random sequence and identifiers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "core/krnLib/KrnDigest.h"
#include "core/krnLib/KrnHooks.h"
#include "core/krnLib/RandNum.h"
#include "core/krnLib/Settings.h"
#include "core/krnLib/UniqueId.h"
#include "core/krnLib/tests/KrnTestKit.h"

namespace {

using krntest::stderrOf;
using krntest::TempHome;

// One KrnDigest serves the whole table, so each vector also checks that checksum() starts a new
// computation and leaves nothing of the previous text in the digest.
TEST(Checksum, RfcVectorsAndShortForm) {
  struct {
    std::string text, md5;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  KrnDigest d;
  EXPECT_STREQ(d.className(), "KrnDigest");
  EXPECT_STREQ(d.text(), "");
  for (const auto& c : cases) EXPECT_STREQ(d.checksum(c.text.c_str()), c.md5.c_str()) << c.text;
  // The short form has ten characters. The call without an argument works on the text the object
  // already holds, and the repeat shows that shortening a short text changes nothing.
  EXPECT_STREQ(d.shortChecksum("abc"), "712f904c91");
  EXPECT_STREQ(d.shortChecksum(), "712f904c91");  // already short: unchanged

  // Fed in pieces across the 64-byte blocks, the result is the same.
  std::string big(1000, 'x');
  // The cast keeps the low eight bits of i * 7, so the bytes repeat only after 256 positions,
  // which is four 64-byte blocks. Neighbouring blocks differ, and a block that is skipped or fed
  // twice would change the digest.
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7);
  std::string whole = d.checksum(reinterpret_cast<const uint8_t*>(big.data()), big.size());
  d.initUpdate();
  // Pieces grow by one byte: 1, 2, 3 and so on. After 44 pieces 990 bytes are fed, and std::min
  // cuts the 45th from 45 bytes to the remaining 10. The cuts therefore fall at many different
  // offsets within the blocks.
  for (size_t at = 0, step = 1; at < big.size(); at += step, step = step % 70 + 1) {
    d.update(reinterpret_cast<const uint8_t*>(big.data()) + at, std::min(step, big.size() - at));
  }
  d.endUpdate();
  EXPECT_EQ(whole, d.text());
}

TEST(Checksum, NumbersAndSalt) {
  KrnDigest d;
  d.initUpdate();
  d.updateInt(1);
  d.endUpdate();
  EXPECT_STREQ(d.text(), "4352d88a78aa39750bf70cd6f27bcaa5");
  // The int 1 and the long 1 give different digests, so the width of the number takes part in the
  // result. Changing the type a caller feeds changes its checksum.
  d.initUpdate();
  d.updateLong(1);
  d.endUpdate();
  EXPECT_STREQ(d.text(), "33cdeccccebe80329f1fdbee7f5874cb");
  d.initUpdate();
  d.updateDouble(1.5);
  d.endUpdate();
  EXPECT_STREQ(d.text(), "7572bcab1358256a6469b8f1227ae9d8");

  // The plain digest has to be taken before the switch is turned on, because the same object
  // computes the salted one afterwards.
  std::string plain = d.checksum("abc");
  d.secureChecksum(int32_t(1));
  EXPECT_TRUE(d.secureChecksum());
  std::string salted = d.checksum("abc");
  EXPECT_NE(plain, salted);
  // Salting means that the salt text goes in front of the data. A fresh KrnDigest rebuilds the
  // result by hand, which also shows that the switch belongs to one object and starts off.
  EXPECT_EQ(salted, KrnDigest().checksum((std::string(krn::checksumSalt().c_str()) + "abc").c_str()));
  d.secureChecksum("");
  EXPECT_EQ(salted, d.checksum("abc"));
  d.secureChecksum(int32_t(2));  // only exactly 1 switches on
  EXPECT_FALSE(d.secureChecksum());
}

TEST(Checksum, UpdateOutsideAComputationIsReportedAndStillFeeds) {
  KrnDigest d;
  std::string err = stderrOf([&] { d.update("abc"); });
  EXPECT_NE(err.find("\nCan't update digest before initialize.\n"), std::string::npos);
  d.endUpdate();
  EXPECT_STREQ(d.text(), "900150983cd24fb0d6963f7d28e17f72");  // the context was ready
}

TEST(Checksum, SaltSetting) {
  struct {
    std::string file;
    std::string salt;
    // Tells the two ways to the fallback salt apart: a setting that is present but refused is
    // reported, while an absent one is passed over silently.
    bool reported;
  } cases[] = {
      {"ChecksumSalt = 12345678\n", "12345678", false},
      {"ChecksumSalt = 1234567\n", "40271958", true},
      {"ChecksumSalt = 1234567x\n", "40271958", true},
      {"# nothing set\n", "40271958", false},
  };
  for (const auto& c : cases) {
    TempHome home;
    home.write("Lang/InfoStrings-English.properties", "");
    home.write("Config/Kestrix.properties", c.file);
    // The files must be written before this call, since checksumSalt() answers from the settings
    // as last loaded.
    krn::test::reloadSettings();
    std::string out = krntest::stdoutOf([&] { EXPECT_STREQ(krn::checksumSalt().c_str(), c.salt.c_str()) << c.file; });
    EXPECT_EQ(out.find("ChecksumSalt") != std::string::npos, c.reported) << out;
    // Each value configured above begins with 1234567, so this one search covers the accepted salt
    // and both refused ones.
    EXPECT_EQ(out.find("1234567"), std::string::npos);  // the value is never shown
  }
  // The TempHome of the last case ended with its loop pass, so this reload keeps its settings from
  // reaching later tests.
  krn::test::reloadSettings();
}

TEST(Random, SeededSequenceAndLimits) {
  krn::test::seedRandom(12345);
  RandNum r;  // does not reseed a seeded table
  std::vector<uint32_t> got;
  for (int i = 0; i < 5; ++i) got.push_back(r.rVal());
  EXPECT_EQ(got, (std::vector<uint32_t>{1792514758u, 2861301403u, 1710988935u, 1996875435u, 279480406u}));

  std::string err = stderrOf([&] { r.limit(20, 10); });
  EXPECT_NE(err.find("\nUpper limit must exceed lower limit\n"), std::string::npos);
  // Seeding again makes the next raw value the known 1792514758, so the effect of the limits can
  // be worked out exactly.
  krn::test::seedRandom(12345);
  // The width is upper minus lower, 10 - 20, which wraps to 4294967286 in 32 bits. The raw value
  // is smaller than that, so the remainder leaves it alone and the draw is 1792514758 + 20 =
  // 1792514778.
  EXPECT_EQ(r.rVal(), uint32_t(1792514758u % (4294967296u - 10) + 20));  // stored and wraps
  stderrOf([&] { r.limit(7, 7); });
  // Equal bounds have width zero, yet the draw yields the bound itself.
  EXPECT_EQ(r.rVal(), 7u);
  err = stderrOf([&] {
    r.limit(0, 100);
    r.lower(100);
    r.upper(50);
  });
  // limit(0, 100) is valid, lower(100) then meets the upper bound and upper(50) falls below the
  // lower one, so two reports are due. The inner find locates the first, the outer one searches
  // behind it. With no report at all, npos + 1 is 0 and the outer search fails too.
  EXPECT_EQ(err.find("Assertion failed", err.find("Assertion failed") + 1) != std::string::npos, true);

  // Two objects interleave in one sequence.
  krn::test::seedRandom(99);
  RandNum a, b;
  // Declarators are evaluated from left to right, so a draws before b. Object c must then see the
  // two values in that order.
  uint32_t a1 = a.rVal(), b1 = b.rVal();
  krn::test::seedRandom(99);
  RandNum c;
  EXPECT_EQ(c.rVal(), a1);
  EXPECT_EQ(c.rVal(), b1);
}

TEST(Random, SeedFromTheClock) {
  EXPECT_EQ(krn::seedFromTime(0), 0u);  // x = 0 has no logarithm
  for (int64_t t : {1LL, 1700000000LL, 1234567890LL, 750000LL}) {
    // The product is cut to 32 bits, as the seed computation expects. For t = 1, x is 5723 and the
    // bound is 5723 / 4000 + 2 = 3; for t = 750000, x is 4292250000, just below the wrap.
    uint32_t x = uint32_t(5723u * uint64_t(t));
    uint32_t s = krn::seedFromTime(t);
    EXPECT_LT(s, x / 4000 + 2) << t;  // a small remainder of x
  }
  // A forced seed restarts the sequence from the clock for every object.
  krn::test::setClock([] { return std::chrono::system_clock::from_time_t(1700000000); });
  RandNum r;
  r.seed(true);
  uint32_t first = r.rVal();
  krn::test::seedRandom(krn::seedFromTime(1700000000));
  // Seeding by hand from the same second must give the same first value as seed(true) did under
  // the fixed clock.
  EXPECT_EQ(r.rVal(), first);
  krn::test::setClock(nullptr);
}

TEST(Identifiers, TextsHashesAndGeneration) {
  struct {
    const char* text;
    bool uuid;
  } texts[] = {
      {"0f1e2d3c4b5a69788796a5b4c3d2e1f0", true},
      {"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", true},
      {"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", true},
      {"0f1e2d3c4b5a69788796a5b4c3d2e1f0ffff", false},  // 36 characters without a dash
      {"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f", false},   // 35 with dashes
      {"0f1e2d3c4b5a69788796a5b4c3d2e1fg", false},      // a non-hex digit
      {"0f1e2d3c-4b5a-6978-8796a-5b4c3d2e1f0", false},  // a dash out of place
      {"", false},
  };
  for (const auto& t : texts) EXPECT_EQ(validateUuidText(t.text), t.uuid) << t.text;
  UniqueId parsed("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
  // The text form drops the dashes, so identifiers read from either spelling print alike.
  EXPECT_STREQ(parsed.toText().c_str(), "0f1e2d3c4b5a69788796a5b4c3d2e1f0");
  EXPECT_TRUE(parsed.equals(UniqueId("0f1e2d3c4b5a69788796a5b4c3d2e1f0")));

  uint8_t zeros[16] = {}, seq[16], ff[16];
  for (int i = 0; i < 16; ++i) seq[i] = uint8_t(i);
  std::memset(ff, 0xFF, 16);
  EXPECT_EQ(gidHashCode(zeros), 0);
  EXPECT_EQ(gidHashCode(seq), 1356021519);
  EXPECT_EQ(gidHashCode(ff), 1925840383);
  EXPECT_STREQ(gidToText(zeros).c_str(), "00000000000000000000000000000000");

  // The nil identifier is generated when its text or bytes are asked for.
  UniqueId nil("00000000000000000000000000000000");
  EXPECT_EQ(nil.status(), 0);
  // This check has to precede copyGid(), which fills the nil identifier with a generated value.
  EXPECT_TRUE(nil.isNil());
  uint8_t out[16];
  nil.copyGid(out);
  EXPECT_NE(std::memcmp(out, zeros, 16), 0);

  // A missing generator: status -1 and nil.
  krn::test::setIdGenerator(nullptr);
  UniqueId none(true);
  EXPECT_EQ(none.status(), -1);
  EXPECT_TRUE(none.isNil());
  auto ids = newUniqueIds(3);
  // The list still has all three entries when generation fails, so callers must look at the status
  // of an entry before using it.
  EXPECT_EQ(ids[2].status(), -1);
  // The generator must be back before the next UniqueId(true), and before later tests that create
  // identifiers.
  krn::test::restoreIdGenerator();
  UniqueId fresh(true);
  EXPECT_EQ(fresh.status(), 0);
  EXPECT_FALSE(fresh.isNil());
}

}  // namespace
