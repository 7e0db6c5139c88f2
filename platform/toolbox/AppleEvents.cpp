/*
 * Implements the Apple Event Manager in memory: descriptors that hold a type, bytes, keyed items
 * and attributes, with coercion between types, and a handler table that events are dispatched
 * through. AESend dispatches local events at once and hands others to the transport, while
 * received and posted events queue until AEProcessPendingEvents runs them. Replies travel through
 * a route callback, are matched to waiters by return id, and can be held back by suspending the
 * event. One process-wide Manager holds the handlers, active frames, suspended routes, waiters and
 * queue. The last part flattens descriptors to bytes and reads them back.
 */
#include "platform/toolbox/AppleEvents.h"

#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <string>

// ================================================================ descriptors

OSErr AECreateDesc(DescType type, const void* data, Size size, AEDesc* result) {
  // A null data pointer is accepted only with size 0, which makes an empty descriptor. The old
  // content of result is dropped before the bytes are copied, so data must not point into it.
  if (!result || size < 0 || (size > 0 && !data)) return paramErr;
  *result = AEDesc{};
  result->descriptorType = type;
  const auto* bytes = static_cast<const uint8_t*>(data);
  result->data.assign(bytes, bytes + size);
  return noErr;
}

// Assigning a default descriptor releases the bytes, items and attributes together; disposing the
// same descriptor again just repeats that.
OSErr AEDisposeDesc(AEDesc* desc) {
  if (!desc) return paramErr;
  *desc = AEDesc{};
  return noErr;
}

OSErr AEDuplicateDesc(const AEDesc* desc, AEDesc* result) {
  if (!desc || !result) return paramErr;
  *result = *desc;
  return noErr;
}

Size AEGetDescDataSize(const AEDesc* desc) { return desc ? Size(desc->data.size()) : 0; }

// Copies no more than maximumSize bytes and still answers noErr when the data is longer, so a
// caller that must detect a cut compares with AEGetDescDataSize.
OSErr AEGetDescData(const AEDesc* desc, void* buffer, Size maximumSize) {
  if (!desc || maximumSize < 0 || (maximumSize > 0 && !buffer)) return paramErr;
  size_t n = std::min(desc->data.size(), size_t(maximumSize));
  if (n > 0) std::memcpy(buffer, desc->data.data(), n);
  return noErr;
}

OSErr AECreateBooleanDesc(bool value, AEDesc* result) {
  uint8_t b = value ? 1 : 0;
  return AECreateDesc(typeBoolean, &b, 1, result);
}

OSErr AECreateShortDesc(int16_t value, AEDesc* result) {
  uint8_t b[2];
  bytes::PutHost16(b, uint16_t(value));
  return AECreateDesc(typeSInt16, b, 2, result);
}

// The bytes are stored in host order, the form AEGetLong and NumericValue read back. Writing them
// in another order would break each coercion that starts from this descriptor.
OSErr AECreateLongDesc(int32_t value, AEDesc* result) {
  uint8_t b[4];
  bytes::PutHost32(b, uint32_t(value));
  return AECreateDesc(typeSInt32, b, 4, result);
}

// A Pascal string keeps its length in byte 0, so the text starts at byte 1 and an empty string
// gives an empty 'typeChar' descriptor.
OSErr AECreateTextDesc(ConstStr255Param text, AEDesc* result) {
  if (!text) return paramErr;
  return AECreateDesc(typeChar, text + 1, text[0], result);
}

OSErr AECreateCurrentProcessAddress(AEAddressDesc* result) {
  // A process serial number: high and low 32-bit halves, host order.
  uint8_t psn[8];
  bytes::PutHost32(psn, 0);
  bytes::PutHost32(psn + 4, kCurrentProcess);
  return AECreateDesc(typeProcessSerialNumber, psn, 8, result);
}

// The size test has to come before the two reads, since && stops there for a descriptor shorter
// than the 8 bytes they need. Matches exactly what AECreateCurrentProcessAddress builds.
bool AEIsCurrentProcessAddress(const AEAddressDesc& address) {
  return address.descriptorType == typeProcessSerialNumber && address.data.size() == 8 &&
         bytes::GetHost32(address.data.data()) == 0 && bytes::GetHost32(address.data.data() + 4) == kCurrentProcess;
}

namespace {

// An object specifier ('obj ') is a record of another type.
constexpr DescType kObjectSpecifierType = FourCharCode("obj ");

// Composite types keep their content in items rather than in data, so CopyOut refuses them and the
// index functions require them.
bool IsComposite(DescType type) {
  return type == typeAEList || type == typeAERecord || type == typeAppleEvent || type == kObjectSpecifierType;
}

// Optional blanks, an optional sign, at least one digit, optional blanks;
// the value must fit in 32 bits.
bool ParseDecimal(const std::vector<uint8_t>& text, int32_t* value) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  // The sign is consumed here whichever it is; only '-' sets the flag.
  if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t v = 0;
  size_t digits = 0;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    v = v * 10 + (text[i] - '0');
    // Lets 2147483648 through, one more than the largest int32_t, because "-2147483648" is valid
    // and the sign is applied later. Stopping here also keeps v from overflowing on long digit
    // runs.
    if (v > int64_t(std::numeric_limits<int32_t>::max()) + 1) return false;
  }
  while (i < n && text[i] == ' ') ++i;
  // Characters left over mean the text was not a plain number: "4 2" stops at the '2' and fails,
  // while " +42 " ends at n and gives 42.
  if (digits == 0 || i != n) return false;
  if (negative) v = -v;
  // Rejects the unsigned 2147483648 that the loop had to admit.
  if (v > std::numeric_limits<int32_t>::max()) return false;
  *value = int32_t(v);
  return true;
}

