// Property access by tag and the one value converter.
#include "converter/objectdb/NeoPersist.h"
#include "converter/objectdb/NeoString.h"

#include <cerrno>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Both ends of a conversion pass this gate first, so the later switches can let their default
// branch stand for the one or two listed types they do not name. A type added here needs its own
// handling in each of those switches.
bool IsConvertible(OSType type) {
  switch (type) {
    case kNeoBooleanType:
    case kNeoShortType:
    case kNeoLongType:
    case kNeoFloatType:
    case kNeoDoubleType:
    case kNeoExtendedType:
    case kNeoNativeStringType:
    case kNeoCStringType:
      return true;
    default:
      return false;
  }
}

bool IsText(OSType type) { return type == kNeoNativeStringType || type == kNeoCStringType; }
bool IsReal(OSType type) { return type == kNeoFloatType || type == kNeoDoubleType || type == kNeoExtendedType; }

// Truncation toward zero to 32 bits; a value outside the range (or NaN)
// gives the integer-indefinite value 0x80000000, as the processor does.
int32_t TruncToLong(double v) {
  // The limits are exclusive and one step wider below, because the fraction is dropped:
  // -2147483648.9 still gives -2147483648, and 2147483647.9 gives 2147483647. The test is written
  // as a negation so that NaN, which fails both comparisons, also ends here instead of in a cast
  // that C++ leaves undefined.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return int32_t(v);
}

// To single precision; beyond its range the result is the infinity of the sign.
float ToFloat(double v) {
  // Casting a finite double that is beyond the float range is undefined in C++, so that case is
  // answered by hand: 1e39 becomes infinity. Infinities and NaN pass through the cast below
  // unchanged.
  if (std::isfinite(v) && std::fabs(v) > double(FLT_MAX)) return v > 0 ? INFINITY : -INFINITY;
  return float(v);
}

// The text of a 'TEXT' or 'text' source as a zero-terminated string.
void SourceText(const void* source, OSType type, char out[256]) {
  // The first byte is the length, so at most 255 characters follow and the added zero still fits
  // the 256 bytes of the output.
  if (type == kNeoNativeStringType) {
    const auto* p = static_cast<const uint8_t*>(source);
    std::memcpy(out, p + 1, p[0]);
    out[p[0]] = 0;
  } else {
    // strncpy writes no terminator when the source has 255 characters or more, hence the zero set
    // by hand. A C string of 300 characters is cut to its first 255.
    std::strncpy(out, static_cast<const char*>(source), 255);
    out[255] = 0;
  }
}

// Stores a zero-terminated text as the destination text type.
void StoreText(const char* text, void* destination, OSType type) {
  size_t n = std::strlen(text);
  if (type == kNeoNativeStringType) {
    // The length byte cannot count beyond 255, so a longer text would otherwise store a wrapped
    // length.
    if (n > 255) n = 255;
    auto* p = static_cast<uint8_t*>(destination);
    p[0] = uint8_t(n);
    std::memcpy(p + 1, text, n);
  } else {
    // The terminating zero is copied too. No size is passed in, so the destination must have room
    // for the text plus one byte.
    std::memcpy(destination, text, n + 1);
  }
}

// The source value as a double, and whether it is an integer type.
double NumberOf(const void* source, OSType type) {
  // The values are read with memcpy, so the source needs no alignment. Boolean and text sources
  // must be branched off by the caller: they would fall into the default, which reads eight bytes.
  // A 32-bit integer fits a double exactly, so nothing is lost on the way through.
  switch (type) {
    case kNeoShortType: { int16_t v; std::memcpy(&v, source, 2); return v; }
    case kNeoLongType: { int32_t v; std::memcpy(&v, source, 4); return v; }
    case kNeoFloatType: { float v; std::memcpy(&v, source, 4); return v; }
    default: { double v; std::memcpy(&v, source, 8); return v; }
  }
}

// Formats a number as the converter's texts do: "%e" for reals, decimal
// for integers (the 32-bit value, whatever the width of `long`).
void FormatNumber(const void* source, OSType type, char out[64]) {
  // "%e" keeps six decimals, so a real does not survive a trip through text unchanged: 0.123456789
  // becomes "1.234568e-01". The longest result is well below 64 bytes.
  switch (type) {
    case kNeoShortType: { int16_t v; std::memcpy(&v, source, 2); std::snprintf(out, 64, "%d", int(v)); break; }
    case kNeoLongType: { int32_t v; std::memcpy(&v, source, 4); std::snprintf(out, 64, "%" PRId32, v); break; }
    case kNeoFloatType: { float v; std::memcpy(&v, source, 4); std::snprintf(out, 64, "%e", double(v)); break; }
    case kNeoDoubleType: { double v; std::memcpy(&v, source, 8); std::snprintf(out, 64, "%e", v); break; }
    default: { double v; std::memcpy(&v, source, 8); std::snprintf(out, 64, "%Le", static_cast<long double>(v)); break; }
  }
}

