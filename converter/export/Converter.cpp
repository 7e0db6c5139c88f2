#include "converter/export/Converter.h"

#include "converter/archive/ExportDocument.h"
#include "converter/documents/DocumentFiles.h"
#include "converter/export/XMLBuilder.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/TFile.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Files.h"

#include <cstring>
#include <new>
#include <string>

const char* const kConvertMessages[4] = {
    "",
    "Supplied file path is invalid.",
    "Supplied file is not a valid OVX file.",
    "Unknown error trying to open the file.",
};

// Result 3 of an opening that ran out of memory: the code clients know,
// and on a line of its own why, so that nobody looks for a fault in the
// file.
const std::string kOpeningOutOfMemoryMessage = std::string(kConvertMessages[kArchiveNotOpened]) +
                                               "\nThe file could not be opened: there is not enough memory (error -108).";

const char* ConversionErrorMessage(int32_t code) {
  // What a person can act on, for the codes a conversion meets; the codes
  // themselves stay as they are.
  static const struct {
    int32_t code;
    const char* text;
  } kMessages[] = {
      {notAFileErr, "the output is not a regular file"},
      {fBsyErr, "the output is the input"},
      {fnfErr, "the output's folder does not exist"},
      {dirNFErr, "the output's path runs through something that is not a folder"},
      {permErr, "the output may not be written here (permission denied)"},
      {wrPermErr, "the output is open for reading only"},
      {wPrErr, "the output is on a read-only volume"},
      {dskFulErr, "the disk is full"},
      {bdNamErr, "the output's name is too long"},
      {tmfoErr, "too many files are open"},
      {ioErr, "the output could not be written (input/output error)"},
      {memFullErr, "there is not enough memory"},
      {kXMLLibraryErr, "the XML library failed"},
  };
  for (const auto& m : kMessages) {
    if (m.code == code) return m.text;
  }
  return "";
}

std::string OutputErrorMessage(std::string_view outputPath, int32_t code) {
  // An output that leads to a descriptor that is not open is refused with
  // fnfErr, as one whose folder is missing; the words say which it was.
  ConversionOutput output;
  if (code == fnfErr && ResolveOutputFile(std::string(outputPath), &output) == fnfErr && output.descriptor >= 0) {
    static const char* const kStandard[] = {"standard input", "standard output", "standard error"};
    return (output.descriptor <= 2 ? std::string(kStandard[output.descriptor])
                                   : "descriptor " + std::to_string(output.descriptor)) +
           " is not open";
  }
  return ConversionErrorMessage(code);
}

namespace {

CConversionApplication* gConversionApplication = nullptr;

void CopyMessage(char* message, const std::string& text) {
  if (!message) return;
  std::strncpy(message, text.c_str(), kConverterMessageSize - 1);
  message[kConverterMessageSize - 1] = 0;
}

// While a conversion runs, alerts answer their first item at once.
class SilentAlerts : public AlertPresenter {
 public:
  SilentAlerts() : fPrevious(GetAlertPresenter()) { SetAlertPresenter(this); }
  ~SilentAlerts() override { SetAlertPresenter(fPrevious); }
  int16_t PresentAlert(int16_t, const std::string (&)[4]) override { return 1; }
  void Beep(int16_t) override {}
  void PresentHelpTopic(int32_t) override {}

 private:
  AlertPresenter* fPrevious;
};

// The message of result 2 for a file of `designs` design records, where an
// export holds one.
std::string DesignCountMessage(int32_t designs) {
  return std::string(kConvertMessages[kArchiveNotAccepted]) + " It " + DesignCountWords(designs) +
         ": export the design to convert with File > Export.";
}

// Hands the converted document back to the application however the
// conversion ends.
class DocumentHolder {
 public:
  explicit DocumentHolder(std::unique_ptr<CConvertibleDocument> document) : fDocument(std::move(document)) {}
  ~DocumentHolder() {
    if (!fDocument) return;
    if (gConversionApplication) {
      gConversionApplication->ReleaseDocument(std::move(fDocument));
    } else {
      fDocument.reset();
    }
  }
  DocumentHolder(const DocumentHolder&) = delete;
  DocumentHolder& operator=(const DocumentHolder&) = delete;
  const CConvertibleDocument& operator*() const { return *fDocument; }

 private:
  std::unique_ptr<CConvertibleDocument> fDocument;
};

}  // namespace

TFile* CConversionApplication::MakeExportFile(const FSSpec& spec) {
  auto* file = new TFile(kExportFileType, kMainCreator);
  file->Specify(spec);
  return file;
}

void CConversionApplication::CheckFileData(TFile& file) { ReadFileData(file.GetFileSpec()); }

CConversionApplication* SetConversionApplication(CConversionApplication* application) {
  CConversionApplication* previous = gConversionApplication;
  gConversionApplication = application;
  return previous;
}

CConversionApplication* GetConversionApplication() { return gConversionApplication; }

