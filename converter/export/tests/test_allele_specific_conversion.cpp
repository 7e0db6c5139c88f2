// The converter on an allele-specific export: the typed document reads its
// stored alignment and every aligned sequence becomes a SEQUENCE element.
#include "ConvertTestKit.h"
#include "SampleExports.h"
#include "converter/export/Converter.h"
#include "converter/export/DocumentConversion.h"
#include "platform/classlib/TApplication.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace convert_kit;

TEST(AlleleSpecificConversion, EveryAlignedSequenceIsWritten) {
  convert_kit::TempDir dir;
  // The program's application: the typed document posts its commands there.
  TApplication app(FourCharCode("PCR "), FourCharCode("PCR "));
  const std::vector<std::string> samples = sample_exports::WriteSampleExports(dir.File("samples"));
  std::unique_ptr<CConversionApplication> application = MakeProgramConversionApplication();
  CConversionApplication* previous = SetConversionApplication(application.get());
  const std::string out = dir.File("alleles.xml");
  const int32_t code = RunConvertCommand(samples.at(3), out, stderr);  // the allele-specific sample
  SetConversionApplication(previous);
  ASSERT_EQ(code, 0);
  XMLLibrary library;
  Node root = ParseXML(ReadFile(out));
  auto sequences = root["DNA_LIST"].All("SEQUENCE");
  ASSERT_EQ(sequences.size(), 2u);
  EXPECT_EQ((*sequences[0])["NAME"].text, "allele a");
  EXPECT_EQ((*sequences[0])["BASES"].text, "ACGTACGTNNAC");
  EXPECT_EQ((*sequences[0])["INCLUDED"].text, "TRUE");
  EXPECT_EQ((*sequences[1])["NAME"].text, "allele b");
  EXPECT_EQ((*sequences[1])["BASES"].text, "ACGTCCGTNNA-");
  EXPECT_EQ((*sequences[1])["INCLUDED"].text, "FALSE");
}
