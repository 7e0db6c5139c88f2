// com.norvco.core.util.jni.NativeRandNum: one RandNum per handle, all on the
// shared sequence.
#include <jni.h>

#include <memory>

#include "core/krnLib/HandleTable.h"
#include "core/krnLib/RandNum.h"

namespace {
// The handle must have been opened as kRandNum. Callers test the result, so a call on a handle
// without an object has no effect.
krn::Held<RandNum> rand(jint handle) { return krn::hold<RandNum>(handle, HandleClass::kRandNum); }
}  // namespace

#define RANDNUM(name) Java_com_norvco_core_util_jni_NativeRandNum_##name

extern "C" {

JNIEXPORT jint JNICALL RANDNUM(open)(JNIEnv*, jclass) {
  return krn::openHandle(HandleClass::kRandNum, std::make_shared<RandNum>());
}

JNIEXPORT void JNICALL RANDNUM(close)(JNIEnv*, jclass, jint handle) { krn::closeHandle(handle, HandleClass::kRandNum); }

JNIEXPORT void JNICALL RANDNUM(limit)(JNIEnv*, jclass, jint handle, jint lower, jint upper) {
  // Java has no unsigned int, so the bounds keep their bits and change their reading: -1 from Java
  // becomes 4294967295.
  if (auto r = rand(handle)) r->limit(uint32_t(lower), uint32_t(upper));
}

JNIEXPORT void JNICALL RANDNUM(lower)(JNIEnv*, jclass, jint handle, jint n) {
  if (auto r = rand(handle)) r->lower(uint32_t(n));
}

JNIEXPORT void JNICALL RANDNUM(upper)(JNIEnv*, jclass, jint handle, jint n) {
  if (auto r = rand(handle)) r->upper(uint32_t(n));
}

JNIEXPORT jint JNICALL RANDNUM(rVal)(JNIEnv*, jclass, jint handle) {
  auto r = rand(handle);
  // The value goes back as a signed int, so one above 2147483647 shows up negative in Java. A 0
  // can also mean that the handle has no object.
  return r ? jint(r->rVal()) : 0;
}

JNIEXPORT void JNICALL RANDNUM(seed)(JNIEnv*, jclass, jint handle, jboolean force) {
  // Only the value 1, JNI_TRUE, forces.
  if (auto r = rand(handle)) r->seed(force == 1);
}

}  // extern "C"
