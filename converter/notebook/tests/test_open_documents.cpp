// Opening documents through the application: a stored document chosen in
// the archive (titles made unique among the shown windows), files handed
// over as a list (export files open as their typed document, the archive's
// own file brings the archive back, another archive is refused, the first
// failure ends the walk), Open Export File (a file that does not hold one
// design refused for what it holds), and the open dialogs with their
// settings.
#include "converter/documents/AlleleSpecificPCRDocument.h"
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/DocumentAlerts.h"
#include "converter/documents/DocumentFiles.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/notebook/NotebookView.h"
#include "platform/classlib/FileDialogs.h"
#include "platform/classlib/TView.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/TFile.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/StandardFile.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The application started in a configuration folder of its own, with the
// notebook offered as the program offers it and the start-up documents
// (the archive and the request queue) open.
struct OpenFixture : ::testing::Test {
  TempDir config;
  TAmpliScribeApplication* app = nullptr;

  OpenFixture() {
    ::setenv("XDG_CONFIG_HOME", config.File("config").c_str(), 1);
    std::filesystem::create_directories(config.File("config"));
    ClearRecordedAlerts();
    ClearRecordedFileDialogs();
    ClearScriptedFileDialogs();
    OfferNotebookViewClasses();
    app = StartAmpliScribeApplication();
    app->OpenStartupDocuments();
  }
  ~OpenFixture() override {
    delete app;
    ::unsetenv("XDG_CONFIG_HOME");
    gExportFileName[0] = 0;
  }

  // The shown design documents' titles, in the order made.
  std::vector<std::string> designTitles() const {
    std::vector<std::string> titles;
    for (ArrayIndex i = 1; i <= app->GetDocumentCount(); ++i) {
      auto* design = dynamic_cast<TDNAPCRDocument*>(app->DocumentAt(i));
      if (!design || design->CountWindows() == 0 || !design->WindowAt(0)->IsShown()) continue;
      titles.push_back(design->WindowAt(0)->GetTitle());
    }
    return titles;
  }
  TList* listOf(const std::vector<std::string>& paths) {
    auto* list = new TList;
    for (const std::string& path : paths) {
      // File objects as the application makes them for files it is handed.
      TFile* file = app->DoMakeFile(app->GetMainFileType());
      file->Specify(MakeFSSpec(path));
      list->InsertLast(file);
    }
    return list;
  }
  // File > Open Export File of `path`: whether it was refused, its
  // failure shown as the event loop shows it.
  bool OpenExportFileRefused(const std::string& path) {
    ScriptFileDialog([path](const FileDialogRequest&) { return std::vector<FSSpec>{MakeFSSpec(path)}; });
    try {
      app->DoMenuCommand(kOpenExportMenuCommand);
      return false;
    } catch (const Failure& failure) {
      app->ShowError(failure.GetError(), failure.GetMessage());
      return true;
    }
  }
  // Exports a designed document beside the preference file.
  std::string exportDesigned() {
    std::unique_ptr<TDNAPCRDocument> designed(DesignedDocument(false));
    designed->DoExport();
    return config.File("config") + "/XMLToOVX/cloned gene Primers.ovx";
  }
};

TEST_F(OpenFixture, AStoredDocumentOpenedAgainGetsANumberedTitle) {
  ASSERT_NE(gDatabaseDocument, nullptr);
  ASSERT_NE(gSchedulerDocument, nullptr);
  {
    std::unique_ptr<TDNAPCRDocument> designed(DesignedDocument(false));
    designed->SaveToArchive(kRecordForBatch);  // no names dialog
  }
  gDatabaseDocument->SetSelectedRow(1);
  gDuplicateNameCount = 2;
  // The archive window's open posts the record's kind command.
  app->PostCommandNumber(10101);
  app->RunPendingCommands();
  ASSERT_EQ(designTitles().size(), 1u);
  const std::string title = designTitles()[0];
  EXPECT_EQ(title, "cloned gene Primers Batch");
  for (int copy = 0; copy < 2; ++copy) {
    TDocument* again = app->OpenOldDocument(10101, nullptr);
    ASSERT_NE(dynamic_cast<TDNAPCRDocument*>(again), nullptr);
    auto* design = static_cast<TDNAPCRDocument*>(again);
    ASSERT_NE(design->GetNotebook(), nullptr);
    EXPECT_EQ(design->GetPCRResults()->GetLength(), 600);
  }
  EXPECT_EQ(designTitles(), (std::vector<std::string>{title, title + " #2", title + " #3"}));
  EXPECT_EQ(gDuplicateNameCount, 4);
}

