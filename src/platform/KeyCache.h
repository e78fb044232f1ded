#pragma once

#include <QByteArray>
#include <QString>

namespace platform::KeyCache {

// The SQLCipher raw key ("x'…'") that the passphrase gives for the file's salt, derived once per
// salt and passphrase in a run. Empty when the file has no salt yet (new or too short), so the
// caller keys with the passphrase itself.
QByteArray rawKeyFor(const QString &databaseFile, const QByteArray &passphrase);

// For a file with no salt yet: the raw key for a new random salt, with the salt ("x'<key><salt>'"),
// which SQLCipher then writes as the file's salt. Remembered like the others, so that the next
// connection to the file derives nothing.
QByteArray rawKeyWithNewSalt(const QByteArray &passphrase);

} // namespace platform::KeyCache
