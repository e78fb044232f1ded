// The password check computes the verifier's hash itself, so that a refused allocation is not taken
// for a mismatch; it must still accept exactly what libsodium's own check accepts. A form whose hash
// it cannot compute itself is not usable at all: the login and the restore refuse it.
#include "store/PasswordVerifier.h"
#include "support/TestCase.h"

#include <sodium.h>

using PasswordVerifier::Match;

namespace {

const QString Password = QStringLiteral("Tr1cky pässword");

QString madeWith(unsigned long long passes, std::size_t memoryBytes, int algorithm) {
    const QByteArray bytes = Password.toUtf8();
    char verifier[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(verifier, bytes.constData(), quint64(bytes.size()), passes, memoryBytes, algorithm) != 0)
        return QString();
    return QString::fromLatin1(verifier);
}

// The verifier with one base64 character at `at` changed into another.
QString altered(QString verifier, qsizetype at) {
    verifier[at] = verifier.at(at) == u'A' ? u'B' : u'A';
    return verifier;
}

} // namespace

class PasswordVerifierTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void checksAsLibsodiumDoes_data();
    void checksAsLibsodiumDoes();
    void usableFormsAreTheOnesCheckedHere_data();
    void usableFormsAreTheOnesCheckedHere();
};

void PasswordVerifierTest::checksAsLibsodiumDoes_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Match>("expected");
    const QString made = PasswordVerifier::Make(Password);
    QVERIFY(!made.isEmpty());
    QTest::newRow("made here") << made << Password << Match::Yes;
    QTest::newRow("made here, other case") << made << Password.toUpper() << Match::No;
    QTest::newRow("made here, trailing blank") << made << Password + u' ' << Match::No;
    QTest::newRow("made here, nothing typed") << made << QString() << Match::No;

    const QString otherCosts = madeWith(3, 8 * 1024 * 1024, crypto_pwhash_ALG_ARGON2ID13);
    QVERIFY(otherCosts.contains(QLatin1String("$m=8192,t=3,p=1$")));
    QTest::newRow("other costs") << otherCosts << Password << Match::Yes;
    QTest::newRow("other costs, wrong") << otherCosts << QStringLiteral("Tr1cky") << Match::No;
    // A form this program never writes, another program's.
    const QString argon2i = madeWith(3, 8 * 1024 * 1024, crypto_pwhash_ALG_ARGON2I13);
    QVERIFY(argon2i.startsWith(QLatin1String("$argon2i$")));
    QTest::newRow("argon2i") << argon2i << Password << Match::Yes;
    QTest::newRow("argon2i, wrong") << argon2i << QStringLiteral("Tr1cky") << Match::No;

    // Damaged: never a match, whatever is typed.
    QTest::newRow("a hash character changed") << altered(made, made.size() - 10) << Password << Match::No;
    QTest::newRow("a salt character changed") << altered(made, made.lastIndexOf(u'$') - 5) << Password << Match::No;
    QTest::newRow("a leading zero in a cost")
        << QString(made).replace(QLatin1String("m=65536"), QLatin1String("m=065536")) << Password << Match::No;
    QTest::newRow("no memory cost") << QString(made).remove(QLatin1String("m=65536,")) << Password << Match::No;
    QTest::newRow("cut short") << made.left(made.size() - 20) << Password << Match::No;

    // An older file keeps the password itself.
    QTest::newRow("text, right") << Password << Password << Match::Yes;
    QTest::newRow("text, other case") << Password << Password.toLower() << Match::No;
    QTest::newRow("nothing stored") << QString() << QString() << Match::No;
}

void PasswordVerifierTest::checksAsLibsodiumDoes() {
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(Match, expected);
    QCOMPARE(PasswordVerifier::Matches(stored, typed), expected);
    if (PasswordVerifier::IsVerifier(stored)) {
        const QByteArray verifier = stored.toLatin1();
        const QByteArray bytes = typed.toUtf8();
        const bool accepted =
            crypto_pwhash_str_verify(verifier.constData(), bytes.constData(), quint64(bytes.size())) == 0;
        QCOMPARE(accepted, expected == Match::Yes);
    }
}

void PasswordVerifierTest::usableFormsAreTheOnesCheckedHere_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<bool>("readByLibsodium");
    const QString made = PasswordVerifier::Make(Password);
    const QString argon2i = madeWith(3, 8 * 1024 * 1024, crypto_pwhash_ALG_ARGON2I13);
    QVERIFY(!made.isEmpty() && !argon2i.isEmpty());
    QTest::newRow("made here") << made << true << true;
    QTest::newRow("argon2i") << argon2i << true << true;
    QTest::newRow("a password kept as text") << Password << true << false;
    QTest::newRow("nothing") << QString() << false << false;
    // libsodium reads these, but no hash of theirs can be computed here: its own check would take a
    // refused allocation for a wrong password.
    QTest::newRow("two lanes") << QString(made).replace(QLatin1String("p=1$"), QLatin1String("p=2$")) << false << true;
    QTest::newRow("argon2i, two passes") << QString(argon2i).replace(QLatin1String("t=3"), QLatin1String("t=2"))
                                         << false << true;
    const qsizetype salt = made.lastIndexOf(u'$', made.lastIndexOf(u'$') - 1) + 1;
    QTest::newRow("an eight-byte salt") << QString(made).replace(salt, 22, QStringLiteral("c29tZXNhbHQ")) << false
                                        << true;
    // Forms libsodium does not read either.
    QTest::newRow("argon2d") << QString(made).replace(QLatin1String("$argon2id$"), QLatin1String("$argon2d$")) << false
                             << false;
    QTest::newRow("another version") << QString(made).replace(QLatin1String("v=19"), QLatin1String("v=16")) << false
                                     << false;
}

void PasswordVerifierTest::usableFormsAreTheOnesCheckedHere() {
    QFETCH(QString, stored);
    QFETCH(bool, usable);
    QFETCH(bool, readByLibsodium);
    QCOMPARE(PasswordVerifier::IsUsable(stored), usable);
    const QByteArray verifier = stored.toLatin1();
    const int read = verifier.startsWith("$argon2i$")
                         ? crypto_pwhash_argon2i_str_needs_rehash(verifier.constData(), 3, 8 * 1024 * 1024)
                         : crypto_pwhash_argon2id_str_needs_rehash(verifier.constData(), 3, 8 * 1024 * 1024);
    QCOMPARE(read != -1, readByLibsodium);
    // What is not usable opens to nothing, not even the password it was made from.
    if (!usable)
        QCOMPARE(PasswordVerifier::Matches(stored, Password), Match::No);
}

TESSARY_TEST_MAIN(PasswordVerifierTest)
#include "tst_passwordverifier.moc"
