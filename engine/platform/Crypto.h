#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// MD5 (RFC 1321) of the bytes as 32 lowercase hex digits. Used for the server's check value,
// not for secrecy.
std::string Md5Hex(std::string_view bytes);

// SHA-256 of the bytes as 64 lowercase hex digits.
std::string Sha256Hex(std::string_view bytes);

// Equality whose time depends only on the lengths, not on where the texts differ, so a secret
// cannot be found one byte at a time by timing answers.
bool SameBytes(std::string_view a, std::string_view b);

// `bytes` random bytes from the system's CSPRNG as lowercase hex; "" when the generator failed.
std::string RandomHex(std::size_t bytes);

// A random (version 4) UUID, lowercase 8-4-4-4-12, from the system's CSPRNG.
std::string RandomUuid();

// Cryptographically strong random bytes; false when the generator failed.
bool RandomBytes(std::uint8_t* out, std::size_t size);

// AES-256-GCM. Seal appends the 16-byte tag to the ciphertext; Open checks it and returns
// nullopt on any mismatch (wrong key, changed bytes, changed associated data).
using AesKey = std::array<std::uint8_t, 32>;
using GcmNonce = std::array<std::uint8_t, 12>;
constexpr std::size_t kGcmTagSize = 16;

std::optional<std::vector<std::uint8_t>> AesGcmSeal(const AesKey& key, const GcmNonce& nonce,
                                                    const std::vector<std::uint8_t>& plain,
                                                    std::string_view associated);
std::optional<std::vector<std::uint8_t>> AesGcmOpen(const AesKey& key, const GcmNonce& nonce,
                                                    const std::uint8_t* sealed, std::size_t size,
                                                    std::string_view associated);

}  // namespace engine
