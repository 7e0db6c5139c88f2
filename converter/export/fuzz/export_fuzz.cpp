// Fuzz target: the input bytes are written to a scratch file and converted
// as an archive document by the program's own road. Any result but 0, 1,
// 2, 3 or a failure code is a finding; so is a result 0 whose output is not
// well-formed XML, an output left after a failed conversion, an input file
// changed, or the XML library's use count left raised.
#include "converter/export/Converter.h"
#include "converter/export/DocumentConversion.h"
#include "converter/export/XMLWriter.h"
#include "platform/toolbox/fuzz/FuzzScratch.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string gInput, gOutput;
// The application and the program's conversion, started once and kept to
// the end of the process: the fuzzer ends with exit(), and freeing the
// application from a static destructor would reach globals of other files
// that may already be gone.
CHeadlessConverter* gConverter = nullptr;
std::FILE* gMessages = nullptr;

struct Thrower : xercesc::HandlerBase {
  void fatalError(const xercesc::SAXParseException& e) override { throw e; }
};

bool WellFormed(const std::string& text) {
  xercesc::XMLPlatformUtils::Initialize();
  bool ok = true;
  {
    xercesc::XercesDOMParser parser;
    Thrower handler;
    parser.setErrorHandler(&handler);
    xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "out");
    try {
      parser.parse(source);
    } catch (...) {
      ok = false;
    }
  }
  xercesc::XMLPlatformUtils::Terminate();
  return ok;
}

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "converter fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string folder = fuzz_scratch::MakeFolder("export-fuzz");
  gInput = folder + "/in.ovx";
  gOutput = folder + "/out.xml";
  gMessages = std::fopen("/dev/null", "w");
  gConverter = new CHeadlessConverter;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  fuzz_scratch::WriteAll(gInput, input);
  std::remove(gOutput.c_str());
  const int32_t code = RunConvertCommand(gInput, gOutput, gMessages);
  if (IsConverterLibraryRunning()) Finding("the XML library's use count was left raised");
  if (code > 3) Finding("a result outside 0 to 3 that is not a failure code");
  if (fuzz_scratch::ReadAll(gInput) != input) Finding("the input file was changed");
  std::FILE* written = std::fopen(gOutput.c_str(), "rb");
  if (code != 0 && written) Finding("an output was left after a failed conversion");
  if (written) std::fclose(written);
  if (code == 0 && !WellFormed(fuzz_scratch::ReadAll(gOutput))) Finding("a written file is not well-formed XML");
  return 0;
}
