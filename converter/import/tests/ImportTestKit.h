// Test kit of the sequence import: files written into a scratch folder,
// imported through the import road (or read with one format code), and
// what came out as plain values: per entry the name, the bases as letters
// (code 0 as '0'), the placeholders, the introns in the order they are
// taken, and the target motif.
#pragma once

#include "converter/import/BaseFilter.h"
#include "converter/import/ImportFiles.h"
#include "converter/import/SequenceImport.h"
#include "converter/import/TempDNADocument.h"
#include "converter/import/FileTypes.h"
#include "converter/import/TraceDocuments.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/Lists.h"
#include "platform/classlib/base/TFile.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

struct ImportedEntry {
  std::string name;
  std::string bases;
  std::vector<std::array<int32_t, 3>> placeholders;  // sorted
  std::vector<std::array<int32_t, 2>> introns;       // as taken
  std::optional<std::string> target;
  friend bool operator==(const ImportedEntry&, const ImportedEntry&) = default;
};

struct Imported {
  std::optional<OSErr> error;
  int16_t code = 0;
  std::string title;
  std::vector<ImportedEntry> entries;
  friend bool operator==(const Imported&, const Imported&) = default;
};

inline std::string Letters(const uint8_t* codes, int32_t count) {
  std::string out;
  for (int32_t i = 0; i < count; ++i) out += codes[i] == 0 ? '0' : codes[i] <= 15 ? kBaseLetters[codes[i] - 1] : '?';
  return out;
}

// Takes the entry's values (its introns are taken off its list).
inline ImportedEntry Describe(MTempDataSource& source) {
  ImportedEntry entry;
  Str255 text;
  source.GetSequenceName(text);
  entry.name = PStrToString(text);
  entry.bases = Letters(source.GetBases(), source.GetBaseCount());
  for (int32_t i = 1, n = source.GetFeatureCount(); i <= n; ++i) {
    const CImportFeatureItem item = source.GetFeatureAt(int16_t(i));
    entry.placeholders.push_back({int32_t(item.kind), item.start, item.stop});
  }
  std::sort(entry.placeholders.begin(), entry.placeholders.end());
  CImportIntron intron;
  while (source.TakeFirstIntron(intron)) entry.introns.push_back({intron.first, intron.last});
  if (source.HasRepeatMotif()) {
    source.GetRepeatMotif(text);
    entry.target = PStrToString(text);
  }
  return entry;
}

// The further entries of the list, described and freed.
inline void TakeFurtherEntries(Imported& out) {
  gImportFiles->Each([&](TObject* entry) { out.entries.push_back(Describe(*static_cast<TFurtherEntry*>(entry))); });
  EmptyFurtherEntries();
}

class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    delete gImportFiles;
    gImportFiles = new TList;
    // The file-type table and the trace-file types as the program's
    // start-up makes them.
    InstallFileTypeTable();
    InitTraceFileTypes();
    AddTraceFileType(kNRVIFileType);
  }
  void TearDown() override {
    FreeTraceFileTypes();
    EmptyFurtherEntries();
    delete gImportFiles;
    gImportFiles = nullptr;
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir.File(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Through the import road: pre-read, then read with the code found.
  Imported Import(const std::string& name, const std::string& bytes) {
    return ImportPath(Write(name, bytes));
  }
  Imported ImportPath(const std::string& path) {
    Imported out;
    try {
      CImportedSequence imported = ImportSequenceFile(MakeFSSpec(path));
      out.code = imported.formatCode;
      out.title = PStrToString(imported.title);
      out.entries.push_back(Describe(*imported.source));
      TakeFurtherEntries(out);
    } catch (const Failure& failure) {
      out.error = failure.GetError();
      EXPECT_TRUE(gImportFiles->IsEmpty()) << "a failed read left further entries";
    }
    return out;
  }

  // A TTempDNADocument of one format code on the file.
  Imported Read(const std::string& name, const std::string& bytes, int16_t code) {
    Imported out;
    out.code = code;
    EmptyFurtherEntries();
    try {
      TObjectOwner<TTempDNADocument> document(new TTempDNADocument);
      auto* file = new TFile;
      file->Specify(MakeFSSpec(Write(name, bytes)));
      document->ITempDNADocument(file, code);
      document->ReadFromFile(false);
      Str255 title;
      document->GetTitle(title);
      out.title = PStrToString(title);
      out.entries.push_back(Describe(*document));
      TakeFurtherEntries(out);
    } catch (const Failure& failure) {
      out.error = failure.GetError();
    }
    return out;
  }

  TempDir dir;
};

inline ImportedEntry Entry(std::string name, std::string bases, std::vector<std::array<int32_t, 3>> placeholders = {},
                           std::vector<std::array<int32_t, 2>> introns = {},
                           std::optional<std::string> target = std::nullopt) {
  std::sort(placeholders.begin(), placeholders.end());
  return {std::move(name), std::move(bases), std::move(placeholders), std::move(introns), std::move(target)};
}

inline void PrintTo(const ImportedEntry& e, std::ostream* os) {
  *os << "{name '" << e.name << "' bases '" << e.bases << "' placeholders";
  for (const auto& p : e.placeholders) *os << " [" << p[0] << "," << p[1] << "," << p[2] << "]";
  *os << " introns";
  for (const auto& i : e.introns) *os << " [" << i[0] << "," << i[1] << "]";
  if (e.target) *os << " target '" << *e.target << "'";
  *os << "}";
}
inline void PrintTo(const Imported& r, std::ostream* os) {
  *os << "{code " << r.code << " error " << (r.error ? std::to_string(*r.error) : "none") << " title '" << r.title
      << "' entries";
  for (const auto& e : r.entries) {
    *os << " ";
    PrintTo(e, os);
  }
  *os << "}";
}
