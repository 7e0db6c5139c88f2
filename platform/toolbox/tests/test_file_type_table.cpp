// The type a file counts as: its stored type, else its extension's type in
// the installed file-type table, else 'TEXT'.
#include "platform/toolbox/FileTypeTable.h"

#include "platform/toolbox/Files.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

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
