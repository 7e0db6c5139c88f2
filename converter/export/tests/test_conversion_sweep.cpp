// Seeded mutations of the nine sample exports, converted by the program's
// own road: every one gives 0, 1, 2, 3 or a failure code, never a crash or
// a hang; a 0 leaves well-formed XML, any other result no output; the input
// file is never changed. AMPLI_CONVERT_SWEEP sets the mutations per shard
// (default 100; 1000 gives the 10,000 of a full sweep).
#include "ConvertTestKit.h"
#include "SampleExports.h"
#include "converter/export/Converter.h"
#include "converter/export/DocumentConversion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>

using namespace convert_kit;

namespace {

class ConversionSweep : public ::testing::TestWithParam<int> {};

std::string Mutate(std::string bytes, std::mt19937& random) {
  auto pick = [&](size_t n) { return size_t(random() % std::max<size_t>(n, 1)); };
  switch (random() % 4) {
    case 0:  // a few bytes anywhere
      for (int k = 1 + int(random() % 8); k > 0; --k) bytes[pick(bytes.size())] = char(random());
      break;
    case 1: {  // a 32-bit field at a word boundary set to an extreme
      const uint32_t extremes[] = {0, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 1, 256};
      const size_t at = pick(bytes.size() / 4) * 4;
      const uint32_t v = extremes[random() % 6];
      for (int b = 0; b < 4 && at + size_t(b) < bytes.size(); ++b) bytes[at + size_t(b)] = char(v >> (24 - 8 * b));
      break;
    }
    case 2:  // cut short
      bytes.resize(pick(bytes.size()));
      break;
    default:  // a run of bytes zeroed
      {
        const size_t at = pick(bytes.size());
        const size_t n = std::min(bytes.size() - at, size_t(1 + random() % 64));
        std::fill_n(bytes.begin() + std::ptrdiff_t(at), n, '\0');
      }
      break;
  }
  return bytes;
}

TEST_P(ConversionSweep, MutatedExportsConvertOrFailCleanly) {
  convert_kit::TempDir dir;
  // The application keeps its preferences in a folder of this test.
  ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
  CHeadlessConverter converter;
  std::vector<std::string> samples;
  for (const std::string& path : sample_exports::WriteSampleExports(dir.File("samples"))) samples.push_back(ReadFile(path));
  const char* env = std::getenv("AMPLI_CONVERT_SWEEP");
  const int count = env ? std::atoi(env) : 100;
  std::mt19937 random(uint32_t(7919 * (GetParam() + 1)));
  std::FILE* messages = std::fopen("/dev/null", "w");
  const std::string in = dir.File("in.ovx"), out = dir.File("out.xml");
  std::map<int32_t, int> results;
  XMLLibrary library;
  for (int i = 0; i < count; ++i) {
    const std::string bytes = Mutate(samples[random() % samples.size()], random);
    std::ofstream(in, std::ios::binary | std::ios::trunc) << bytes;
    std::remove(out.c_str());
    const int32_t code = RunConvertCommand(in, out, messages);
    ++results[code];
    ASSERT_LE(code, 3) << "mutation " << i;
    ASSERT_EQ(ReadFile(in), bytes) << "mutation " << i;
    ASSERT_FALSE(IsConverterLibraryRunning());
    if (code == 0) {
      ParseXML(ReadFile(out));
    } else {
      ASSERT_FALSE(std::filesystem::exists(out)) << "mutation " << i;
    }
  }
  std::fclose(messages);
  std::string summary;
  for (auto [code, n] : results) summary += std::to_string(code) + ":" + std::to_string(n) + " ";
  RecordProperty("results", summary);
  std::printf("shard %d results %s\n", GetParam(), summary.c_str());
}

INSTANTIATE_TEST_SUITE_P(Shards, ConversionSweep, ::testing::Range(0, 10));

}  // namespace
