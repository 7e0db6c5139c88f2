// Apple-event descriptors: a type code and the bytes of one value. Scripting
// properties are read into and set from descriptors; numbers are held in
// host order, text as its Mac Roman characters without a length byte.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <vector>

using DescType = OSType;
using AEKeyword = OSType;

inline constexpr DescType typeNull = FourCharCode("null");
inline constexpr DescType typeBoolean = FourCharCode("bool");
inline constexpr DescType typeSInt16 = FourCharCode("shor");
inline constexpr DescType typeSInt32 = FourCharCode("long");
inline constexpr DescType typeIEEE64BitFloatingPoint = FourCharCode("doub");
inline constexpr DescType typeChar = FourCharCode("TEXT");
inline constexpr DescType typeType = FourCharCode("type");

struct AEDesc {
  DescType descriptorType = typeNull;
  std::vector<uint8_t> data;
};

// A descriptor of the given type holding a copy of `size` bytes (none when
// data is null and size is 0); paramErr for a negative size or null data
// with a size.
OSErr AECreateDesc(DescType type, const void* data, Size size, AEDesc* result);
// Back to the null descriptor.
OSErr AEDisposeDesc(AEDesc* desc);
Size AEGetDescDataSize(const AEDesc* desc);
// Copies at most maximumSize bytes of the data into buffer.
OSErr AEGetDescData(const AEDesc* desc, void* buffer, Size maximumSize);

// Typed descriptors.
OSErr AECreateBooleanDesc(bool value, AEDesc* result);
OSErr AECreateShortDesc(int16_t value, AEDesc* result);
OSErr AECreateLongDesc(int32_t value, AEDesc* result);
// Text descriptor from a length-prefixed string.
OSErr AECreateTextDesc(ConstStr255Param text, AEDesc* result);

// Reads a 32-bit integer from a 'shor', 'long' or decimal 'TEXT' descriptor;
// errAECoercionFail for any other type, a wrong data size or text that is no
// decimal number.
OSErr AEGetLong(const AEDesc& desc, int32_t* value);
// Reads a 'TEXT' descriptor into a length-prefixed string of at most
// maxLength (0 .. 255) characters, cut when longer; errAECoercionFail for
// any other type.
OSErr AEGetPString(const AEDesc& desc, StringPtr text, int16_t maxLength = 255);
