/*
 * Escapes text into two 95-character pages, enciphers it in substitution passes, and builds the
 * password block and the user/password pair on top of that. decode takes the key byte out, runs
 * the passes backwards and unescapes. The layers nest: the password is enciphered on its own,
 * again as a block and once more within the pair. The filler source is process-wide and locked,
 * but an object's inverse table and kept pair have no lock, so calls on one object must not
 * overlap.
 */
#include "core/krnLib/Cypher.h"

#include <sys/random.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <random>

#include "core/krnLib/Settings.h"

namespace krn {
namespace {

struct FillerSource {
  std::mutex lock;
  std::mt19937 generator;
  std::deque<uint8_t> injected;

  FillerSource() {
    uint32_t seed[8] = {};
    size_t got = 0;
    while (got < sizeof seed) {
      ssize_t n = getrandom(reinterpret_cast<char*>(seed) + got, sizeof seed - got, 0);
      if (n <= 0) break;
      got += size_t(n);
    }
    std::seed_seq sequence(std::begin(seed), std::end(seed));
    generator.seed(sequence);
    explicit_bzero(seed, sizeof seed);
  }
};

FillerSource& fillers() {
  static FillerSource* source = new FillerSource;  // lives as long as the process
  return *source;
}

}  // namespace

// The result stays clear of 0..31, 127..159 and 255, so it always lies in one of the two pages.
// For example 5 gives 37, 130 gives 163 and 200 stays 200.
uint8_t fillerFromR(uint32_t r) {
  r %= 255;
  if (r < 32) return uint8_t(r + 32);
  if (r >= 127 && r <= 159) return uint8_t(r + 33);
  return uint8_t(r);
}

uint8_t drawFiller() {
  FillerSource& f = fillers();
  std::lock_guard<std::mutex> hold(f.lock);
  if (!f.injected.empty()) {
    uint8_t c = f.injected.front();
    f.injected.pop_front();
    return c;
  }
  return fillerFromR(f.generator() % 255);
}

namespace test {
void setFillers(std::vector<uint8_t> list) {
  FillerSource& f = fillers();
  std::lock_guard<std::mutex> hold(f.lock);
  f.injected.assign(list.begin(), list.end());
}
}  // namespace test

}  // namespace krn

SecretBytes secretOf(const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  return SecretBytes(p, p + n);
}

int32_t Cypher::length(const uint8_t* array, size_t n) {
  const void* zero = array ? std::find(array, array + n, uint8_t(0)) : nullptr;
  size_t before = zero ? size_t(static_cast<const uint8_t*>(zero) - array) : 0;
  return int32_t(before + 1);
}

Cypher::Cypher() : fTables(krn::cipherTables()) {}

void Cypher::forget() {
  // clear alone would keep the capacity, and with it the secret bytes in memory.
  fUser.clear();
  fPassword.clear();
  fUser.shrink_to_fit();  // the old buffers are wiped as they are freed
  fPassword.shrink_to_fit();
}

SecretBytes Cypher::escape(const SecretBytes& plain) {
  SecretBytes out;
  out.reserve(2 * plain.size());
  for (uint8_t b : plain) {
    if (b < 32) {
      out.insert(out.end(), {uint8_t('^'), uint8_t(b + 32)});
    } else if (b >= 127 && b <= 159) {
      out.insert(out.end(), {uint8_t('~'), uint8_t(b + 33)});
    } else if (b == '^' || b == '~' || b == '\\') {
      out.insert(out.end(), {uint8_t('\\'), b});
    } else if (b == 255) {
      // 255 cannot use the offset, as 255 + 33 wraps to 32. The mark '"' is 34, so it cannot be
      // confused with the 160..192 that follow '~' for 127..159.
      out.insert(out.end(), {uint8_t('~'), uint8_t('"')});
    } else {
      out.push_back(b);
    }
  }
  return out;
}

