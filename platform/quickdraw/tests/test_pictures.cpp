#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/Text.h"
#include "platform/quickdraw/tests/PictureBytes.h"
#include "platform/quickdraw/tests/QuickDrawTestKit.h"
#include "platform/toolbox/Memory.h"

#include <cstring>

namespace {

using PictureTest = ::testing::Test;

// A handle holding the bytes, freed with the owner.
struct PicOwner {
  PicHandle h = nullptr;
  explicit PicOwner(const std::vector<uint8_t>& bytes) {
    h = NewHandle(Size(bytes.size()));
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  }
  ~PicOwner() { DisposeHandle(h); }
  PicOwner(const PicOwner&) = delete;
  PicOwner& operator=(const PicOwner&) = delete;
};

}  // namespace

// The sample picture drawn at twice its size: every drawn opcode lands
// where its coordinates, doubled, say.
TEST_F(PictureTest, DrawsScaledIntoTheDestination) {
  PicOwner pic(SamplePicture());
  ASSERT_EQ(CheckPicture(pic.h), noErr);
  EXPECT_EQ(GetPictureFrame(pic.h), (Rect{0, 0, 20, 20}));
  TestWorld w(32, Rect{0, 0, 40, 40});
  PenMode(patXor);
  PenSize(3, 3);
  TextFont(geneva);
  const Rect dst{0, 0, 40, 40};
  DrawPicture(pic.h, &dst);
  EXPECT_EQ(QDError(), noErr);
  EXPECT_EQ(w.At(2, 2), 0xFF0000u);    // painted rectangle (1,1)-(5,5) -> (2,2)-(10,10)
  EXPECT_EQ(w.At(9, 9), 0xFF0000u);
  EXPECT_EQ(w.At(10, 10), 0xFFFFFFu);
  EXPECT_EQ(w.At(0, 12), 0u);          // line (0,6)-(9,6) -> (0,12)-(18,12), 1-pixel pen
  EXPECT_EQ(w.At(18, 12), 0u);
  EXPECT_EQ(w.At(19, 12), 0xFFFFFFu);
  EXPECT_EQ(w.At(24, 0), 0x00FF00u);   // packed image: green left half
  EXPECT_EQ(w.At(32, 7), 0x0000FFu);   // blue right half
  EXPECT_EQ(w.At(24, 20), 0xFFFF00u);  // direct image
  EXPECT_EQ(w.At(39, 23), 0xFFFF00u);
  EXPECT_EQ(w.At(4, 28), 0u);          // the oval's placeholder frame (2,14)-(8,18) -> (4,28)-(16,36)
  EXPECT_EQ(w.At(15, 35), 0u);
  EXPECT_EQ(w.At(8, 32), 0xFFFFFFu);
  int text = 0;  // "Hi" near (2, 38)
  for (int v = 28; v < 40; ++v)
    for (int h = 0; h < 20; ++h) text += w.At(h, v) == 0;
  EXPECT_GT(text, 30);
  // The port's state is as it was.
  EXPECT_EQ(qd.thePort->pnMode, patXor);
  EXPECT_EQ(qd.thePort->pnSize, (Point{3, 3}));
  EXPECT_EQ(qd.thePort->txFont, geneva);
  EXPECT_EQ(qd.thePort->rgbFgColor, (RGBColor{0, 0, 0}));
}

// Every shortened copy of a picture is damaged: refused, drawn as a framed
// placeholder, read only inside its bytes.
TEST_F(PictureTest, TruncatedPicturesAreRefused) {
  const std::vector<uint8_t> bytes = SamplePicture();
  for (size_t n = 0; n + 1 < bytes.size(); ++n) {
    PicOwner pic(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)));
    EXPECT_EQ(CheckPicture(pic.h), pictDataErr) << n;
    TestWorld w(32, Rect{0, 0, 10, 10});
    const Rect dst{1, 1, 9, 9};
    DrawPicture(pic.h, &dst);
    EXPECT_EQ(QDError(), pictDataErr) << n;
    EXPECT_EQ(w.At(1, 1), 0u) << n;
    EXPECT_EQ(w.At(4, 4), 0xFFFFFFu) << n;
  }
}