// Optional blanks, a finite decimal real in the C locale's form (sign,
// digits, point, exponent), optional blanks; nothing else.
bool ParseReal(const std::vector<uint8_t>& text, double* value) {
  std::string s(text.begin(), text.end());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t start = 0;
  while (start < s.size() && s[start] == ' ') ++start;
  s.erase(0, start);
  // The length limit applies after the blanks are trimmed, so padding does not count towards the
  // 64 characters.
  if (s.empty() || s.size() > 64) return false;
  // strtod alone would also take "inf", "nan", hexadecimal forms and leading tabs or newlines;
  // this filter keeps those out.
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // strtod must have used the whole string: for "1e" it stops after the '1', so the text is
  // refused. The finite test catches overflow such as "1e999".
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

// The value of a numeric descriptor ('shor', 'long', 'bool', 'doub').
bool NumericValue(const AEDesc& d, double* v) {
  // Each branch checks the size as well as the type before reading, so a descriptor whose bytes do
  // not fit its type answers false and leaves v unset.
  const uint8_t* p = d.data.data();
  if (d.descriptorType == typeSInt16 && d.data.size() == 2) *v = int16_t(bytes::GetHost16(p));
  else if (d.descriptorType == typeSInt32 && d.data.size() == 4) *v = int32_t(bytes::GetHost32(p));
  else if (d.descriptorType == typeBoolean && d.data.size() == 1) *v = p[0] != 0;
  else if (d.descriptorType == typeIEEE64BitFloatingPoint && d.data.size() == 8)
    *v = bytes::DoubleFromHalves(bytes::GetHost32(p), bytes::GetHost32(p + 4));
  else return false;
  return true;
}

// Common end of the numeric coercions: takes the value as a double, which holds each int32_t
// exactly, and fails rather than clip when the target type cannot hold it.
OSErr MakeNumeric(double v, DescType toType, AEDesc* result) {
  // Infinities and NaN can only stay doubles. This must precede the range tests, where a NaN would
  // compare false on both sides and slip through.
  if (!std::isfinite(v) && toType != typeIEEE64BitFloatingPoint) return errAECoercionFail;
  if (toType == typeIEEE64BitFloatingPoint) {
    uint8_t b[8];
    bytes::PutHost32(b, bytes::DoubleLow(v));
    bytes::PutHost32(b + 4, bytes::DoubleHigh(v));
    return AECreateDesc(toType, b, 8, result);
  }
  // Rounds in the current rounding mode, by default to nearest with ties to even: 2.5 becomes 2
  // and 3.5 becomes 4. The range tests use the rounded value, so for a short 32767.4 passes as
  // 32767 but 32767.5 becomes 32768 and fails.
  double r = std::nearbyint(v);
  if (toType == typeBoolean) {
    // Tests the unrounded value, so 0.9 is refused instead of becoming true.
    if (v != 0 && v != 1) return errAECoercionFail;
    return AECreateBooleanDesc(v == 1, result);
  }
  if (toType == typeSInt16) {
    if (r < -32768 || r > 32767) return errAECoercionFail;
    return AECreateShortDesc(int16_t(r), result);
  }
  if (r < double(std::numeric_limits<int32_t>::min()) || r > double(std::numeric_limits<int32_t>::max()))
    return errAECoercionFail;
  return AECreateLongDesc(int32_t(r), result);
}

bool IsNumericType(DescType t) {
  return t == typeSInt16 || t == typeSInt32 || t == typeBoolean || t == typeIEEE64BitFloatingPoint;
}

}  // namespace

// Narrower than AECoerceDesc: takes longs, shorts and decimal text, but no booleans or reals. On
// failure value is left as it was, which AEDispatchEvent relies on for its default.
OSErr AEGetLong(const AEDesc& desc, int32_t* value) {
  if (!value) return paramErr;
  if (desc.descriptorType == typeSInt32 && desc.data.size() == 4) {
    *value = int32_t(bytes::GetHost32(desc.data.data()));
    return noErr;
  }
  if (desc.descriptorType == typeSInt16 && desc.data.size() == 2) {
    *value = int16_t(bytes::GetHost16(desc.data.data()));
    return noErr;
  }
  if (desc.descriptorType == typeChar && ParseDecimal(desc.data, value)) return noErr;
  return errAECoercionFail;
}

// The length byte limits maxLength to 255, and text needs room for maxLength + 1 bytes. Longer
// text is cut without an error.
OSErr AEGetPString(const AEDesc& desc, StringPtr text, int16_t maxLength) {
  if (!text || maxLength < 0 || maxLength > 255) return paramErr;
  if (desc.descriptorType != typeChar) return errAECoercionFail;
  size_t n = std::min(desc.data.size(), size_t(maxLength));
  text[0] = uint8_t(n);
  if (n > 0) std::memcpy(text + 1, desc.data.data(), n);
  return noErr;
}

