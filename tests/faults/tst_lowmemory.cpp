// A password check that cannot get its memory tells nothing about the password: the user is told
// to close other programs, no wrong try is counted and nothing is locked; with memory again the same
// password works at once. Run in a process of its own whose address space is really limited.
#include "FaultFixture.h"
#include "platform/Timer.h"
#include "store/PasswordVerifier.h"
#include "support/TestCase.h"

#include <QTemporaryDir>

namespace {

const QString NoMemoryToCheck =
    QStringLiteral("There is not enough memory to check the password - close other programs and try again");
const QString NoMemoryToSave = QStringLiteral("There is not enough memory to save the new password - close other "
                                              "programs and try again\nMaster Password has not changed");
const QString Changed = QStringLiteral("OK...Master Password changed.\nOn next login use your new password");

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
};

void LowMemoryTest::loginShortOfMemoryIsNoWrongTry_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("at start-up") << "login";
    QTest::newRow("at Lock Screen") << "lockscreen";
}

void LowMemoryTest::loginShortOfMemoryIsNoWrongTry() {
    QFETCH(QString, window);
    h->createDatabase();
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
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QJsonArray>("fields"); // as the window holds them after the message
    // The current password cannot be checked: the window stays at its first step, emptied.
    QTest::newRow("checking the current password") << 1 << NoMemoryToCheck << QJsonArray{"", "", ""};
    // The new password's verifier cannot be made: the window keeps the last step and what was typed.
    QTest::newRow("saving the new password") << 3 << NoMemoryToSave << QJsonArray{"5079", "Fresh one", "Fresh one"};
}

void LowMemoryTest::masterPasswordWindowShortOfMemory() {
    QFETCH(int, row);
    QFETCH(QString, message);
    QFETCH(QJsonArray, fields);
    h->createDatabase();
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
