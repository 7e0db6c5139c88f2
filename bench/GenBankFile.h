// Seeded GenBank files for the import benchmarks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

// Writes a GenBank file of `bases` bases drawn from `random` (60 a line in
// groups of 10, each line numbered) under the locus `name`, with a coding
// region ("CDS") line for each range start..stop.
inline void WriteGenBankFile(const std::string& path, const char* name, int32_t bases,
                             const std::vector<std::pair<int32_t, int32_t>>& codingRegions, std::mt19937& random) {
  std::ofstream out(path, std::ios::binary);
  out << "LOCUS       " << name << "  " << bases << " bp    DNA     linear   SYN 14-DEC-2026\n"
      << "DEFINITION  seeded " << name << " sequence.\nFEATURES             Location/Qualifiers\n";
  for (const auto& [start, stop] : codingRegions) out << "     CDS             " << start << ".." << stop << "\n";
  out << "ORIGIN\n";
  char line[96];
  for (int32_t at = 0; at < bases; at += 60) {
    int n = std::snprintf(line, sizeof line, "%9d", at + 1);
    for (int32_t i = at; i < at + 60 && i < bases; ++i) {
      if ((i - at) % 10 == 0) line[n++] = ' ';
      line[n++] = "acgt"[random() % 4];
    }
    line[n++] = '\n';
    out.write(line, n);
  }
  out << "//\n";
}