// Tries the conversions in order and fails with errAECoercionFail when none applies. Failed
// conversions return before anything is written to result.
OSErr AECoerceDesc(const AEDesc* desc, DescType toType, AEDesc* result) {
  if (!desc || !result) return paramErr;
  const DescType from = desc->descriptorType;
  // An equal type or the wildcard gives a plain copy, with no check that the data has the size its
  // type calls for.
  if (from == toType || toType == typeWildCard) {
    *result = *desc;
    return noErr;
  }
  double v;
  // Covers each pair of numeric types. A numeric source of the wrong size makes NumericValue
  // answer false and falls through to the cases below.
  if (IsNumericType(toType) && NumericValue(*desc, &v)) return MakeNumeric(v, toType, result);
  if (from == typeChar && (toType == typeSInt16 || toType == typeSInt32)) {
    int32_t n;
    if (!ParseDecimal(desc->data, &n)) return errAECoercionFail;
    // The parsed value still goes through the range test, so the text "40000" converts to a long
    // but not to a short.
    return MakeNumeric(n, toType, result);
  }
  if (from == typeChar && toType == typeIEEE64BitFloatingPoint) {
    double real;
    if (!ParseReal(desc->data, &real)) return errAECoercionFail;
    return MakeNumeric(real, toType, result);
  }
  // Booleans are left out on purpose of the from test, so a boolean does not turn into the text
  // "1" or "0" here but reaches the failure at the end.
  if (toType == typeChar && (from == typeSInt16 || from == typeSInt32) && NumericValue(*desc, &v)) {
    std::string text = std::to_string(int32_t(v));
    return AECreateDesc(typeChar, text.data(), Size(text.size()), result);
  }
  if (toType == typeChar && from == typeIEEE64BitFloatingPoint && NumericValue(*desc, &v) && std::isfinite(v)) {
    char text[32];
    // Fifteen significant digits print 0.1 as "0.1" rather than its binary tail. The longest
    // result, such as "-1.23456789012345e-308", has 22 characters and fits the buffer.
    const int n = std::snprintf(text, sizeof text, "%.15g", v);
    return AECreateDesc(typeChar, text, Size(n), result);
  }
  // An event seen as a record keeps its parameters only; the attributes are not carried over.
  if (from == typeAppleEvent && toType == typeAERecord) {
    AEDesc record;
    AECreateList(nullptr, 0, true, &record);
    record.items = desc->items;
    *result = std::move(record);
    return noErr;
  }
  if ((from == typeEnumerated && toType == typeType) || (from == typeType && toType == typeEnumerated)) {
    if (desc->data.size() != 4) return errAECoercionFail;
    return AECreateDesc(toType, desc->data.data(), 4, result);
  }
  // Anything else but a record or an event is wrapped as the single item of a new list. An object
  // specifier is wrapped too, although it is keyed.
  if (toType == typeAEList && from != typeAERecord && from != typeAppleEvent) {
    AEDesc list;
    AECreateList(nullptr, 0, false, &list);
    list.items.push_back({0, *desc});
    *result = std::move(list);
    return noErr;
  }
  return errAECoercionFail;
}

OSErr AECoercePtr(DescType typeCode, const void* data, Size size, DescType toType, AEDesc* result) {
  AEDesc d;
  if (OSErr err = AECreateDesc(typeCode, data, size, &d)) return err;
  return AECoerceDesc(&d, toType, result);
}

// ========================================================== lists and records

OSErr AECreateList(const void*, Size, Boolean isRecord, AEDescList* result) {
  if (!result) return paramErr;
  *result = AEDesc{};
  result->descriptorType = isRecord ? typeAERecord : typeAEList;
  return noErr;
}

// Counts items only, so the attributes of an event are not included.
OSErr AECountItems(const AEDescList* list, int32_t* count) {
  if (!list || !count) return paramErr;
  if (!IsComposite(list->descriptorType)) return errAEWrongDataType;
  *count = int32_t(list->items.size());
  return noErr;
}

// Works on plain lists alone; records and events go through AEPutKeyDesc, which keeps their keys.
// Indexes are 1-based: with three items, 0 and 4 append, 2 replaces the second, and 5 is
// errAEIllegalIndex.
OSErr AEPutDesc(AEDescList* list, int32_t index, const AEDesc* desc) {
  if (!list || !desc) return paramErr;
  if (list->descriptorType != typeAEList) return errAEWrongDataType;
  const int32_t count = int32_t(list->items.size());
  if (index < 0 || index > count + 1) return errAEIllegalIndex;
  if (index == 0 || index == count + 1) list->items.push_back({0, *desc});
  else list->items[size_t(index - 1)].descContent = *desc;
  return noErr;
}

OSErr AEPutPtr(AEDescList* list, int32_t index, DescType typeCode, const void* data, Size size) {
  AEDesc d;
  if (OSErr err = AECreateDesc(typeCode, data, size, &d)) return err;
  return AEPutDesc(list, index, &d);
}

namespace {

// Copies at most maximumSize bytes of a coerced descriptor into buffer.
OSErr CopyOut(const AEDesc& d, DescType desiredType, DescType* typeCode, void* buffer, Size maximumSize,
              Size* actualSize) {
  // Shared end of the Ptr getters. The buffer may be null when maximumSize is 0, which lets a
  // caller ask for type and size alone.
  if (maximumSize < 0 || (maximumSize > 0 && !buffer)) return paramErr;
  AEDesc c;
  if (OSErr err = AECoerceDesc(&d, desiredType, &c)) return err;
  if (IsComposite(c.descriptorType)) return errAEWrongDataType;
  if (typeCode) *typeCode = c.descriptorType;
  // Reports the full size after coercion, not the number of bytes copied, so actualSize greater
  // than maximumSize tells the caller that the data was cut.
  if (actualSize) *actualSize = Size(c.data.size());
  size_t n = std::min(c.data.size(), size_t(maximumSize));
  if (n > 0) std::memcpy(buffer, c.data.data(), n);
  return noErr;
}

// Finds a 1-based item and sets err on each path, so callers can return it when the pointer is
// null. The pointer leads into the list's own storage and ends with the next change to the items.
const AEKeyDesc* NthItem(const AEDescList* list, int32_t index, OSErr* err) {
  if (!list) {
    *err = paramErr;
    return nullptr;
  }
  if (!IsComposite(list->descriptorType)) {
    *err = errAEWrongDataType;
    return nullptr;
  }
  if (index < 1 || index > int32_t(list->items.size())) {
    *err = errAEIllegalIndex;
    return nullptr;
  }
  *err = noErr;
  return &list->items[size_t(index - 1)];
}

const AEDesc* FindKey(const std::vector<AEKeyDesc>& keyed, AEKeyword key) {
  for (const AEKeyDesc& k : keyed)
    if (k.descKey == key) return &k.descContent;
  return nullptr;
}

// Replaces the value of an existing key in place, so a key put twice keeps its first position and
// appears once. FindKey answers the first match and depends on this.
void PutKey(std::vector<AEKeyDesc>& keyed, AEKeyword key, const AEDesc& desc) {
  for (AEKeyDesc& k : keyed)
    if (k.descKey == key) {
      k.descContent = desc;
      return;
    }
  keyed.push_back({key, desc});
}

bool IsKeyed(const AEDesc* d) {
  return d && (d->descriptorType == typeAERecord || d->descriptorType == typeAppleEvent ||
               d->descriptorType == kObjectSpecifierType);
}

}  // namespace

