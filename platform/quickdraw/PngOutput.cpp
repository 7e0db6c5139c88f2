/*
 * Turns a pixel map's 32-bit 0x00RRGGBB words into packed RGB bytes and has libpng encode them as
 * a PNG. The path form opens the file and hands it to the stream form, which builds the bytes and
 * a table of row pointers, then calls WriteRows for the encoding. All buffers exist before libpng
 * is entered, because its errors leave by longjmp.
 */
#include "platform/quickdraw/PngOutput.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// libpng reports errors by longjmp; this writer keeps every owner outside
// the jump's reach and releases the write structures on every path.
struct PngWrite {
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Runs on early returns too: libpng accepts a null write structure, and the info pointer is
  // passed only once it has been created.
  ~PngWrite() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

bool WriteRows(std::FILE* f, int32_t width, int32_t height, const std::vector<png_bytep>& rows) {
  PngWrite w;
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!w.png) return false;
  w.info = png_create_info_struct(w.png);
  if (!w.info) return false;
  // A libpng error in any call below lands here and returns false, which runs the destructor of
  // `w`. Both structures are made above, so neither changes after the jump point is set.
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_init_io(w.png, f);
  png_set_IHDR(w.png, w.info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(w.png, w.info);
  png_write_image(w.png, const_cast<png_bytepp>(rows.data()));
  png_write_end(w.png, nullptr);
  return true;
}

}  // namespace

OSErr WritePixMapPNG(const PixMap& pm, const std::string& path) {
  // Checked before fopen, since mode "wb" would empty an existing file even when there is nothing
  // to write.
  if (!pm.baseAddr || pm.bounds.right <= pm.bounds.left || pm.bounds.bottom <= pm.bounds.top) return paramErr;
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
  if (!f) return ioErr;
  return WritePixMapPNG(pm, f.get());
}

OSErr WritePixMapPNG(const PixMap& pm, std::FILE* file) {
  if (!file) return paramErr;
  const int32_t width = pm.bounds.right - pm.bounds.left, height = pm.bounds.bottom - pm.bounds.top;
  if (!pm.baseAddr || width <= 0 || height <= 0) return paramErr;
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    // Source rows step by rowWords, which may exceed the width; output rows are packed at 3 bytes
    // a pixel. The word 0x00123456 becomes the bytes 12, 34, 56.
    const uint32_t* src = pm.baseAddr + size_t(y) * size_t(pm.rowWords);
    uint8_t* dst = rgb.data() + size_t(y) * size_t(width) * 3;
    for (int32_t x = 0; x < width; ++x) {
      dst[3 * x] = uint8_t(src[x] >> 16);
      dst[3 * x + 1] = uint8_t(src[x] >> 8);
      dst[3 * x + 2] = uint8_t(src[x]);
    }
    rows[size_t(y)] = dst;
  }
  if (!WriteRows(file, width, height, rows)) return ioErr;
  // Bytes still buffered may fail to be written only now, so success is reported after the flush.
  if (std::fflush(file) != 0) return ioErr;
  return noErr;
}