// A stored allele-specific design whose alignment does not match its
// sequence (one saved with bases and no alignment) is named in the alert
// with why, by the roads that open a stored design (the archive's list,
// a stored result's design, an export file), and nothing opens.
TEST_F(OpenFixture, AStoredDesignThatCannotBeReadIsNamedWithWhy) {
  ASSERT_NE(gDatabaseDocument, nullptr);
  NeoID stored = 0;
  const std::string exported = config.File("config") + "/XMLToOVX/allele1 Primers.ovx";
  {
    std::unique_ptr<TDocument> made(MakeDocumentForCommand(TAlleleSpecificPCRDocument::kNewCommand, nullptr));
    auto* alleles = dynamic_cast<TAlleleSpecificPCRDocument*>(made.get());
    ASSERT_NE(alleles, nullptr);
    const std::string bases = DesignTemplate(20000);
    alleles->GetPCRResults()->SetSequenceText(bases.data(), int32_t(bases.size()));
    Str255 name;
    PStrFromBytes(name, "allele1");
    alleles->GetPCRResults()->SetFileName(name);
    alleles->SaveToArchive(kRecordForBatch);  // no names dialog
    stored = alleles->GetStoredRecord()->fID;
    alleles->DoExport();
  }
  const std::vector<std::string> before = designTitles();
  const std::string why = "its stored alignment (0 columns) does not match its stored sequence (20,000 bases)";
  const struct {
    std::string design;
    std::function<void()> open;
  } roads[] = {
      {"allele1 ASP Batch",
       [&] {
         gDatabaseDocument->SetSelectedRow(1);
         app->PostCommandNumber(TAlleleSpecificPCRDocument::kStoredCommand);
         app->RunPendingCommands();
       }},
      {"allele1 ASP Batch", [&] { gDatabaseDocument->OpenStoredDocument(stored); }},
      {"allele1 Primers",
       [&] {
         std::unique_ptr<TList> files(listOf({exported}));
         app->OpenOldDocument(kOpenFilesCommand, files.get());
       }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.design);
    ClearRecordedAlerts();
    road.open();
    ASSERT_EQ(GetRecordedAlerts().size(), 1u);
    const RecordedAlert& alert = GetRecordedAlerts()[0];
    EXPECT_EQ(alert.id, kDesignNotOpenedAlert);
    EXPECT_EQ(alert.params[0], road.design);
    EXPECT_EQ(alert.params[1], why);
    EXPECT_EQ(designTitles(), before);
  }
}

TEST_F(OpenFixture, ListsOfFilesOpenExportsAndTheArchiveAndStopAtTheFirstFailure) {
  const std::string exported = exportDesigned();
  ASSERT_TRUE(std::filesystem::exists(exported));
  const ArrayIndex before = app->GetDocumentCount();

  // An export file opens as its typed document; the export document goes.
  std::unique_ptr<TList> files(listOf({exported}));
  EXPECT_EQ(app->OpenOldDocument(kOpenFilesCommand, files.get()), nullptr);
  EXPECT_EQ(files->GetSize(), 0);
  EXPECT_EQ(app->GetDocumentCount(), before + 1);
  EXPECT_EQ(designTitles(), std::vector<std::string>{"cloned gene Primers.ovx"});
  for (ArrayIndex i = 1; i <= app->GetDocumentCount(); ++i)
    EXPECT_FALSE(app->DocumentAt(i)->IsMemberClass(TExportDocument::kClassName));

  // The archive's own file brings the archive back.
  const std::string archivePath = gDatabaseDocument->GetArchiveSpec().path;
  files.reset(listOf({archivePath}));
  EXPECT_EQ(app->OpenOldDocument(kOpenFilesCommand, files.get()), gDatabaseDocument);
  EXPECT_EQ(app->GetDocumentCount(), before + 1);

  // Another archive, then a text file: the first fails with its name as
  // the alert's parameter and the message of a failed open; the file
  // behind it stays in the list.
  const std::string other = config.File("other.pcr");
  std::filesystem::copy_file(archivePath, other);
  // An export file that is no database at all fails as it is read.
  const std::string damaged = config.File("damaged.ovx");
  std::filesystem::copy_file(exported, damaged);
  std::filesystem::resize_file(damaged, 200);
  // A text file is no export file, and the message says so.
  const struct {
    std::string first;
    int32_t message;
  } refused[] = {{other, kOpenFailedMessage}, {config.File("notes.txt"), kNotExportFileMessage},
                 {damaged, kOpenFailedMessage}};
  for (const auto& c : refused) {
    const std::vector<std::string> list{c.first, exported};
    files.reset(listOf(list));
    try {
      app->OpenOldDocument(kOpenFilesCommand, files.get());
      ADD_FAILURE() << list[0];
    } catch (const Failure& failure) {
      if (list[0] != damaged) {
        EXPECT_EQ(failure.GetError(), kNotArchiveErr);
      }
      EXPECT_NE(failure.GetError(), noErr);
      EXPECT_EQ(failure.GetMessage(), c.message) << list[0];
    }
    EXPECT_EQ(files->GetSize(), 1);
    files->FreeAll();
    EXPECT_EQ(app->GetDocumentCount(), before + 1);
  }
}

