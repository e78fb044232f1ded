// The real program through a whole session in an X server, with Qt told to log everything: no
// password, master password or entry text reaches its output or any file in clear, and the
// database holds the master password only as its verifier.
#include "FaultFixture.h"
#include "store/EntriesDatabase.h"
#include "store/PasswordVerifier.h"
#include "support/TestCase.h"
#include "support/XDesktop.h"

#include <QDirIterator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cctype>

namespace {

const QString OldMaster = QStringLiteral("5079");
const QString NewMaster = QStringLiteral("Mst-Kw9qz71");
const QStringList PasswordEntry = {"Info-Zq83", "site-zq83.example", "user-Zq83", "Pw-Zq83x"};
// The telephone window's fifth field comes after its buttons in the tab order; it stays empty.
const QStringList TelephoneEntry = {"Tel-Zq83", "Addr-Zq83", "mail-zq83.example", "0731-9283"};

// Whether the bytes hold the secret. A short number such as the default master password counts
// only where it stands alone, not as a piece of a pointer or of another number in Qt's log.
bool holds(const QByteArray &bytes, const QByteArray &secret) {
    const bool shortNumber = secret.size() <= 6 && QByteArray(secret).replace('\0', "").toULongLong() > 0;
    const auto alphanumeric = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0;
    };
    for (qsizetype at = bytes.indexOf(secret); at >= 0; at = bytes.indexOf(secret, at + 1)) {
        const qsizetype end = at + secret.size();
        if (!shortNumber ||
            ((at == 0 || !alphanumeric(bytes[at - 1])) && (end >= bytes.size() || !alphanumeric(bytes[end]))))
            return true;
    }
    return false;
}

} // namespace

using namespace testing;

class SecretsTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void initTestCase();
    void nothingSecretIsPrintedLoggedOrStoredInClear();

private:
    void logIn(const QString &password);
};

void SecretsTest::initTestCase() {
    const QString unavailable = XDesktop::Unavailable();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
}

void SecretsTest::logIn(const QString &password) {
    const QString login = XDesktop::WaitForWindow(QStringLiteral("Tessary Login Screen"));
    QVERIFY(!login.isEmpty());
    XDesktop::Focus(login);
    XDesktop::Type(password);
    XDesktop::Key(QStringLiteral("Return"));
    const QString tips = XDesktop::WaitForWindow(QStringLiteral("Tips Of The Day"));
    QVERIFY(!tips.isEmpty());
    XDesktop::Focus(tips);
    XDesktop::Key(QStringLiteral("Return")); // Close is its default button
    QVERIFY(XDesktop::WaitUntilGone(QStringLiteral("Tips Of The Day")));
}

