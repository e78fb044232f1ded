// The real program started on a data folder whose database has been moved away: it offers a
// restore, the user takes it through the real dialogs, and the next start logs in to the backup.
#include "platform/Database.h"
#include "store/PasswordVerifier.h"
#include "support/TestCase.h"
#include "support/XDesktop.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace testing;

class RestoreAtLoginTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void initTestCase();
    void movedDatabaseIsRestoredFromTheLoginWindow();

private:
    void startProgram();
    // Presses a key in the next message box (their title is blank); returns the box.
    QString answerBox(const QString &previous, const QString &key);

    QProcess m_program;
};

void RestoreAtLoginTest::initTestCase() {
    const QString unavailable = XDesktop::Unavailable();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
}

void RestoreAtLoginTest::startProgram() {
    QVERIFY(XDesktop::StartProgram(m_program, h->home()));
}

QString RestoreAtLoginTest::answerBox(const QString &previous, const QString &key) {
    const QString box = XDesktop::WaitForAnotherWindow(QStringLiteral(" "), previous);
    if (!box.isEmpty()) {
        XDesktop::Focus(box);
        XDesktop::Key(key);
    }
    return box;
}

void RestoreAtLoginTest::movedDatabaseIsRestoredFromTheLoginWindow() {
    using namespace XDesktop;
    // A backup with an entry of its own under the master password "Then"; then the database is moved away.
    h->createDatabase();
    h->exec(QStringLiteral("INSERT INTO tessary (info1, website1, username1, password1, dateentered1) "
                           "VALUES ('From the backup', 'b.example', 'me', 'pw', 'then')"));
    h->exec(QStringLiteral("UPDATE pass SET mainpwd = '%1'").arg(PasswordVerifier::Make(QStringLiteral("Then"))));
    const QString backup = QDir(h->desktop()).filePath(QStringLiteral("TSYBackup-2024-5-6-1230-00.qdb"));
    QVERIFY(QFile::copy(h->databaseFile(), backup));
    QVERIFY(QFile::rename(h->databaseFile(), h->databaseFile() + QStringLiteral(".moved")));

    startProgram();
    // "The database couldn't be opened…" (OK), then "Restore a backup now?" (Yes is the default).
    const QString message = answerBox(QString(), QStringLiteral("Return"));
    QVERIFY2(!message.isEmpty(), "no message appeared");
    const QString offer = answerBox(message, QStringLiteral("Return"));
    QVERIFY2(!offer.isEmpty(), "no offer of a restore appeared");

    // The restore's own dialog: the backup's path typed into its name field.
    const QString dialog = WaitForWindow(QStringLiteral("Select BACKUP .qdb text file to restore"));
    QVERIFY2(!dialog.isEmpty(), "the restore's dialog did not open");
    Focus(dialog);
    Type(backup);
    Key(QStringLiteral("Return"));

    // Its warning (No is its default, so Alt+Y answers Yes), then its closing message (OK), and
    // the program ends.
    const QString warning = answerBox(offer, QStringLiteral("alt+y"));
    QVERIFY2(!warning.isEmpty(), "no warning appeared");
    QVERIFY2(!answerBox(warning, QStringLiteral("Return")).isEmpty(), "no closing message appeared");
    QVERIFY(m_program.waitForFinished(XDesktop::ProgramAnswersWithinMs));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
    QCOMPARE(h->query(QStringLiteral("SELECT info1 FROM tessary")), QList<QStringList>{{"From the backup"}});

    // Started again, the backup's master password logs in.
    startProgram();
    const QString login = WaitForWindow(QStringLiteral("Tessary Login Screen"));
    QVERIFY(!login.isEmpty());
    Focus(login);
    Type(QStringLiteral("Then"));
    Key(QStringLiteral("Return"));
    const QString main = WaitForWindow(QStringLiteral("Tessary"));
    QVERIFY2(!main.isEmpty(), "the backup's master password did not log in");
    const QString tips = WaitForWindow(QStringLiteral("Tips Of The Day"));
    QVERIFY(!tips.isEmpty());
    Focus(tips);
    Key(QStringLiteral("Return"));
    QVERIFY(WaitUntilGone(QStringLiteral("Tips Of The Day")));
    Click(main, MainWindowSpots::Quit);
    QVERIFY(m_program.waitForFinished(XDesktop::ProgramAnswersWithinMs));
    QCOMPARE(m_program.exitCode(), 0);
    QCOMPARE(h->query(QStringLiteral("SELECT info1 FROM tessary")), QList<QStringList>{{"From the backup"}});
}

TESSARY_TEST_MAIN(RestoreAtLoginTest)
#include "tst_restoreatlogin.moc"
