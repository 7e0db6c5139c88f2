/*
 * Defines the pointer to the shared list, null until assigned.
 */
#include "converter/import/ImportFiles.h"

TList* gImportFiles = nullptr;
