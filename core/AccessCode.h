#pragma once

#include <QString>

// The stored form of an access code: "pbkdf2-sha256:<iterations>:<salt, 32 hex digits>:<hash, 64 hex digits>", the
// hash being PBKDF2-HMAC-SHA256 of the code's UTF-8 bytes. The code itself is never kept.
namespace AccessCode {

// Iterations of every newly made value; a check takes the count from the value it checks.
constexpr int NewIterations = 10000;
// Counts above this are refused: a value with a huge count would hold the screen for minutes at every try.
constexpr int MaxIterations = 1000000;

// The stored form of the code under a fresh random salt; empty when no random salt could be had.
QString hash(const QString &code, int iterations = NewIterations);

enum class Result { Match, Mismatch, Unusable };

// Hashes the text with the value's salt and count and compares in constant time. A value that does not parse is
// Unusable and matches no text.
Result check(const QString &stored, const QString &text);

} // namespace AccessCode