OSErr AEGetNthPtr(const AEDescList* list, int32_t index, DescType desiredType, AEKeyword* keyword, DescType* typeCode,
                  void* buffer, Size maximumSize, Size* actualSize) {
  OSErr err;
  const AEKeyDesc* item = NthItem(list, index, &err);
  if (!item) return err;
  // Written before the coercion, so the caller learns the key even when CopyOut then fails. Items
  // of a plain list carry the key 0.
  if (keyword) *keyword = item->descKey;
  return CopyOut(item->descContent, desiredType, typeCode, buffer, maximumSize, actualSize);
}

OSErr AEGetNthDesc(const AEDescList* list, int32_t index, DescType desiredType, AEKeyword* keyword, AEDesc* result) {
  OSErr err;
  const AEKeyDesc* item = NthItem(list, index, &err);
  if (!item) return err;
  if (!result) return paramErr;
  if (keyword) *keyword = item->descKey;
  return AECoerceDesc(&item->descContent, desiredType, result);
}

// Reports the stored type and size without coercion. For a nested list this is the size of its own
// data bytes, not of the items inside it.
OSErr AESizeOfNthItem(const AEDescList* list, int32_t index, DescType* typeCode, Size* dataSize) {
  OSErr err;
  const AEKeyDesc* item = NthItem(list, index, &err);
  if (!item) return err;
  if (typeCode) *typeCode = item->descContent.descriptorType;
  if (dataSize) *dataSize = Size(item->descContent.data.size());
  return noErr;
}

// NthItem accepts any composite type, so this also removes a record's or an event's parameter by
// position; later items move down by one.
OSErr AEDeleteItem(AEDescList* list, int32_t index) {
  OSErr err;
  if (!NthItem(list, index, &err)) return err;
  list->items.erase(list->items.begin() + (index - 1));
  return noErr;
}

OSErr AEPutKeyDesc(AERecord* record, AEKeyword key, const AEDesc* desc) {
  if (!record || !desc) return paramErr;
  if (!IsKeyed(record)) return errAEWrongDataType;
  PutKey(record->items, key, *desc);
  return noErr;
}

OSErr AEPutKeyPtr(AERecord* record, AEKeyword key, DescType typeCode, const void* data, Size size) {
  AEDesc d;
  if (OSErr err = AECreateDesc(typeCode, data, size, &d)) return err;
  return AEPutKeyDesc(record, key, &d);
}

OSErr AEGetKeyPtr(const AERecord* record, AEKeyword key, DescType desiredType, DescType* typeCode, void* buffer,
                  Size maximumSize, Size* actualSize) {
  if (!record) return paramErr;
  if (!IsKeyed(record)) return errAEWrongDataType;
  const AEDesc* d = FindKey(record->items, key);
  if (!d) return errAEDescNotFound;
  return CopyOut(*d, desiredType, typeCode, buffer, maximumSize, actualSize);
}

OSErr AEGetKeyDesc(const AERecord* record, AEKeyword key, DescType desiredType, AEDesc* result) {
  if (!record || !result) return paramErr;
  if (!IsKeyed(record)) return errAEWrongDataType;
  const AEDesc* d = FindKey(record->items, key);
  if (!d) return errAEDescNotFound;
  return AECoerceDesc(d, desiredType, result);
}

// Gives the size as stored; a getter that coerces may return a different one, for example when a
// short is read as text.
OSErr AESizeOfKeyDesc(const AERecord* record, AEKeyword key, DescType* typeCode, Size* dataSize) {
  if (!record) return paramErr;
  if (!IsKeyed(record)) return errAEWrongDataType;
  const AEDesc* d = FindKey(record->items, key);
  if (!d) return errAEDescNotFound;
  if (typeCode) *typeCode = d->descriptorType;
  if (dataSize) *dataSize = Size(d->data.size());
  return noErr;
}

OSErr AEDeleteKeyDesc(AERecord* record, AEKeyword key) {
  if (!record) return paramErr;
  if (!IsKeyed(record)) return errAEWrongDataType;
  auto it = std::find_if(record->items.begin(), record->items.end(), [&](const AEKeyDesc& k) { return k.descKey == key; });
  if (it == record->items.end()) return errAEDescNotFound;
  record->items.erase(it);
  return noErr;
}

// ===================================================================== events

namespace {

AEReturnID gLastReturnID = 0;

// Hands out positive ids and goes back to 1 after the largest value. Zero is skipped because
// AEReturnIDOf answers it for an event without an id, and kAutoGenerateReturnID because it is a
// request, not an id.
AEReturnID NewReturnID() {
  do {
    gLastReturnID = AEReturnID(gLastReturnID == std::numeric_limits<AEReturnID>::max() ? 1 : gLastReturnID + 1);
  } while (gLastReturnID == 0 || gLastReturnID == kAutoGenerateReturnID);
  return gLastReturnID;
}

void PutAttr(AppleEvent& e, AEKeyword key, DescType type, const void* data, Size size) {
  AEDesc d;
  AECreateDesc(type, data, size, &d);
  PutKey(e.attributes, key, d);
}

void PutLongAttr(AppleEvent& e, AEKeyword key, int32_t v) {
  uint8_t b[4];
  bytes::PutHost32(b, uint32_t(v));
  PutAttr(e, key, typeSInt32, b, 4);
}

void PutShortAttr(AppleEvent& e, AEKeyword key, int16_t v) {
  uint8_t b[2];
  bytes::PutHost16(b, uint16_t(v));
  PutAttr(e, key, typeSInt16, b, 2);
}

void PutTypeAttr(AppleEvent& e, AEKeyword key, OSType v) {
  uint8_t b[4];
  bytes::PutHost32(b, v);
  PutAttr(e, key, typeType, b, 4);
}

// Goes through AEGetLong, so an attribute stored as a short, a long or decimal text is read alike;
// a missing or unreadable one gives the fallback.
int32_t LongAttr(const AppleEvent& e, AEKeyword key, int32_t fallback) {
  const AEDesc* d = FindKey(e.attributes, key);
  int32_t v;
  return d && AEGetLong(*d, &v) == noErr ? v : fallback;
}

// Checks only that there are four bytes, not the descriptor type, and answers 0 otherwise.
OSType TypeAttr(const AppleEvent& e, AEKeyword key) {
  const AEDesc* d = FindKey(e.attributes, key);
  return d && d->data.size() == 4 ? bytes::GetHost32(d->data.data()) : 0;
}

}  // namespace