// The allele-specific page's import button: the application's alignment
// dialog (text and layout files) offers the file, and the chosen one is
// imported; a cancel changes nothing.
// Open Export File: the chosen export opens as its typed document; a
// cancel opens nothing.
TEST_F(OpenFixture, OpenExportFileOpensTheChosenExport) {
  const std::string exported = exportDesigned();
  const ArrayIndex before = app->GetDocumentCount();
  ScriptFileDialog([](const FileDialogRequest&) { return std::vector<FSSpec>{}; });
  EXPECT_TRUE(app->DoMenuCommand(kOpenExportMenuCommand));
  EXPECT_EQ(app->GetDocumentCount(), before);
  ScriptFileDialog([&](const FileDialogRequest&) { return std::vector<FSSpec>{MakeFSSpec(exported)}; });
  EXPECT_TRUE(app->DoMenuCommand(kOpenExportMenuCommand));
  EXPECT_EQ(app->GetDocumentCount(), before + 1);
  EXPECT_EQ(designTitles(), std::vector<std::string>{"cloned gene Primers.ovx"});
  EXPECT_TRUE(GetRecordedAlerts().empty());
}

// Open Export File on a file that is no export file (a text file, named
// as one or without an extension): the error alert keeps the code and says
// in words that the file is not an export file this program can open.
TEST_F(OpenFixture, AFileThatIsNoExportFileIsRefusedInWords) {
  const std::string notes = config.File("notes.txt"), plain = config.File("README");
  for (const std::string& path : {notes, plain}) std::ofstream(path) << "some notes\n";
  const ArrayIndex before = app->GetDocumentCount();
  for (const std::string& path : {notes, plain}) {
    SCOPED_TRACE(path);
    ClearRecordedAlerts();
    EXPECT_TRUE(OpenExportFileRefused(path));
    ASSERT_EQ(GetRecordedAlerts().size(), 1u);
    const RecordedAlert& alert = GetRecordedAlerts()[0];
    EXPECT_EQ(alert.id, kErrorAlertID);
    EXPECT_EQ(alert.params[0], "-20006");
    EXPECT_EQ(alert.params[1], "The file is not an export file this program can open.");
    EXPECT_EQ(app->GetDocumentCount(), before);
  }
}

