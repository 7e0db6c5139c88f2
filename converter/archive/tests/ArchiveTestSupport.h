// Helpers of the archive tests: the schema registered once, a database
// file in a scratch directory, golden-byte builders that follow the stored
// forms field by field (independently of the records' own field lists),
// and results objects with a pair of each kind.
#pragma once

#include "converter/archive/ArchiveRegistration.h"
#include "converter/archive/ArchiveSchema.h"
#include "converter/archive/AssayDocRecords.h"
#include "converter/archive/DocRecords.h"
#include "converter/archive/ResultRecords.h"
#include "converter/model/results/MultiplexResults.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/tests/NeoTestSupport.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

inline void EnsureArchiveSchema() {
  if (!CNeoMetaClass::IsValidID(kOVDocDataID)) RegisterArchiveSchema();
}

// A length-prefixed string from C text.
struct PStr {
  Str255 s;
  explicit PStr(const std::string& text) { PStrFromBytes(s, text); }
  operator ConstStr255Param() const { return s; }
};

inline std::vector<uint8_t> HandleBytes(Handle h) {
  if (!h) return {};
  auto* p = reinterpret_cast<const uint8_t*>(*h);
  return std::vector<uint8_t>(p, p + GetHandleSize(h));
}

inline Handle HandleOf(const std::string& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

// Where two byte strings first differ (for failure messages).
inline std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  if (i == a.size() && i == b.size()) return "equal";
  auto at = [](const std::vector<uint8_t>& v, size_t k) { return k < v.size() ? std::to_string(v[k]) : "end"; };
  return "first difference at " + std::to_string(i) + ": " + at(a, i) + " vs " + at(b, i) + " (sizes " +
         std::to_string(a.size()) + ", " + std::to_string(b.size()) + ")";
}

// Golden bytes, built field by field from the stored forms.
class Golden {
 public:
  Golden& be32(int64_t v) {
    const auto u = uint32_t(v);
    return raw({uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)});
  }
  Golden& le32(int64_t v) {
    const auto u = uint32_t(v);
    return raw({uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)});
  }
  Golden& be16(int32_t v) { return raw({uint8_t(uint16_t(v) >> 8), uint8_t(v)}); }
  Golden& le16(int32_t v) { return raw({uint8_t(v), uint8_t(uint16_t(v) >> 8)}); }
  Golden& byte(uint8_t v) { return raw({v}); }
  Golden& zeros(size_t n) {
    bytes.insert(bytes.end(), n, 0);
    return *this;
  }
  // A stored string: length byte and characters.
  Golden& str(const std::string& s) {
    byte(uint8_t(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  // A stored real: low half big-endian, high half big-endian, two zeros.
  Golden& real(double d) {
    const auto bits = std::bit_cast<uint64_t>(d);
    return be32(int64_t(bits & 0xFFFFFFFFu)).be32(int64_t(bits >> 32)).be16(0);
  }
  Golden& boolean(bool v) { return byte(v ? 255 : 0); }
  Golden& text(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  Golden& raw(std::initializer_list<uint8_t> v) {
    bytes.insert(bytes.end(), v.begin(), v.end());
    return *this;
  }
  Golden& append(const std::vector<uint8_t>& v) {
    bytes.insert(bytes.end(), v.begin(), v.end());
    return *this;
  }
  std::vector<uint8_t> bytes;
};

// The pair values every sample pair uses.
struct SamplePair {
  int32_t fs = 2, fe = 5, ftm = 60, fgc = 50;
  int32_t rs = 11, re = 8, rtm = 61, rgc = 45;
  int32_t atm = 80, ann = 55, agc = 44;
  uint8_t optimal = 1;
  double penalty = 2.5;

  CPrimerPairRecord Record() const {
    CPrimerPairRecord r;
    r.fForwardStart = fs;
    r.fForwardStop = fe;
    r.fForwardTm = ftm;
    r.fForwardGC = fgc;
    r.fReverseStart = rs;
    r.fReverseStop = re;
    r.fReverseTm = rtm;
    r.fReverseGC = rgc;
    r.fAmpliconTm = atm;
    r.fAnnealingTemp = ann;
    r.fAmpliconGC = agc;
    r.fOptimal = optimal;
    r.fPenalty = penalty;
    return r;
  }
  // The 56-byte archive form: eleven big-endian longs, the optimal byte, a
  // zero byte and the penalty as a stored real.
  void Golden56(Golden& g) const {
    g.be32(fs).be32(fe).be32(ftm).be32(fgc).be32(rs).be32(re).be32(rtm).be32(rgc).be32(atm).be32(ann).be32(agc);
    g.byte(optimal).byte(0).real(penalty);
  }
};

// A forward-only sequencing pair: the reverse primer is four -1 longs.
inline SamplePair ForwardOnlyPair() {
  SamplePair p;
  p.rs = p.re = p.rtm = p.rgc = -1;
  return p;
}

// Results over 12 bases with one feature, a target and profiles.
struct SampleResults : CPCRResults {
  SampleResults() { Init(*this); }
  static void Init(CPCRResults& r) {
    r.IPCRResults();
    static const uint8_t kCodes[12] = {1, 2, 4, 8, 1, 2, 4, 8, 15, 15, 1, 2};
    r.SetSequenceCodes(kCodes, 12);
    r.SetFileName(PStr("seq.txt"));
  }
};

inline std::vector<int16_t> SampleProfile(int32_t length, int16_t base) {
  std::vector<int16_t> v;
  for (int32_t i = 0; i < length; ++i) v.push_back(int16_t(base + 3 * i - 20));
  return v;
}

// An open database file in a scratch directory, current while it is open.
class ArchiveFile {
 public:
  explicit ArchiveFile(const std::string& path) : fPath(path) {}
  ~ArchiveFile() { Close(); }
  void Create() { Open(true); }
  void Open(bool create = false) {
    fDB = std::make_unique<CNeoDatabase>();
    fDB->setFileSpec(MakeFSSpec(fPath));
    if (create) fDB->createFile();
    FailOSErr(fDB->open(fsRdWrPerm));
    CNeoDatabase::setCurrent(fDB.get());
  }
  void Close() {
    if (!fDB) return;
    fDB->close(false);
    fDB.reset();
    CNeoDatabase::setCurrent(nullptr);
  }
  CNeoDatabase& db() { return *fDB; }
  std::string fPath;
  std::unique_ptr<CNeoDatabase> fDB;
};