void SecretsTest::nothingSecretIsPrintedLoggedOrStoredInClear() {
    const QString runtime = h->home() + QStringLiteral("/runtime");
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcessEnvironment env = faults::programEnvironment(*h, runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=true"));
    // Its output goes to files: a pipe that nobody reads while the test waits would stall it.
    QTemporaryDir outputs;
    QVERIFY(outputs.isValid());
    QProcess program;
    program.setProcessEnvironment(env);
    program.setStandardOutputFile(outputs.filePath(QStringLiteral("stdout")));
    program.setStandardErrorFile(outputs.filePath(QStringLiteral("stderr")));
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tessary"), QStringList());
    QVERIFY(program.waitForStarted());

    // First run: log in with the default master password.
    logIn(OldMaster);
    const QString main = XDesktop::WaitForWindow(QStringLiteral("Tessary"));
    QVERIFY(!main.isEmpty());

    // A password entry, its password copied with the tick, then saved.
    XDesktop::Click(main, XDesktop::MainWindowSpots::New);
    QString editor = XDesktop::WaitForWindow(QStringLiteral("Data Insert Window"));
    QVERIFY(!editor.isEmpty());
    XDesktop::Focus(editor);
    for (int i = 0; i < PasswordEntry.size(); ++i) {
        if (i > 0)
            XDesktop::Key(QStringLiteral("Tab"));
        XDesktop::Type(PasswordEntry[i]);
    }
    XDesktop::Click(editor, XDesktop::ClipboardTick);
    QTRY_COMPARE_WITH_TIMEOUT(XDesktop::Clipboard(), PasswordEntry[3], XDesktop::ProgramAnswersWithinMs);
    XDesktop::Focus(editor);
    XDesktop::Key(QStringLiteral("Return"));
    QVERIFY(XDesktop::WaitUntilGone(QStringLiteral("Data Insert Window")));

    // A telephone entry.
    XDesktop::Click(main, XDesktop::MainWindowSpots::TelephoneTab);
    XDesktop::Click(main, XDesktop::MainWindowSpots::New);
    editor = XDesktop::WaitForWindow(QStringLiteral("Data Insert Window"));
    QVERIFY(!editor.isEmpty());
    XDesktop::Focus(editor);
    for (int i = 0; i < TelephoneEntry.size(); ++i) {
        if (i > 0)
            XDesktop::Key(QStringLiteral("Tab"));
        XDesktop::Type(TelephoneEntry[i]);
    }
    XDesktop::Key(QStringLiteral("Return"));
    QVERIFY(XDesktop::WaitUntilGone(QStringLiteral("Data Insert Window")));
    XDesktop::Click(main, XDesktop::MainWindowSpots::PasswordsTab);

    // A new master password, in the window's three steps.
    XDesktop::Focus(main);
    XDesktop::Key(QStringLiteral("ctrl+m"));
    const QString change = XDesktop::WaitForWindow(QStringLiteral("Master Password Window"));
    QVERIFY(!change.isEmpty());
    XDesktop::Focus(change);
    XDesktop::Type(OldMaster);
    XDesktop::Key(QStringLiteral("Return"));
    XDesktop::Type(NewMaster);
    XDesktop::Key(QStringLiteral("Return"));
    XDesktop::Type(NewMaster);
    XDesktop::Key(QStringLiteral("Return"));
    const QString changed = XDesktop::WaitForWindow(QStringLiteral(" "));
    QVERIFY(!changed.isEmpty());
    XDesktop::Focus(changed);
    XDesktop::Key(QStringLiteral("Return"));
    // Until the program has closed the box, the main window is blocked by it and the program hands
    // the focus straight back to the box: Ctrl+L sent sooner would be lost.
    QVERIFY(XDesktop::WaitUntilGone(QStringLiteral(" ")));

    // Lock, and back in with the new master password; then Quit from the toolbar.
    XDesktop::Focus(main);
    XDesktop::Key(QStringLiteral("ctrl+l"));
    logIn(NewMaster);
    const QString mainAgain = XDesktop::WaitForWindow(QStringLiteral("Tessary"));
    QVERIFY(!mainAgain.isEmpty());
    XDesktop::Click(mainAgain, XDesktop::MainWindowSpots::Quit);
    QVERIFY(program.waitForFinished(XDesktop::ProgramAnswersWithinMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    // The session did what it should.
    QCOMPARE(h->query(QStringLiteral("SELECT info1, website1, username1, password1 FROM tessary")),
             QList<QStringList>{PasswordEntry});
    QCOMPARE(h->query(QStringLiteral("SELECT tname1, tadd1, temail1, thomephone1 FROM telephone")),
             QList<QStringList>{TelephoneEntry});
    const auto pass = h->query(QStringLiteral("SELECT mainpwd FROM pass"));
    QCOMPARE(pass.size(), 1);
    QVERIFY(PasswordVerifier::IsVerifier(pass[0][0]));
    QCOMPARE(PasswordVerifier::Matches(pass[0][0], NewMaster), PasswordVerifier::Match::Yes);

    const QStringList secrets = QStringList{OldMaster, NewMaster} + PasswordEntry + TelephoneEntry;
    const auto findSecret = [&secrets](const QByteArray &bytes) {
        for (const QString &secret : secrets)
            if (holds(bytes, secret.toUtf8()) ||
                holds(bytes, QByteArray(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2)))
                return secret;
        return QString();
    };

    // Nothing on its output, although Qt logged everything it could.
    QByteArray output = faults::readFile(outputs.filePath(QStringLiteral("stdout"))) +
                        faults::readFile(outputs.filePath(QStringLiteral("stderr")));
    // The login window's hint shows the built-in default on screen, for all to read, and Qt's
    // accessibility log names every label it meets; anywhere else the default counts as a secret.
    output.replace("name=\"Default=" + OldMaster.toUtf8() + '"', "name=\"<the hint>\"");
    QVERIFY2(output.contains("qt."), "Qt's debug logging was not on");
    QStringList printed;
    for (const QByteArray &line : output.split('\n'))
        if (!findSecret(line).isEmpty())
            printed << QString::fromUtf8(line);
    QVERIFY2(printed.isEmpty(), qPrintable("printed:\n" + printed.join(u'\n')));

    // Nothing in clear in any file it left: the database, the preferences, caches, anything.
    int files = 0;
    for (QDirIterator it(h->home(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        ++files;
        const QString found = findSecret(faults::readFile(path));
        QVERIFY2(found.isEmpty(), qPrintable(path + " holds " + found));
    }
    QVERIFY(files >= 2);

    // Decrypted, the database holds the entries but neither master password: only a verifier.
    QStringList everything;
    for (const QStringList &table : h->query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        for (const QStringList &row : h->query("SELECT * FROM " + table[0]))
            everything += row;
    const QByteArray decrypted = everything.join(u'\n').toUtf8();
    QVERIFY(decrypted.contains(PasswordEntry[3].toUtf8()));
    QVERIFY(!decrypted.contains(NewMaster.toUtf8()));
    QVERIFY(!decrypted.contains(OldMaster.toUtf8()));
    if (!QStandardPaths::findExecutable(QStringLiteral("sqlcipher")).isEmpty()) {
        QProcess dump;
        dump.start(QStringLiteral("sqlcipher"), {h->databaseFile()});
        dump.write("PRAGMA key = '" + EntriesDatabase::DatabaseKey() + "';\n.dump\n");
        dump.closeWriteChannel();
        QVERIFY(dump.waitForFinished(30000));
        const QByteArray text = dump.readAllStandardOutput();
        QVERIFY2(text.contains(PasswordEntry[3].toUtf8()), text.constData());
        QVERIFY(!text.contains(NewMaster.toUtf8()));
        QVERIFY(!text.contains(OldMaster.toUtf8()));
    }

    // Owner-only, after the first run and every write of the session.
    QCOMPARE(testing::Harness::mode(h->dataFolder()), 0700);
    QCOMPARE(testing::Harness::mode(h->databaseFile()), 0600);
}

TESSARY_TEST_MAIN(SecretsTest)
#include "tst_secrets.moc"
