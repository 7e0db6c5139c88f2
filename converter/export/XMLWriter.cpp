#include "converter/export/XMLWriter.h"

#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/TextUtils.h"

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PanicHandler.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLNetAccessor.hpp>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <memory>

using namespace xercesc;

namespace {

// The formatter of the tree being printed and the bytes it writes to, null
// between conversions.
XMLFormatter* gFormatter = nullptr;
DOMPrintFormatTarget* gTarget = nullptr;
// Raises of the XML library not yet lowered.
int16_t gLibraryUses = 0;

const XMLCh kUTF8[] = u"UTF-8";
const XMLCh kAttrStart[] = u"=\"";
const XMLCh kQuote[] = u"\"";
const XMLCh kBlank[] = u" ";

// Appends the text with "&" and "<" escaped (and ">" after "]]"), the
// characters between escapes a run at a time.
void EscapeText(const XMLCh* text, XMLSize_t length, std::u16string& out) {
  XMLSize_t run = 0;  // the first character not yet appended
  for (XMLSize_t i = 0; i < length; ++i) {
    const XMLCh c = text[i];
    const char16_t* escape = c == u'&'   ? u"&amp;"
                             : c == u'<' ? u"&lt;"
                             : c == u'>' && i >= 2 && text[i - 1] == u']' && text[i - 2] == u']' ? u"&gt;"
                                                                                                  : nullptr;
    if (!escape) continue;
    out.append(text + run, i - run);
    out += escape;
    run = i + 1;
  }
  out.append(text + run, length - run);
}

// The library's word that it cannot go on becomes a failure, where its own
// handler would print a reason and end the process with 255. Static data
// of its start-up that could not be made is a lack of memory: the start
// turns whatever making it raised (a refused allocation) into that word.
class CPanicAsFailure final : public PanicHandler {
 public:
  void panic(const PanicReasons reason) override {
    RaiseFailure(reason == Panic_AllStaticInitErr ? OSErr(memFullErr) : kXMLLibraryErr);
  }
};

// The library's own start-up is costly (its transcoders, mutexes and
// message tables): it is started once, on the first raise, and stopped when
// the process ends. The use count decides whether the converter may use it.
// A start that failed cannot be undone (the library counts it as made, and
// stopping what it made halfway is not safe): every later raise answers
// its failure.
void StartLibrary() {
  static bool started = false;
  static OSErr failedStart = noErr;
  if (started) return;
  if (failedStart != noErr) RaiseFailure(failedStart);
  static CPanicAsFailure panicHandler;
  try {
    CallXMLLibrary([] { XMLPlatformUtils::Initialize(XMLUni::fgXercescDefaultLocale, nullptr, &panicHandler); });
  } catch (const Failure& failure) {
    failedStart = failure.GetError();
    throw;
  } catch (const std::bad_alloc&) {
    failedStart = memFullErr;
    throw;
  }
  // The converter reads and writes local files only: without a net
  // accessor the library refuses any URL an input might name.
  delete XMLPlatformUtils::fgNetAccessor;
  XMLPlatformUtils::fgNetAccessor = nullptr;
  started = true;
  std::atexit([] { XMLPlatformUtils::Terminate(); });
}

}  // namespace

void RaiseXMLLibraryException() {
  try {
    throw;
  } catch (const OutOfMemoryException&) {
    RaiseFailure(memFullErr);
  } catch (const XMLException&) {
    RaiseFailure(kXMLLibraryErr);
  } catch (const DOMException&) {
    RaiseFailure(kXMLLibraryErr);
  }
}

void LowerConverterLibraryUse() {
  if (gLibraryUses > 0) --gLibraryUses;
}

DOMPrintFormatTarget::~DOMPrintFormatTarget() = default;

void DOMPrintFormatTarget::writeChars(const XMLByte* toWrite, XMLSize_t count, XMLFormatter*) {
  fText.append(reinterpret_cast<const char*>(toWrite), count);
}

