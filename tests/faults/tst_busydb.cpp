// A database that another program holds locked is whole, only in use: the login window says so and
// the program ends, offering no restore that would replace it; once the other program lets go, the
// next start logs in as before.
#include "FaultFixture.h"
#include "access/LoginForm.h"
#include "app/App.h"
#include "mainwindow/Orvalis.h"
#include "platform/Listbox.h"
#include "platform/Window.h"
#include "store/EntriesDatabase.h"
#include "support/TestCase.h"
#include "support/XDesktop.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>

namespace {

const QString InUse = QStringLiteral("The database is in use by another program - close it and start Tessary again");

// The sqlcipher shell with the key, holding an exclusive lock on the file in a transaction it keeps
// open until it is let go.
class LockHolder {
public:
    ~LockHolder() {
        if (m_shell.state() != QProcess::NotRunning) {
            m_shell.kill();
            m_shell.waitForFinished();
        }
    }

    // Returns once the shell has said that it holds the lock; "" then, else what went wrong.
    QString hold(const QString &file) {
        m_shell.start(QStringLiteral("sqlcipher"), {file});
        if (!m_shell.waitForStarted())
            return QStringLiteral("sqlcipher did not start");
        // Stops at the first failing statement, so "holding" comes only from a shell that has the lock.
        m_shell.write(
            ".bail on\nPRAGMA key = " + faults::literal(QString::fromUtf8(EntriesDatabase::DatabaseKey())).toUtf8() +
            ";\nBEGIN EXCLUSIVE;\nSELECT count(*) FROM pass;\nSELECT 'holding';\n");
        QByteArray said;
        while (!said.contains("holding\n") && m_shell.waitForReadyRead(60000))
            said += m_shell.readAllStandardOutput();
        if (said.contains("holding\n"))
            return QString();
        return QStringLiteral("no lock: ") + QString::fromUtf8(said + m_shell.readAllStandardError());
    }

    bool letGo() {
        m_shell.write("ROLLBACK;\n.quit\n");
        m_shell.closeWriteChannel();
        return m_shell.waitForFinished(60000) && m_shell.exitCode() == 0;
    }

private:
    QProcess m_shell;
};

bool closed(const QPointer<LoginForm> &login) {
    return !login || login->IsClosed();
}

QPointer<LoginForm> logIn(const QString &password) {
    QPointer<LoginForm> login = platform::ImplicitInstance<LoginForm>();
    if (login && !login->IsClosed()) {
        login->TextField2->setText(password);
        login->PushButton1->click();
    }
    return login;
}

} // namespace

class BusyDatabaseTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void initTestCase();
    void lockedDatabaseIsInUseNotLost_data();
    void lockedDatabaseIsInUseNotLost();
    void realProgramSaysInUseAndEnds();
};

void BusyDatabaseTest::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("sqlcipher")).isEmpty())
        QSKIP("needs the sqlcipher shell");
}

void BusyDatabaseTest::lockedDatabaseIsInUseNotLost_data() {
    QTest::addColumn<bool>("lockScreen");
    QTest::newRow("at start-up") << false;
    QTest::newRow("at Lock Screen") << true;
}

void BusyDatabaseTest::lockedDatabaseIsInUseNotLost() {
    QFETCH(bool, lockScreen);
    h->createDatabase();
    faults::addSampleEntries(*h);
    // A backup that the offer of a restore would put in place of the database.
    QVERIFY(
        QFile::copy(h->databaseFile(), QDir(h->desktop()).filePath(QStringLiteral("TSYBackup-2024-5-6-1230-00.qdb"))));
    h->exec(QStringLiteral("INSERT INTO tessary (info1) VALUES ('Added since the backup')"));
    const QByteArray before = faults::readFile(h->databaseFile());

    App::Instance()->Event_Open();
    if (lockScreen) {
        QVERIFY(closed(logIn(QStringLiteral("5079"))));
        QVERIFY(platform::OpenInstance<Orvalis>());
    }

    LockHolder holder;
    const QString holding = holder.hold(h->databaseFile());
    QVERIFY2(holding.isEmpty(), qPrintable(holding));
    QPointer<LoginForm> login;
    if (lockScreen) {
        platform::OpenInstance<Orvalis>()->_CommandsLockScreen_Action();
        login = platform::OpenInstance<LoginForm>();
    } else {
        login = platform::ImplicitInstance<LoginForm>();
    }

    QCOMPARE(h->takeMessages(), QStringList{InUse});
    QVERIFY(h->fileRequests.isEmpty());
    QCOMPARE(h->quitCodes, QList<int>{0});
    QVERIFY(closed(login));
    QVERIFY(!platform::OpenInstance<Orvalis>());
    QCOMPARE(faults::readFile(h->databaseFile()), before);
    QVERIFY(holder.letGo());
    QCOMPARE(faults::readFile(h->databaseFile()), before);
    QCOMPARE(QDir(h->dataFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"TSY.qdb"});

    // The other program has let go: the next start logs in to every entry.
    testing::Harness::closeAllWindows();
    h->quitCodes.clear();
    App::Instance()->Event_Open();
    QVERIFY(closed(logIn(QStringLiteral("5079"))));
    QCOMPARE(h->takeMessages(), QStringList());
    Orvalis *main = platform::OpenInstance<Orvalis>();
    QVERIFY(main);
    QCOMPARE(main->Listbox1->ListCount(), qint64(4));
}

// The real program in an X server: one message box, answered with Return, and the program ends.
void BusyDatabaseTest::realProgramSaysInUseAndEnds() {
    const QString unavailable = testing::XDesktop::Unavailable();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    h->createDatabase();
    faults::addSampleEntries(*h);
    const QByteArray before = faults::readFile(h->databaseFile());
    LockHolder holder;
    const QString holding = holder.hold(h->databaseFile());
    QVERIFY2(holding.isEmpty(), qPrintable(holding));

    QProcess program;
    QVERIFY(testing::XDesktop::StartProgram(program, h->home()));
    const QString box = testing::XDesktop::WaitForWindow(QStringLiteral(" ")); // message boxes have a blank title
    QVERIFY2(!box.isEmpty(), "no message box appeared");
    testing::XDesktop::Focus(box);
    testing::XDesktop::Key(QStringLiteral("Return"));

    // A second box, the offer of a restore, would keep it waiting.
    QVERIFY2(faults::endsInTime(program, testing::XDesktop::ProgramAnswersWithinMs),
             "the program did not end after its message");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(faults::readFile(h->databaseFile()), before);
    QVERIFY(holder.letGo());
}

TESSARY_TEST_MAIN(BusyDatabaseTest)
#include "tst_busydb.moc"
