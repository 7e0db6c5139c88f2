// Writes the seed corpus of the sequence import fuzzer: one small file of
// each format the readers know, with features, targets, several entries
// and each kind of line end.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seqimport_corpus DIR\n");
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  const std::vector<std::string> seeds = {
      "LOCUS       demo  24 bp\nFEATURES             Location/Qualifiers\n     CDS             3..20\n"
      "     exon            <1..>8\n     intron          9..12\n     intron          2..5\n"
      "     CDS             join(1..2,4..5)\nORIGIN\n        1 acgtacgtac gtacgtacgt acgt\n//\n",
      "ID   demo; SV 1\r\nFT   CDS             2..10\r\nFT   intron          3..4\r\nSQ   Sequence 12 BP;\r\n"
      "     acgtacgtac gt  12\r\n//\r\n",
      "demo\r  x.gcg  Length: 12  Check: 123  ..\r\r       1  AC..GTACGTAC GT\r",
      "; comment\nfirst\nACGTACGT1 rest\n; c\ncircular\nGGCC2\n\n\n",
      ">one,x\nAC[GT]ACGT\n>two\nGGCC*TT\n>three,\n",
      "*seq: first\n*target: (CAG)\nACGTACGT\n*seq: second\n*note\nGGCC",
      "acgtu [ACGT] / ACGT\n",
      std::string("\x01\x02\x04\x08\x00\x0f\x0d\x0a", 8),
      "\r\n\t\n",
  };
  for (size_t i = 0; i < seeds.size(); ++i) {
    std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(i), std::ios::binary);
    out << seeds[i];
  }
  return 0;
}
