// The application's list of further import entries: when a file holds
// several sequences, the reader keeps the first and appends one further
// entry (TFurtherEntry, TempDNADocument.h) per further sequence here, in the
// file's order, for the caller to open after it. The application makes the list at start-up and frees it
// at the end.
#pragma once

class TList;

extern TList* gImportFiles;
