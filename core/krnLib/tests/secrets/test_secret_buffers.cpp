// No heap buffer that held a password goes back to the allocator unwiped.
// This program replaces the global operator new and delete: while a check is
// on, every block given back is searched for the password's bytes first. The
// Java entry points run against a small stand-in for the virtual machine's
// interface that, like the real one, hands out a copy of a string's bytes
// from GetStringUTFChars and frees it unwiped on release.
#include <gtest/gtest.h>
#include <jni.h>
#include <malloc.h>
#include <string.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<bool> gWatching{false};
const char* gSecret = "";
std::atomic<int> gUnwiped{0};

void checkFreed(void* p) {
  if (!p || !gWatching.load(std::memory_order_relaxed)) return;
  size_t n = malloc_usable_size(p), k = std::strlen(gSecret);
  if (k && n >= k && memmem(p, n, gSecret, k)) gUnwiped.fetch_add(1);
}

}  // namespace

void* operator new(size_t n) {
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
  checkFreed(p);
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

extern "C" {
jint Java_com_norvco_core_util_jni_NativeCypher_open(JNIEnv*, jclass);
void Java_com_norvco_core_util_jni_NativeCypher_close(JNIEnv*, jclass, jint);
jbyteArray Java_com_norvco_core_util_jni_NativeCypher_encrypt(JNIEnv*, jclass, jint, jstring);
jstring Java_com_norvco_core_util_jni_NativeCypher_decrypt(JNIEnv*, jclass, jint, jbyteArray);
jbyteArray Java_com_norvco_core_util_jni_NativeCypher_encryptPw(JNIEnv*, jclass, jint, jstring);
jstring Java_com_norvco_core_util_jni_NativeCypher_decryptPw(JNIEnv*, jclass, jint, jbyteArray);
jbyteArray Java_com_norvco_core_util_jni_NativeCypher_encryptUnPw(JNIEnv*, jclass, jint, jstring, jstring);
void Java_com_norvco_core_util_jni_NativeCypher_decryptUnPw(JNIEnv*, jclass, jint, jbyteArray);
jstring Java_com_norvco_core_util_jni_NativeCypher_password(JNIEnv*, jclass, jint);
jstring Java_com_norvco_core_util_jni_NativeCypher_userName(JNIEnv*, jclass, jint);
jstring Java_com_norvco_core_util_jni_NativeCypher_erasePw(JNIEnv*, jclass, jint, jstring);
}

namespace {

// The stand-in's objects live in fixed pools made before a check starts, so
// that the stand-in itself frees nothing while one runs.
struct FakeString {
  char bytes[128];  // ASCII: one byte a character
  jsize length;
};
struct FakeArray {
  jbyte bytes[512];
  jsize length;
};
FakeString gStrings[16];
int gStringCount = 0;
FakeArray gArrays[16];
int gArrayCount = 0;

FakeString* str(jstring s) { return reinterpret_cast<FakeString*>(s); }
FakeArray* arr(jarray a) { return reinterpret_cast<FakeArray*>(a); }

jstring newString(const char* text) {
  FakeString* s = &gStrings[gStringCount++ % 16];
  std::strncpy(s->bytes, text, sizeof s->bytes - 1);
  s->bytes[sizeof s->bytes - 1] = 0;
  s->length = jsize(std::strlen(s->bytes));
  return reinterpret_cast<jstring>(s);
}

JNINativeInterface_ makeInterface() {
  JNINativeInterface_ f{};
  f.GetStringLength = [](JNIEnv*, jstring s) { return str(s)->length; };
  f.GetStringUTFLength = [](JNIEnv*, jstring s) { return str(s)->length; };
  f.GetStringUTFRegion = [](JNIEnv*, jstring s, jsize start, jsize len, char* buf) {
    std::memcpy(buf, str(s)->bytes + start, size_t(len));
    buf[len] = 0;
  };
  // As the virtual machine does: a copy on the C heap, freed on release.
  f.GetStringUTFChars = [](JNIEnv*, jstring s, jboolean* isCopy) -> const char* {
    if (isCopy) *isCopy = JNI_TRUE;
    char* copy = new char[size_t(str(s)->length) + 1];
    std::memcpy(copy, str(s)->bytes, size_t(str(s)->length) + 1);
    return copy;
  };
  f.ReleaseStringUTFChars = [](JNIEnv*, jstring, const char* chars) { delete[] chars; };
  f.NewStringUTF = [](JNIEnv*, const char* text) { return newString(text); };
  f.ExceptionCheck = [](JNIEnv*) -> jboolean { return JNI_FALSE; };
  f.GetArrayLength = [](JNIEnv*, jarray a) { return arr(a)->length; };
  f.NewByteArray = [](JNIEnv*, jsize n) -> jbyteArray {
    FakeArray* a = &gArrays[gArrayCount++ % 16];
    a->length = n;
    return reinterpret_cast<jbyteArray>(a);
  };
  f.GetByteArrayRegion = [](JNIEnv*, jbyteArray a, jsize start, jsize n, jbyte* out) {
    std::memcpy(out, arr(a)->bytes + start, size_t(n));
  };
  f.SetByteArrayRegion = [](JNIEnv*, jbyteArray a, jsize start, jsize n, const jbyte* in) {
    std::memcpy(arr(a)->bytes + start, in, size_t(n));
  };
  return f;
}

TEST(SecretBuffers, NoPasswordIsLeftInFreedMemory) {
  static JNINativeInterface_ functions = makeInterface();
  JNIEnv env;
  env.functions = &functions;
  const char* password = "Correct-Horse-Battery-42";  // too long to sit inside a string object
  const char* user = "someone-with-a-long-user-name";
  jint handle = Java_com_norvco_core_util_jni_NativeCypher_open(&env, nullptr);
  ASSERT_NE(handle, 0);
  jstring pw = newString(password), un = newString(user);

  gSecret = password;
  gWatching = true;
  jbyteArray block = Java_com_norvco_core_util_jni_NativeCypher_encryptPw(&env, nullptr, handle, pw);
  jstring back = Java_com_norvco_core_util_jni_NativeCypher_decryptPw(&env, nullptr, handle, block);
  jbyteArray text = Java_com_norvco_core_util_jni_NativeCypher_encrypt(&env, nullptr, handle, pw);
  jstring plain = Java_com_norvco_core_util_jni_NativeCypher_decrypt(&env, nullptr, handle, text);
  jbyteArray pair = Java_com_norvco_core_util_jni_NativeCypher_encryptUnPw(&env, nullptr, handle, un, pw);
  Java_com_norvco_core_util_jni_NativeCypher_decryptUnPw(&env, nullptr, handle, pair);
  jstring kept = Java_com_norvco_core_util_jni_NativeCypher_password(&env, nullptr, handle);
  jstring keptUser = Java_com_norvco_core_util_jni_NativeCypher_userName(&env, nullptr, handle);
  jstring erased = Java_com_norvco_core_util_jni_NativeCypher_erasePw(&env, nullptr, handle, pw);
  Java_com_norvco_core_util_jni_NativeCypher_close(&env, nullptr, handle);
  gWatching = false;

  EXPECT_STREQ(str(back)->bytes, password);
  EXPECT_STREQ(str(plain)->bytes, password);
  EXPECT_STREQ(str(kept)->bytes, password);
  EXPECT_STREQ(str(keptUser)->bytes, user);
  EXPECT_EQ(std::string(str(erased)->bytes), std::string(std::strlen(password), 'x'));
  EXPECT_EQ(gUnwiped.load(), 0) << "freed blocks that still held the password";
}

}  // namespace
