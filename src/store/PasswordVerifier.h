#pragma once

#include <QString>

namespace PasswordVerifier {

// An Argon2id verifier of the password exactly as typed (libsodium's interactive limits), or ""
// when it cannot be made: its 64 MiB may not be available. Callers store nothing then.
QString Make(const QString &password);

// What a comparison found. A check that could not run (its 64 MiB were refused) tells nothing
// about the password.
enum class Match { Yes, No, CouldNotCheck };

// Whether the typed password is the one behind the stored value: byte for byte, case-sensitive.
// A stored value that is not a verifier (an older file keeps the password itself) is compared as
// text. An empty stored value, or a verifier that is not usable, matches nothing.
Match Matches(const QString &stored, const QString &typed);

// Whether a stored value is a verifier rather than a password kept as text.
bool IsVerifier(const QString &stored);

// Whether a stored value is one some typed password can match: a password kept as text, or an
// Argon2id or Argon2i verifier whose hash this program computes itself (one lane, libsodium's salt
// length), so that a check short of memory is never taken for a wrong password. Any other value
// would shut the user out for good.
bool IsUsable(const QString &stored);

} // namespace PasswordVerifier
