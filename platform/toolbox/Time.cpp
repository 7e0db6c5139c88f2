#include "platform/toolbox/Time.h"

#include <chrono>
#include <ctime>

namespace {
std::function<uint32_t()> gTickSource;

uint32_t RealTicks() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  auto elapsed = duration_cast<microseconds>(steady_clock::now() - start).count();
  return uint32_t(elapsed * 60 / 1000000);
}
}  // namespace

uint32_t TickCount() { return gTickSource ? gTickSource() : RealTicks(); }

void SetTickSource(std::function<uint32_t()> source) { gTickSource = std::move(source); }

void GetDateTime(uint32_t* secs) {
  constexpr int64_t kUnixTo1904 = 2082844800;  // seconds from 1904-01-01 to 1970-01-01
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  *secs = uint32_t(int64_t(now) + local.tm_gmtoff + kUnixTo1904);
}
