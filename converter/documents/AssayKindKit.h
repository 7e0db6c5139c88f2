// What the assay kinds of the design document share: making their results
// and records, their untitled and export names, and their parameter and
// penalty sets from the preferences.
#pragma once

#include "converter/documents/DNAPCRDocument.h"
#include "converter/model/params/PenaltyParams.h"
#include "platform/classlib/Owners.h"

#include <cstddef>
#include <memory>

// A new object of class T, initialised by `init`; nothing is left behind
// when the initialisation fails.
template <class T>
T* MakeInitialised(void (T::*init)()) {
  auto object = std::make_unique<T>();
  (object.get()->*init)();
  return object.release();
}

// Records are reference counted: a failed initialisation drops the one
// reference the making gave.
template <class T>
T* MakeRecord(void (T::*init)()) {
  CRecordRef<T> record(new T);
  (record.Get()->*init)();
  return record.HandOn();
}

// The template with "<<<>>>" replaced by the counter (which then grows).
bool MakeName(StringPtr title, const char* templateText, int16_t& counter);
// The sequence's file name cut to `limit` characters, then `suffix`.
void MakeExportName(const TDNAPCRDocument& document, StringPtr name, size_t limit, const char* suffix);
// The kind's parameter set of the preferences, or the kind's defaults
// without one.
void LoadKindParams(TDNAPCRDocument& document, const CPCRParamRecord* params);