// A file that does not hold one design, opened by File > Open Export File
// (a copy of an archive of two designs, named as an export or as an
// archive, the program's own archive, an export of none): the error alert
// says what it holds, in the words of the conversion, and nothing opens.
// Handed over as a list (from a file manager), an export of two is
// refused the same way.
TEST_F(OpenFixture, AFileOfSeveralDesignsOrOfNoneIsRefusedForWhatItHolds) {
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<TDNAPCRDocument> designed(DesignedDocument(false));
    designed->SaveToArchive(kRecordForBatch);  // no names dialog
  }
  const std::string archive = gDatabaseDocument->GetArchiveSpec().path;
  const std::string two = config.File("two.ovx"), twoArchive = config.File("two.pcr");
  std::filesystem::copy_file(archive, two);
  std::filesystem::copy_file(archive, twoArchive);
  PStrFromBytes(gExportFileName, "none");
  {
    TExportDocument* none = TExportDocument::MakeExportDocument(nullptr, false);
    none->Close();
    none->Free();
  }
  const std::string none = config.File("config") + "/XMLToOVX/none.ovx";
  ASSERT_TRUE(std::filesystem::exists(none));
  const std::string holdsTwo =
      "The file holds 2 designs (an export holds one): export the design to open with File > Export.";
  const struct {
    std::string path, words;
  } cases[] = {{two, holdsTwo},
               {twoArchive, holdsTwo},
               {archive, holdsTwo},
               {none, "The file holds no design (an export holds one): export the design to open with File > "
                      "Export."}};
  const ArrayIndex before = app->GetDocumentCount();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ClearRecordedAlerts();
    EXPECT_TRUE(OpenExportFileRefused(c.path));
    ASSERT_EQ(GetRecordedAlerts().size(), 1u);
    const RecordedAlert& alert = GetRecordedAlerts()[0];
    EXPECT_EQ(alert.id, kErrorAlertID);
    EXPECT_EQ(alert.params[0], "-20006");
    EXPECT_EQ(alert.params[1], c.words);
    EXPECT_EQ(app->GetDocumentCount(), before);
    EXPECT_FALSE(gDatabaseDocument->GetDocumentsWindow() && gDatabaseDocument->GetDocumentsWindow()->IsShown());
  }
  std::unique_ptr<TList> files(listOf({two}));
  try {
    app->OpenOldDocument(kOpenFilesCommand, files.get());
    ADD_FAILURE() << "opened";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.GetError(), kNotArchiveErr);
    EXPECT_EQ(failure.GetMessage(), kDesignCountMessage);
  }
  EXPECT_EQ(app->GetDocumentCount(), before);
}

TEST_F(OpenFixture, TheAlignmentImportAsksTheApplicationsAlignmentDialog) {
  const std::string path = config.File("alleles.fasta");
  std::ofstream(path) << ">a,x\nACGTACGTAC\n>b,x\nACGTTCGTAC\n";
  const FSSpec chosen = MakeFSSpec(path);
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancel" : "choose");
    std::unique_ptr<TDocument> made(MakeDocumentForCommand(10004, nullptr));
    auto* document = dynamic_cast<TAlleleSpecificPCRDocument*>(made.get());
    ASSERT_NE(document, nullptr);
    ClearRecordedFileDialogs();
    ScriptFileDialog([&](const FileDialogRequest&) { return cancel ? std::vector<FSSpec>{} : std::vector<FSSpec>{chosen}; });
    document->ChooseAlignmentFile();
    ASSERT_EQ(GetRecordedFileDialogs().size(), 1u);
    EXPECT_EQ(GetRecordedFileDialogs()[0].request.types, (std::vector<OSType>{kTextFileType, kLayoutFileType}));
    EXPECT_EQ(document->GetAlignedSequenceCount(), cancel ? 0 : 2);
    EXPECT_EQ(document->GetIncludedCount(), cancel ? 0 : 2);
  }
}

