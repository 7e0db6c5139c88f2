#include "converter/import/SequenceReaders.h"

#include "converter/import/BaseFilter.h"
#include "converter/import/ImportContents.h"
#include "converter/import/ImportEntry.h"
#include "converter/import/ImportFormats.h"
#include "converter/import/ImportNames.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/Lists.h"
#include "platform/classlib/base/TFile.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/ResourceForks.h"
#include "platform/toolbox/Resources.h"

#include <cstring>
#include <optional>
#include <string_view>

namespace {

constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;

std::string_view Text(ConstStr255Param line) { return {reinterpret_cast<const char*>(line + 1), line[0]}; }

// The 1-based position of the first occurrence of `what` in the line, 0
// when there is none.
size_t Find(ConstStr255Param line, std::string_view what, size_t from = 1) {
  const size_t at = Text(line).find(what, from - 1);
  return at == std::string_view::npos ? 0 : at + 1;
}

bool StartsWith(ConstStr255Param line, char c) { return line[0] > 0 && line[1] == uint8_t(c); }

// Characters first..last (1-based, inclusive) of the line as a new string;
// empty when first > last.
void SubLine(ConstStr255Param line, size_t first, size_t last, StringPtr out) {
  out[0] = 0;
  if (first < 1 || first > last || first > line[0]) return;
  last = std::min<size_t>(last, line[0]);
  out[0] = uint8_t(last - first + 1);
  std::memcpy(out + 1, line + first, out[0]);
}

// A whole number: at least one decimal digit, nothing else, below 2^31.
std::optional<int32_t> WholeNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > INT32_MAX) return std::nullopt;
  }
  return int32_t(value);
}

// ---- GenBank and EMBL ----------------------------------------------------------------

enum class FeatureLine { kNone, kCodingOrExon, kIntron };

// The keyword of a feature line and its position k (1-based).
FeatureLine FeatureKeyword(ConstStr255Param line, size_t& k) {
  struct Pattern {
    std::string_view pattern;
    std::string_view keyword;
    FeatureLine kind;
  };
  static constexpr Pattern kPatterns[] = {
      {"CDS           ", "CDS", FeatureLine::kCodingOrExon},
      {"exon          ", "exon", FeatureLine::kCodingOrExon},
      {"intron        ", "intron", FeatureLine::kIntron},
  };
  for (const Pattern& p : kPatterns) {
    if (Find(line, p.pattern) == 0) continue;
    k = Find(line, p.keyword);
    return p.kind;
  }
  return FeatureLine::kNone;
}

// The location of a feature line whose keyword stands at k: start text
// from k + 16 up to the first "..", stop text after it to the line's end.
bool ReadLocation(ConstStr255Param line, size_t k, int32_t& start, int32_t& stop) {
  const std::string_view text = Text(line);
  const size_t dots = text.find("..");
  const size_t from = k + 15;  // 0-based column of k + 16
  if (dots == std::string_view::npos || dots < from) return false;
  std::string_view startText = text.substr(from, dots - from);
  std::string_view stopText = text.substr(dots + 2);
  if (!startText.empty() && startText.front() == '<') startText.remove_prefix(1);
  if (!stopText.empty() && stopText.front() == '>') stopText.remove_prefix(1);
  // Blanks after the location (a line padded to its full width) end it.
  while (!stopText.empty() && (stopText.back() == ' ' || stopText.back() == '\t')) stopText.remove_suffix(1);
  const std::optional<int32_t> first = WholeNumber(startText);
  const std::optional<int32_t> last = WholeNumber(stopText);
  if (!first || !last) return false;
  start = *first;
  stop = *last;
  return true;
}

// ---- entries of the multi-entry formats ----------------------------------------------

// A line that names an entry, as its file holds it: its first bytes, as
// many as 255 characters of any kind may take (ImportNames.h).
class CNameLine {
 public:
  explicit CNameLine(CImportContents& contents) : fCount(contents.ReadLine(fBytes, sizeof fBytes, fCut)) {}
  // The bytes kept, without a character cut short where the line was cut.
  std::string_view Text() const {
    const std::string_view kept(reinterpret_cast<const char*>(fBytes), fCount);
    return fCut ? WithoutCutCharacter(kept) : kept;
  }
  // The bytes of the line's first n characters.
  size_t FirstCharacters(size_t n) const { return BytesOfFirstCharacters(Text(), n); }

 private:
  uint8_t fBytes[kMostNameLineBytes];
  bool fCut = false;
  size_t fCount;
};

void NameEntry(MImportEntry& entry, const CImportedName& name) { entry.SetEntryName(name.Get(), name.Lost()); }

// The further entries one read adds to the list; when the read fails, its
// own entries are taken off the list again and freed.
class CFurtherEntries {
 public:
  explicit CFurtherEntries(TList& list) : fList(list), fFirstAdded(list.GetSize() + 1) {}
  CFurtherEntries(const CFurtherEntries&) = delete;
  CFurtherEntries& operator=(const CFurtherEntries&) = delete;
  ~CFurtherEntries() {
    if (fKept) return;
    while (fList.GetSize() >= fFirstAdded) {
      TObject* entry = fList.Last();
      fList.DeleteElementsAt(fList.GetSize(), 1);
      entry->Free();
    }
  }

