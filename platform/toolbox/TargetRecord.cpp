/*
 * Builds the fixed-size byte record that names a port, and reads the name back, with strings
 * stored behind a length byte in zeroed fields.
 */
#include "platform/toolbox/TargetRecord.h"

#include <algorithm>

namespace {

// Counted from the record's start: the name is at 4 + 2 = 6, the type at 4 + 38 = 42.
constexpr size_t kNameField = kTargetPortNameOffset + 2;
constexpr size_t kTypeField = kTargetPortNameOffset + 38;

void PutShortString(std::vector<uint8_t>& record, size_t at, const std::string& text) {
  record[at] = uint8_t(text.size());
  std::copy(text.begin(), text.end(), record.begin() + std::ptrdiff_t(at + 1));
}

}  // namespace

OSErr MakeTargetRecord(const std::string& portName, const std::string& portType, std::vector<uint8_t>* record) {
  if (!record || portName.size() > kMaxPortNameLength || portType.size() > kMaxPortNameLength) return paramErr;
  record->assign(kTargetRecordSize, 0);
  PutShortString(*record, kNameField, portName);
  PutShortString(*record, kTypeField, portType);
  return noErr;
}

std::string TargetRecordPortName(const uint8_t* record) {
  if (!record) return {};
  // A length byte of 200 is cut to 32, keeping the read inside the 33-byte field.
  const size_t n = std::min<size_t>(record[kNameField], kMaxPortNameLength);
  return std::string(reinterpret_cast<const char*>(record + kNameField + 1), n);
}
