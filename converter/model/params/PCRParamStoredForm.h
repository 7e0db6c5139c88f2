// The archive form of the search parameters as bytes in memory, for a
// writer that gathers a record's fields before handing them to a stream.
#pragma once

#include "converter/model/params/PCRParamRecord.h"

#include <cstdint>

// The bytes CPCRParamRecord::WriteToNeoStream has a database file stream
// write, put at `out` (room for CPCRParamRecord::GetStoredLength() bytes);
// answers their count.
int32_t WritePCRParamStoredForm(const CPCRParamRecord& record, uint8_t* out);