  MImportEntry& Add(MImportEntry& first, bool igFlag) { return first.AddFurtherEntry(fList, igFlag); }
  void Keep() { fKept = true; }

 private:
  TList& fList;
  ArrayIndex fFirstAdded;
  bool fKept = false;
};

using EntryReader = void (*)(CImportContents&, MImportEntry&);

void ReadEntries(CImportContents& contents, MImportEntry& document, TList& furtherEntries, EntryReader read,
                 bool igFlag) {
  CFurtherEntries added(furtherEntries);
  MImportEntry* current = &document;
  for (bool first = true;; first = false) {
    read(contents, *current);
    if (first) {
      Str255 name;
      current->GetSequenceName(name);
      if (name[0] > 0) document.NameDocument(name);
    }
    if (!contents.RestHasContent()) break;
    current = &added.Add(document, igFlag);
  }
  added.Keep();
}

void ReadIGEntry(CImportContents& contents, MImportEntry& entry) {
  // The comment lines, then the name line (read whole, as a name).
  std::optional<CNameLine> line;
  do {
    line.emplace(contents);
  } while (line->Text().starts_with(';'));
  NameEntry(entry, CImportedName(line->Text()));
  RunBaseFilter(contents, true, entry);
  // The rest of the terminator's line is no part of the entry.
  if (!contents.AtEnd()) contents.SkipLine();
}

void ReadFASTAEntry(CImportContents& contents, MImportEntry& entry) {
  const CNameLine line(contents);
  const std::string_view text = line.Text();
  if (text.starts_with('>')) {
    // From the second character up to the first ',' among the line's first
    // 255 characters; none without one.
    const size_t comma = text.find(',');
    const std::string_view name = comma == std::string_view::npos ? "" : text.substr(1, comma - 1);
    NameEntry(entry, CountNameCharacters(name) + 2 <= 255 ? CImportedName(name) : CImportedName());
  }
  RunBaseFilter(contents, false, entry);
}

void ReadStarSeqEntry(CImportContents& contents, MImportEntry& entry) {
  // "*seq: " among the line's first 255 characters names the entry from
  // its seventh character.
  const CNameLine nameLine(contents);
  const std::string_view text = nameLine.Text();
  const std::string_view kept = text.substr(0, nameLine.FirstCharacters(255));
  if (kept.find("*seq: ") != std::string_view::npos)
    NameEntry(entry, CImportedName(kept.substr(nameLine.FirstCharacters(6))));
  Str255 line;
  const int32_t remembered = contents.GetPosition();
  contents.ReadLine(line);
  if (!StartsWith(line, '*')) {
    contents.SetPosition(remembered);  // a line of bases
  } else if (Find(line, "*target: (") > 0) {
    const size_t close = Find(line, ")", 11);
    Str255 motif;
    SubLine(line, 11, close > 0 ? close - 1 : line[0], motif);
    entry.SetTargetMotif(motif);
  }
  RunBaseFilter(contents, false, entry);
}

}  // namespace

int32_t ReadGenBankOrEMBL(CImportContents& contents, MImportEntry& document, const char* endMarker,
                          const char* recordStart) {
  bool markerSeen = false;
  Str255 line;
  while (!contents.AtEnd()) {
    contents.ReadLine(line);
    if (Find(line, endMarker) > 0) {
      markerSeen = true;
      break;
    }
    size_t k = 0;
    const FeatureLine kind = FeatureKeyword(line, k);
    if (kind == FeatureLine::kNone || Find(line, "join") > 0) continue;
    int32_t start = 0, stop = 0;
    if (!ReadLocation(line, k, start, stop)) continue;
    if (kind == FeatureLine::kIntron) {
      document.AddIntronPlaceHolder(start, stop);
    } else {
      document.AddPlaceHolder(kOpenReadingFrameKind, start, stop);
    }
  }
  if (markerSeen) RunBaseFilter(contents, false, document);
  DropPlaceHoldersOutside(document.GetFeatureList(), document.GetBaseCount());
  DropPlaceHoldersOutside(document.GetIntronList(), document.GetBaseCount());
  int32_t records = 1;
  const std::string_view start(recordStart);
  while (!contents.AtEnd()) {
    contents.ReadLine(line);
    if (Text(line).substr(0, start.size()) == start && records < INT32_MAX) ++records;
  }
  return records;
}