bool DOMPrintFormatTarget::AppendBasicPlane(std::u16string_view text) {
  // The encoded length first, so that the text grows by exactly that (a
  // document's whole text passes here at once).
  size_t length = 0;
  for (const char16_t c : text) {
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    length += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
  }
  const size_t at = fText.size();
  fText.resize(at + length);
  char* out = fText.data() + at;
  for (const char16_t c : text) {
    if (c < 0x80) {
      *out++ = char(c);
    } else if (c < 0x800) {
      *out++ = char(0xC0 | (c >> 6));
      *out++ = char(0x80 | (c & 0x3F));
    } else {
      *out++ = char(0xE0 | (c >> 12));
      *out++ = char(0x80 | ((c >> 6) & 0x3F));
      *out++ = char(0x80 | (c & 0x3F));
    }
  }
  return true;
}

int32_t InitializeConverter(char* message) {
  if (message) message[0] = 0;
  StartLibrary();
  ++gLibraryUses;
  return 0;
}

int32_t FinishConverter(char* message) {
  if (message) message[0] = 0;
  return 0;
}

bool IsConverterLibraryRunning() { return gLibraryUses > 0; }
int16_t GetConverterLibraryUseCount() { return gLibraryUses; }

OSErr FinishConversion(DOMDocument* document, const std::string& outputPath) {
  // The tree belongs to the library's memory: it goes before the library,
  // also when writing it fails.
  struct TreeRelease {
    DOMDocument* document;
    ~TreeRelease() {
      if (document) document->release();
    }
  } release{document};
  OSErr err = WriteDocumentFile(document, outputPath);
  LowerConverterLibraryUse();
  return err;
}

XMLFormatter& FormatDOMString(XMLFormatter& formatter, const XMLCh* string) {
  if (string && *string) formatter << string;
  return formatter;
}

namespace {

// The text of the tree being printed, gathered before it goes out: handed
// over in pieces of some thousands of characters, it is transcoded a piece
// at a time instead of a few characters at a time for every tag and text,
// and a large document's text is never held twice, as UTF-16 and as UTF-8,
// in memory that every conversion touches afresh.
std::u16string gPrinted;
// The characters gathered after which an element's end hands them over.
constexpr size_t kPrintedPiece = 8192;

// Hands what was gathered to the target as UTF-8, unescaped (the texts were
// escaped as they were gathered): encoded here in one pass, or by the
// formatter, which checks and transcodes every character in small pieces
// at several times the cost, when it holds a surrogate.
void FlushPrinted(XMLFormatter& formatter) {
  if (!gPrinted.empty() && !gTarget->AppendBasicPlane(gPrinted))
    formatter.formatBuf(gPrinted.data(), gPrinted.size(), XMLFormatter::NoEscapes);
  gPrinted.clear();
}

}  // namespace

std::string& PrintNode(std::string& scratch, const DOMNode* node) {
  switch (node->getNodeType()) {
    case DOMNode::DOCUMENT_NODE:
      for (const DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
        PrintNode(scratch, child);
        scratch += '\n';
      }
      break;
    case DOMNode::ELEMENT_NODE: {
      const XMLCh* name = node->getNodeName();
      gPrinted += u'<';
      if (name) gPrinted += name;
      if (const DOMNamedNodeMap* attributes = node->getAttributes(); attributes && attributes->getLength()) {
        // Attribute values take the formatter's own escapes.
        XMLFormatter& formatter = *gFormatter;
        FlushPrinted(formatter);
        for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
          const DOMNode* attribute = attributes->item(i);
          formatter << XMLFormatter::NoEscapes << kBlank;
          FormatDOMString(formatter, attribute->getNodeName());
          formatter << kAttrStart << XMLFormatter::AttrEscapes;
          FormatDOMString(formatter, attribute->getNodeValue());
          formatter << XMLFormatter::NoEscapes << kQuote;
        }
      }
      if (const DOMNode* child = node->getFirstChild()) {
        gPrinted += u'>';
        for (; child; child = child->getNextSibling()) PrintNode(scratch, child);
        gPrinted += u"</";
        if (name) gPrinted += name;
        gPrinted += u'>';
      } else {
        gPrinted += u"/>";
      }
      // A piece ends after a tag, never inside a text's surrogate pair.
      if (gPrinted.size() >= kPrintedPiece) FlushPrinted(*gFormatter);
      break;
    }
    case DOMNode::TEXT_NODE: {
      const XMLCh* text = node->getNodeValue();
      EscapeText(text, text ? XMLString::stringLen(text) : 0, gPrinted);
      break;
    }
    default:
      // The converter's trees hold elements and texts only.
      break;
  }
  return scratch;
}

