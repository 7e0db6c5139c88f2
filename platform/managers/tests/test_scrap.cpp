// The desk scrap: items by type, its count, and the display's clipboard as
// the meeting place with other programs.
#include "platform/managers/Scrap.h"
#include "platform/display/Display.h"
#include "platform/display/OffscreenDisplay.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/tests/PictureBytes.h"
#include "platform/toolbox/Memory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr ResType kText = FourCharCode("TEXT");
constexpr ResType kPict = FourCharCode("PICT");

std::vector<uint8_t> Read(ResType type, int32_t* result, int32_t* offset = nullptr) {
  Handle h = NewHandle(0);
  int32_t off = 0;
  *result = GetScrap(h, type, offset ? offset : &off);
  std::vector<uint8_t> out(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
  DisposeHandle(h);
  return out;
}

TEST(Scrap, TextAndPictureRoundTrip) {
  const std::vector<uint8_t> picture = SamplePicture();
  const std::string text = "ACGT\r\xA1";  // Mac Roman: the degree sign
  EXPECT_EQ(ZeroScrap(), noErr);
  EXPECT_EQ(PutScrap(int32_t(text.size()), kText, text.data()), noErr);
  EXPECT_EQ(PutScrap(int32_t(picture.size()), kPict, picture.data()), noErr);
  int32_t n = 0, offset = 0;
  EXPECT_EQ(Read(kText, &n, &offset), std::vector<uint8_t>(text.begin(), text.end()));
  EXPECT_EQ(n, int32_t(text.size()));
  EXPECT_EQ(offset, 8);
  const std::vector<uint8_t> back = Read(kPict, &n, &offset);
  EXPECT_EQ(back, picture);
  // The text's item is padded to an even length before the picture's.
  EXPECT_EQ(offset, 8 + 6 + 8);
  PicHandle pic = NewHandle(int32_t(back.size()));
  std::copy(back.begin(), back.end(), *pic);
  EXPECT_EQ(CheckPicture(pic), noErr);
  DisposeHandle(pic);
  // Both are on the display's clipboard for other programs.
  EXPECT_EQ(CurrentDisplay()->GetClipboard().text, text);
  EXPECT_EQ(CurrentDisplay()->GetClipboard().picture, picture);
  EXPECT_EQ(InfoScrap()->scrapSize, 8 + 6 + 8 + int32_t((picture.size() + 1) & ~size_t(1)));
}

TEST(Scrap, CountsAndErrors) {
  // Not emptied since start-up: the program does not own the scrap.
  EXPECT_EQ(PutScrap(1, kText, "a"), noScrapErr);
  const int16_t count = InfoScrap()->scrapCount;
  ZeroScrap();
  EXPECT_EQ(InfoScrap()->scrapCount, count + 1);
  int32_t n = 0;
  Read(kText, &n);
  EXPECT_EQ(n, noTypeErr);
  EXPECT_EQ(PutScrap(-1, kText, "a"), paramErr);
  // Private types stay inside the program; the display's clipboard is not
  // touched by them.
  EXPECT_EQ(PutScrap(3, FourCharCode("OBJ "), "xyz"), noErr);
  EXPECT_EQ(Read(FourCharCode("OBJ "), &n), (std::vector<uint8_t>{'x', 'y', 'z'}));
  EXPECT_EQ(CurrentDisplay()->GetClipboard(), ClipboardContents{});
  // A null destination asks only the length.
  int32_t offset = 0;
  EXPECT_EQ(GetScrap(nullptr, FourCharCode("OBJ "), &offset), 3);
}

// Text copied in another program arrives through the display; the scrap
// changed hands, so its count moves and the program must empty it before
// putting again.
TEST(Scrap, AnotherProgramsTextArrives) {
  ZeroScrap();
  PutScrap(3, FourCharCode("OBJ "), "xyz");
  const int16_t count = InfoScrap()->scrapCount;
  CurrentDisplay()->SetClipboard(ClipboardContents{"from elsewhere", {}});
  int32_t n = 0;
  EXPECT_EQ(Read(kText, &n), (std::vector<uint8_t>{'f', 'r', 'o', 'm', ' ', 'e', 'l', 's', 'e', 'w', 'h', 'e', 'r', 'e'}));
  EXPECT_EQ(InfoScrap()->scrapCount, count + 1);
  Read(FourCharCode("OBJ "), &n);
  EXPECT_EQ(n, noTypeErr);
  EXPECT_EQ(PutScrap(1, kText, "a"), noScrapErr);
  // Reading again changes nothing more.
  Read(kText, &n);
  EXPECT_EQ(InfoScrap()->scrapCount, count + 1);
}

// A display that counts the reads of its clipboard's data and the
// questions about its kinds.
class TCountingDisplay : public OffscreenDisplay {
 public:
  ClipboardContents GetClipboard() const override {
    ++reads;
    return OffscreenDisplay::GetClipboard();
  }
  ClipboardKinds PeekClipboard() const override {
    ++peeks;
    return OffscreenDisplay::PeekClipboard();
  }
  mutable int reads = 0, peeks = 0;
};

// Another program's clipboard is read once for each change of hands, when
// its data are first asked for: the Edit menu's check (ScrapOffers) asks
// only which kinds it holds, once, and neither the count nor the program's
// own copies read it. A text another program gave that was refused whole
// is offered (so that a paste says why) but is no item.
TEST(Scrap, AnotherProgramsClipboardIsReadOnceForEachChangeOfHands) {
  auto made = std::make_unique<TCountingDisplay>();
  TCountingDisplay& display = *made;
  InstallDisplay(std::move(made));
  ZeroScrap();
  PutScrap(4, kText, "mine");
  int32_t n = 0;
  EXPECT_EQ(Read(kText, &n), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
  const int16_t count = InfoScrap()->scrapCount;
  EXPECT_EQ(display.reads, 0);

  display.SetClipboard(ClipboardContents{"theirs", {}});
  EXPECT_EQ(InfoScrap()->scrapCount, count + 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(ScrapOffers(kText));
    EXPECT_FALSE(ScrapOffers(kPict));
    EXPECT_FALSE(ScrapOffers(FourCharCode("OBJ ")));
  }
  EXPECT_EQ(display.peeks, 1);
  EXPECT_EQ(display.reads, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Read(kText, &n), (std::vector<uint8_t>{'t', 'h', 'e', 'i', 'r', 's'}));
  int32_t offset = 0;
  EXPECT_EQ(GetScrap(nullptr, kText, &offset), 6);
  EXPECT_TRUE(ScrapOffers(kText));
  EXPECT_EQ(InfoScrap()->scrapCount, count + 1);
  EXPECT_EQ(display.reads, 1);
  EXPECT_EQ(display.peeks, 1);

  display.SetClipboard(ClipboardContents{"", {}, TransferRefusal::kTooLarge});
  EXPECT_TRUE(ScrapOffers(kText));
  Read(kText, &n);
  EXPECT_EQ(n, noTypeErr);
  EXPECT_EQ(ScrapTextRefusal(), TransferRefusal::kTooLarge);
  EXPECT_TRUE(ScrapOffers(kText));
  EXPECT_EQ(display.reads, 2);
  EXPECT_EQ(InfoScrap()->scrapCount, count + 2);

  // The program's own copy: nothing is read back, the refusal is gone.
  ZeroScrap();
  PutScrap(2, kText, "GG");
  EXPECT_EQ(Read(kText, &n), (std::vector<uint8_t>{'G', 'G'}));
  EXPECT_EQ(ScrapTextRefusal(), TransferRefusal::kNone);
  EXPECT_EQ(display.reads, 2);
  EXPECT_EQ(display.GetClipboard().text, "GG");
}

// A display whose clipboard's text is refused for want of memory until a
// test gives the memory back, the clipboard not changing hands meanwhile.
class TShortOfMemoryDisplay : public TCountingDisplay {
 public:
  ClipboardContents GetClipboard() const override {
    const ClipboardContents read = TCountingDisplay::GetClipboard();
    if (memoryBack) return read;
    return ClipboardContents{"", {}, TransferRefusal::kNoMemory};
  }
  bool memoryBack = false;
};

// A text the program had not the memory to take is no refusal for good:
// each paste asks for it again (the Edit menu offering it meanwhile), and
// once memory came back the text comes and is read no more until the
// clipboard changes hands.
TEST(Scrap, ATextRefusedForWantOfMemoryIsAskedForAgainByTheNextPaste) {
  auto made = std::make_unique<TShortOfMemoryDisplay>();
  TShortOfMemoryDisplay& display = *made;
  InstallDisplay(std::move(made));
  display.SetClipboard(ClipboardContents{"ACGT", {}});
  int32_t n = 0;
  for (int paste = 1; paste <= 2; ++paste) {
    EXPECT_TRUE(ScrapOffers(kText));
    Read(kText, &n);
    EXPECT_EQ(n, noTypeErr);
    EXPECT_EQ(ScrapTextRefusal(), TransferRefusal::kNoMemory);
    EXPECT_EQ(display.reads, paste);
  }
  display.memoryBack = true;
  for (int paste = 0; paste < 2; ++paste) {
    EXPECT_EQ(Read(kText, &n), (std::vector<uint8_t>{'A', 'C', 'G', 'T'}));
    EXPECT_EQ(ScrapTextRefusal(), TransferRefusal::kNone);
  }
  EXPECT_EQ(display.reads, 3);
}

// A display whose clipboard's owner goes away with the end of each read
// of its text, as a program that dies while it gives it: the clipboard
// then holds nothing, and its count has moved.
class TOwnerGoneAfterReadDisplay : public OffscreenDisplay {
 public:
  ClipboardContents GetClipboard() const override {
    const ClipboardContents read = OffscreenDisplay::GetClipboard();
    ++ends;
    gone = true;
    return read;
  }
  void SetClipboard(const ClipboardContents& contents) override {
    gone = false;
    OffscreenDisplay::SetClipboard(contents);
  }
  ClipboardKinds PeekClipboard() const override { return gone ? ClipboardKinds{} : OffscreenDisplay::PeekClipboard(); }
  uint32_t ClipboardChangeCount() const override { return OffscreenDisplay::ClipboardChangeCount() + ends; }
  mutable uint32_t ends = 0;
  mutable bool gone = false;
};

// Why a read of another program's text found none stays what that read
// said, though the owner went away with the read's end (a change of hands
// the scrap sees at its next look): the paste that asks right after can
// say why. The clipboard, empty then, offers no text any more.
TEST(Scrap, WhyAReadFoundNoTextOutlivesItsOwnersEnd) {
  auto made = std::make_unique<TOwnerGoneAfterReadDisplay>();
  TOwnerGoneAfterReadDisplay& display = *made;
  InstallDisplay(std::move(made));
  for (const TransferRefusal why : {TransferRefusal::kTooLarge, TransferRefusal::kNotWhole, TransferRefusal::kGone}) {
    display.SetClipboard(ClipboardContents{"", {}, why});
    EXPECT_TRUE(ScrapOffers(kText));
    int32_t n = 0;
    Read(kText, &n);
    EXPECT_EQ(n, noTypeErr);
    EXPECT_EQ(int(ScrapTextRefusal()), int(why));
    EXPECT_FALSE(ScrapOffers(kText)) << int(why);
  }
  EXPECT_EQ(display.ends, 3u);
}

}  // namespace
