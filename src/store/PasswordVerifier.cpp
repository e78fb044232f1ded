/*
 * Makes and checks Argon2 verifiers of the master password with libsodium, and compares stored
 * values that are not verifiers as plain text. Make hands the whole work to crypto_pwhash_str.
 * Matches and IsUsable split a stored verifier with decode, and only a verifier that decode
 * accepts reaches recompute, which hashes the typed bytes with the verifier's own salt and costs
 * and compares the result. Make, Matches and IsUsable need ready() before they touch a verifier,
 * and each copy of a typed password or a computed hash is zeroed before it is dropped.
 */
#include "PasswordVerifier.h"

#include <QByteArray>
#include <QList>

#include <sodium.h>

#include <limits>
#include <optional>

namespace PasswordVerifier {

namespace {

// Runs sodium_init once for the whole process. It answers 0, or 1 when libsodium is already set
// up, and -1 on failure, so any result at or above zero counts as ready.
bool ready() {
    static const bool initialised = sodium_init() >= 0;
    return initialised;
}

// A verifier as crypto_pwhash_str writes it: "$argon2id$v=19$m=<KiB>,t=<passes>,p=1$<salt>$<hash>",
// or "$argon2i$…" alike. libsodium's own check answers a refused allocation as a mismatch, so the
// hash is computed here, where the two failures stay apart.
struct Argon2 {
    // One of libsodium's crypto_pwhash_ALG_ values, chosen from the name in the verifier's second
    // field.
    int algorithm = 0;
    unsigned long long passes = 0;
    // The m= cost is written in KiB. decode keeps it in bytes, the unit crypto_pwhash takes.
    std::size_t memoryBytes = 0;
    QByteArray salt;
    QByteArray hash;
};

// Decimal digits without a leading zero, as libsodium reads them.
std::optional<quint32> number(const QByteArray &digits) {
    // For example, "0" passes while "07" and "" fail. Ten digits cannot overflow the 64-bit sum,
    // but "4294967296" gets past this line and is refused after the loop.
    if (digits.isEmpty() || digits.size() > 10 || (digits.size() > 1 && digits.front() == '0'))
        return std::nullopt;
    quint64 value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + quint64(c - '0');
    }
    if (value > std::numeric_limits<quint32>::max())
        return std::nullopt;
    return quint32(value);
}

std::optional<QByteArray> base64(const QByteArray &text) {
    // Decoded base64 is never longer than its text, so a buffer of the text's size is enough. It
    // is then cut to the length libsodium reports.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char *>(bytes.data()), std::size_t(bytes.size()), text.constData(),
                          std::size_t(text.size()), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0)
        return std::nullopt;
    bytes.truncate(qsizetype(length));
    return bytes;
}

// Only the forms whose hash crypto_pwhash computes: one lane, libsodium's salt length, costs within
// its bounds for the algorithm. A failure of the computation can then only be its memory.
std::optional<Argon2> decode(const QByteArray &verifier) {
    // A verifier begins with "$", so the split gives six parts with an empty first one: "", the
    // algorithm, "v=19", the costs, the salt and the hash.
    const QList<QByteArray> parts = verifier.split('$');
    if (parts.size() != 6 || !parts[0].isEmpty() || parts[2] != "v=19")
        return std::nullopt;
    Argon2 decoded;
    unsigned long long minPasses = 0;
    if (parts[1] == "argon2id") {
        decoded.algorithm = crypto_pwhash_ALG_ARGON2ID13;
        minPasses = crypto_pwhash_argon2id_OPSLIMIT_MIN;
    } else if (parts[1] == "argon2i") {
        decoded.algorithm = crypto_pwhash_ALG_ARGON2I13;
        minPasses = crypto_pwhash_argon2i_OPSLIMIT_MIN;
    } else {
        return std::nullopt;
    }
    const QList<QByteArray> costs = parts[3].split(',');
    if (costs.size() != 3 || !costs[0].startsWith("m=") || !costs[1].startsWith("t=") || costs[2] != "p=1")
        return std::nullopt;
    const std::optional<quint32> kibibytes = number(costs[0].mid(2));
    const std::optional<quint32> passes = number(costs[1].mid(2));
    const std::optional<QByteArray> salt = base64(parts[4]);
    const std::optional<QByteArray> hash = base64(parts[5]);
    if (!kibibytes || !passes || !salt || !hash)
        return std::nullopt;
    decoded.passes = *passes;
    // For example, m=65536 gives 65536 × 1024 = 67,108,864 bytes, the 64 MiB the header speaks of.
    decoded.memoryBytes = std::size_t(*kibibytes) * 1024;
    decoded.salt = *salt;
    decoded.hash = *hash;
    // The two algorithms share every bound but the fewest passes.
    static_assert(crypto_pwhash_argon2i_OPSLIMIT_MAX == crypto_pwhash_argon2id_OPSLIMIT_MAX &&
                  crypto_pwhash_argon2i_MEMLIMIT_MIN == crypto_pwhash_argon2id_MEMLIMIT_MIN &&
                  crypto_pwhash_argon2i_MEMLIMIT_MAX == crypto_pwhash_argon2id_MEMLIMIT_MAX &&
                  crypto_pwhash_argon2i_SALTBYTES == crypto_pwhash_argon2id_SALTBYTES &&
                  crypto_pwhash_argon2i_BYTES_MIN == crypto_pwhash_argon2id_BYTES_MIN);
    // The salt must be exactly the length crypto_pwhash reads through its pointer, and the hash at
    // least the shortest output it computes.
    if (decoded.passes < minPasses || decoded.passes > crypto_pwhash_argon2id_OPSLIMIT_MAX ||
        decoded.memoryBytes < crypto_pwhash_argon2id_MEMLIMIT_MIN ||
        decoded.memoryBytes > crypto_pwhash_argon2id_MEMLIMIT_MAX ||
        std::size_t(decoded.salt.size()) != crypto_pwhash_argon2id_SALTBYTES ||
        std::size_t(decoded.hash.size()) < crypto_pwhash_argon2id_BYTES_MIN)
        return std::nullopt;
    return decoded;
}