OSErr AECreateAppleEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target,
                         AEReturnID returnID, AETransactionID transactionID, AppleEvent* result) {
  if (!result) return paramErr;
  *result = AEDesc{};
  result->descriptorType = typeAppleEvent;
  PutTypeAttr(*result, keyEventClassAttr, eventClass);
  PutTypeAttr(*result, keyEventIDAttr, eventID);
  // Without a target the address attribute is absent, and AESend then treats the event as meant
  // for this process.
  if (target) PutKey(result->attributes, keyAddressAttr, *target);
  PutShortAttr(*result, keyReturnIDAttr, returnID == kAutoGenerateReturnID ? NewReturnID() : returnID);
  PutLongAttr(*result, keyTransactionIDAttr, transactionID);
  PutShortAttr(*result, keyEventSourceAttr, kAEUnknownSource);
  return noErr;
}

// Attributes live apart from the parameters, so the same key may stand in both without a clash.
OSErr AEPutAttributeDesc(AppleEvent* event, AEKeyword key, const AEDesc* desc) {
  if (!event || !desc) return paramErr;
  if (event->descriptorType != typeAppleEvent) return errAEWrongDataType;
  PutKey(event->attributes, key, *desc);
  return noErr;
}

OSErr AEPutAttributePtr(AppleEvent* event, AEKeyword key, DescType typeCode, const void* data, Size size) {
  AEDesc d;
  if (OSErr err = AECreateDesc(typeCode, data, size, &d)) return err;
  return AEPutAttributeDesc(event, key, &d);
}

OSErr AEGetAttributePtr(const AppleEvent* event, AEKeyword key, DescType desiredType, DescType* typeCode,
                        void* buffer, Size maximumSize, Size* actualSize) {
  if (!event) return paramErr;
  if (event->descriptorType != typeAppleEvent) return errAEWrongDataType;
  const AEDesc* d = FindKey(event->attributes, key);
  if (!d) return errAEDescNotFound;
  return CopyOut(*d, desiredType, typeCode, buffer, maximumSize, actualSize);
}

OSErr AEGetAttributeDesc(const AppleEvent* event, AEKeyword key, DescType desiredType, AEDesc* result) {
  if (!event || !result) return paramErr;
  if (event->descriptorType != typeAppleEvent) return errAEWrongDataType;
  const AEDesc* d = FindKey(event->attributes, key);
  if (!d) return errAEDescNotFound;
  return AECoerceDesc(d, desiredType, result);
}

AEEventClass AEEventClassOf(const AppleEvent& event) { return TypeAttr(event, keyEventClassAttr); }
AEEventID AEEventIDOf(const AppleEvent& event) { return TypeAttr(event, keyEventIDAttr); }
AEReturnID AEReturnIDOf(const AppleEvent& event) { return AEReturnID(LongAttr(event, keyReturnIDAttr, 0)); }

// ============================================================ the manager state

