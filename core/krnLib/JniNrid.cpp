// com.norvco.core.nrid.NRID: identifiers as texts and 16-byte GIDs. GIDs are
// read and written inside a critical region with no other JNI call in it; an
// array that is not 16 bytes long is no GID.
#include <jni.h>

#include <cstring>

#include "core/krnLib/JniSupport.h"
#include "core/krnLib/UniqueId.h"

namespace {

// The 16 bytes of a GID array; false when it is null, not 16 bytes long or
// cannot be read.
bool readGid(JNIEnv* env, jbyteArray array, uint8_t out[16]) {
  if (!array || env->GetArrayLength(array) != 16) return false;
  void* p = env->GetPrimitiveArrayCritical(array, nullptr);
  if (!p) return false;
  std::memcpy(out, p, 16);
  env->ReleasePrimitiveArrayCritical(array, p, JNI_ABORT);
  return true;
}

jbyteArray newGid(JNIEnv* env, const uint8_t gid[16]) {
  jbyteArray array = env->NewByteArray(16);
  if (!array) return nullptr;
  void* p = env->GetPrimitiveArrayCritical(array, nullptr);
  if (!p) return nullptr;
  std::memcpy(p, gid, 16);
  env->ReleasePrimitiveArrayCritical(array, p, 0);
  return array;
}

jstring textOf(JNIEnv* env, const MString& text) {
  return krn::newJavaString(env, reinterpret_cast<const uint8_t*>(text.c_str()), size_t(text.length()));
}

}  // namespace

#define NRID(name) Java_com_norvco_core_nrid_NRID_##name

extern "C" {

JNIEXPORT jstring JNICALL NRID(getOne)(JNIEnv* env, jclass) {
  UniqueId id;
  MString text = id.toText();
  return id.status() == 0 ? textOf(env, text) : nullptr;
}

JNIEXPORT jobjectArray JNICALL NRID(getMany)(JNIEnv* env, jclass, jint n) {
  if (n <= 0) return nullptr;
  jclass stringClass = env->FindClass("java/lang/String");
  if (!stringClass) return nullptr;
  jobjectArray array = env->NewObjectArray(n, stringClass, nullptr);
  env->DeleteLocalRef(stringClass);
  if (!array) return nullptr;
  UniqueId id;
  for (jint i = 0; i < n; ++i) {
    id.regenerate(true);
    MString text = id.toText();
    if (id.status() != 0) continue;  // the element stays null
    jstring s = textOf(env, text);
    if (!s) return nullptr;
    env->SetObjectArrayElement(array, i, s);
    env->DeleteLocalRef(s);
    if (env->ExceptionCheck()) return nullptr;
  }
  return array;
}

JNIEXPORT jboolean JNICALL NRID(validateUUID)(JNIEnv* env, jclass, jstring text) {
  if (!text) return JNI_FALSE;
  krn::JavaText t(env, text);
  if (t.failed()) return JNI_FALSE;
  return validateUuidText(t.c_str()) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jbyteArray JNICALL NRID(getOneGID)(JNIEnv* env, jclass) {
  UniqueId id(true);
  if (id.status() != 0) return nullptr;
  uint8_t gid[16];
  id.copyGid(gid);
  return newGid(env, gid);
}

JNIEXPORT jobjectArray JNICALL NRID(getManyGID)(JNIEnv* env, jclass, jint n) {
  if (n < 0) n = 0;  // a negative count gives an empty array, as 0 does
  jclass bytesClass = env->FindClass("[B");
  if (!bytesClass) return nullptr;
  jobjectArray array = env->NewObjectArray(n, bytesClass, nullptr);
  env->DeleteLocalRef(bytesClass);
  if (!array) return nullptr;
  auto ids = newUniqueIds(n);
  for (jint i = 0; i < n; ++i) {
    uint8_t gid[16] = {};
    ids[size_t(i)].copyGid(gid);  // a failed generation leaves 16 zero bytes
    jbyteArray element = newGid(env, gid);
    if (!element) return nullptr;
    env->SetObjectArrayElement(array, i, element);
    env->DeleteLocalRef(element);
    if (env->ExceptionCheck()) return nullptr;
  }
  return array;
}

JNIEXPORT jboolean JNICALL NRID(validateGID)(JNIEnv* env, jclass, jbyteArray array) {
  uint8_t gid[16];
  return readGid(env, array, gid) && validateGid(gid) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL NRID(stringFromGID)(JNIEnv* env, jclass, jbyteArray array) {
  uint8_t gid[16];
  if (!readGid(env, array, gid)) return nullptr;
  return textOf(env, gidToText(gid));
}

JNIEXPORT jbyteArray JNICALL NRID(gidFromString)(JNIEnv* env, jclass, jstring text) {
  krn::JavaText t(env, text);
  if (t.failed()) return nullptr;
  UniqueId id;
  id.fromText(t.c_str());
  if (id.status() != 0) return nullptr;
  uint8_t gid[16];
  id.copyGid(gid);  // the nil text gives a newly generated identifier
  return newGid(env, gid);
}

JNIEXPORT jint JNICALL NRID(getHashCode)(JNIEnv* env, jclass, jbyteArray array) {
  uint8_t gid[16];
  return readGid(env, array, gid) ? gidHashCode(gid) : 0;
}

}  // extern "C"
