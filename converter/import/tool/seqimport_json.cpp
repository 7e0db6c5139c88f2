// seqimport-json FILE...: imports each file as a design document does
// (through the import road) and prints one JSON object on standard output:
//
//   {"files": {"<argument>": {
//     "detect_preread": 1..10,            the pre-reading's code
//     "detect_read": code or null,        detection inside the read with
//     "detect_read_error": null or code,  the file taken as 'TEXT'
//     "error": null or code,              the read with the pre-read code
//     "title": "...",
//     "entries": [{"name", "bases", "placeholders": [[kind, start, stop]],
//                  "introns": [[start, stop]], "target": null or "..."}]}}}
//
// entries[0] is the document read, the others the further entries in list
// order (none when the read failed). Names and motifs are Mac bytes written
// as the characters of the same numbers (Latin-1); bases are the letters
// of the code table, code 0 as '0'. Failure codes are the 16-bit codes
// signed, except the refused binary byte, written as its alert number
// 45530. Trace files (codes 1 and 2) are printed as the others, their
// clear range as ignore placeholders (kind 9). An entry's placeholders are
// those a design takes, at most the first 32,767; of an entry that held
// more, standard error says how many it held and that the rest are left
// out. The exit status is 0 whenever every file was
// processed; 2 for bad usage, 1 when the output cannot be written.
#include "converter/import/BaseFilter.h"
#include "converter/import/FileTypes.h"
#include "converter/import/ImportFiles.h"
#include "converter/import/ImportFormats.h"
#include "converter/import/SequenceImport.h"
#include "converter/import/TempDNADocument.h"
#include "converter/import/TraceDocuments.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/Lists.h"
#include "platform/classlib/base/TFile.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/TextUtils.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Output goes to standard output in pieces as it is made, so that the
// JSON of a file of many entries is never held whole.
bool gWriteFailed = false;
void Drain(std::string& out, size_t keep = 64 * 1024) {
  if (out.size() < keep) return;
  if (!gWriteFailed && std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) gWriteFailed = true;
  out.clear();
}

void PutString(std::string& out, std::string_view bytes) {
  out += '"';
  for (const char ch : bytes) {
    const auto c = uint8_t(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else if (c < 0x80) {
          out += char(c);
        } else {
          out += char(0xC0 | (c >> 6));
          out += char(0x80 | (c & 0x3F));
        }
    }
  }
  out += '"';
}

void PutPString(std::string& out, ConstStr255Param s) {
  PutString(out, std::string_view(reinterpret_cast<const char*>(s + 1), s[0]));
}

void PutError(std::string& out, OSErr error) {
  if (error == kBadBaseCodeErr) {
    out += std::to_string(uint16_t(error));
  } else {
    out += std::to_string(error);
  }
}

// An entry of more feature items than a design takes, said on standard
// error: the file, the entry's place in it (from 1), how many it held.
void SayFeaturesLeftOut(const std::string& argument, int32_t place, const MTempDataSource& entry) {
  const int32_t held = entry.GetFeatureCount(), read = entry.GetFeatureItemsRead();
  if (read <= held) return;
  std::fprintf(stderr,
               "seqimport-json: %s: entry %d holds %s features; a design takes the first %s, the other %s are "
               "left out\n",
               argument.c_str(), int(place), GroupedDigits(read).c_str(), GroupedDigits(held).c_str(),
               GroupedDigits(read - held).c_str());
}

// One entry; its introns are taken off its list as they are written.
void PutEntry(std::string& out, MTempDataSource& entry) {
  out += "{\"name\": ";
  Str255 text;
  entry.GetSequenceName(text);
  PutPString(out, text);
  out += ", \"bases\": \"";
  const uint8_t* bases = entry.GetBases();
  for (int32_t i = 0; i < entry.GetBaseCount(); ++i) out += bases[i] == 0 ? '0' : kBaseLetters[(bases[i] - 1) & 15];
  out += "\", \"placeholders\": [";
  const int32_t count = entry.GetFeatureCount();
  for (int32_t i = 1; i <= count; ++i) {
    const CImportFeatureItem item = entry.GetFeatureAt(int16_t(i));
    if (i > 1) out += ", ";
    out += "[" + std::to_string(item.kind) + ", " + std::to_string(item.start) + ", " + std::to_string(item.stop) + "]";
  }
  out += "], \"introns\": [";
  CImportIntron intron;
  for (bool first = true; entry.TakeFirstIntron(intron); first = false)
    out += std::string(first ? "" : ", ") + "[" + std::to_string(intron.first) + ", " + std::to_string(intron.last) + "]";
  out += "], \"target\": ";
  if (entry.HasRepeatMotif()) {
    entry.GetRepeatMotif(text);
    PutPString(out, text);
  } else {
    out += "null";
  }
  out += "}";
}

void PutFile(std::string& out, const std::string& argument) {
  EmptyFurtherEntries();
  FSSpec spec;
  (void)FSMakeFSSpec(argument, &spec);  // a missing file fails when it is read
  out += "\"detect_preread\": " + std::to_string(PreReadFormatCode(spec));

  std::optional<OSErr> detectError;
  int16_t detected = 0;
  try {
    TFile file;
    file.Specify(spec);
    FailOSErr(file.OpenFile(fsRdPerm));
    detected = DetectFormatWhileReading(file, spec.name, kTextFileType);
    FailOSErr(file.CloseFile());
  } catch (const Failure& failure) {
    detectError = failure.GetError();
  }
  out += ", \"detect_read\": " + (detectError ? std::string("null") : std::to_string(detected));
  out += ", \"detect_read_error\": ";
  if (detectError) {
    PutError(out, *detectError);
  } else {
    out += "null";
  }

  std::optional<CImportedSequence> imported;
  std::optional<OSErr> readError;
  try {
    imported = ImportSequenceFile(spec);
  } catch (const Failure& failure) {
    readError = failure.GetError();
  }
  out += ", \"error\": ";
  if (readError) {
    PutError(out, *readError);
  } else {
    out += "null";
  }
  out += ", \"title\": ";
  PutPString(out, imported ? imported->title : spec.name);
  out += ", \"entries\": [";
  if (imported) {
    PutEntry(out, *imported->source);
    SayFeaturesLeftOut(argument, 1, *imported->source);
    int32_t place = 1;
    gImportFiles->Each([&](TObject* object) {
      auto& entry = *static_cast<TFurtherEntry*>(object);
      out += ", ";
      PutEntry(out, entry);
      SayFeaturesLeftOut(argument, ++place, entry);
      Drain(out);
    });
  }
  out += "]";
  EmptyFurtherEntries();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: seqimport-json FILE...\n");
    return 2;
  }
  // The program's start-up: the class registrations, the file-type table,
  // the trace-file types and the list of further entries.
  RegisterImportClasses();
  InstallFileTypeTable();
  InitTraceFileTypes();
  AddTraceFileType(kNRVIFileType);
  gImportFiles = new TList;
  std::string out = "{\"files\": {";
  for (int i = 1; i < argc; ++i) {
    if (i > 1) out += ", ";
    PutString(out, argv[i]);
    out += ": {";
    PutFile(out, argv[i]);
    out += "}";
  }
  out += "}}\n";
  delete gImportFiles;
  gImportFiles = nullptr;
  Drain(out, 0);
  if (gWriteFailed || std::fflush(stdout) != 0) {
    std::perror("seqimport-json");
    return 1;
  }
  return 0;
}
