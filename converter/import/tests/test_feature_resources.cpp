// Binary sequence documents with feature records in their resource fork
// (an AppleDouble companion "._NAME" beside the file), the fork written
// with this program's own resource writer.
#include "converter/import/SequenceReaders.h"
#include "converter/import/tests/ImportTestKit.h"

#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/ResourceForks.h"
#include "platform/toolbox/Resources.h"

#include <cstring>

namespace {

using ByteVector = std::vector<uint8_t>;

// A 30-byte 'FT2 ' record (or `size` bytes of it), positions big-endian.
ByteVector FeatureRecord(const std::string& name, int32_t start, int32_t stop, size_t size = 30) {
  ByteVector record(30, 0xEE);
  record[0] = uint8_t(name.size());
  std::memcpy(record.data() + 1, name.data(), std::min<size_t>(name.size(), 19));
  bytes::PutBE32(record.data() + 20, uint32_t(start));
  bytes::PutBE32(record.data() + 26, uint32_t(stop));
  record.resize(size);
  return record;
}

class FeatureResources : public ImportTest {
 protected:
  // The resource file's bytes with one 'FT2 ' resource per record.
  ByteVector ResourceFork(const std::vector<ByteVector>& records) {
    const FSSpec scratch = MakeFSSpec(dir.File("fork.rsrc"));
    FSpCreateResFile(&scratch, 0, 0);
    EXPECT_EQ(ResError(), noErr);
    const int16_t saved = CurResFile();
    const int16_t refNum = FSpOpenResFile(&scratch, fsRdWrPerm);
    EXPECT_GT(refNum, 0);
    int16_t id = 128;
    for (const ByteVector& record : records) {
      Handle h = NewHandle(Size(record.size()));
      std::memcpy(*h, record.data(), record.size());
      AddResource(h, kFeatureResourceType, id++, nullptr);
    }
    CloseResFile(refNum);
    UseResFile(saved);
    std::ifstream in(scratch.path, std::ios::binary);
    return ByteVector(std::istreambuf_iterator<char>(in), {});
  }
  void WriteCompanion(const std::string& name, const ByteVector& bytes) {
    Write("._" + name, std::string(bytes.begin(), bytes.end()));
  }
  Imported ReadBinary(const std::string& name) { return Read(name, std::string("\x01\x02\x04\x08", 4), 9); }
};

TEST_F(FeatureResources, CDSRecordsBecomeOpenReadingFramesAndOthersAreSkipped) {
  WriteCompanion("x.dna", MakeAppleDouble(ResourceFork({
                              FeatureRecord("CDSx", 1, 3),       // only bytes 1 to 3 are compared
                              FeatureRecord("ORF", 1, 4),        // not "CDS"
                              FeatureRecord("CDS", 1, 2, 12),    // shorter than 30 bytes
                              FeatureRecord("CDS", 2, 9),        // past the bases
                              FeatureRecord("CDS", 4, 2),        // start after stop
                              FeatureRecord("CDS", 0x01000000, 0x02000000),  // what unswapped numbers read
                          })));
  const Imported imported = ReadBinary("x.dna");
  EXPECT_EQ(imported.error, std::nullopt);
  EXPECT_EQ(imported.entries, (std::vector<ImportedEntry>{Entry("", "ACGT", {{2, 1, 3}})}));
}

TEST_F(FeatureResources, DamagedOrMissingCompanionGivesNoFeaturesAndNoFailure) {
  const ByteVector companion = MakeAppleDouble(ResourceFork({FeatureRecord("CDS", 2, 4)}));
  // Whole, it gives the feature.
  WriteCompanion("whole.dna", companion);
  EXPECT_EQ(ReadBinary("whole.dna").entries, (std::vector<ImportedEntry>{Entry("", "ACGT", {{2, 2, 4}})}));
  // Every truncation gives none, as does no companion at all.
  for (size_t n = 0; n < companion.size(); n += 7) {
    WriteCompanion("cut.dna", ByteVector(companion.begin(), companion.begin() + long(n)));
    const Imported imported = ReadBinary("cut.dna");
    EXPECT_EQ(imported.error, std::nullopt) << n;
    EXPECT_EQ(imported.entries, (std::vector<ImportedEntry>{Entry("", "ACGT")})) << n;
  }
  EXPECT_EQ(ReadBinary("alone.dna").entries, (std::vector<ImportedEntry>{Entry("", "ACGT")}));
  // An entry pointing past the companion's end.
  ByteVector pointing = companion;
  bytes::PutBE32(pointing.data() + 34, uint32_t(companion.size()));
  WriteCompanion("past.dna", pointing);
  EXPECT_EQ(ReadBinary("past.dna").entries, (std::vector<ImportedEntry>{Entry("", "ACGT")}));
  // The companion is never changed, and the current resource file is back.
  std::ifstream in(dir.File("._whole.dna"), std::ios::binary);
  EXPECT_EQ(ByteVector(std::istreambuf_iterator<char>(in), {}), companion);
  EXPECT_EQ(CurResFile(), kBuiltInResFile);
}

}  // namespace
