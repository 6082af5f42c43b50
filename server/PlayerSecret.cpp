/*
 * Makes, checks and hashes the secrets players send with their requests. Authorizes is the full
 * path of a check: it takes the secret out of the header, hashes it and compares that with the
 * stored hash. The hash depends on the exact spelling, so BearerSecret lowercases the digits to
 * match what NewPlayerSecret gives out.
 */
#include "server/PlayerSecret.h"

#include <stdexcept>

#include "engine/platform/Crypto.h"

namespace server {

std::string NewPlayerSecret() {
  std::string secret = engine::RandomHex(32);
  if (secret.empty()) throw std::runtime_error("no randomness for a player secret");
  return secret;
}

bool IsPlayerSecret(std::string_view secret) {
  if (secret.size() < 32 || secret.size() > 128) return false;
  for (char c : secret) {
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

std::string SecretHash(std::string_view secret) {
  return engine::Sha256Hex(secret);
}

std::optional<std::string> BearerSecret(std::string_view authorization) {
  constexpr std::string_view kScheme = "bearer ";
  // Guards the indexing below, and turns away a header holding the scheme alone.
  if (authorization.size() <= kScheme.size()) return std::nullopt;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    char c = authorization[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kScheme[i]) return std::nullopt;
  }
  std::string_view secret = authorization.substr(kScheme.size());
  while (!secret.empty() && secret.front() == ' ') secret.remove_prefix(1);
  while (!secret.empty() && secret.back() == ' ') secret.remove_suffix(1);
  if (!IsPlayerSecret(secret)) return std::nullopt;
  std::string lower(secret);
  for (char& c : lower) {
    // Only A to F can be uppercase here, since IsPlayerSecret has already passed.
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool Authorizes(std::string_view authorization, std::string_view storedHash) {
  auto secret = BearerSecret(authorization);
  // Hash even a missing secret, so a refusal takes as long as an acceptance.
  std::string hash = SecretHash(secret ? *secret : std::string_view());
  // The comparison stands first because && would skip it for a missing secret and so shorten the
  // refusal.
  return engine::SameBytes(hash, storedHash) && secret.has_value();
}

}  // namespace server
