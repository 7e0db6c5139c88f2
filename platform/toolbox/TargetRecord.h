// The target record of another copy of the program, as the server chooser
// makes it and an Apple-event address of type 'targ' carries it. 252 bytes,
// zero-filled before any part is set:
//     0    4  session reference (0)
//     4   72  port name record:
//               4  2  script code (0)
//               6 33  name: a length byte and up to 32 characters, the
//                     copy's bus name
//              39  1  (0)
//              40  2  port kind selector (0: a port type follows)
//              42 33  port type: a length byte and up to 32 characters
//              75  1  (0)
//    76  104  location record: kind selector 0 (this machine), rest 0
//   180   72  receiver name (0)
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr size_t kTargetRecordSize = 252;
inline constexpr size_t kTargetPortNameOffset = 4;
inline constexpr size_t kTargetLocationOffset = 76;
inline constexpr size_t kMaxPortNameLength = 32;

// A record naming the port (at most 32 characters; longer names fail with
// paramErr) of the given type on this machine.
OSErr MakeTargetRecord(const std::string& portName, const std::string& portType, std::vector<uint8_t>* record);
// The port name a record holds (its length byte checked against the
// field); empty for a record of another size.
std::string TargetRecordPortName(const uint8_t* record);