// Import Alignment File reads every line whole: a one-line FASTA of 600
// bases a sequence gives 600 columns. A file the design cannot hold (a
// sequence name past the 255 characters a name holds, more columns than
// a design holds) is refused in an alert that names the file and why, and
// the design stays empty.
TEST_F(OpenFixture, AnAlignmentFileIsReadWholeOrRefusedInWords) {
  std::string bases;
  for (int i = 0; i < 150; ++i) bases += "ACGT";
  std::string other = bases;
  other[299] = 'C';
  struct Case {
    const char* file;
    std::string text;
    int32_t columns;  // 0: refused
    std::string why;
  } cases[] = {
      {"one-line.fasta", ">a,x\n" + bases + "\n>b,x\n" + other + "\n", 600, ""},
      {"long-name.fasta", ">a,x\nAC\n>" + std::string(300, 'n') + ",x\nAC\n", 0,
       "its line 3 gives sequence 2 a name of 300 characters, more than the 255 a name holds"},
      {"wide.fasta", ">a,x\n" + std::string(40000, 'A') + "\n", 0,
       "its alignment is 40,000 columns long, more than the 32,767 a design holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = config.File(c.file);
    std::ofstream(path) << c.text;
    const FSSpec chosen = MakeFSSpec(path);
    std::unique_ptr<TDocument> made(MakeDocumentForCommand(10004, nullptr));
    auto* document = dynamic_cast<TAlleleSpecificPCRDocument*>(made.get());
    ASSERT_NE(document, nullptr);
    ClearRecordedAlerts();
    ScriptFileDialog([&](const FileDialogRequest&) { return std::vector<FSSpec>{chosen}; });
    document->ChooseAlignmentFile();
    EXPECT_EQ(document->GetAlignmentLength(), c.columns);
    if (c.columns > 0) {
      EXPECT_TRUE(GetRecordedAlerts().empty());
      EXPECT_EQ(document->GetConsensus()->GetLength(), c.columns);
      EXPECT_EQ(document->GetAlignedSequence(1)->GetLength(), c.columns);
      continue;
    }
    EXPECT_EQ(document->GetAlignedSequenceCount(), 0);
    ASSERT_EQ(GetRecordedAlerts().size(), 1u);
    const RecordedAlert& alert = GetRecordedAlerts()[0];
    EXPECT_EQ(alert.id, kAlignmentRefusedAlert);
    EXPECT_EQ(alert.params[0], c.file);
    EXPECT_EQ(alert.params[1], c.why);
  }
}

TEST_F(OpenFixture, OpenDialogsOfferTheCommandsFilesAndMakeFileObjects) {
  const FSSpec chosen = MakeFSSpec(config.File("gene.dna"));
  struct Case {
    CommandNumber command;
    FileDialogKind kind;
    int16_t dialogID;
    std::vector<OSType> types;
    size_t files;
  } cases[] = {
      {kSequenceFileCommand, FileDialogKind::kGetFile, 0, {kDNAFileType, kTextFileType, kNRV1FileType, kNRVIFileType}, 1},
      // The multi-file dialog lists one file once.
      {kChooseSequenceFilesCommand, FileDialogKind::kGetFiles, 0,
       {kDNAFileType, kTextFileType, kNRV1FileType, kNRVIFileType}, 1},
      {kOpenArchiveCommand, FileDialogKind::kGetFile, 6042, {kMainFileType}, 1},
      {kOpenExportCommand, FileDialogKind::kGetFile, 6142, {kExportFileType}, 1},
      {kAlignmentFileCommand, FileDialogKind::kGetFile, 0, {kTextFileType, kLayoutFileType}, 1},
  };
  for (const Case& c : cases) {
    ClearRecordedFileDialogs();
    ScriptFileDialog([&](const FileDialogRequest&) { return std::vector<FSSpec>{chosen, chosen}; });
    TList* files = nullptr;
    ASSERT_TRUE(app->ChooseFiles(c.command, files)) << c.command;
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->GetSize(), ArrayIndex(c.files)) << c.command;
    EXPECT_EQ(static_cast<TFile*>(files->At(1))->GetFileSpec().path, chosen.path);
    files->FreeAll();
    delete files;
    ASSERT_EQ(GetRecordedFileDialogs().size(), 1u);
    const FileDialogRequest& request = GetRecordedFileDialogs()[0].request;
    EXPECT_EQ(request.kind, c.kind) << c.command;
    EXPECT_EQ(request.dialogID, c.dialogID) << c.command;
    EXPECT_EQ(request.types, c.types) << c.command;
  }
  // The filter lists: the single dialog's, and the multiple one's with the
  // dialog's own last entry for every file.
  const std::vector<RecordedFileDialog> all = GetRecordedFileDialogs();
  ClearRecordedFileDialogs();
  TList* files = nullptr;
  EXPECT_FALSE(app->ChooseFiles(kSequenceFileCommand, files));  // nobody answers: cancelled
  EXPECT_FALSE(app->ChooseFiles(kChooseSequenceFilesCommand, files));
  EXPECT_EQ(files, nullptr);
  ASSERT_EQ(GetRecordedFileDialogs().size(), 2u);
  EXPECT_EQ(GetRecordedFileDialogs()[0].request.filterList, std::string(SingleFileFilterList()));
  const std::string multi = GetRecordedFileDialogs()[1].request.filterList;
  const std::string expected = std::string(MultiFileFilterList()).substr(0, MultiFileFilterList().size() - 1) +
                               std::string("All Files (*.*)\0*.*\0\0", 21);
  EXPECT_EQ(multi, expected);
}