int32_t OpenArchiveDocument(const FSSpec& spec, std::unique_ptr<CConvertibleDocument>& document,
                            std::string* message) {
  document.reset();
  const auto answer = [message](int32_t result, std::string words = {}) {
    if (message) *message = words.empty() ? kConvertMessages[result] : words;
    return result;
  };
  CConversionApplication* application = gConversionApplication;
  if (!application) return answer(kArchiveNotOpened);
  // A failure in making the file object reaches the caller.
  std::unique_ptr<TFile> file(application->MakeExportFile(spec));
  // The converter only reads the input.
  // Memory that runs out while the file is checked or opened is said as
  // such (result 3), never read as a fault of the file.
  try {
    application->CheckFileData(*file);
  } catch (const Failure& failure) {
    return failure.GetError() == memFullErr ? answer(kArchiveNotOpened, kOpeningOutOfMemoryMessage)
                                            : answer(kArchiveNotAccepted);
  } catch (const std::bad_alloc&) {
    return answer(kArchiveNotOpened, kOpeningOutOfMemoryMessage);
  }
  try {
    document = application->OpenStoredDocument(file.release());
  } catch (const CDesignCountFailure& failure) {
    // An archive of designs, or a file of none: not an export of one.
    return answer(kArchiveNotAccepted, DesignCountMessage(failure.GetDesignCount()));
  } catch (const Failure& failure) {
    return failure.GetError() == memFullErr ? answer(kArchiveNotOpened, kOpeningOutOfMemoryMessage)
                                            : answer(kArchiveNotOpened);
  } catch (const std::bad_alloc&) {
    return answer(kArchiveNotOpened, kOpeningOutOfMemoryMessage);
  }
  return document ? kArchiveOpened : answer(kArchiveNotOpened);
}

OSErr CheckConversionOutput(const FSSpec& input, std::string_view outputPath) {
  ConversionOutput output;
  if (OSErr err = ResolveOutputFile(std::string(outputPath), &output)) return err;
  return FSpSameFile(&input, &output.file) ? OSErr(fBsyErr) : OSErr(noErr);
}

int32_t ConvertFileToXML(std::string_view inputPath, std::string_view outputPath, char* message) {
  SilentAlerts silent;
  auto answer = [message](int32_t result) {
    CopyMessage(message, kConvertMessages[result]);
    return result;
  };
  // A write the file-size limit set for the program refused fails as any
  // failed write (-36), and is said in its own words.
  const uint32_t sizeLimitRefusals = FileSizeLimitRefusals();
  auto refuse = [message, outputPath, sizeLimitRefusals](OSErr err) {
    const bool pastLimit = err == ioErr && FileSizeLimitRefusals() != sizeLimitRefusals;
    CopyMessage(message, pastLimit ? std::string("the output would pass the file-size limit set for the program")
                                   : OutputErrorMessage(outputPath, err));
    return int32_t(err);
  };
  // The output is judged before the input is opened: a node that is not a
  // file, or the input itself, is refused before anything is written.
  FSSpec input;
  if (!PathToFileSpec(inputPath, input)) return answer(kArchiveBadPath);
  if (OSErr err = CheckConversionOutput(input, outputPath)) return refuse(err);
  std::unique_ptr<CConvertibleDocument> opened;
  std::string refused;
  const int32_t result = OpenArchiveDocument(input, opened, &refused);
  if (result != kArchiveOpened) {
    CopyMessage(message, refused);
    return result;
  }
  DocumentHolder document(std::move(opened));
  // A conversion never uses a terminated library: with no Initialize in
  // force, it starts the library for itself.
  if (!IsConverterLibraryRunning()) InitializeConverter(nullptr);
  DOMDocument* tree = BuildConverterDocument(*document);
  const OSErr err = FinishConversion(tree, std::string(outputPath));
  return err != noErr ? refuse(err) : 0;
}

int32_t RunConvertCommand(std::string_view inputPath, std::string_view outputPath, std::FILE* errors) {
  char message[kConverterMessageSize] = "";
  int32_t code = 0;
  try {
    InitializeConverter(message);
    code = ConvertFileToXML(inputPath, outputPath, message);
  } catch (const Failure& failure) {
    code = failure.GetError();
  } catch (const std::bad_alloc&) {
    code = memFullErr;
  }
  if (code < 0) {
    // The exit status shows the code only modulo 256: the line gives it whole.
    const char* text = message[0] ? message : ConversionErrorMessage(code);
    if (text[0]) {
      std::fprintf(errors, "Conversion failed with error %d: %s.\n", int(code), text);
    } else {
      std::fprintf(errors, "Conversion failed with error %d.\n", int(code));
    }
  } else if (message[0]) {
    std::fprintf(errors, "%s\n", message);
  }
  // A conversion that did not write its file leaves the library raised.
  if (code != 0) LowerConverterLibraryUse();
  return code;
}