namespace {

// Every event dispatched gets a token attribute, by which a suspended copy
// of it is found again when it is resumed.
constexpr AEKeyword kDispatchTokenAttr = FourCharCode("dtok");

// AEInstallEventHandler keeps one entry for each pair of class and id.
struct HandlerEntry {
  AEEventClass eventClass;
  AEEventID eventID;
  AEEventHandler handler;
};

// One dispatch in progress. The event pointer is borrowed from Dispatch's own parameter, which is
// why the frame must be popped before Dispatch returns.
struct Frame {
  int32_t token;
  AEEventSource source;
  AEReplyRoute route;
  const AppleEvent* event;  // the dispatched copy, alive while its handler runs
  bool suspended = false;
};

// A reply someone expects. The deadline is in ticks and has a meaning only when timed is set.
struct Waiter {
  AEReturnID returnID;
  bool timed;
  uint32_t deadline;
  AEReplyHandler handler;
};

// A queued event with the source its handler will see and the route for its reply; an empty route
// means nobody wants one.
struct Pending {
  AppleEvent event;
  AEReplyRoute route;
  AEEventSource source;
};

struct Manager {
  std::vector<HandlerEntry> handlers;
  std::vector<Frame> frames;            // events being handled, innermost last
  // Holds the route from suspension to resumption, since the frame may be gone by then.
  std::map<int32_t, AEReplyRoute> suspended;  // by dispatch token
  int32_t nextToken = 0;
  std::vector<Waiter> waiters;
  std::deque<Pending> pending;
  // Borrowed, not owned: the object must outlive its use here. While it is null, AESend answers
  // procNotFound for other processes.
  AETransport* transport = nullptr;
  AEInteractAllowed interaction = kAEInteractWithLocal;
};

// Created on first use, so it exists even when called during static initialization elsewhere. No
// lock guards the state, so calls must not overlap between threads.
Manager& M() {
  static Manager m;
  return m;
}

const AEEventHandler* FindHandler(AEEventClass c, AEEventID id) {
  const HandlerEntry* best = nullptr;
  int bestRank = 3;
  for (const HandlerEntry& h : M().handlers) {
    // The lowest rank wins whatever the installation order: the exact pair, then the class with
    // any id, then the entry with both wildcards. An entry with a wildcard class but a specific id
    // is not treated as a pattern.
    int rank = h.eventClass == c && h.eventID == id                  ? 0
               : h.eventClass == c && h.eventID == typeWildCard       ? 1
               : h.eventClass == typeWildCard && h.eventID == typeWildCard ? 2
                                                                       : 3;
    if (rank < bestRank) best = &h, bestRank = rank;
  }
  return best ? &best->handler : nullptr;
}

// The reply of an event: class 'aevt', id 'ansr', the event's return id
// and transaction id.
AppleEvent NewReplyFor(const AppleEvent& event) {
  AppleEvent reply;
  AECreateAppleEvent(kCoreEventClass, kAEAnswer, nullptr, AEReturnIDOf(event),
                     LongAttr(event, keyTransactionIDAttr, kAnyTransactionID), &reply);
  return reply;
}

void PutErrorNumber(AppleEvent& reply, OSErr err) {
  // An error number the handler wrote itself is kept, even if its return value differs.
  if (FindKey(reply.items, keyErrorNumber)) return;
  uint8_t b[4];
  bytes::PutHost32(b, uint32_t(int32_t(err)));
  AEDesc d;
  AECreateDesc(typeSInt32, b, 4, &d);
  PutKey(reply.items, keyErrorNumber, d);
}

// Ties a frame to a scope, so it is popped on an exception as well. Frames must nest strictly,
// because the destructor removes whichever is last.
class FrameScope {
 public:
  FrameScope(int32_t token, AEEventSource source, AEReplyRoute route, const AppleEvent& event) {
    M().frames.push_back({token, source, std::move(route), &event});
  }
  ~FrameScope() { M().frames.pop_back(); }
  FrameScope(const FrameScope&) = delete;
  FrameScope& operator=(const FrameScope&) = delete;
};

// Dispatches a copy of the event through the table with the given source.
// Answers the reply and whether the handler suspended the event; a
// suspended event's route waits for AEResumeTheCurrentEvent (which may come
// while the handler still runs).
AppleEvent Dispatch(AppleEvent event, AEEventSource source, AEReplyRoute route, bool* suspended) {
  // Tokens start at 1, which leaves 0 free to mean that an event was never dispatched. A forwarded
  // event gets a fresh token in place of the one it carried.
  const int32_t token = ++M().nextToken;
  PutLongAttr(event, kDispatchTokenAttr, token);
  PutShortAttr(event, keyEventSourceAttr, source);
  AppleEvent reply = NewReplyFor(event);
  OSErr err;
  bool wasSuspended;
  {
    FrameScope frame(token, source, route, event);
    const AEEventHandler* h = FindHandler(AEEventClassOf(event), AEEventIDOf(event));
    err = h ? (*h)(&event, &reply) : OSErr(errAEEventNotHandled);
    // Read inside the block, before the frame is popped. Nested dispatches have removed their
    // frames by now, so the last one is this event's.
    wasSuspended = M().frames.back().suspended;
  }
  if (err != noErr) PutErrorNumber(reply, err);
  *suspended = wasSuspended;
  return reply;
}

void SetSendAttributes(AppleEvent& e, AESendMode mode, int32_t timeOut) {
  PutLongAttr(e, keyReplyRequestedAttr, mode);
  PutLongAttr(e, keyTimeoutAttr, timeOut);
}

// The default timeout stands for 3600 ticks. The unsigned sum may wrap around; readers of the
// deadline take the signed difference to allow for that.
uint32_t DeadlineAfter(int32_t ticks) { return TickCount() + uint32_t(ticks == kAEDefaultTimeout ? 3600 : ticks); }

}  // namespace

OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandler handler) {
  if (!handler) return paramErr;
  for (HandlerEntry& h : M().handlers)
    if (h.eventClass == eventClass && h.eventID == eventID) {
      h.handler = std::move(handler);
      return noErr;
    }
  M().handlers.push_back({eventClass, eventID, std::move(handler)});
  return noErr;
}

OSErr AERemoveEventHandler(AEEventClass eventClass, AEEventID eventID) {
  auto& hs = M().handlers;
  auto it = std::find_if(hs.begin(), hs.end(),
                         [&](const HandlerEntry& h) { return h.eventClass == eventClass && h.eventID == eventID; });
  if (it == hs.end()) return errAEDescNotFound;
  hs.erase(it);
  return noErr;
}

// Leaves frames alone, since handlers may be running and their FrameScopes will still pop them.
// The token and return id counters go on too, so ids from before the reset are not handed out
// again at once.
void AEResetManager() {
  Manager& m = M();
  m.handlers.clear();
  m.suspended.clear();
  m.waiters.clear();
  m.pending.clear();
  m.transport = nullptr;
  m.interaction = kAEInteractWithLocal;
}

// Passes no route, so the reply reaches the caller only through the reply parameter. The result is
// the reply's error number, which may come from the handler's return value or from a parameter it
// set.
OSErr AEDispatchEvent(const AppleEvent* event, AppleEvent* reply) {
  if (!event || !reply) return paramErr;
  if (event->descriptorType != typeAppleEvent) return errAENotAEDesc;
  bool suspended;
  AppleEvent r = Dispatch(*event, kAEDirectCall, nullptr, &suspended);
  int32_t err = noErr;
  if (const AEDesc* e = FindKey(r.items, keyErrorNumber)) AEGetLong(*e, &err);
  *reply = std::move(r);
  return OSErr(err);
}

// ================================================================== sending

