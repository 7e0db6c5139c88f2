// Writes the picture fuzzer's seed corpus into the folder named by its
// argument: the tests' sample picture (every kind of opcode drawn), the
// same as a picture file, the tests' picture of every shape opcode, a
// version 1 picture and images of every depth and packing, all made by this
// project's own picture writer.
#include "platform/quickdraw/tests/PictureBytes.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void Write(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(dir + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// One image opcode of 8 x 2 pixels at `depth`, packed or not.
std::vector<uint8_t> Image(uint16_t op, int16_t depth, int16_t packType) {
  const Rect frame{0, 0, 2, 8};
  PictureBytes p(frame);
  const bool direct = op == 0x009A || op == 0x009B;
  const uint16_t rowBytes = uint16_t(8 * depth / 8 < 2 ? 2 : 8 * depth / 8);
  p.Op(op);
  if (direct) p.U32(0xFF);
  p.U16(0x8000 | rowBytes).PixMapFields(frame, packType, depth, direct ? 3 : 1);
  if (!direct) p.U32(0).U16(0x8000).U16(1).U16(0).Rgb(0xFF0000).U16(1).Rgb(0x00FF00);
  p.R(frame).R(frame).U16(0);
  if (op & 1) p.U16(10).R(frame);
  // Rows as the reader unpacks them: 32-bit pixels of pack types 2 and 4
  // take 3 bytes a pixel; pack types 1 and 2 are never packed.
  const bool packed = op != 0x0090 && op != 0x0091 && rowBytes >= 8 && !(direct && (packType == 1 || packType == 2));
  const size_t rowSize = direct && depth == 32 && packType != 1 ? 24 : rowBytes;
  for (int y = 0; y < 2; ++y) {
    const std::vector<uint8_t> row(rowSize, uint8_t(0x5A + y));
    if (packed) {
      p.U8(uint32_t(row.size() + 1)).U8(uint32_t(row.size() - 1)).Bytes(row);
    } else {
      p.Bytes(row);
    }
  }
  return p.End();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: picture_fuzz_corpus FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);
  const std::vector<uint8_t> sample = SamplePicture();
  Write(dir, "sample.pict", sample);
  std::vector<uint8_t> file(512, 0);
  file.insert(file.end(), sample.begin(), sample.end());
  Write(dir, "sample-file.pict", file);
  Write(dir, "shapes.pict", ShapesPicture());
  Write(dir, "version1.pict", {0, 12, 0, 0, 0, 0, 0, 8, 0, 8, 0x11, 0x01, 0xFF});
  int n = 0;
  for (uint16_t op : {0x0090, 0x0091, 0x0098, 0x0099})
    for (int16_t depth : {1, 2, 4, 8}) Write(dir, "indexed-" + std::to_string(n++) + ".pict", Image(op, depth, 0));
  for (uint16_t op : {0x009A, 0x009B})
    for (int16_t packType : {1, 2, 4}) Write(dir, "direct-" + std::to_string(n++) + ".pict", Image(op, 32, packType));
  Write(dir, "direct16.pict", Image(0x009A, 16, 1));
  return 0;
}
