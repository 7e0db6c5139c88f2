// The XML text writer: turns the converter's document tree into the bytes
// of the output file and keeps the XML library's life across conversions.
//
// The file holds the whole tree as one line of UTF-8 text: no declaration,
// no byte-order mark, no line breaks, no line end at the end. An element
// with children is "<NAME>" children "</NAME>"; one without any child
// "<NAME/>" (an element holding an empty text has a child, so it is
// "<NAME></NAME>"). In text, "&" is written "&amp;" and "<" "&lt;" by this
// writer's own code (the library's character escapes would also change
// ">"); ">" is written "&gt;" only after "]]", where XML does not allow it
// raw. Every other character, quotes included, is written unchanged.
//
// Text inside the system is Mac Roman; it enters the tree through
// MacRomanToXMLText, which also turns each C0 control character that XML 1.0
// cannot carry into a space; tab, line feed and carriage return are kept.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <string>
#include <string_view>
#include <utility>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/XMLFormatter.hpp>

// Size of the converter's message buffers.
constexpr size_t kConverterMessageSize = 260;

// The error of a conversion the XML library could not make for a reason
// other than memory: it could not start, or it reported an error while the
// tree was made or printed. (An allocation the library was refused is
// memFullErr.)
constexpr OSErr kXMLLibraryErr = -20010;

// Inside a handler: raises the exception being handled as a failure when it
// is one of the XML library's: memFullErr for an allocation the library was
// refused (its OutOfMemoryException), kXMLLibraryErr for its other
// exceptions; any other exception goes on as it is.
[[noreturn]] void RaiseXMLLibraryException();

// Runs `work`, which calls the XML library; what the library throws comes
// out as a failure (RaiseXMLLibraryException), so that no exception of the
// library's kind passes into the program, whose handlers know failures and
// std::bad_alloc.
template <class Work>
decltype(auto) CallXMLLibrary(Work&& work) {
  try {
    return std::forward<Work>(work)();
  } catch (...) {
    RaiseXMLLibraryException();
  }
}

// Collects the formatted bytes in memory.
class DOMPrintFormatTarget : public xercesc::XMLFormatTarget {
 public:
  DOMPrintFormatTarget() = default;
  ~DOMPrintFormatTarget() override;
  void writeChars(const XMLByte* toWrite, XMLSize_t count, xercesc::XMLFormatter* formatter) override;
  // Appends the characters as UTF-8, byte for byte as the library's UTF-8
  // transcoder writes them; false, with nothing appended, when one of them
  // is half of a surrogate pair (the converter's texts, from Mac Roman and
  // ASCII, hold none), which the caller leaves to the formatter.
  bool AppendBasicPlane(std::u16string_view text);
  // Everything appended so far.
  const std::string& GetText() const { return fText; }
  // Everything appended so far, handed over; the target is left empty.
  std::string TakeText() { return std::exchange(fText, std::string()); }

 private:
  std::string fText;
};

// Empties the message and raises the XML library's use count; answers 0.
// The converter uses the library only while the count is above 0. The
// library itself starts on the first raise and stops when the process ends
// (its start-up costs more than a conversion).
int32_t InitializeConverter(char* message);
// Empties the message; answers 0.
int32_t FinishConverter(char* message);
// Whether the XML library is running (its use count is above 0).
bool IsConverterLibraryRunning();
int16_t GetConverterLibraryUseCount();
// Lowers the use count once (the library stops at 0); nothing at 0.
void LowerConverterLibraryUse();

// Writes the file, releases the document (before the library may stop,
// also when writing raises) and lowers the library's use count once. Answers WriteDocumentFile's
// result.
OSErr FinishConversion(xercesc::DOMDocument* document, const std::string& outputPath);
// Where a conversion's output goes.
struct ConversionOutput {
  // The file written: the path itself, the file at the end of its chain of
  // symbolic links, or, for a descriptor, the path as given (it names the
  // descriptor's file, however the file is named now).
  FSSpec file;
  // The open descriptor of this process the path leads to (/dev/stdout,
  // /dev/stderr, /proc/self/fd/N), written through as it was opened; -1
  // for a path to a file of its own.
  int descriptor = -1;
};
// The output an output path names: the path itself, or the file at the end
// of a symbolic link (the link stays; its target is replaced). Missing is
// fine (it will be made), and so is a link to nothing (the file the link
// names is made); anything there but a regular file is refused with
// notAFileErr (a folder, device, FIFO or socket, never touched), also
// through a link of /proc (/dev/stdout on a pipe, a terminal or
// /dev/null). A path that leads to a regular file through an open
// descriptor of the process (the shell's `> FILE`, `>> FILE`, `1<> FILE`
// behind /dev/stdout) names that descriptor: one opened for reading only
// is refused with wrPermErr. One that leads to a descriptor that is not
// open (/dev/stdout after the shell's `>&-`) is refused with fnfErr, as an
// output whose folder is missing, its number in `descriptor`.
OSErr ResolveOutputFile(const std::string& outputPath, ConversionOutput* output);
// Prints the document and writes its bytes to the output
// (ResolveOutputFile). A file of its own is written through a temporary
// file beside it, made durable and put in the target's place once complete
// (FSpRenameIntoPlace: nothing but a regular file is ever replaced, even
// one put there during the write): noErr, or the file system's error
// (nothing of the new file is then left; a killed write leaves a temporary
// file that a later write into the folder removes once it is old). A
// descriptor is written through as one write through it (at its offset, or
// after what the file holds when it appends: FSWriteThroughDescriptor),
// never replaced, so that nothing the file held before is lost, also when
// the write fails.
OSErr WriteDocumentFile(const xercesc::DOMDocument* document, const std::string& outputPath);
// The document's bytes as WriteDocumentFile writes them. A failure of the
// XML library while printing raises (CallXMLLibrary), as does memory
// refused to the text: nothing is written of a document printed in part.
std::string PrintDocument(const xercesc::DOMDocument* document);

// Prints one node into the text gathered for the formatter reachable
// through the program-wide pointer (PrintDocument hands the text over in
// one piece); line ends between a document's children go to the scratch
// stream only.
std::string& PrintNode(std::string& scratch, const xercesc::DOMNode* node);
// Hands the string's characters to the formatter under its current escape
// setting; an empty string gives nothing.
xercesc::XMLFormatter& FormatDOMString(xercesc::XMLFormatter& formatter, const XMLCh* string);

// A text of the system (Mac Roman) as the tree's string, C0 controls other
// than tab, line feed and carriage return as spaces.
std::u16string MacRomanToXMLText(std::string_view macRoman);
// An ASCII name or constant as the tree's string.
std::u16string AsciiToXMLText(std::string_view ascii);