OSErr AESend(const AppleEvent* event, AppleEvent* reply, AESendMode sendMode, int16_t, int32_t timeOutInTicks, void*,
             void*) {
  if (!event) return paramErr;
  if (event->descriptorType != typeAppleEvent) return errAENotAEDesc;
  // The low two bits choose the reply mode. Other flags are dropped here and reach neither the
  // event's attributes nor the transport.
  const AESendMode mode = sendMode & 3;
  if (mode != kAENoReply && mode != kAEQueueReply && mode != kAEWaitReply) return errAEUnknownSendMode;
  if (reply) *reply = AEDesc{};
  // Works on a copy, as the caller's event is const and the send attributes must be added.
  AppleEvent sent = *event;
  SetSendAttributes(sent, mode, timeOutInTicks);
  const AEDesc* address = FindKey(sent.attributes, keyAddressAttr);
  if (!address || AEIsCurrentProcessAddress(*address)) {
    AEReplyRoute route;
    // Queues the answer as an event, which AEProcessPendingEvents later matches to a waiter. The
    // route is also given for kAEWaitReply, so a suspended event can still answer after this call
    // has returned.
    if (mode != kAENoReply) route = [](const AppleEvent& r) { AEPostEvent(r); };
    bool suspended;
    AppleEvent r = Dispatch(std::move(sent), kAEDirectCall, route, &suspended);
    // No answer exists yet. A waiting sender gets errAEReplyNotArrived instead of blocking, and
    // the route delivers the answer once the event is resumed.
    if (suspended) return mode == kAEWaitReply ? OSErr(errAEReplyNotArrived) : OSErr(noErr);
    if (mode == kAEWaitReply && reply) *reply = std::move(r);
    else if (mode == kAEQueueReply) route(r);
    // A handler's failure is not returned here; it travels as the error number in the reply.
    return noErr;
  }
  if (!M().transport) return procNotFound;
  AppleEvent r;
  OSErr err = M().transport->Send(sent, mode, timeOutInTicks, &r);
  if (err == noErr && mode == kAEWaitReply && reply) *reply = std::move(r);
  return err;
}

// Works only while the event's handler is running, because it looks for the token among the active
// frames. The event may be a copy, as the token travels with it.
OSErr AESuspendTheCurrentEvent(const AppleEvent* event) {
  if (!event) return paramErr;
  const int32_t token = LongAttr(*event, kDispatchTokenAttr, 0);
  for (Frame& f : M().frames)
    if (f.token == token) {
      // The route is stored on the first call only. Otherwise suspending again after a resume
      // within the same handler would bring the route back and allow a second reply.
      if (!f.suspended) M().suspended[token] = f.route;
      f.suspended = true;
      return noErr;
    }
  return errAECantSuspend;
}

OSErr AEResumeTheCurrentEvent(const AppleEvent* event, const AppleEvent* reply, int32_t dispatcher) {
  if (!event || !reply) return paramErr;
  auto it = M().suspended.find(LongAttr(*event, kDispatchTokenAttr, 0));
  if (it == M().suspended.end()) return errAECantSuspend;
  // The route is taken out before any handler or route runs, so resuming the same event twice
  // fails with errAECantSuspend instead of replying twice.
  AEReplyRoute route = std::move(it->second);
  M().suspended.erase(it);
  AppleEvent answer = *reply;
  // Standard dispatch looks the handler up again and lets it fill a copy of the reply; with other
  // dispatcher values the given reply goes out as it is.
  if (dispatcher == kAEUseStandardDispatch) {
    const AEEventHandler* h = FindHandler(AEEventClassOf(*event), AEEventIDOf(*event));
    OSErr err = h ? (*h)(event, &answer) : OSErr(errAEEventNotHandled);
    if (err != noErr) PutErrorNumber(answer, err);
  }
  if (route) route(answer);
  return noErr;
}

OSErr AESetInteractionAllowed(AEInteractAllowed level) {
  M().interaction = level;
  return noErr;
}

// Answers the innermost event being handled, with its token, so the copy can be used to suspend
// it. Outside a dispatch the result is a blank descriptor and still noErr.
OSErr AEGetTheCurrentEvent(AppleEvent* event) {
  if (!event) return paramErr;
  *event = M().frames.empty() ? AppleEvent{} : *M().frames.back().event;
  return noErr;
}

// Decides by the source of the innermost event. Code outside a handler and events from this
// process may always interact; local ones need at least kAEInteractWithLocal and others
// kAEInteractWithAll. The comparisons rely on the levels being ordered from strict to open.
OSErr AEInteractWithUser(int32_t, void*, void*) {
  if (M().frames.empty()) return noErr;
  const AEEventSource source = M().frames.back().source;
  if (source == kAEDirectCall || source == kAESameProcess) return noErr;
  if (source == kAELocalProcess && M().interaction >= kAEInteractWithLocal) return noErr;
  if (M().interaction >= kAEInteractWithAll) return noErr;
  return errAENoUserInteraction;
}

// =============================================================== transports

void AESetTransport(AETransport* transport) { M().transport = transport; }

void AEReceiveEvent(AppleEvent event, AEReplyRoute route) {
  M().pending.push_back({std::move(event), std::move(route), kAELocalProcess});
}

void AEPostEvent(AppleEvent event) { M().pending.push_back({std::move(event), nullptr, kAESameProcess}); }

bool AEProcessPendingEvents() {
  bool worked = false;
  // Only the events present now: a handler may post further ones, which wait
  // for the next pass.
  size_t n = M().pending.size();
  // The empty test is needed as well as the count, since a handler may process the queue itself or
  // reset the manager.
  while (n-- > 0 && !M().pending.empty()) {
    // Removed from the queue before it is dispatched, so a nested pass started by the handler does
    // not run it again.
    Pending p = std::move(M().pending.front());
    M().pending.pop_front();
    worked = true;
    // Answers go to the waiters, not to the handler table; one that nobody expects is dropped.
    if (AEEventClassOf(p.event) == kCoreEventClass && AEEventIDOf(p.event) == kAEAnswer) {
      AEDeliverReply(p.event);
      continue;
    }
    bool suspended;
    AppleEvent reply = Dispatch(std::move(p.event), p.source, p.route, &suspended);
    // A suspended event is skipped because AEResumeTheCurrentEvent calls its route, perhaps
    // already during the handler.
    if (!suspended && p.route) p.route(reply);
  }
  const size_t before = M().waiters.size();
  AECheckReplyTimeouts();
  return worked || M().waiters.size() != before;
}

