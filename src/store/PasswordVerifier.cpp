#include "PasswordVerifier.h"

#include <QByteArray>

#include <sodium.h>

namespace PasswordVerifier {

namespace {

bool ready() {
    static const bool initialised = sodium_init() >= 0;
    return initialised;
}

} // namespace

QString Make(const QString &password) {
    if (!ready())
        return QString();
    QByteArray bytes = password.toUtf8();
    char verifier[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(verifier, bytes.constData(), quint64(bytes.size()),
                                     crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(bytes.data(), std::size_t(bytes.size()));
    return rc == 0 ? QString::fromLatin1(verifier) : QString();
}

bool IsVerifier(const QString &stored) {
    return stored.startsWith(QLatin1String("$argon2"));
}

bool Matches(const QString &stored, const QString &typed) {
    // An empty stored value is a lost or damaged row, never a password that "" opens.
    if (stored.isEmpty())
        return false;
    if (!IsVerifier(stored))
        return stored == typed;
    if (!ready())
        return false;
    const QByteArray verifier = stored.toLatin1();
    QByteArray bytes = typed.toUtf8();
    const bool match = crypto_pwhash_str_verify(verifier.constData(), bytes.constData(), quint64(bytes.size())) == 0;
    sodium_memzero(bytes.data(), std::size_t(bytes.size()));
    return match;
}

bool IsUsable(const QString &stored) {
    if (stored.isEmpty())
        return false;
    if (!IsVerifier(stored))
        return true;
    if (!ready())
        return false;
    // Each reports -1 for a string it cannot read, whatever limits are asked about.
    const QByteArray verifier = stored.toLatin1();
    if (verifier.startsWith(crypto_pwhash_argon2id_STRPREFIX))
        return crypto_pwhash_argon2id_str_needs_rehash(verifier.constData(),
                                                       crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE,
                                                       crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE) != -1;
    if (verifier.startsWith(crypto_pwhash_argon2i_STRPREFIX))
        return crypto_pwhash_argon2i_str_needs_rehash(verifier.constData(), crypto_pwhash_argon2i_OPSLIMIT_INTERACTIVE,
                                                      crypto_pwhash_argon2i_MEMLIMIT_INTERACTIVE) != -1;
    return false;
}

} // namespace PasswordVerifier