// Damage in the middle of the data: each case is refused.
TEST_F(PictureTest, DamagedFieldsAreRefused) {
  const Rect frame{0, 0, 8, 8};
  auto image = [&](uint16_t rowBytes, Rect bounds, int16_t depth, std::vector<uint8_t> rows) {
    PictureBytes p(frame);
    p.Op(0x0098).U16(0x8000 | rowBytes).PixMapFields(bounds, 0, depth, 1);
    p.U32(0).U16(0).U16(0).U16(0).Rgb(0);
    p.R(bounds).R(frame).U16(0).Bytes(rows);
    return p.End();
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"empty frame", PictureBytes(Rect{5, 5, 5, 9}).End()},
      {"not version 2", [] {
         std::vector<uint8_t> b = PictureBytes(Rect{0, 0, 8, 8}).End();
         b[12] = 0x03;
         return b;
       }()},
      {"no end", [&] {
         std::vector<uint8_t> b = PictureBytes(frame).End();
         b.resize(b.size() - 2);
         return b;
       }()},
      {"clip region shorter than its header", PictureBytes(frame).Op(0x0001).U16(4).R(frame).End()},
      {"comment longer than the data", PictureBytes(frame).Op(0x00A1).U16(1).U16(0xFFFF).End()},
      {"reserved opcode longer than the data", PictureBytes(frame).Op(0x8200).U32(0x7FFFFFFF).End()},
      {"image wider than its rows", image(8, Rect{0, 0, 1, 9}, 8, {2, 0xF8, 0})},
      {"image over 4096 pixels high", image(8, Rect{0, 0, 5000, 8}, 8, {})},
      {"image of 3 bits", image(8, Rect{0, 0, 1, 8}, 3, {2, 0xF9, 0})},
      {"packed row overfills its row bytes", image(8, Rect{0, 0, 1, 8}, 8, {2, 0xF7, 0})},
      {"packed row short of its row bytes", image(8, Rect{0, 0, 1, 8}, 8, {2, 0xFA, 0})},
      {"packed row count past the data", image(8, Rect{0, 0, 1, 8}, 8, {200, 0xF9})},
      {"colour table of 300 entries", [&] {
         PictureBytes p(frame);
         p.Op(0x0098).U16(0x8000 | 8).PixMapFields(Rect{0, 0, 1, 8}, 0, 8, 1);
         p.U32(0).U16(0).U16(299);
         return p.End();
       }()},
      {"direct bits from a bitmap", [&] {
         PictureBytes p(frame);
         p.Op(0x009A).U32(0xFF).U16(2).R(Rect{0, 0, 1, 8});
         return p.End();
       }()},
  };
  for (const Case& c : cases) {
    PicOwner pic(c.bytes);
    EXPECT_EQ(CheckPicture(pic.h), pictDataErr) << c.name;
  }
  // The good form of the image cases reads.
  PicOwner good(image(8, Rect{0, 0, 1, 8}, 8, {2, 0xF9, 0}));
  EXPECT_EQ(CheckPicture(good.h), noErr);
}

// A picture file's 512-byte header is skipped; a file no longer than its
// header, or with a damaged picture, makes no picture.
TEST_F(PictureTest, PictureFiles) {
  std::vector<uint8_t> file(kPictureFileHeaderBytes, 0xAB);
  const std::vector<uint8_t> pic = SamplePicture();
  file.insert(file.end(), pic.begin(), pic.end());
  PicHandle h = nullptr;
  ASSERT_EQ(NewPictureFromFile(file.data(), file.size(), &h), noErr);
  EXPECT_EQ(GetPictureFrame(h), (Rect{0, 0, 20, 20}));
  EXPECT_EQ(size_t(GetHandleSize(h)), pic.size());
  DisposeHandle(h);
  EXPECT_EQ(NewPictureFromFile(file.data(), kPictureFileHeaderBytes, &h), pictDataErr);
  EXPECT_EQ(h, nullptr);
  file.resize(file.size() - 3);
  EXPECT_EQ(NewPictureFromFile(file.data(), file.size(), &h), pictDataErr);
  EXPECT_EQ(h, nullptr);
}

// A version 1 picture is drawn as a framed placeholder.
TEST_F(PictureTest, VersionOnePlaceholder) {
  PicOwner pic({0, 12, 0, 0, 0, 0, 0, 8, 0, 8, 0x11, 0x01, 0xFF});
  EXPECT_EQ(CheckPicture(pic.h), noErr);
  TestWorld w(32, Rect{0, 0, 10, 10});
  const Rect dst{0, 0, 8, 8};
  DrawPicture(pic.h, &dst);
  EXPECT_EQ(w.At(0, 0), 0u);
  EXPECT_EQ(w.At(7, 7), 0u);
  EXPECT_EQ(w.At(3, 3), 0xFFFFFFu);
}