// Tells how long a caller may sleep: 0 when events are queued or a deadline has passed, and
// 0xFFFFFFFF when no timed waiter exists.
uint32_t AETicksUntilWork(uint32_t now) {
  if (!M().pending.empty()) return 0;
  uint32_t ticks = 0xFFFFFFFF;
  for (const Waiter& w : M().waiters) {
    if (!w.timed) continue;
    // The signed difference stays right when the tick counter wraps: with now at 0xFFFFFFFB and a
    // deadline of 5, it is 10 ticks.
    const int32_t left = int32_t(w.deadline - now);
    ticks = std::min(ticks, left <= 0 ? 0u : uint32_t(left));
  }
  return ticks;
}

// =========================================================== reply dispatch

OSErr AEExpectReply(AEReturnID returnID, int32_t timeOutInTicks, AEReplyHandler handler) {
  if (!handler) return paramErr;
  // Keeps one waiter for each return id. The replaced waiter's handler is not called.
  AECancelExpectedReply(returnID);
  M().waiters.push_back({returnID, timeOutInTicks != kNoTimeOut, DeadlineAfter(timeOutInTicks), std::move(handler)});
  return noErr;
}

void AECancelExpectedReply(AEReturnID returnID) {
  auto& ws = M().waiters;
  ws.erase(std::remove_if(ws.begin(), ws.end(), [&](const Waiter& w) { return w.returnID == returnID; }), ws.end());
}

int32_t AECountExpectedReplies() { return int32_t(M().waiters.size()); }

bool AEIsReplyExpected(AEReturnID returnID) {
  for (const Waiter& w : M().waiters)
    if (w.returnID == returnID) return true;
  return false;
}

bool AEDeliverReply(const AppleEvent& reply) {
  const AEReturnID id = AEReturnIDOf(reply);
  auto& ws = M().waiters;
  auto it = std::find_if(ws.begin(), ws.end(), [&](const Waiter& w) { return w.returnID == id; });
  if (it == ws.end()) return false;
  // Moved out and erased before the call, because the handler may add or cancel waiters and so
  // invalidate the iterator. It also makes each waiter fire once.
  AEReplyHandler handler = std::move(it->handler);
  ws.erase(it);
  handler(reply);
  return true;
}

// Gives each overdue waiter a made-up answer with errAETimeout, so its handler sees the same form
// as for a real reply. The search starts afresh after each call, as the handler may have changed
// the list.
void AECheckReplyTimeouts() {
  const uint32_t now = TickCount();
  for (;;) {
    auto& ws = M().waiters;
    auto it = std::find_if(ws.begin(), ws.end(),
                           [&](const Waiter& w) { return w.timed && int32_t(now - w.deadline) >= 0; });
    if (it == ws.end()) return;
    AppleEvent reply;
    AECreateAppleEvent(kCoreEventClass, kAEAnswer, nullptr, it->returnID, kAnyTransactionID, &reply);
    PutErrorNumber(reply, errAETimeout);
    AEReplyHandler handler = std::move(it->handler);
    ws.erase(it);
    handler(reply);
  }
}

// =============================================================== flattening

namespace {

// Limits the recursion of Unflatten, so deeply nested input cannot exhaust the stack.
constexpr int kMaxDepth = 16;
// The smallest flattened descriptor: type, length, two counts.
constexpr size_t kMinFlat = 16;

// Writes type, length, data, then the items and the attributes, each as a count followed by key
// and descriptor pairs. The headers are big-endian, but data bytes are copied as stored. A long
// without items takes 4 + 4 + 4 + 4 + 4 = 20 bytes.
void Flatten(const AEDesc& d, std::vector<uint8_t>& out) {
  auto put32 = [&out](uint32_t v) {
    uint8_t b[4];
    bytes::PutBE32(b, v);
    out.insert(out.end(), b, b + 4);
  };
  put32(d.descriptorType);
  put32(uint32_t(d.data.size()));
  out.insert(out.end(), d.data.begin(), d.data.end());
  for (const auto* keyed : {&d.items, &d.attributes}) {
    put32(uint32_t(keyed->size()));
    for (const AEKeyDesc& k : *keyed) {
      put32(k.descKey);
      Flatten(k.descContent, out);
    }
  }
}

// Keeps pos at or below the size of b, so the subtractions cannot wrap; whoever moves pos must
// check Left first.
struct Reader {
  std::span<const uint8_t> b;
  size_t pos = 0;
  bool Get32(uint32_t* v) {
    if (b.size() - pos < 4) return false;
    *v = bytes::GetBE32(b.data() + pos);
    pos += 4;
    return true;
  }
  size_t Left() const { return b.size() - pos; }
};

// Mirrors Flatten field by field, so the two must change together. On false, d may be partly
// filled.
bool Unflatten(Reader& r, AEDesc& d, int depth) {
  if (depth > kMaxDepth) return false;
  uint32_t type, n;
  if (!r.Get32(&type) || !r.Get32(&n) || n > r.Left()) return false;
  d.descriptorType = type;
  d.data.assign(r.b.begin() + r.pos, r.b.begin() + r.pos + n);
  r.pos += n;
  for (auto* keyed : {&d.items, &d.attributes}) {
    uint32_t count;
    // Each entry needs a key and a smallest descriptor, 20 bytes in all, so 100 bytes left allow
    // at most 5 entries. Without this test a false count could make resize ask for a huge amount
    // of memory.
    if (!r.Get32(&count) || count > r.Left() / (4 + kMinFlat)) return false;
    keyed->resize(count);
    for (AEKeyDesc& k : *keyed)
      if (!r.Get32(&k.descKey) || !Unflatten(r, k.descContent, depth + 1)) return false;
  }
  return true;
}

}  // namespace

std::vector<uint8_t> AEFlattenDesc(const AEDesc& desc) {
  std::vector<uint8_t> out;
  Flatten(desc, out);
  return out;
}

OSErr AEUnflattenDesc(std::span<const uint8_t> bytes, AEDesc* result) {
  if (!result) return paramErr;
  Reader r{bytes};
  AEDesc d;
  // Bytes left over after the outermost descriptor are an error too. Reading into a local keeps
  // result unchanged on failure.
  if (!Unflatten(r, d, 0) || r.Left() != 0) return errAENotAEDesc;
  *result = std::move(d);
  return noErr;
}