// The alignment import's dialog lists, in a folder, every file the
// sequence import's dialog lists as text (a FASTA alignment of any name
// among them, and the ".phylip" files) and the layout files; not the
// sequence files of other kinds, nor the archive.
TEST_F(OpenFixture, TheAlignmentDialogListsTheTextFilesTheSequenceImportDoes) {
  const std::string folder = config.File("alignments");
  std::filesystem::create_directories(folder);
  for (const char* name : {"alleles.fa", "alleles.fasta", "notes.txt", "tree.PHYLIP", "plain", "gene.dna",
                           "trace.nr1", "strand.lay", "archive.pcr"})
    std::ofstream(folder + "/" + name) << ">a,x\nACGT\n>b,x\nACGA\n";
  const auto listed = [&](CommandNumber command) {
    ClearRecordedFileDialogs();
    ScriptFileDialog([](const FileDialogRequest&) { return std::vector<FSSpec>{}; });
    TList* files = nullptr;
    EXPECT_FALSE(app->ChooseFiles(command, files));
    FileDialogRequest request = GetRecordedFileDialogs().at(0).request;
    request.folder = folder;
    auto* window = new TWindow;
    window->IWindow(nullptr, "Open", FileDialogFrame(TFileDialogView::kStandardHeight));
    auto* view = new TFileDialogView;
    view->IView(nullptr, window, 0x646C6F67, {0, 0, TFileDialogView::kStandardHeight, TFileDialogView::kWidth});
    view->IFileDialogView(request);
    const std::vector<std::string> entries = view->FindSubViewAs<TFileEntriesView>(kFileEntriesListID)->fEntries;
    window->Free();
    return entries;
  };
  EXPECT_EQ(listed(kSequenceFileCommand),
            (std::vector<std::string>{"alleles.fa", "alleles.fasta", "gene.dna", "notes.txt", "plain", "trace.nr1",
                                      "tree.PHYLIP"}));
  EXPECT_EQ(listed(kAlignmentFileCommand),
            (std::vector<std::string>{"alleles.fa", "alleles.fasta", "notes.txt", "plain", "strand.lay",
                                      "tree.PHYLIP"}));
}

TEST_F(OpenFixture, FileObjectsOfEachCommand) {
  struct Case {
    CommandNumber command;
    OSType type, creator;
    bool database;
  } cases[] = {
      {kOpenCommand, kMainFileType, kMainCreator, false},
      {kChooseSequenceFilesCommand, kMainFileType, kMainCreator, false},
      {kAlignmentFileCommand, kMainFileType, kMainCreator, false},
      {kSequenceFileCommand, kMainFileType, kMainCreator, false},
      {kNewPreferencesCommand, kPreferenceFileType, kMainCreator, false},
      {kOpenPreferencesCommand, kPreferenceFileType, kMainCreator, false},
      {kTextDocumentCommand, kTextFileType, kTextCreator, false},
      {kTraceFileCommand, kNRV1FileType, FourCharCode("PCR "), false},
      {kOpenExportCommand, kMainFileType, kMainCreator, true},
      {kOpenArchiveCommand, kMainFileType, kMainCreator, true},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TFile> file(app->MakeFileForCommand(c.command));
    EXPECT_EQ(file->GetFileType(), c.type) << c.command;
    EXPECT_EQ(file->GetFileCreator(), c.creator) << c.command;
    EXPECT_EQ(file->IsMemberClass("CNeoDatabase"), c.database) << c.command;
  }
  // The trace kind is the importer's file object, of format code -1.
  std::unique_ptr<TFile> trace(app->MakeFileForCommand(kTraceFileCommand));
  EXPECT_TRUE(trace->IsMemberClass("TUntypedNRVFFile"));
}

TEST_F(OpenFixture, ThePrimerTableIsSavedWhereTheSaveDialogSays) {
  std::unique_ptr<TDNAPCRDocument> designed(DesignedDocument(false));
  const std::string target = config.File("table.txt");
  ScriptFileDialog([&](const FileDialogRequest& request) {
    EXPECT_EQ(request.kind, FileDialogKind::kPutFile);
    EXPECT_EQ(request.prompt, "Save Primer Data as");
    EXPECT_EQ(request.suggestedName, "cloned gene Primers");
    return std::vector<FSSpec>{MakeFSSpec(target)};
  });
  designed->SavePrimerDataAsText(true);
  ASSERT_TRUE(std::filesystem::exists(target));
  Handle table = designed->ExportPrimerTable();
  EXPECT_EQ(std::filesystem::file_size(target), uintmax_t(GetHandleSize(table)));
  DisposeHandle(table);
}

}  // namespace
