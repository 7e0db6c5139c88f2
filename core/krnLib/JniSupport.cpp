/*
 * Moves text and bytes between Java and native buffers. Incoming strings are either borrowed from
 * the virtual machine for a scope or, for secrets, copied into a wiped buffer; incoming arrays are
 * copied and can be cut at their first 0. Outgoing text first passes a validity filter, since
 * NewStringUTF requires valid modified UTF-8 that ends in a 0. A null string or array reads as
 * empty, so callers that must tell null from empty have to check before they call. After a failure
 * an exception is pending, and the caller should return without further JNI work.
 */
#include "core/krnLib/JniSupport.h"

#include <cstring>
#include <iterator>

namespace krn {

JavaText::JavaText(JNIEnv* env, jstring s) : fEnv(env), fString(s) {
  if (!s) {
    fNull = true;
    return;
  }
  fChars = env->GetStringUTFChars(s, nullptr);
  fFailed = fChars == nullptr;
}

JavaText::~JavaText() {
  // The release goes through the stored JNIEnv, which belongs to one thread, so the object must
  // end on the thread and within the native call that made it.
  if (fChars) fEnv->ReleaseStringUTFChars(fString, fChars);
}

// strlen finds the full length because modified UTF-8 writes U+0000 as C0 80, so the first 0 byte
// is the terminator.
size_t JavaText::size() const { return fChars ? std::strlen(fChars) : 0; }

namespace {

bool isTrail(uint8_t b) { return (b & 0xC0) == 0x80; }

// Length of the valid modified UTF-8 character at p (0 when none), or -1
// when the bytes end inside what would be a valid character.
int validChar(const uint8_t* p, size_t left) {
  uint8_t b = p[0];
  if (b >= 0x01 && b <= 0x7F) return 1;
  // C1, and C0 before anything but 80, would be overlong forms and are refused.
  if (b == 0xC0 || (b >= 0xC2 && b <= 0xDF)) {
    if (left < 2) return -1;
    if (!isTrail(p[1])) return 0;
    return b == 0xC0 && p[1] != 0x80 ? 0 : 2;  // C0 80 is U+0000
  }
  // The second byte is checked before the third is missed: E2 82 at the end is incomplete (-1),
  // but E2 41 is invalid (0). Surrogates (ED A0 to ED BF) pass, as modified UTF-8 builds
  // characters above U+FFFF from them.
  if (b >= 0xE0 && b <= 0xEF) {
    if (left < 2) return -1;
    if (!isTrail(p[1]) || (b == 0xE0 && p[1] < 0xA0)) return 0;
    if (left < 3) return -1;
    return isTrail(p[2]) ? 3 : 0;
  }
  // This covers 0, stray trail bytes and F0 upwards. A 4-byte UTF-8 character such as F0 9F 98 80
  // therefore becomes four replacements in appendValid.
  return 0;
}

template <class Text>
void appendValid(const uint8_t* bytes, size_t n, Text& out) {
  static constexpr uint8_t kReplacement[] = {0xEF, 0xBF, 0xBD};
  out.reserve(out.size() + n);
  for (size_t i = 0; i < n;) {
    int len = validChar(bytes + i, n - i);
    if (len < 0) break;  // an incomplete character at the end
    if (len == 0) {
      out.insert(out.end(), std::begin(kReplacement), std::end(kReplacement));
      // Only one byte is skipped, so a valid character right behind a bad byte is still found.
      ++i;
      continue;
    }
    out.insert(out.end(), bytes + i, bytes + i + len);
    i += size_t(len);
  }
}

}  // namespace

std::string validModifiedUtf8(const uint8_t* bytes, size_t n) {
  std::string out;
  appendValid(bytes, n, out);
  return out;
}

bool readSecretText(JNIEnv* env, jstring s, SecretBytes& out) {
  out.clear();
  if (!s) return true;
  jsize chars = env->GetStringLength(s);
  jsize bytes = env->GetStringUTFLength(s);
  if (env->ExceptionCheck()) return false;
  // The region is written with a terminating 0 after its bytes.
  out.assign(size_t(bytes > 0 ? bytes : 0) + 1, 0);
  // The region is counted in UTF-16 units while the buffer is sized in bytes: "ä" is 1 unit but 2
  // bytes. Mixing up the two lengths would cut the text or overrun the buffer.
  if (chars > 0) env->GetStringUTFRegion(s, 0, chars, reinterpret_cast<char*>(out.data()));
  if (env->ExceptionCheck()) return false;
  out.resize(size_t(bytes > 0 ? bytes : 0));
  return true;
}

bool modifiedToUtf8(const char* text, std::string& out) {
  out.clear();
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  size_t n = std::strlen(text);
  for (size_t i = 0; i < n;) {
    if (p[i] == 0xC0 && i + 1 < n && p[i + 1] == 0x80) return false;  // U+0000
    // A surrogate pair (two 3-byte characters) becomes one 4-byte character.
    if (i + 5 < n && p[i] == 0xED && (p[i + 1] & 0xF0) == 0xA0 && p[i + 3] == 0xED && (p[i + 4] & 0xF0) == 0xB0) {
      // Example: ED A0 BD ED B8 80 gives hi 0x3D and lo 0x200, so cp is 0x10000 + 0xF400 + 0x200 =
      // 0x1F600, written as F0 9F 98 80.
      uint32_t hi = ((p[i + 1] & 0x0F) << 6) | (p[i + 2] & 0x3F);
      uint32_t lo = ((p[i + 4] & 0x0F) << 6) | (p[i + 5] & 0x3F);
      uint32_t cp = 0x10000 + (hi << 10) + lo;
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
      i += 6;
      continue;
    }
    // Everything else is copied byte by byte, an unpaired surrogate included.
    out += char(p[i++]);
  }
  return true;
}

jstring newJavaString(JNIEnv* env, const uint8_t* bytes, size_t n) {
  SecretBytes valid;
  appendValid(bytes, n, valid);
  // NewStringUTF stops at the first 0. This is the only one in the buffer, because appendValid has
  // replaced any 0 byte of the input.
  valid.push_back(0);
  return env->NewStringUTF(reinterpret_cast<const char*>(valid.data()));
}

bool readBytes(JNIEnv* env, jbyteArray array, bool toZero, SecretBytes& out) {
  out.clear();
  if (!array) return true;
  jsize n = env->GetArrayLength(array);
  // The whole array is copied before the cut, so this buffer is a wiped one too.
  SecretBytes all(size_t(n > 0 ? n : 0));
  if (n > 0) env->GetByteArrayRegion(array, 0, n, reinterpret_cast<jbyte*>(all.data()));
  if (env->ExceptionCheck()) return false;
  size_t end = all.size();
  if (toZero) {
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] == 0) {
        end = i;
        break;
      }
    }
  }
  out.assign(all.begin(), all.begin() + std::ptrdiff_t(end));
  return true;
}

jbyteArray newZeroEndedArray(JNIEnv* env, const SecretBytes& bytes) {
  jbyteArray array = env->NewByteArray(jsize(bytes.size() + 1));
  if (!array) return nullptr;
  // The bytes and their 0 are joined first, so a single call fills the array, in a buffer that is
  // wiped when freed.
  SecretBytes withZero(bytes);
  withZero.push_back(0);
  env->SetByteArrayRegion(array, 0, jsize(withZero.size()), reinterpret_cast<const jbyte*>(withZero.data()));
  if (env->ExceptionCheck()) return nullptr;
  return array;
}

}  // namespace krn
