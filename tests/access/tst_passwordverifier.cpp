// The password check computes the verifier's hash itself, so that a refused allocation is not taken
// for a mismatch; it must still accept exactly what libsodium's own check accepts.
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
    // A form this program never writes is left to libsodium.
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

TESSARY_TEST_MAIN(PasswordVerifierTest)
#include "tst_passwordverifier.moc"
