// The golden files of the documents' tests (tests/golden beside them),
// found by the full path the build gives, so that the test program finds
// them from whatever folder it is run in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::string GoldenPath(const std::string& name) { return std::string(AMPLI_TEST_GOLDEN_DIR) + "/" + name; }

// The bytes of golden file `name`, written from `made` first when
// AMPLI_WRITE_GOLDEN is set; a file that cannot be read fails the test.
inline std::string GoldenFile(const std::string& name, const std::string& made) {
  const std::string path = GoldenPath(name);
  if (std::getenv("AMPLI_WRITE_GOLDEN")) std::ofstream(path, std::ios::binary) << made;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return std::string(std::istreambuf_iterator<char>(in), {});
}
inline std::vector<uint8_t> GoldenFile(const std::string& name, const std::vector<uint8_t>& made) {
  const std::string bytes = GoldenFile(name, std::string(made.begin(), made.end()));
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
