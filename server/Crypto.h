#pragma once
// Secrets: random tokens, their stored hashes and password hashes (libsodium's Argon2id).
#include <string>

namespace Server::Crypto {

// Initialises libsodium once; false when it cannot (the server must not start then).
bool init();
// 256 random bits as 64 lowercase hexadecimal characters.
std::string randomToken();
// Lowercase hex SHA-256 of text: what the database keeps of a token.
std::string tokenHash(const std::string& token);
// Compares two texts in time that depends only on their lengths.
bool equalConstantTime(const std::string& a, const std::string& b);

// Argon2id at libsodium's interactive limits (64 MiB, so the server's memory stays bounded). Empty on
// failure (out of memory).
std::string hashPassword(const std::string& password);
bool verifyPassword(const std::string& hash, const std::string& password);

} // namespace Server::Crypto