// text and out must be different objects, because out is cleared before text is read.
bool Cypher::unescape(const SecretBytes& text, SecretBytes& out) {
  out.clear();
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t b = text[i];
    if (b != '\\' && b != '^' && b != '~') {
      out.push_back(b);
      continue;
    }
    if (i + 1 >= text.size()) {
      out.clear();
      return false;  // an escape with nothing after it
    }
    uint8_t next = text[++i];
    if (b == '\\') {
      out.push_back(next);
    } else if (b == '^') {
      out.push_back(uint8_t(next - 32));
    } else {
      out.push_back(next == '"' ? uint8_t(255) : uint8_t(next - 33));
    }
  }
  return true;
}

SecretBytes Cypher::encode(const SecretBytes& plain) {
  if (plain.empty()) return SecretBytes();
  const CipherTables& t = *fTables;
  SecretBytes work = escape(plain);
  uint8_t k = krn::drawFiller();
  int g = cipherPage(k);
  const uint8_t* alphabet = t.keyAlphabet[g];
  int s = int(std::find(alphabet, alphabet + 95, k) - alphabet);
  // The cipher text carries the filler's position in the key alphabet, not the filler itself:
  // position 3 on page 1 gives 32 + 128 + 3 = 163.
  uint8_t key = uint8_t(32 + 128 * g + s);
  for (int pass = 0; pass < 13; ++pass) {
    for (size_t p = 0; p < work.size(); ++p) {
      uint8_t b = work[p];
      // The row depends on the key and the position, and moves on by one with each pass: with s =
      // 90 the first byte goes through rows 90 to 94 and then 0 to 7.
      work[p] = t.substitution[cipherPage(b)][(size_t(s) + p) % 95][cipherIndex(b)];
    }
    s = (s + 1) % 95;
  }
  // The key goes in after the passes, so it is not substituted and p counts text bytes only.
  work.insert(work.begin() + std::ptrdiff_t(std::min<size_t>(work.size(), 7)), key);
  return work;
}

void Cypher::buildInverse() {
  const CipherTables& t = *fTables;
  for (int g = 0; g < 2; ++g) {
    for (int r = 0; r < 95; ++r) {
      // The inverse is filed under page g, which relies on a substitution keeping a byte on its
      // page. If row r of page 1 turns index 3 into the character with index 40, entry [1][r][40]
      // becomes 163.
      for (int i = 0; i < 95; ++i) fInverse[g][r][cipherIndex(t.substitution[g][r][i])] = uint8_t(32 + 128 * g + i);
    }
  }
  fReady = true;
}

bool Cypher::decode(const SecretBytes& cipher, SecretBytes& out) {
  out.clear();
  if (cipher.empty()) return false;
  for (uint8_t b : cipher) {
    if (!inCipherPage(b)) return false;
  }
  if (!fReady) buildInverse();
  size_t n = cipher.size() - 1, at = std::min<size_t>(n, 7);
  // The last pass of encode used s + 12, so undoing starts there: 90 gives 102 % 95 = 7.
  int s = (cipherIndex(cipher[at]) + 12) % 95;
  SecretBytes work(cipher);
  work.erase(work.begin() + std::ptrdiff_t(at));
  for (int pass = 0; pass < 13; ++pass) {
    for (size_t p = 0; p < work.size(); ++p) {
      uint8_t b = work[p];
      work[p] = fInverse[cipherPage(b)][(size_t(s) + p) % 95][cipherIndex(b)];
    }
    s = (s + 94) % 95;
  }
  return unescape(work, out);
}

SecretBytes Cypher::encrypt(const SecretBytes& text) { return encode(text); }

int32_t Cypher::decrypt(const SecretBytes& cipher, SecretBytes& out) {
  out.clear();
  if (cipher.empty()) return 0;
  if (!decode(cipher, out)) return -1;
  return int32_t(out.size());
}

