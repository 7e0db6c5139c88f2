// com.norvco.core.util.jni.NativeProcessMgt: one ProcessMgt per handle. The
// program path comes as modified UTF-8 and is turned into UTF-8; a path that
// holds U+0000 cannot name a file and makes the next start fail.
#include <jni.h>

#include <memory>
#include <string>

#include "core/krnLib/HandleTable.h"
#include "core/krnLib/JniSupport.h"
#include "core/krnLib/ProcessMgt.h"

namespace {
krn::Held<ProcessMgt> process(jint handle) { return krn::hold<ProcessMgt>(handle, HandleClass::kProcessMgt); }
}  // namespace

#define PROCESS(name) Java_com_norvco_core_util_jni_NativeProcessMgt_##name

extern "C" {

JNIEXPORT jint JNICALL PROCESS(open)(JNIEnv*, jclass) {
  return krn::openHandle(HandleClass::kProcessMgt, std::make_shared<ProcessMgt>());
}

JNIEXPORT void JNICALL PROCESS(close)(JNIEnv*, jclass, jint handle) { krn::closeHandle(handle, HandleClass::kProcessMgt); }

JNIEXPORT void JNICALL PROCESS(setProcessName)(JNIEnv* env, jclass, jint handle, jstring path) {
  auto p = process(handle);
  if (!p) return;
  if (!path) {
    p->setProcessName(nullptr);
    return;
  }
  krn::JavaText t(env, path);
  if (t.failed()) return;
  std::string utf8;
  if (!krn::modifiedToUtf8(t.c_str(), utf8)) {
    p->refuseProcessName();
    return;
  }
  p->setProcessName(utf8.c_str());
}

JNIEXPORT void JNICALL PROCESS(setConsoleMinimized)(JNIEnv*, jclass, jint handle, jboolean on) {
  if (auto p = process(handle)) p->setConsoleMinimized(on != 0);
}

JNIEXPORT void JNICALL PROCESS(runWithWait)(JNIEnv*, jclass, jint handle, jboolean on) {
  if (auto p = process(handle)) p->runWithWait(on != 0);
}

JNIEXPORT jint JNICALL PROCESS(runProcess)(JNIEnv*, jclass, jint handle) {
  auto p = process(handle);
  return p ? p->runProcess() : -1;
}

}  // extern "C"
