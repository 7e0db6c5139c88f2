// com.norvco.core.util.jni.NativeCypher: one Cypher per handle. Cipher texts
// cross as byte arrays of n + 1 bytes ending in a 0. Plain texts and
// passwords are copied only into buffers that are wiped when freed.
#include <jni.h>

#include <memory>

#include "core/krnLib/Cypher.h"
#include "core/krnLib/HandleTable.h"
#include "core/krnLib/JniSupport.h"

namespace {

krn::Held<Cypher> cypher(jint handle) { return krn::hold<Cypher>(handle, HandleClass::kCypher); }

jstring emptyText(JNIEnv* env) { return env->NewStringUTF(""); }

// Decrypted bytes need not be valid text. Those that start no valid character become U+FFFD and an
// incomplete character at the end is dropped, so the Java string can differ from the raw bytes.
jstring secretText(JNIEnv* env, const SecretBytes& bytes) { return krn::newJavaString(env, bytes.data(), bytes.size()); }

}  // namespace

#define CYPHER(name) Java_com_norvco_core_util_jni_NativeCypher_##name

extern "C" {

JNIEXPORT jint JNICALL CYPHER(open)(JNIEnv*, jclass) {
  return krn::openHandle(HandleClass::kCypher, std::make_shared<Cypher>());
}

JNIEXPORT void JNICALL CYPHER(close)(JNIEnv*, jclass, jint handle) { krn::closeHandle(handle, HandleClass::kCypher); }

// Null comes back when the handle has no object, when the text could not be read, or when the
// array could not be made; in the last two cases an exception is pending. A null text is encrypted
// as the empty text.
JNIEXPORT jbyteArray JNICALL CYPHER(encrypt)(JNIEnv* env, jclass, jint handle, jstring text) {
  auto c = cypher(handle);
  if (!c) return nullptr;
  SecretBytes t;
  if (!krn::readSecretText(env, text, t)) return nullptr;
  return krn::newZeroEndedArray(env, c->encrypt(t));
}

JNIEXPORT jbyteArray JNICALL CYPHER(encryptPw)(JNIEnv* env, jclass, jint handle, jstring password) {
  auto c = cypher(handle);
  if (!c) return nullptr;
  SecretBytes p;
  if (!krn::readSecretText(env, password, p)) return nullptr;
  return krn::newZeroEndedArray(env, c->encryptPw(p));
}

JNIEXPORT jbyteArray JNICALL CYPHER(encryptUnPw)(JNIEnv* env, jclass, jint handle, jstring user, jstring password) {
  auto c = cypher(handle);
  if (!c) return nullptr;
  SecretBytes u, p;
  // The || stops at the first failure, so the password is not read through JNI while an exception
  // from reading the user name is pending.
  if (!krn::readSecretText(env, user, u) || !krn::readSecretText(env, password, p)) return nullptr;
  return krn::newZeroEndedArray(env, c->encryptUnPw(u, p));
}

// A handle without an object gives the empty text here, not null as in encrypt. Null is left for a
// failure in the virtual machine.
JNIEXPORT jstring JNICALL CYPHER(decrypt)(JNIEnv* env, jclass, jint handle, jbyteArray cipher) {
  auto c = cypher(handle);
  if (!c) return emptyText(env);
  SecretBytes in, out;
  // Reading stops at the first 0, which removes the 0 that encrypt appended: the bytes 5, 9, 0 are
  // decrypted as 5, 9. An array without a 0 is taken whole.
  if (!krn::readBytes(env, cipher, true, in)) return nullptr;
  c->decrypt(in, out);
  return secretText(env, out);
}

JNIEXPORT jstring JNICALL CYPHER(decryptPw)(JNIEnv* env, jclass, jint handle, jbyteArray block) {
  auto c = cypher(handle);
  if (!c) return emptyText(env);
  SecretBytes in, out;
  if (!krn::readBytes(env, block, true, in)) return nullptr;
  c->decryptPw(in, out);
  return secretText(env, out);
}

// Nothing is returned and no output buffer is passed, unlike in decrypt; what the call yields
// stays in this handle's object, the same one that userName and password read.
JNIEXPORT void JNICALL CYPHER(decryptUnPw)(JNIEnv* env, jclass, jint handle, jbyteArray cipher) {
  auto c = cypher(handle);
  if (!c) return;
  SecretBytes in;
  if (!krn::readBytes(env, cipher, true, in)) return;
  c->decryptUnPw(in);
}

JNIEXPORT jstring JNICALL CYPHER(password)(JNIEnv* env, jclass, jint handle) {
  auto c = cypher(handle);
  // No object gives null here, where decrypt and decryptPw give the empty text.
  return c ? secretText(env, c->password()) : nullptr;
}

JNIEXPORT jstring JNICALL CYPHER(userName)(JNIEnv* env, jclass, jint handle) {
  auto c = cypher(handle);
  return c ? secretText(env, c->userName()) : nullptr;
}

// Needs no object: any handle works. Only the text's length is read, so no
// copy of the password is made.
JNIEXPORT jstring JNICALL CYPHER(erasePw)(JNIEnv* env, jclass, jint, jstring text) {
  // The length counts modified UTF-8 bytes, not characters: "ä" counts as 2. A null text counts as
  // 0.
  jsize bytes = text ? env->GetStringUTFLength(text) : 0;
  if (env->ExceptionCheck()) return nullptr;
  return krn::newJavaString(env, Cypher::erasePw(size_t(bytes > 0 ? bytes : 0)));
}

JNIEXPORT jint JNICALL CYPHER(length)(JNIEnv* env, jclass, jbyteArray array) {
  SecretBytes all;
  // With toZero false the bytes after a 0 are kept too, and the size passed on is that of the
  // whole array. A null array is measured as empty; a failed read gives 0.
  if (!krn::readBytes(env, array, false, all)) return 0;
  return Cypher::length(all.data(), all.size());
}

}  // extern "C"