Match recompute(const Argon2 &verifier, const QByteArray &typed) {
    // crypto_pwhash refuses a longer password, so such a text cannot be behind any verifier. It is
    // answered No rather than CouldNotCheck.
    if (quint64(typed.size()) > crypto_pwhash_PASSWD_MAX)
        return Match::No;
    // The hash is computed at the stored hash's length, so the two are compared over the same
    // number of bytes.
    QByteArray hash(verifier.hash.size(), Qt::Uninitialized);
    const int rc =
        crypto_pwhash(reinterpret_cast<unsigned char *>(hash.data()), quint64(hash.size()), typed.constData(),
                      quint64(typed.size()), reinterpret_cast<const unsigned char *>(verifier.salt.constData()),
                      verifier.passes, verifier.memoryBytes, verifier.algorithm);
    // decode has already kept every argument within crypto_pwhash's bounds, so a nonzero rc is
    // taken as the memory failure. sodium_memcmp takes the same time wherever the bytes differ.
    const Match match = rc != 0 ? Match::CouldNotCheck
                        : sodium_memcmp(hash.constData(), verifier.hash.constData(), std::size_t(hash.size())) == 0
                            ? Match::Yes
                            : Match::No;
    sodium_memzero(hash.data(), std::size_t(hash.size()));
    return match;
}

} // namespace

QString Make(const QString &password) {
    if (!ready())
        return QString();
    QByteArray bytes = password.toUtf8();
    char verifier[crypto_pwhash_STRBYTES];
    // crypto_pwhash_str picks a fresh salt and writes the whole NUL-terminated "$argon2id$…" text
    // into the STRBYTES buffer.
    const int rc = crypto_pwhash_str(verifier, bytes.constData(), quint64(bytes.size()),
                                     crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(bytes.data(), std::size_t(bytes.size()));
    // Callers test for the empty result. The verifier text is ASCII, so Latin-1 reads it
    // unchanged.
    return rc == 0 ? QString::fromLatin1(verifier) : QString();
}

bool IsVerifier(const QString &stored) {
    return stored.startsWith(QLatin1String("$argon2"));
}

Match Matches(const QString &stored, const QString &typed) {
    // An empty stored value is a lost or damaged row, never a password that "" opens.
    if (stored.isEmpty())
        return Match::No;
    // A value without the "$argon2" prefix is an older clear-text password and is compared
    // exactly, case and blanks included.
    if (!IsVerifier(stored))
        return stored == typed ? Match::Yes : Match::No;
    if (!ready())
        return Match::CouldNotCheck;
    // Latin-1 is enough here: a verifier is ASCII, and any other text fails decode anyway.
    const std::optional<Argon2> verifier = decode(stored.toLatin1());
    // Not a verifier this program can check: nothing typed opens it.
    if (!verifier)
        return Match::No;
    QByteArray bytes = typed.toUtf8();
    const Match match = recompute(*verifier, bytes);
    sodium_memzero(bytes.data(), std::size_t(bytes.size()));
    return match;
}

bool IsUsable(const QString &stored) {
    if (stored.isEmpty())
        return false;
    if (!IsVerifier(stored))
        return true;
    // A verifier that decode refuses is unusable, and so is every verifier while libsodium cannot
    // start. Any non-empty clear text is usable.
    return ready() && decode(stored.toLatin1()).has_value();
}

} // namespace PasswordVerifier
