// The type a file counts as: its stored type, else its extension's type in
// the installed file-type table, else 'TEXT'.
#include "platform/toolbox/FileTypeTable.h"

#include "platform/toolbox/Files.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr OSType kDNA = FourCharCode("DNA ");
constexpr OSType kExport = FourCharCode("OVEX");
constexpr OSType kText = FourCharCode("TEXT");

// A table of this test's own: a long extension, and a second row of a type
// already listed.
constexpr FileTypeEntry kTable[] = {
    {kDNA, "dna", "DNA"},
    {kExport, "OVX", "Export"},
    {kText, "phylip", "PHYLIP"},
    {FourCharCode("ZZZZ"), "dna", "never reached"},
    {0, "???", ""},
};

// A header table of this test's own: two forms of one type's header.
constexpr OSType kTrace = FourCharCode("NRV1");
constexpr FileHeaderEntry kHeaders[] = {
    {kTrace, {'N', 'R', 'V', 'F'}},
    {kTrace, {'F', 'V', 'R', 'N'}},
    {0, {}},
};

std::string Make(const TempDir& dir, const std::string& name) {
  const std::string path = dir.File(name);
  std::ofstream(path) << "ACGT\n";
  return path;
}

TEST(FileTypeTable, StoredTypeThenExtensionThenText) {
  TempDir dir;
  gFileTypeTable = kTable;
  struct Case {
    const char* name;
    OSType type;
  };
  for (const Case& c : {Case{"seq.dna", kDNA}, Case{"SEQ.Dna", kDNA}, Case{"old.ovx", kExport},
                        Case{"archive.tar.ovx", kExport}, Case{"align.PHYLIP", kText}, Case{"seq1m.fasta", kText},
                        Case{"notes.txt", kText}, Case{"README", kText}, Case{"trailing.", kText},
                        Case{"ovx", kText}, Case{"dna.ovx.bak", kText}}) {
    EXPECT_EQ(FileTypeOf(MakeFSSpec(Make(dir, c.name))), c.type) << c.name;
  }
  // A file that does not exist is judged by its name.
  EXPECT_EQ(FileTypeOf(MakeFSSpec(dir.File("missing.dna"))), kDNA);

  // A stored type comes first, whatever the name says.
  FSSpec typed = MakeFSSpec(Make(dir, "typed.dna"));
  const FInfo info{kExport, FourCharCode("PCR "), 0};
  FSpSetFInfo(&typed, &info);
  FInfo stored;
  if (FSpGetFInfo(&typed, &stored) != noErr || stored.fdType != kExport)
    GTEST_SKIP() << "this file system keeps no stored type";
  EXPECT_EQ(FileTypeOf(typed), kExport);
  // A dropped file's type answers what is stored with it on the way; a
  // file with nothing stored answers nothing.
  FInfo seen{kText, kText, 1};
  EXPECT_EQ(DroppedFileTypeOf(typed, &seen), kExport);
  EXPECT_EQ(seen.fdType, kExport);
  EXPECT_EQ(seen.fdCreator, FourCharCode("PCR "));
  seen = FInfo{kText, kText, 1};
  EXPECT_EQ(DroppedFileTypeOf(MakeFSSpec(Make(dir, "plain.dna")), &seen), kDNA);
  EXPECT_EQ(seen.fdType, 0u);
  EXPECT_EQ(seen.fdCreator, 0u);
}

TEST(FileTypeTable, WithoutATableEveryUntypedFileIsText) {
  TempDir dir;
  EXPECT_EQ(gFileTypeTable, nullptr);  // nothing installed before the program's start-up
  EXPECT_EQ(FileTypeOfExtension("seq.dna"), 0u);
  EXPECT_EQ(FileTypeOf(MakeFSSpec(Make(dir, "seq.dna"))), kText);
  gFileTypeTable = kTable;
  EXPECT_EQ(FileTypeOfExtension("seq.dna"), kDNA);
  EXPECT_EQ(FileTypeOfExtension("seq.fasta"), 0u);
  EXPECT_EQ(FileTypeOfExtension("noextension"), 0u);
}

}  // namespace

namespace {

std::string WriteBytes(const TempDir& dir, const std::string& name, const std::string& bytes) {
  const std::string path = dir.File(name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Where sequences are taken from a drop, a file that neither a stored type
// nor its extension names counts as text only when its first block holds
// no NUL byte; a file whose first block does counts as the type of its
// header, else as none. The dialogs' rule stays: text.
TEST(FileTypeTable, ADroppedFileOfNoKnownTypeIsTextOnlyByItsFirstBytes) {
  TempDir dir;
  gFileTypeTable = kTable;
  gFileHeaderTable = kHeaders;
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20);
  const std::string header("NRVF\0\x65", 6);
  const std::string lateNul = std::string(kFirstBlockSize, 'A') + '\0';
  struct Case {
    const char* name;
    std::string bytes;
    OSType dropped;
  };
  const Case cases[] = {
      {"notes.txt", "some notes\n", kText},
      {"seq.fasta", ">s\nACGTACGT\n", kText},
      {"noextension", ">s\nACGT\n", kText},
      {"trace.ab1", header + std::string(200, '\0'), kTrace},
      {"TRACE", std::string("FVRN\x65\0", 6), kTrace},
      {"picture.png", png, 0},
      {"empty.seq", "", kText},
      {"nul.fasta", std::string(">s\nACGT\0ACGT\n", 13), 0},
      {"late.fasta", lateNul, kText},
      {"short", "NRV", kText},
      // Known extensions and stored types are not looked into.
      {"picture.dna", png, kDNA},
      {"text.ovx", "some notes\n", kExport},
  };
  for (const Case& c : cases) {
    const FSSpec spec = MakeFSSpec(WriteBytes(dir, c.name, c.bytes));
    EXPECT_EQ(DroppedFileTypeOf(spec), c.dropped) << c.name;
    EXPECT_EQ(FileTypeOf(spec), c.dropped == 0 || c.dropped == kTrace ? kText : c.dropped) << c.name;
  }
  // A FIFO is never opened (nor waited on): no type.
  const std::string fifo = dir.File("fifo.fasta2");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(DroppedFileTypeOf(MakeFSSpec(fifo)), 0u);
  // Without a header table a file holding a NUL byte has no type.
  gFileHeaderTable = nullptr;
  EXPECT_EQ(DroppedFileTypeOf(MakeFSSpec(dir.File("trace.ab1"))), 0u);
  // A file that cannot be read is judged by its name, as the dialogs judge
  // it (the superuser reads every file).
  if (::geteuid() != 0) {
    const std::string locked = WriteBytes(dir, "locked", png);
    ::chmod(locked.c_str(), 0);
    EXPECT_EQ(DroppedFileTypeOf(MakeFSSpec(locked)), kText);
  }
}

}  // namespace
