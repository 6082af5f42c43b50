/*
 * Wraps OpenSSL for hex digests, random text and ids, comparison and AES-256-GCM. When OpenSSL
 * reports a failure, the caller gets an empty string, false or nullopt, depending on the return
 * type. Both digests run through one helper, and the random text functions draw their bytes from
 * RandomBytes. Sealed data is the ciphertext followed by the tag; the nonce is not part of it, so
 * the caller must keep the nonce and the associated data to open it again.
 */
#include "engine/platform/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct CipherCtxDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
struct MdCtxDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

constexpr char kHex[] = "0123456789abcdef";

// High nibble first: 0xa7 becomes "a7".
void AppendHex(std::string& out, std::uint8_t byte) {
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0f];
}

}  // namespace

namespace {

// Runs init, update and final in one chain that stops at the first failure, starting with a null
// context. A real digest is never empty, so an empty result can only mean failure.
std::string DigestHex(const EVP_MD* md, const char* name, std::string_view bytes) {
  std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) {
    Log::Error(std::string(name) + " digest failed");
    return {};
  }
  std::string out;
  // Two digits for each byte: the 32 bytes of SHA-256 give 64 characters.
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) AppendHex(out, digest[i]);
  return out;
}

}  // namespace

std::string Md5Hex(std::string_view bytes) {
  return DigestHex(EVP_md5(), "MD5", bytes);
}

std::string Sha256Hex(std::string_view bytes) {
  return DigestHex(EVP_sha256(), "SHA-256", bytes);
}

bool SameBytes(std::string_view a, std::string_view b) {
  // Must come first, because the comparison below reads a.size() bytes from both sides. Two empty
  // texts count as equal.
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string RandomHex(std::size_t bytes) {
  std::vector<std::uint8_t> b(bytes);
  if (!RandomBytes(b.data(), b.size())) {
    Log::Error("random generator failed; no random text");
    return {};
  }
  std::string out;
  // 16 bytes give 32 characters.
  out.reserve(bytes * 2);
  for (std::uint8_t v : b) AppendHex(out, v);
  return out;
}

bool RandomBytes(std::uint8_t* out, std::size_t size) {
  // RAND_bytes takes an int, so a larger size could not be passed on unchanged.
  if (size > static_cast<std::size_t>(INT_MAX)) return false;
  // Only 1 means success; OpenSSL reports failure with other values, and a plain truth test would
  // accept -1.
  return RAND_bytes(out, static_cast<int>(size)) == 1;
}

std::string RandomUuid() {
  std::uint8_t b[16];
  if (!RandomBytes(b, sizeof b)) {
    // Without the CSPRNG there is no sound id to give; an empty value makes the failure visible.
    Log::Error("random generator failed; no UUID");
    return {};
  }
  // Keeps the low four random bits and fixes the high ones: 0xa7 becomes 0x47, so the third group
  // starts with '4'.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);  // version 4
  // Keeps six random bits: 0xe5 becomes 0xa5. The fourth group therefore starts with 8, 9, a or b.
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    // The hyphens go in front of these bytes, which gives 32 digits and 4 hyphens, the 36
    // characters reserved above.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    AppendHex(out, b[i]);
  }
  return out;
}

// Encrypts `plain` and appends the tag. GCM loses its protection when a nonce is used twice with
// the same key, so the caller must pass a fresh one for each message.
std::optional<std::vector<std::uint8_t>> AesGcmSeal(const AesKey& key, const GcmNonce& nonce,
                                                    const std::vector<std::uint8_t>& plain,
                                                    std::string_view associated) {
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx || plain.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  int len = 0;
  std::vector<std::uint8_t> out(plain.size() + kGcmTagSize);
  // The order matters: the cipher is chosen first, then the nonce length is set on it, and only
  // then are the key and the nonce loaded.
  if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) != 1) {
    return std::nullopt;
  }
  // A null output buffer marks the input as associated data, which the tag covers but which is not
  // encrypted. It has to go in before the plaintext.
  if (!associated.empty() &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(associated.data()),
                        static_cast<int>(associated.size())) != 1) {
    return std::nullopt;
  }
  int total = 0;
  if (!plain.empty()) {
    if (EVP_EncryptUpdate(ctx.get(), out.data(), &len, plain.data(), static_cast<int>(plain.size())) != 1) {
      return std::nullopt;
    }
    total = len;
  }
  if (EVP_EncryptFinal_ex(ctx.get(), out.data() + total, &len) != 1) return std::nullopt;
  total += len;
  // The tag exists only after Final. It is written directly behind the ciphertext.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kGcmTagSize),
                          out.data() + total) != 1) {
    return std::nullopt;
  }
  // GCM does not pad, so 100 plain bytes give 116 sealed ones.
  out.resize(static_cast<std::size_t>(total) + kGcmTagSize);
  return out;
}

std::optional<std::vector<std::uint8_t>> AesGcmOpen(const AesKey& key, const GcmNonce& nonce,
                                                    const std::uint8_t* sealed, std::size_t size,
                                                    std::string_view associated) {
  // Anything shorter than the tag cannot have been sealed; exactly 16 bytes is an empty plaintext
  // with its tag. The upper bound keeps the casts to int below in range.
  if (size < kGcmTagSize || size > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  std::size_t cipherSize = size - kGcmTagSize;
  std::vector<std::uint8_t> out(cipherSize + 16);
  int len = 0;
  if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) != 1) {
    return std::nullopt;
  }
  if (!associated.empty() &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(associated.data()),
                        static_cast<int>(associated.size())) != 1) {
    return std::nullopt;
  }
  int total = 0;
  if (cipherSize > 0) {
    // The plaintext is written here before the tag has been checked, so `out` must not leave the
    // function until Final has succeeded.
    if (EVP_DecryptUpdate(ctx.get(), out.data(), &len, sealed, static_cast<int>(cipherSize)) != 1) {
      return std::nullopt;
    }
    total = len;
  }
  // The tag must be set before Final; Final fails when it does not match.
  std::uint8_t tag[kGcmTagSize];
  std::copy(sealed + cipherSize, sealed + size, tag);
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kGcmTagSize), tag) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), out.data() + total, &len) != 1) {
    return std::nullopt;
  }
  total += len;
  out.resize(static_cast<std::size_t>(total));
  return out;
}

}  // namespace engine
