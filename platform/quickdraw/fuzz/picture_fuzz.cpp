// Fuzz target: the input bytes are read as picture data (as the scrap or a
// resource hands it over) and as the contents of a picture file, and every
// picture accepted is drawn, shrunk and enlarged, into a small offscreen
// world. A finding is any crash, overrun or leak, a picture that checks
// clean but reports damage when drawn (or the reverse), or a refused
// picture that draws more than its framed placeholder. The same bytes go
// through the attach-picture window's reader (pasted, dragged or dropped
// as a file): what it takes must check clean with a frame of some size.
#include "platform/quickdraw/Pictures.h"
#include "platform/toolbox/Memory.h"

#include <cstdlib>
#include <cstring>

namespace {

// A 48 x 48 world of 32 bits, current for one input.
struct World {
  GWorldPtr world = nullptr;
  World() {
    const Rect bounds{0, 0, 48, 48};
    if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr) std::abort();
    SetGWorld(world, nullptr);
  }
  ~World() {
    SetGWorld(nullptr, nullptr);
    DisposeGWorld(world);
  }
};

void Draw(PicHandle pic, OSErr checked) {
  for (const Rect dst : {Rect{2, 2, 20, 30}, Rect{-100, -50, 400, 300}}) {
    World w;
    DrawPicture(pic, &dst);
    if (QDError() != checked) std::abort();
    if (checked != noErr) {
      // Only the placeholder's frame: the inside stays white.
      for (int v = dst.top + 1; v < dst.bottom - 1 && v < 48; ++v)
        for (int h = dst.left + 1; h < dst.right - 1 && h < 48; ++h)
          if (v >= 0 && h >= 0 && w.world->pixels[size_t(v) * 48 + size_t(h)] != 0xFFFFFF) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Handle h = NewHandle(Size(size));
  if (!h) return 0;
  if (size) std::memcpy(*h, data, size);
  Draw(h, CheckPicture(h));
  DisposeHandle(h);

  PicHandle fromFile = nullptr;
  const OSErr err = NewPictureFromFile(data, size, &fromFile);
  if ((err == noErr) != (fromFile != nullptr)) std::abort();
  if (fromFile) {
    Draw(fromFile, noErr);
    DisposeHandle(fromFile);
  }

  // What the attach-picture window takes, pasted or dropped: only pictures
  // that check clean and have a frame of some size.
  for (const bool file : {false, true}) {
    PicHandle attached = nullptr;
    const OSErr taken = NewAttachablePicture(data, size, file, &attached);
    if ((taken == noErr) != (attached != nullptr)) std::abort();
    if (!attached) continue;
    const Rect frame = GetPictureFrame(attached);
    if (CheckPicture(attached) != noErr || frame.bottom <= frame.top || frame.right <= frame.left) std::abort();
    Draw(attached, noErr);
    DisposeHandle(attached);
  }
  return 0;
}
