// Test kit of the alignment files: line ends, big-endian fields, layout
// files built record by record, and two small alignments in text form.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

inline std::string WithLineEnds(std::string text, const std::string& end) {
  std::string out;
  for (char c : text) out += c == '\n' ? end : std::string(1, c);
  return out;
}

inline void Put16(std::string& s, int16_t v) {
  s += char(uint16_t(v) >> 8);
  s += char(v & 0xFF);
}
inline void Put32(std::string& s, int32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += char((uint32_t(v) >> shift) & 0xFF);
}
inline void PutPString(std::string& s, const std::string& text) {
  s += char(text.size());
  s += text;
}

// One record of a layout file as the reader picks it: the record marker,
// four bytes, the label string, the discarded numbers, the base count, the
// name string 14 bytes before the end marker of the header, the bases and
// their closing zero byte.
inline constexpr int32_t kBasesLength = INT32_MIN;  // the count is the length of the bases

struct LayoutRecord {
  std::string label;  // the string after the marker (a colon starts the label)
  std::string name;   // empty: no name string
  std::string bases;
  int32_t count = kBasesLength;
};

inline std::string LayoutFile(const std::vector<LayoutRecord>& records, int16_t count = -1) {
  std::string s = "layout GARBAGE ";
  s += "G[nrv ";
  Put32(s, 0x56000000);  // the long that starts at the marker's last character
  PutPString(s, "Layout title");
  for (int i = 0; i < 4; ++i) Put16(s, 7);
  Put16(s, count >= 0 ? count : int16_t(records.size()));
  for (const LayoutRecord& r : records) {
    s += "-->[";
    s += std::string(4, '\0');
    PutPString(s, r.label);
    Put16(s, 0);
    Put32(s, 0);
    Put16(s, 0);
    Put16(s, 0);
    Put32(s, 0);
    Put32(s, r.count != kBasesLength ? r.count : int32_t(r.bases.size()));
    PutPString(s, r.name);
    s += std::string(11, '\0');
    s += "]<--";
    s += r.bases;
    s += std::string(3, '\0');
  }
  return s;
}

inline const std::string kFastaText =
    "; a comment before the first header\n"
    ">alpha,first allele\n"
    "ACGT-\n"
    "acgtn\n"
    "\n"
    ">Beta,second, with more commas\n"
    "ACGA- ACG 12 TA\n";

inline const std::string kPhylipText =
    "2 10 \n"
    "short\n"
    "alpha     ACGT-\n"
    "Beta      ACGA-\n"
    "\n"
    "          ACGTN\n"
    "          acgta\n"
    "\n";