// Scans a number from text into the destination type; a text without a
// number leaves the destination as it was. Integers wrap to their width.
void ScanNumber(const char* text, void* destination, OSType type) {
  char* end = nullptr;
  switch (type) {
    case kNeoShortType:
    case kNeoLongType: {
      errno = 0;
      long long v = std::strtoll(text, &end, 10);
      // No digits were found, so the destination keeps its old value. NeoConvertValue returns
      // noErr in this case as well, so the destination should hold a meaningful value before the
      // call.
      if (end == text) return;
      if (type == kNeoShortType) {
        // Only the low 16 bits are kept: the text "70000" is stored as 70000 - 65536 = 4464.
        int16_t s = int16_t(uint16_t(uint64_t(v)));
        std::memcpy(destination, &s, 2);
      } else {
        int32_t l = int32_t(uint32_t(uint64_t(v)));
        std::memcpy(destination, &l, 4);
      }
      return;
    }
    case kNeoFloatType: {
      // Scanning straight to single precision rounds the decimal text once, not first to double
      // and then to float.
      float v = std::strtof(text, &end);
      if (end != text) std::memcpy(destination, &v, 4);
      return;
    }
    case kNeoDoubleType: {
      double v = std::strtod(text, &end);
      if (end != text) std::memcpy(destination, &v, 8);
      return;
    }
    default: {
      long double v = std::strtold(text, &end);
      if (end == text) return;
      // Where long double is wider than double, a finite value may exceed DBL_MAX; it is turned
      // into an infinity because the plain cast would be undefined.
      double d = (std::isfinite(v) && std::fabs(v) > static_cast<long double>(DBL_MAX)) ? (v > 0 ? INFINITY : -INFINITY) : double(v);
      std::memcpy(destination, &d, 8);
      return;
    }
  }
}

