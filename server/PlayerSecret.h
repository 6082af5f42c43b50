#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server {

// Every player gets a random secret with the user id. The game keeps it in its encrypted store
// and sends it with every request as "Authorization: Bearer <secret>"; the server keeps only its
// hash, so a leaked database cannot be replayed as requests.

// 32 random bytes as 64 lowercase hex digits; throws when the system has no randomness to give.
std::string NewPlayerSecret();

// A secret as the game sends it: 32 to 128 hex digits. Anything else is no secret at all.
bool IsPlayerSecret(std::string_view secret);

// What is stored for a secret. The secret itself is full-entropy random, so one plain SHA-256
// is as strong as any slow password hash here.
std::string SecretHash(std::string_view secret);

// The secret of an "Authorization" header value ("Bearer <secret>", the scheme in any case);
// nullopt when the header is absent or not of that form.
std::optional<std::string> BearerSecret(std::string_view authorization);

// True when `authorization` carries the secret whose hash is `storedHash`; the comparison time
// does not depend on where the hashes differ.
bool Authorizes(std::string_view authorization, std::string_view storedHash);

// What an operator's "reset-secret" stores: no secret matches it, and the player's next login
// log adopts the one it brings (see ApiService).
inline constexpr std::string_view kGivenBackSecretHash = "given-back";

}  // namespace server
