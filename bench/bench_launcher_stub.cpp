// Stands in for the Java runtime in bench_launcher.sh: its first act is to
// read the clock; it then writes that time, in microseconds since the epoch,
// to the file named by AMPLI_BENCH_STAMP.
#include <cstdio>
#include <cstdlib>
#include <ctime>

int main() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const char* path = std::getenv("AMPLI_BENCH_STAMP");
  if (!path) return 1;
  FILE* out = std::fopen(path, "w");
  if (!out) return 1;
  std::fprintf(out, "%lld\n", (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000);
  return std::fclose(out) == 0 ? 0 : 1;
}
