#include "converter/import/FileTypes.h"

#include <gtest/gtest.h>

TEST(FileTypes, TypesFromExtensionsAndBack) {
  EXPECT_EQ(FileTypeFromName("archive.pcr"), kMainFileType);
  EXPECT_EQ(FileTypeFromName("OLD.OVX"), kExportFileType);
  EXPECT_EQ(FileTypeFromName("gene.DNA"), kDNAFileType);
  EXPECT_EQ(FileTypeFromName("align.Phylip"), kTextFileType);
  EXPECT_EQ(FileTypeFromName("x.nr1"), kNRV1FileType);
  EXPECT_EQ(FileTypeFromName("x.nrv"), kNRVIFileType);
  EXPECT_EQ(FileTypeFromName("noext"), 0u);
  InstallFileTypeTable();
  EXPECT_EQ(DatabaseFileExtension(kExportFileType), ".ovx");
  EXPECT_EQ(DatabaseFileExtension(kMainFileType), ".pcr");
  EXPECT_EQ(DatabaseFileExtension(FourCharCode("zzzz")), ".PCR");
}

TEST(FileTypes, ImportableTypes) {
  for (OSType t : {kNRV1FileType, kNRVIFileType, kDNAFileType, kTextFileType}) EXPECT_TRUE(IsImportableFileType(t));
  EXPECT_FALSE(IsImportableFileType(kLayoutFileType));
  EXPECT_FALSE(IsImportableFileType(kMainFileType));
}
