// The conversion of one old archive document into an XML file, and the
// application's part of it.
//
// ConvertFileToXML (input, output, message) answers:
//   0  the XML file was written (the message is not touched)
//   1  "Supplied file path is invalid."          empty path, no such file
//   2  "Supplied file is not a valid OVX file."  the file is not accepted;
//      one that holds no design or more than one (the program's archive)
//      is followed by what it holds ("It holds 9 designs (an export holds
//      one): export the design to convert with File > Export.")
//   3  "Unknown error trying to open the file."  the document could not be
//                                                opened or copied; when
//      memory ran out (while the file was checked too), a second line says
//      so: "The file could not be opened: there is not enough memory
//      (error -108)."
//   a negative file-system error: the output could not be written (no
//   file is left under its name); the message is the error's plain text
//   (ConversionErrorMessage). Among them, before anything is written or
//   the input opened:
//     -1302 (notAFileErr)  "the output is not a regular file": a folder,
//                          device, FIFO or socket (or a link to one, such
//                          as /dev/stdout on a pipe); it is not touched
//     -47 (fBsyErr)        "the output is the input" (the same path,
//                          another path to it, or a hard link)
//     -43 (fnfErr)         "standard output is not open" (and so on): a
//                          path that leads to a descriptor of the process
//                          that is not open; the folder's words otherwise
//   A symbolic link to nothing as the output names the file to be made.
// An input must be a regular file (through links): anything else, a folder
// or a FIFO included, gives 1 at once.
// A failure raised elsewhere (making the file object, building the tree)
// reaches the caller as a Failure; its error becomes the caller's code.
// The XML library's exceptions come as failures too: memFullErr for memory
// it was refused, kXMLLibraryErr for the rest (CallXMLLibrary).
//
// The XML library is started on demand when no Initialize is in force, so
// a conversion never uses a terminated library; every conversion that
// writes its file lowers the use count once.
//
// The input file is only read. No modal alert is shown during a
// conversion: an alert raised inside it answers its first item.
#pragma once

#include "converter/export/ArchiveOpen.h"
#include "converter/export/ConvertibleDocument.h"
#include "converter/export/XMLWriter.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

class TFile;

extern const char* const kConvertMessages[4];
// The plain text of an error a conversion answers or raises ("the output
// is not a regular file", "the output is the input", "the disk is full",
// ...); empty for an error without one.
const char* ConversionErrorMessage(int32_t code);
// The plain text of an error that refused the output `outputPath`: that of
// the code, but for an output that leads to a descriptor that is not open
// (/dev/stdout after the shell's >&-), whose fnfErr says so ("standard
// output is not open") where the code's own text would name a missing
// folder.
std::string OutputErrorMessage(std::string_view outputPath, int32_t code);

// The application's steps of opening an archive document; the program
// installs one (SetConversionApplication).
class CConversionApplication {
 public:
  virtual ~CConversionApplication() = default;
  // A file object of the export database kind (9991) naming the file,
  // owned by the caller.
  virtual TFile* MakeExportFile(const FSSpec& spec);
  // Checks the file as an object-database file; raises when it is not one
  // (or cannot be read). The file is left closed.
  virtual void CheckFileData(TFile& file);
  // Opens the export database document on the file (taking the file
  // object), selects its first row, makes an empty document of the stored
  // kind, has it copy itself from the database document, then closes and
  // frees the database document. Raises on any failure.
  virtual std::unique_ptr<CConvertibleDocument> OpenStoredDocument(TFile* file) = 0;
  // Frees a converted document once the commands its copy posted have run
  // or been dropped.
  virtual void ReleaseDocument(std::unique_ptr<CConvertibleDocument> document) { document.reset(); }
};

// Installs the application (not owned; null: none); answers the previous.
CConversionApplication* SetConversionApplication(CConversionApplication* application);
CConversionApplication* GetConversionApplication();

// Opens the file `spec` names (made by the caller from the input path, the
// same FSSpec its output check compared): result 0 hands out the typed
// document; 2 or 3 leave `document` empty and put the result's message in
// `message` when given. Without an application, step 4 cannot run: result 3.
int32_t OpenArchiveDocument(const FSSpec& spec, std::unique_ptr<CConvertibleDocument>& document,
                            std::string* message = nullptr);

int32_t ConvertFileToXML(std::string_view inputPath, std::string_view outputPath, char* message);
// The output check of a conversion: ResolveOutputFile's answer, or fBsyErr
// when the output's file is the input's.
OSErr CheckConversionOutput(const FSSpec& input, std::string_view outputPath);

// The command-line road (OVXToXML --convert IN OUT): the same conversion in
// one process. Answers the conversion's code (a failure's error when one
// was raised) and writes the message to `errors`; a negative code as
// "Conversion failed with error <code>: <plain text>." (without the text
// when the error has none).
int32_t RunConvertCommand(std::string_view inputPath, std::string_view outputPath, std::FILE* errors);