// The whole text must equal one of the five words. For C strings the match is exact, so "True",
// "2" and "1.000000e+00" are all false, although the number 1.0 converts to true.
bool TextIsTrue(const void* source, OSType type) {
  static const char* const kTrue[] = {"TRUE", "true", "T", "t", "1"};
  for (const char* word : kTrue) {
    if (type == kNeoNativeStringType) {
      CNeoString s(static_cast<ConstStr255Param>(source));
      CNeoString w;
      w.setCString(word);
      if (s == w) return true;
    } else if (std::strcmp(static_cast<const char*>(source), word) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Equal types are copied as they are; otherwise the destination type picks the branch and the
// source type the way the value is read. Neither buffer comes with a size: the caller provides 1,
// 2, 4 or 8 bytes for the plain types and room for the whole text for the text types. A type that
// is not convertible returns an error before the destination is touched.
OSErr NeoConvertValue(const void* source, OSType sourceType, void* destination, OSType destinationType) {
  if (!IsConvertible(destinationType) || !IsConvertible(sourceType)) return kNeoConversionError;

  if (sourceType == destinationType) {
    switch (sourceType) {
      case kNeoBooleanType: std::memcpy(destination, source, 1); break;
      case kNeoShortType: std::memcpy(destination, source, 2); break;
      case kNeoLongType:
      case kNeoFloatType: std::memcpy(destination, source, 4); break;
      case kNeoDoubleType:
      case kNeoExtendedType: std::memcpy(destination, source, 8); break;
      case kNeoNativeStringType:
        // The extra byte is the length byte itself. Text is moved with memmove, so source and
        // destination may overlap.
        std::memmove(destination, source, size_t(static_cast<const uint8_t*>(source)[0]) + 1);
        break;
      default:
        // A C string copied to its own type keeps its full length; the cut at 255 characters
        // applies only when the text passes through SourceText.
        std::memmove(destination, source, std::strlen(static_cast<const char*>(source)) + 1);
        break;
    }
    return noErr;
  }

  switch (destinationType) {
    case kNeoBooleanType: {
      // Reals are tested before any truncation, so 0.4 is true, and so is NaN, since it differs
      // from 0.0.
      bool b;
      if (IsText(sourceType))
        b = TextIsTrue(source, sourceType);
      else if (sourceType == kNeoShortType || sourceType == kNeoLongType)
        b = NumberOf(source, sourceType) != 0;
      else
        b = NumberOf(source, sourceType) != 0.0;
      *static_cast<uint8_t*>(destination) = b ? 1 : 0;
      return noErr;
    }
    case kNeoShortType:
    case kNeoLongType: {
      // The integer scan stops at the first character that is not a digit: "3.9" gives 3 and "1e3"
      // gives 1. The text "TRUE" holds no number and leaves the destination alone, while a Boolean
      // source gives 1.
      if (IsText(sourceType)) {
        char text[256];
        SourceText(source, sourceType, text);
        ScanNumber(text, destination, destinationType);
        return noErr;
      }
      int32_t v;
      // Boolean has to be tested before NumberOf is reached, which would read eight bytes from a
      // one-byte value.
      if (sourceType == kNeoBooleanType)
        v = *static_cast<const uint8_t*>(source) ? 1 : 0;
      else if (IsReal(sourceType))
        v = TruncToLong(NumberOf(source, sourceType));
      else
        v = int32_t(NumberOf(source, sourceType));
      if (destinationType == kNeoShortType) {
        // A short takes the low 16 bits of the 32-bit result: 70000 gives 4464, and a real out of
        // range, such as 1e10, first becomes 0x80000000 and then 0.
        int16_t s = int16_t(uint16_t(uint32_t(v)));
        std::memcpy(destination, &s, 2);
      } else {
        std::memcpy(destination, &v, 4);
      }
      return noErr;
    }
    case kNeoFloatType:
    case kNeoDoubleType:
    case kNeoExtendedType: {
      if (IsText(sourceType)) {
        char text[256];
        SourceText(source, sourceType, text);
        ScanNumber(text, destination, destinationType);
        return noErr;
      }
      double v = sourceType == kNeoBooleanType ? (*static_cast<const uint8_t*>(source) ? 1.0 : 0.0)
                                               : NumberOf(source, sourceType);
      if (destinationType == kNeoFloatType) {
        float f = ToFloat(v);
        std::memcpy(destination, &f, 4);
      } else {
        // Double and extended values are both held as eight-byte doubles, so one copy serves both.
        std::memcpy(destination, &v, 8);
      }
      return noErr;
    }
    default: {  // 'TEXT' or 'text'
      // Large enough for each source: at most 255 characters plus the zero from SourceText, or
      // fewer than 64 from FormatNumber. The long -5 becomes "-5", stored as a native string with
      // the length byte 2.
      char text[256];
      if (IsText(sourceType)) {
        SourceText(source, sourceType, text);
      } else if (sourceType == kNeoBooleanType) {
        std::strcpy(text, *static_cast<const uint8_t*>(source) ? "TRUE" : "FALSE");
      } else {
        char number[64];
        FormatNumber(source, sourceType, number);
        std::strcpy(text, number);
      }
      StoreText(text, destination, destinationType);
      return noErr;
    }
  }
}

// ---------------------------------------------------------------------------
// Properties of every persistent object

namespace {
constexpr NeoTag kIDTag = FourCharCode("ID  ");
}

// Each case puts the field into `local` in the field's own type and notes that type in `own`; the
// single conversion at the end then serves any requested type. An ID of 42 asked for as a native
// string gives a length byte of 2 and "42". A new case must call one of the three helpers, since
// `own` has no value before that, or return by itself as the parent case does.
OSErr CNeoPersist::getValue(NeoTag tag, OSType type, void* value) const {
  OSType own;
  uint8_t local[8] = {};
  auto putLong = [&](int32_t v) { own = kNeoLongType; std::memcpy(local, &v, 4); };
  auto putShort = [&](int16_t v) { own = kNeoShortType; std::memcpy(local, &v, 2); };
  auto putBool = [&](bool v) { own = kNeoBooleanType; local[0] = v ? 1 : 0; };
  switch (tag) {
    case kIDTag: putLong(fID); break;
    // The converter has no unsigned type, so a mark of 0x80000000 or above is answered as a
    // negative number.
    case FourCharCode("mark"): putLong(int32_t(fMark)); break;
    case FourCharCode(">Pvr"): putLong(fVersion); break;
    case FourCharCode(">Pfl"): putShort(int16_t(getFlagsWord())); break;
    case FourCharCode(">Pdy"): putShort(fDirty); break;
    case FourCharCode(">Prc"): putShort(int16_t(fRefCnt)); break;
    case FourCharCode(">Plf"): putBool(fLeaf); break;
    case FourCharCode(">Prt"): putBool(fRoot); break;
    case FourCharCode(">Ptm"): putBool(fTemporary); break;
    case FourCharCode(">Plo"): putBool(fLockState == 1); break;
    case FourCharCode(">Pbz"): putBool(fBusy); break;
    case FourCharCode(">Pb1"): putBool(fUserFlag1); break;
    case FourCharCode(">Pb2"): putBool(fUserFlag2); break;
    case FourCharCode(">Pb3"): putBool(fUserFlag3); break;
    case FourCharCode(">Ppr"):
      // An address is answered only as itself.
      if (type != kNeoPointerType) return kNeoConversionError;
      *static_cast<CNeoPersist**>(value) = fParent;
      return noErr;
    default:
      NEO_ASSERT(false);
      return kNeoConversionError;
  }
  return NeoConvertValue(local, own, value, type);
}

// The ID is the one property that can be set here; any other tag raises. A text without a number
// returns noErr and leaves the ID as it was, and a type that cannot be converted returns the error
// with the ID unchanged.
OSErr CNeoPersist::setValue(NeoTag tag, OSType type, const void* value) {
  NEO_ASSERT(tag == kIDTag);
  if (type == kNeoLongType) {
    std::memcpy(&fID, value, 4);
    return noErr;
  }
  return NeoConvertValue(value, type, &fID, kNeoLongType);
}