std::string PrintDocument(const DOMDocument* document) {
  DOMPrintFormatTarget target;
  std::string scratch;
  gPrinted.clear();
  // However printing ends, nothing of this tree's text stays behind.
  struct PrintingState {
    ~PrintingState() {
      gFormatter = nullptr;
      gTarget = nullptr;
      gPrinted.clear();
      // A large document's text is not kept for the next one.
      if (gPrinted.capacity() > (size_t(4) << 20)) gPrinted.shrink_to_fit();
    }
  } state;
  // A failure of the library while printing (memory refused, a character
  // it could not write) fails the conversion: a file holding what was
  // printed before it would pass for the whole document.
  CallXMLLibrary([&] {
    XMLFormatter formatter(kUTF8, &target, XMLFormatter::NoEscapes, XMLFormatter::UnRep_CharRef);
    gFormatter = &formatter;
    gTarget = &target;
    PrintNode(scratch, document);
    scratch += '\n';
    FlushPrinted(formatter);
  });
  return target.TakeText();
}

OSErr ResolveOutputFile(const std::string& outputPath, ConversionOutput* output) {
  FSSpec named;
  OSErr err = FSMakeFSSpec(outputPath, &named);
  if (err != noErr && err != fnfErr) return err;
  if ((err = FSpFindProcessDescriptor(&named, &output->descriptor)) != noErr) return err;
  // A descriptor that is not open (the shell's >&- before /dev/stdout)
  // leads to no file, as a missing folder does: nothing is made.
  if (output->descriptor >= 0 && !FSIsDescriptorOpen(output->descriptor)) return fnfErr;
  // What the path leads to as the system follows it first: a link of
  // /proc/self/fd (/dev/stdout) to a pipe or a socket names no path that
  // the chain of links below could follow, and would pass for a file to
  // be made in a folder that is not there.
  if (FSpCheckRegularFile(&named) == notAFileErr) return notAFileErr;
  // A file the shell opened for the program: the descriptor is the output
  // as it was opened (cut, appending, or read and written in place), and
  // the file is never replaced by another, which would lose what it held
  // and what the shell means to write after it.
  if (output->descriptor >= 0) {
    output->file = named;
    return FSCheckDescriptorWritable(output->descriptor);
  }
  if ((err = FSpResolveLinks(&named, &output->file)) != noErr) return err;
  err = FSpCheckRegularFile(&output->file);
  return err == fnfErr ? OSErr(noErr) : err;
}

OSErr WriteDocumentFile(const DOMDocument* document, const std::string& outputPath) {
  const std::string text = document ? PrintDocument(document) : std::string();
  if (text.size() > size_t(INT32_MAX)) return dskFulErr;
  ConversionOutput output;
  OSErr err = ResolveOutputFile(outputPath, &output);
  if (err != noErr) return err;
  if (output.descriptor >= 0) return FSWriteThroughDescriptor(output.descriptor, text.data(), int32_t(text.size()));
  const FSSpec& target = output.file;

  // A new file beside the target, durable, then renamed over it, so that a
  // failed or killed write never leaves a cut file under the target's name.
  FSSpec temporary;
  int16_t refNum = 0;
  err = FSpCreateTemporaryBeside(&target, FourCharCode("OVXC"), FourCharCode("TEXT"), &temporary, &refNum);
  if (err != noErr) return err;
  int32_t count = int32_t(text.size());
  err = count > 0 ? FSWrite(refNum, &count, text.data()) : OSErr(noErr);
  if (err == noErr) err = FSFlushFile(refNum);
  // A node put at the target's name during the write is never replaced.
  if (err == noErr) err = FSpRenameIntoPlace(&temporary, &target);
  if (err != noErr) (void)FSpDelete(&temporary);
  const OSErr closeErr = FSClose(refNum);
  return err != noErr ? err : closeErr;
}

std::u16string MacRomanToXMLText(std::string_view macRoman) {
  std::u16string out;
  out.resize(macRoman.size());
  for (size_t i = 0; i < macRoman.size(); ++i) {
    auto c = static_cast<unsigned char>(macRoman[i]);
    const bool carried = c >= 0x20 || c == '\t' || c == '\n' || c == '\r';
    out[i] = carried ? MacRomanToUnicode(c) : u' ';
  }
  return out;
}

std::u16string AsciiToXMLText(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }
