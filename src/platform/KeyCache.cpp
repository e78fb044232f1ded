/*
 * Derives SQLCipher raw keys with PBKDF2 from a passphrase and a file's 16-byte salt. Each result
 * goes into a process-wide cache keyed by the salt followed by the passphrase's SHA-256 hash, so
 * each salt and passphrase is derived only once.
 */
#include "KeyCache.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace platform::KeyCache {

namespace {

// SQLCipher 3 derives its page key with PBKDF2-HMAC-SHA1 over the first 16 bytes of the file.
constexpr int SaltLength = 16;
constexpr int Iterations = 64000;
constexpr int KeyLength = 32;

QHash<QByteArray, QByteArray> &cache() {
    static QHash<QByteArray, QByteArray> derived;
    return derived;
}

} // namespace

QByteArray rawKeyWithNewSalt(const QByteArray &passphrase) {
    QByteArray salt(SaltLength, Qt::Uninitialized);
    // Four 32-bit words from the system generator fill the 16 bytes.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), SaltLength / 4);
    const QByteArray key =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha1, passphrase, salt, Iterations, KeyLength);
    // Cached in the key-only form, which rawKeyFor returns once SQLCipher has written this salt at
    // the start of the file.
    cache().insert(salt + QCryptographicHash::hash(passphrase, QCryptographicHash::Sha256), "x'" + key.toHex() + "'");
    return "x'" + key.toHex() + salt.toHex() + "'";
}

QByteArray rawKeyFor(const QString &databaseFile, const QByteArray &passphrase) {
    QFile file(databaseFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray salt = file.read(SaltLength);
    // A file shorter than the salt, or one that cannot be opened, gives an empty key.
    if (salt.size() < SaltLength)
        return {};

    const QByteArray id = salt + QCryptographicHash::hash(passphrase, QCryptographicHash::Sha256);
    auto it = cache().constFind(id);
    if (it != cache().constEnd())
        return *it;

    const QByteArray key =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha1, passphrase, salt, Iterations, KeyLength);
    const QByteArray raw = "x'" + key.toHex() + "'";
    cache().insert(id, raw);
    return raw;
}

} // namespace platform::KeyCache
