// The fixture of the design documents' archive exchange: the archive's
// classes and the program's file types installed, a host whose folder
// receives the export files, the user "Ann", and the engine of the
// databases as the application starts it. Every record is released by the
// end of a test.
#pragma once

#include "converter/archive/tests/ArchiveTestKit.h"
#include "converter/documents/DocumentFiles.h"
#include "converter/objectdb/app/NeoApp.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

class DesignDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureArchiveSchema();
    InstallFileTypeTable();
    std::filesystem::create_directory(host.fFolder);
    PStrFromBytes(gUserName, "Ann");
  }
  void TearDown() override {
    gExportFileName[0] = 0;
    EXPECT_EQ(CNeoPersist::FReferTableIndex, 0);
  }

  TempDir dir;
  TestHost host{dir.File("prefs")};
  CNeoAppMA app{FourCharCode("PCR "), FourCharCode("PCR ")};
};
