// com.norvco.core.util.jni.NativeChecksum: one KrnDigest per handle.
#include <jni.h>

#include <cstring>
#include <memory>

#include "core/krnLib/HandleTable.h"
#include "core/krnLib/JniSupport.h"
#include "core/krnLib/KrnDigest.h"

namespace {

// Every call but open and close finds its object anew through this lookup. The result must be
// tested before use, because a handle that yields no object tests false; the call then does
// nothing, or returns null or false.
krn::Held<KrnDigest> digest(jint handle) { return krn::hold<KrnDigest>(handle, HandleClass::kChecksum); }

// The text must be non-null and end in a 0, as its length is taken with strlen. The Java string
// gets its own copy, so it does not depend on the digest's buffer afterwards.
jstring textOf(JNIEnv* env, const char* text) {
  return krn::newJavaString(env, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

}  // namespace

// Overloaded natives carry their argument types after a double underscore, as JNI requires:
// update__IJ is update(int, long). A changed Java signature needs the matching name here, or the
// virtual machine does not find the function.
#define CHECKSUM(name) Java_com_norvco_core_util_jni_NativeChecksum_##name

extern "C" {

JNIEXPORT jint JNICALL CHECKSUM(open)(JNIEnv*, jclass) {
  return krn::openHandle(HandleClass::kChecksum, std::make_shared<KrnDigest>());
}

JNIEXPORT void JNICALL CHECKSUM(close)(JNIEnv*, jclass, jint handle) {
  krn::closeHandle(handle, HandleClass::kChecksum);
}

JNIEXPORT void JNICALL CHECKSUM(initUpdate)(JNIEnv*, jclass, jint handle) {
  if (auto d = digest(handle)) d->initUpdate();
}

// The digest takes in modified UTF-8, not plain UTF-8: U+0000 enters as the two bytes C0 80, and a
// character above U+FFFF as six bytes. A null text adds zero bytes.
JNIEXPORT void JNICALL CHECKSUM(update__ILjava_lang_String_2)(JNIEnv* env, jclass, jint handle, jstring text) {
  auto d = digest(handle);
  if (!d) return;
  krn::JavaText t(env, text);
  // An exception is pending here, so the digest is left untouched and Java sees the failure.
  if (t.failed()) return;
  d->update(reinterpret_cast<const uint8_t*>(t.c_str()), t.size());
}

JNIEXPORT void JNICALL CHECKSUM(update__II)(JNIEnv*, jclass, jint handle, jint value) {
  if (auto d = digest(handle)) d->updateInt(value);
}

JNIEXPORT void JNICALL CHECKSUM(update__IJ)(JNIEnv*, jclass, jint handle, jlong value) {
  if (auto d = digest(handle)) d->updateLong(value);
}

JNIEXPORT void JNICALL CHECKSUM(update__ID)(JNIEnv*, jclass, jint handle, jdouble value) {
  if (auto d = digest(handle)) d->updateDouble(value);
}

JNIEXPORT void JNICALL CHECKSUM(endUpdate)(JNIEnv*, jclass, jint handle) {
  if (auto d = digest(handle)) d->endUpdate();
}

JNIEXPORT jstring JNICALL CHECKSUM(checksum__I)(JNIEnv* env, jclass, jint handle) {
  auto d = digest(handle);
  return d ? textOf(env, d->text()) : nullptr;
}

JNIEXPORT jstring JNICALL CHECKSUM(checksum__ILjava_lang_String_2)(JNIEnv* env, jclass, jint handle, jstring text) {
  auto d = digest(handle);
  if (!d) return nullptr;
  krn::JavaText t(env, text);
  if (t.failed()) return nullptr;
  // The text and its length go straight to the digest, without update calls from here. A null text
  // is digested as the empty text, while a null result means no object or a failure in the virtual
  // machine.
  return textOf(env, d->checksum(reinterpret_cast<const uint8_t*>(t.c_str()), t.size()));
}

JNIEXPORT jstring JNICALL CHECKSUM(shortChecksum__I)(JNIEnv* env, jclass, jint handle) {
  auto d = digest(handle);
  return d ? textOf(env, d->shortChecksum()) : nullptr;
}

JNIEXPORT jstring JNICALL CHECKSUM(shortChecksum__ILjava_lang_String_2)(JNIEnv* env, jclass, jint handle,
                                                                         jstring text) {
  auto d = digest(handle);
  if (!d) return nullptr;
  krn::JavaText t(env, text);
  if (t.failed()) return nullptr;
  return textOf(env, d->shortChecksum(reinterpret_cast<const uint8_t*>(t.c_str()), t.size()));
}

JNIEXPORT jboolean JNICALL CHECKSUM(secureChecksum__I)(JNIEnv*, jclass, jint handle) {
  auto d = digest(handle);
  // The && binds tighter than ?:, so a handle without an object answers false, just like an object
  // whose switch reads as off.
  return d && d->secureChecksum() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL CHECKSUM(secureChecksum__ILjava_lang_String_2)(JNIEnv* env, jclass, jint handle,
                                                                       jstring salt) {
  auto d = digest(handle);
  if (!d) return;
  krn::JavaText t(env, salt);
  if (t.failed()) return;
  // The salt goes over as a 0-ended string. An embedded U+0000 does not cut it short, as it
  // arrives as C0 80, and a null salt arrives as "". The pointer is valid only until t is
  // destroyed on return.
  d->secureChecksum(t.c_str());
}

JNIEXPORT void JNICALL CHECKSUM(secureChecksum__IZ)(JNIEnv*, jclass, jint handle, jboolean on) {
  // The int32_t argument keeps this call apart from the overload that takes the salt. Only the
  // value 1, JNI_TRUE, counts as on.
  if (auto d = digest(handle)) d->secureChecksum(int32_t(on == 1 ? 1 : 0));
}

}  // extern "C"
