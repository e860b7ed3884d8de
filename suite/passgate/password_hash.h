#pragma once
// Login passwords are stored only as Argon2id hashes in the libsodium string
// form (algorithm, parameters and salt inside the text).
#include <optional>
#include <string>

namespace vx {

// The hash text of `password`; nullopt when hashing fails (out of memory).
std::optional<std::string> HashPassword(const std::string& password);

// True when `password` matches `storedHash`; false for a wrong password and
// for a stored text that is no hash (an empty one for a login that has no
// account). Either way it costs one hash run of HashPassword's parameters,
// so that its time tells nothing of which logins exist.
bool VerifyPassword(const std::string& storedHash, const std::string& password);

}  // namespace vx