// Of the 40 bytes returned, one is the outer key and two are the digits, which leaves 37 for the
// inner cipher text. Thirty bytes with six escapes need 36 + 1 and pass this test; a seventh
// escape means refusal.
SecretBytes Cypher::encryptPw(const SecretBytes& password) {
  SecretBytes plain(password.begin(), password.begin() + std::ptrdiff_t(std::min<size_t>(password.size(), 30)));
  // The length digits take two places of the block: an enciphered password
  // longer than 37 bytes would lose its end.
  if (escape(plain).size() + (plain.empty() ? 0 : 1) > 37) return SecretBytes();
  // Escapes added by the second encoding can push block bytes past the cut:
  // a block is kept only when it gives the password back.
  for (int attempt = 0; attempt < 16; ++attempt) {
    SecretBytes block = encode(plain);
    size_t cl = block.size();
    while (block.size() < 40) block.push_back(krn::drawFiller());
    uint8_t digits[2] = {uint8_t('0' + cl / 10), uint8_t('0' + cl % 10)};
    block.insert(block.begin() + 11, digits, digits + 2);
    block.resize(40);
    // Encoding 40 bytes gives at least 41, so the cut always drops the end. Bytes are substituted
    // one by one, so the rest still decodes unless the cut splits an escape pair; then decryptPw
    // fails and the next attempt draws new fillers.
    SecretBytes sealed = encode(block);
    sealed.resize(40);
    SecretBytes back;
    if (decryptPw(sealed, back) >= 0 && back == plain) return sealed;
  }
  return SecretBytes();
}

int32_t Cypher::decryptPw(const SecretBytes& block, SecretBytes& out) {
  out.clear();
  SecretBytes d;
  if (block.size() < 40 || !decode(block, d) || d.size() < 13) return -1;
  if (d[11] < '0' || d[11] > '9' || d[12] < '0' || d[12] > '9') return -1;
  size_t num = size_t(d[11] - '0') * 10 + size_t(d[12] - '0');
  // Above 11 the digits stand inside the cipher text and must come out to join its two parts. With
  // a length of 7 the text ends before them, so they can stay.
  if (num > 11) d.erase(d.begin() + 11, d.begin() + 13);
  if (num > d.size()) return -1;
  if (num == 0) return 0;  // the empty password
  SecretBytes piece(d.begin(), d.begin() + std::ptrdiff_t(num));
  if (!decode(piece, out)) return -1;
  return int32_t(out.size());
}

SecretBytes Cypher::encryptUnPw(const SecretBytes& user, const SecretBytes& password) {
  size_t kept = fPassword.size();
  forget();
  // forget has just emptied both fields, so neither argument may refer to this object's own
  // userName() or password(). Only the length of the former password remains.
  fPassword.assign(kept, uint8_t('x'));
  SecretBytes u = encrypt(user);
  // Two digits carry the user name's length.
  if (u.size() >= 100) return SecretBytes();
  SecretBytes p = encryptPw(password);
  if (p.empty()) return SecretBytes();
  SecretBytes joined;
  joined.reserve(2 + u.size() + p.size());
  joined.push_back(uint8_t('0' + u.size() / 10));
  joined.push_back(uint8_t('0' + u.size() % 10));
  for (uint8_t b : u) joined.push_back(b);
  for (uint8_t b : p) joined.push_back(b);
  return encrypt(joined);
}

void Cypher::decryptUnPw(const SecretBytes& cipher) {
  forget();
  SecretBytes j;
  if (cipher.empty() || decrypt(cipher, j) < 0 || j.size() < 2) return;
  if (j[0] < '0' || j[0] > '9' || j[1] < '0' || j[1] > '9') return;
  size_t ul = size_t(j[0] - '0') * 10 + size_t(j[1] - '0');
  if (2 + ul > j.size()) return;
  SecretBytes u(j.begin() + 2, j.begin() + 2 + std::ptrdiff_t(ul));
  SecretBytes p(j.begin() + 2 + std::ptrdiff_t(ul), j.end());
  SecretBytes user, password;
  if (decrypt(u, user) < 0 || decryptPw(p, password) < 0) return;
  // The fields are set only after both parts have decoded, so a failure at any step leaves them
  // empty.
  fUser = std::move(user);
  fPassword = std::move(password);
}
