// com.norvco.core.util.jni.NativeOSEnv: environment variables.
#include <jni.h>

#include "core/krnLib/JniSupport.h"
#include "core/krnLib/OSEnv.h"

extern "C" {

JNIEXPORT jstring JNICALL Java_com_norvco_core_util_jni_NativeOSEnv_getNativeOSEnv(JNIEnv* env, jclass,
                                                                                     jstring name) {
  // JavaText would read a null name as the empty text, so null is turned away before the lookup.
  if (!name) return nullptr;
  krn::JavaText n(env, name);
  if (n.failed()) return nullptr;
  // The name is looked up by its modified UTF-8 bytes, which equal plain UTF-8 except for U+0000
  // and characters above U+FFFF.
  MString value = OSEnv().getEnv(n.c_str());
  if (value.isEmpty()) return nullptr;  // unset or empty
  return krn::newJavaString(env, reinterpret_cast<const uint8_t*>(value.c_str()), size_t(value.length()));
}

}  // extern "C"
