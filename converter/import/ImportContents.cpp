#include "converter/import/ImportContents.h"

#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/TFile.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;

}  // namespace

void FailIfTooLarge(const FSSpec& spec) {
  // The File Manager answers 32-bit lengths only; the size is asked of the
  // file system itself so that a huge file is told apart from a read error.
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(spec.path, error);
  if (!error && size > std::uintmax_t(INT32_MAX)) RaiseFailure(memFullErr);
}

CImportContents::CImportContents(TFile& file) : fFile(file) {
  FailIfTooLarge(file.GetFileSpec());
  FailOSErr(fFile.GetDataLength(fSize));
}

void CImportContents::SetPosition(int32_t position) {
  if (position < 0 || position > fSize) RaiseFailure(posErr);
  fPosition = position;
}

void CImportContents::Fill() {
  // Keeps the window's bytes when the position is inside it; reads a new
  // window starting at the position otherwise.
  if (fPosition >= fWindowStart && fPosition < fWindowEnd) return;
  const int32_t count = std::min(kImportWindowSize, fSize - fPosition);
  if (fWindow.size() < size_t(count)) fWindow.resize(size_t(count));
  FailOSErr(fFile.SetDataMark(fPosition));
  int32_t read = count;
  FailOSErr(fFile.ReadData(fWindow.data(), read));
  fWindowStart = fPosition;
  fWindowEnd = fPosition + read;
}

std::span<const uint8_t> CImportContents::Available() {
  if (fPosition >= fSize) return {};
  Fill();
  return {fWindow.data() + (fPosition - fWindowStart), size_t(fWindowEnd - fPosition)};
}

void CImportContents::ReadLine(StringPtr line) {
  bool cut = false;
  line[0] = uint8_t(ReadLine(line + 1, 255, cut));
}

size_t CImportContents::ReadLine(uint8_t* out, size_t capacity, bool& cut) {
  size_t kept = 0;
  cut = false;
  for (;;) {
    const std::span<const uint8_t> bytes = Available();
    if (bytes.empty()) return kept;
    size_t used = 0;
    while (used < bytes.size() && bytes[used] != kCR && bytes[used] != kLF) ++used;
    const size_t keep = std::min(used, capacity - kept);
    std::copy_n(bytes.data(), keep, out + kept);
    kept += keep;
    cut = cut || keep < used;
    Advance(int32_t(used));
    if (used < bytes.size()) {
      // The line end: CR, LF, or CR LF as one.
      if (Next() == kCR && Peek() == kLF) Advance(1);
      return kept;
    }
  }
}

void CImportContents::SkipLine() {
  Str255 rest;
  ReadLine(rest);
}

bool CImportContents::RestHasContent() {
  const int32_t start = fPosition;
  bool found = false;
  while (!found) {
    const std::span<const uint8_t> bytes = Available();
    if (bytes.empty()) break;
    for (const uint8_t c : bytes) {
      if (c != ' ' && c != '\t' && c != kCR && c != kLF) {
        found = true;
        break;
      }
    }
    Advance(int32_t(bytes.size()));
  }
  fPosition = start;
  return found;
}
