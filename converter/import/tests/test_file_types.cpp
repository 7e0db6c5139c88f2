/*
 * Pins the mapping between file-name extensions and file types in both directions, and which types
 * may be imported. InstallFileTypeTable runs before the lookups, which match an extension without
 * regard to case.
 */
#include "converter/import/FileTypes.h"

#include <gtest/gtest.h>

TEST(FileTypes, TypesFromExtensionsAndBack) {
  InstallFileTypeTable();
  EXPECT_EQ(FileTypeOfExtension("archive.pcr"), kMainFileType);
  EXPECT_EQ(FileTypeOfExtension("OLD.OVX"), kExportFileType);
  EXPECT_EQ(FileTypeOfExtension("prefs.ovp"), kPreferenceFileType);
  EXPECT_EQ(FileTypeOfExtension("gene.DNA"), kDNAFileType);
  EXPECT_EQ(FileTypeOfExtension("notes.txt"), kTextFileType);
  EXPECT_EQ(FileTypeOfExtension("align.Phylip"), kTextFileType);
  EXPECT_EQ(FileTypeOfExtension("x.nr1"), kNRV1FileType);
  EXPECT_EQ(FileTypeOfExtension("x.nrv"), kNRVIFileType);
  EXPECT_EQ(FileTypeOfExtension("x.lay"), kLayoutFileType);
  // A picture named *.pct is one whatever its case, as the runtime's table
  // has it.
  EXPECT_EQ(FileTypeOfExtension("red.pct"), kPictureFileType);
  EXPECT_EQ(FileTypeOfExtension("GEL.PCT"), kPictureFileType);
  // Zero means that no type was found, as opposed to a default such as text.
  EXPECT_EQ(FileTypeOfExtension("noext"), 0u);
  EXPECT_EQ(DatabaseFileExtension(kExportFileType), ".ovx");
  EXPECT_EQ(DatabaseFileExtension(kMainFileType), ".pcr");
  // A type without an extension of its own falls back to upper-case .PCR; the main type answers in
  // lower case, which tells the two apart.
  EXPECT_EQ(DatabaseFileExtension(FourCharCode("zzzz")), ".PCR");
}

TEST(FileTypes, ImportableTypes) {
  for (OSType t : {kNRV1FileType, kNRVIFileType, kDNAFileType, kTextFileType}) EXPECT_TRUE(IsImportableFileType(t));
  EXPECT_FALSE(IsImportableFileType(kLayoutFileType));
  EXPECT_FALSE(IsImportableFileType(kPictureFileType));
  EXPECT_FALSE(IsImportableFileType(kMainFileType));
}