void ReadGCG(CImportContents& contents, MImportEntry& document) {
  // One pass: the last ".." of the contents, and the first line holding
  // "Check:" that ends with ".." (then only blanks).
  static constexpr std::string_view kCheck = "Check:";
  int32_t lastDots = -1;
  int32_t checkLineDots = -1;  // the answer, once found
  int32_t lineDots = -1;       // the current line's ".." that only blanks follow
  size_t checkMatched = 0;     // characters of "Check:" matched so far
  bool lineHasCheck = false;
  int previous = -1;
  while (checkLineDots < 0) {
    const std::span<const uint8_t> bytes = contents.Available();
    const int32_t base = contents.GetPosition();
    for (size_t j = 0; j < bytes.size() && checkLineDots < 0; ++j) {
      const uint8_t c = bytes[j];
      const int32_t at = base + int32_t(j);
      if (c == kCR || c == kLF) {
        if (lineHasCheck && lineDots >= 0) checkLineDots = lineDots;
        lineHasCheck = false;
        lineDots = -1;
        checkMatched = 0;
        previous = c;
        continue;
      }
      if (c == '.') {
        if (previous == '.') {
          lastDots = at - 1;
          lineDots = at - 1;
        } else {
          lineDots = -1;  // a single dot so far: nothing ends the line yet
        }
      } else if (c != ' ' && c != '\t') {
        lineDots = -1;
      }
      checkMatched = c == uint8_t(kCheck[checkMatched]) ? checkMatched + 1 : (c == 'C' ? 1 : 0);
      if (checkMatched == kCheck.size()) {
        lineHasCheck = true;
        checkMatched = 0;
      }
      previous = c;
    }
    if (bytes.empty()) {
      // The last line ends with the contents.
      if (lineHasCheck && lineDots >= 0) checkLineDots = lineDots;
      break;
    }
    contents.Advance(int32_t(bytes.size()));
  }
  contents.SetPosition(checkLineDots >= 0 ? checkLineDots : (lastDots >= 0 ? lastDots : 0));
  RunBaseFilter(contents, false, document);
}

void ReadIG(CImportContents& contents, MImportEntry& document, TList& furtherEntries) {
  document.SetIGFlag(true);
  ReadEntries(contents, document, furtherEntries, &ReadIGEntry, true);
}

void ReadFASTA(CImportContents& contents, MImportEntry& document, TList& furtherEntries) {
  ReadEntries(contents, document, furtherEntries, &ReadFASTAEntry, false);
}

void ReadStarSeq(CImportContents& contents, MImportEntry& document, TList& furtherEntries) {
  ReadEntries(contents, document, furtherEntries, &ReadStarSeqEntry, false);
}

void ReadPlainText(CImportContents& contents, MImportEntry& document) {
  contents.SetPosition(0);
  RunBaseFilter(contents, false, document);
}

void ReadBinarySequence(TFile& file, MImportEntry& document) {
  FailIfTooLarge(file.GetFileSpec());
  int32_t length = 0;
  FailOSErr(file.GetDataLength(length));
  Handle block = NewHandle(length);
  FailNIL(block);
  document.SetBases(block, 0);  // owned by the document from here on
  FailOSErr(file.SetDataMark(0));
  int32_t count = length;
  FailOSErr(file.ReadData(*block, count));
  const auto* bytes = reinterpret_cast<const uint8_t*>(*block);
  for (int32_t i = 0; i < length; ++i)
    if (bytes[i] > 15) RaiseFailure(kBadBaseCodeErr);
  document.SetBases(block, length);
  ReadFeatureResources(file.GetFileSpec(), document);
}

namespace {

// The file's resource fork, open (read only) and current while it lives;
// the resource file current before comes back after.
class CResourceForkScope {
 public:
  explicit CResourceForkScope(const FSSpec& spec) : fSaved(CurResFile()), fRefNum(FSpOpenResourceFork(&spec)) {}
  CResourceForkScope(const CResourceForkScope&) = delete;
  CResourceForkScope& operator=(const CResourceForkScope&) = delete;
  ~CResourceForkScope() {
    if (fRefNum > 0) CloseResFile(fRefNum);
    UseResFile(fSaved);
  }
  bool IsOpen() const { return fRefNum > 0; }

 private:
  int16_t fSaved;
  int16_t fRefNum;
};

}  // namespace

void ReadFeatureResources(const FSSpec& spec, MTempDataSource& source) {
  CResourceForkScope fork(spec);
  if (!fork.IsOpen()) return;
  const int16_t count = Count1Resources(kFeatureResourceType);
  for (int16_t i = 1; i <= count; ++i) {
    Handle record = Get1IndResource(kFeatureResourceType, i);
    if (!record || *record == nullptr) continue;
    const Size size = GetHandleSize(record);
    if (size < kFeatureRecordSize) continue;
    const auto* b = reinterpret_cast<const uint8_t*>(*record);
    if (b[1] != 'C' || b[2] != 'D' || b[3] != 'S') continue;
    const auto start = int32_t(bytes::GetBE32(b + 20));
    const auto stop = int32_t(bytes::GetBE32(b + 26));
    if (start < 1 || start > stop || stop > source.GetBaseCount()) continue;
    source.AddPlaceHolder(kOpenReadingFrameKind, start, stop);
  }
}
