// A password check that cannot get its memory tells nothing about the password: the user is told
// to close other programs, no wrong try is counted and nothing is locked; with memory again the same
// password works at once. So for every form of verifier the login takes. Run in a process of its
// own whose address space is really limited.
#include "FaultFixture.h"
#include "platform/Timer.h"
#include "store/PasswordVerifier.h"
#include "support/TestCase.h"

#include <QTemporaryDir>

#include <sodium.h>

namespace {

const QString NoMemoryToCheck =
    QStringLiteral("There is not enough memory to check the password - close other programs and try again");
const QString NoMemoryToSave = QStringLiteral("There is not enough memory to save the new password - close other "
                                              "programs and try again\nMaster Password has not changed");
const QString Changed = QStringLiteral("OK...Master Password changed.\nOn next login use your new password");

// An Argon2i verifier of the password, of the cost the program's own verifier has: another
// program's, or an older one's.
QString argon2iVerifier(const QByteArray &password) {
    char verifier[crypto_pwhash_STRBYTES];
    if (sodium_init() < 0 ||
        crypto_pwhash_str_alg(verifier, password.constData(), quint64(password.size()),
                              crypto_pwhash_argon2i_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2I13) != 0)
        return QString();
    return QString::fromLatin1(verifier);
}

} // namespace

class LowMemoryTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void loginShortOfMemoryIsNoWrongTry_data();
    void loginShortOfMemoryIsNoWrongTry();
    void masterPasswordWindowShortOfMemory_data();
    void masterPasswordWindowShortOfMemory();

private:
    faults::ActorReport runActor(const QStringList &arguments) {
        QTemporaryDir runtime;
        const QString actor = QCoreApplication::applicationDirPath() + QStringLiteral("/faults_actor");
        return faults::runActor(QStringList{actor} + arguments, faults::programEnvironment(*h, runtime.path()));
    }
    QString storedMasterPassword() const {
        return h->query(QStringLiteral("SELECT mainpwd FROM pass")).value(0).value(0);
    }
    // The database, its master password 5079 kept as a verifier of the given form.
    void createDatabase(const QString &verifier) {
        h->createDatabase();
        if (verifier == u"argon2i") {
            const QString stored = argon2iVerifier("5079");
            QVERIFY(stored.startsWith(QLatin1String("$argon2i$")));
            h->exec(QStringLiteral("UPDATE pass SET mainpwd = '%1'").arg(stored));
        }
        QVERIFY(storedMasterPassword().startsWith(u'$' + verifier + u'$'));
    }
};

void LowMemoryTest::loginShortOfMemoryIsNoWrongTry_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("verifier");
    for (const char *verifier : {"argon2id", "argon2i"}) {
        QTest::addRow("at start-up, %s", verifier) << "login" << verifier;
        QTest::addRow("at Lock Screen, %s", verifier) << "lockscreen" << verifier;
    }
}

void LowMemoryTest::loginShortOfMemoryIsNoWrongTry() {
    QFETCH(QString, window);
    QFETCH(QString, verifier);
    createDatabase(verifier);
    if (QTest::currentTestFailed())
        return;
    const faults::ActorReport report = runActor({window, QStringLiteral("5079")});
    QVERIFY2(report.finished && report.exitCode == 0, report.errors.constData());
    QCOMPARE(report.messages(), QStringList{NoMemoryToCheck});

    // Ready as before: no wrong-password line, Login enabled, the repeating timer not turned into
    // the lock-out's one shot; the field emptied, since the user is sent away from the window.
    const QJsonObject shortOfMemory = report.json.value(QStringLiteral("shortOfMemory")).toObject();
    QVERIFY(shortOfMemory.value(QStringLiteral("loginOpen")).toBool());
    QVERIFY(!shortOfMemory.value(QStringLiteral("mainOpen")).toBool());
    QCOMPARE(shortOfMemory.value(QStringLiteral("message")).toString(), QString());
    QVERIFY(shortOfMemory.value(QStringLiteral("loginEnabled")).toBool());
    QCOMPARE(shortOfMemory.value(QStringLiteral("timerMode")).toInt(), int(platform::Timer::Mode::Multiple));
    QCOMPARE(shortOfMemory.value(QStringLiteral("timerPeriod")).toInt(), 1000);
    QCOMPARE(shortOfMemory.value(QStringLiteral("field")).toString(), QString());

    // With memory again, the same password logs in at once.
    const QJsonObject enoughMemory = report.json.value(QStringLiteral("enoughMemory")).toObject();
    QVERIFY(!enoughMemory.value(QStringLiteral("loginOpen")).toBool());
    QVERIFY(enoughMemory.value(QStringLiteral("mainOpen")).toBool());
}

void LowMemoryTest::masterPasswordWindowShortOfMemory_data() {
    QTest::addColumn<QString>("verifier");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QJsonArray>("fields"); // as the window holds them after the message
    // The current password cannot be checked: the window stays at its first step, emptied.
    QTest::newRow("checking the current password") << "argon2id" << 1 << NoMemoryToCheck << QJsonArray{"", "", ""};
    QTest::newRow("checking the current password, argon2i")
        << "argon2i" << 1 << NoMemoryToCheck << QJsonArray{"", "", ""};
    // The new password's verifier cannot be made: the window keeps the last step and what was typed.
    QTest::newRow("saving the new password")
        << "argon2id" << 3 << NoMemoryToSave << QJsonArray{"5079", "Fresh one", "Fresh one"};
}

void LowMemoryTest::masterPasswordWindowShortOfMemory() {
    QFETCH(QString, verifier);
    QFETCH(int, row);
    QFETCH(QString, message);
    QFETCH(QJsonArray, fields);
    createDatabase(verifier);
    if (QTest::currentTestFailed())
        return;
    const QString before = storedMasterPassword();
    const faults::ActorReport report = runActor({QStringLiteral("changemasterpassword"), QStringLiteral("5079"),
                                                 QStringLiteral("Fresh one"), QString::number(row)});
    QVERIFY2(report.finished && report.exitCode == 0, report.errors.constData());
    QCOMPARE(report.messages(), (QStringList{message, Changed}));

    const QJsonObject shortOfMemory = report.json.value(QStringLiteral("shortOfMemory")).toObject();
    QVERIFY(shortOfMemory.value(QStringLiteral("windowOpen")).toBool());
    QCOMPARE(shortOfMemory.value(QStringLiteral("visibleRows")).toInt(), row);
    QCOMPARE(shortOfMemory.value(QStringLiteral("defaultRow")).toInt(), row);
    QVERIFY(shortOfMemory.value(QStringLiteral("defaultEnabled")).toBool());
    QCOMPARE(shortOfMemory.value(QStringLiteral("fields")).toArray(), fields);
    QCOMPARE(report.json.value(QStringLiteral("storedThen")).toString(), before);

    // Pressed again with memory, the change goes through.
    QVERIFY(!report.json.value(QStringLiteral("enoughMemory")).toObject().value(QStringLiteral("windowOpen")).toBool());
    QCOMPARE(PasswordVerifier::Matches(storedMasterPassword(), QStringLiteral("Fresh one")),
             PasswordVerifier::Match::Yes);
}

TESSARY_TEST_MAIN(LowMemoryTest)
#include "tst_lowmemory.moc"
