// The program's seams: hooks that the program's start-up fills and that a
// test may replace (the clock, a fault injector, the alert presenter, a
// dialog script, the display back end). Each seam registers, beside its
// storage, how it goes back to its state before start-up and the rank of
// its layer; ResetSeams puts every seam of the linked program back, lowest
// layer first (a higher layer's reset may set a lower seam: the display
// points the clock at itself). The tests' one fixture runs it around every
// test, so no test has to restore what it replaced.
#pragma once

// The layers seams reset in, from the bottom up: the folders' order of the
// layer check (scripts/check_layers.py), one number per folder.
enum SeamLayer : int {
  kToolboxSeams = 0,
  kDisplaySeams = 1,
  kQuickDrawSeams = 2,
  kManagerSeams = 3,
  kClassLibSeams = 4,
  kServiceSeams = 5,  // the Windows services and the bus
  kModelSeams = 10,
  kObjectDBSeams = 20,
  kArchiveSeams = 30,
  kImportSeams = 35,
  kDocumentSeams = 40,
  kDrawingSeams = 45,
  kEditorSeams = 50,
  kNotebookSeams = 55,
  kExportSeams = 60,
};

class SeamReset {
 public:
  // Registers `reset` (at static initialisation, once per seam).
  SeamReset(SeamLayer layer, void (*reset)());
};

void ResetSeams();
