// Crossing the Java native interface: Java strings come in as the virtual
// machine's modified UTF-8 bytes and are released at once; every result of
// the virtual machine is checked, and a failure returns the neutral result at
// once, leaving the pending exception for Java. Every array read is bounded by
// the array's length, and only valid modified UTF-8 goes to NewStringUTF.
#pragma once

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/krnLib/Cypher.h"

namespace krn {

// The bytes of a Java string (modified UTF-8), held for a scope. A null
// string reads as the empty text; `failed` is true when the virtual machine
// could not give the bytes (an exception is then pending).
class JavaText {
 public:
  JavaText(JNIEnv* env, jstring s);
  JavaText(const JavaText&) = delete;
  JavaText& operator=(const JavaText&) = delete;
  ~JavaText();
  bool failed() const { return fFailed; }
  bool isNull() const { return fNull; }
  const char* c_str() const { return fChars ? fChars : ""; }
  size_t size() const;

 private:
  JNIEnv* fEnv;
  jstring fString;
  const char* fChars = nullptr;
  bool fNull = false;
  bool fFailed = false;
};

// The modified UTF-8 bytes of a Java string copied straight into a buffer
// that is wiped when freed (the virtual machine makes no copy of its own, as
// GetStringUTFChars would, which it frees unwiped). A null string reads as
// the empty text; false when the virtual machine failed.
bool readSecretText(JNIEnv* env, jstring s, SecretBytes& out);

// The bytes as valid modified UTF-8: an incomplete character at the end is
// dropped and any other byte that starts no valid character (a 0 byte
// included) becomes U+FFFD. Valid texts are unchanged.
std::string validModifiedUtf8(const uint8_t* bytes, size_t n);
// Modified UTF-8 turned into UTF-8 (surrogate pairs joined); false for a text
// that holds U+0000.
bool modifiedToUtf8(const char* text, std::string& out);

// A new Java string of the bytes (made valid first, in a buffer that is
// wiped when freed, as the bytes may be a password); null on failure.
jstring newJavaString(JNIEnv* env, const uint8_t* bytes, size_t n);
inline jstring newJavaString(JNIEnv* env, const std::string& s) {
  return newJavaString(env, reinterpret_cast<const uint8_t*>(s.data()), s.size());
}
// The array's bytes, up to its first 0 byte when `toZero` (all of them when it
// has none); false when the virtual machine failed.
bool readBytes(JNIEnv* env, jbyteArray array, bool toZero, SecretBytes& out);
// A new Java array of the bytes followed by one 0 byte; null on failure.
jbyteArray newZeroEndedArray(JNIEnv* env, const SecretBytes& bytes);

}  // namespace krn
