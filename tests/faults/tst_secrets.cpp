// The real program through a whole session in an X server, with Qt told to log everything: no
// password, master password or entry text reaches its output or any file in clear, and the
// database holds the master password only as its verifier.
#include "FaultFixture.h"
#include "store/EntriesDatabase.h"
#include "store/PasswordVerifier.h"
#include "support/TestCase.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cctype>

namespace {

// Where the controls sit in the main window, counted from its top left corner (menu bar included).
const QPoint NewSpot(277, 45);
const QPoint QuitSpot(25, 45);
const QPoint TelephoneTabSpot(210, 111);
const QPoint PasswordsTabSpot(75, 111);
const QPoint ClipboardTickSpot(16 + 37, 107 + 42); // in the password insert window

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

class SecretsTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void initTestCase();
    void nothingSecretIsPrintedLoggedOrStoredInClear();

private:
    QString xdotool(const QStringList &arguments);
    QString waitForWindow(const QString &title);
    QPoint topLeft(const QString &window);
    void click(const QString &window, QPoint spot);
    void focus(const QString &window);
    void type(const QString &text);
    void key(const QString &keys);
    void logIn(const QString &password);
    QString clipboard();
};

void SecretsTest::initTestCase() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (the test runs under xvfb-run)");
    for (const char *tool : {"xdotool", "xclip"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("needs ") + QLatin1String(tool)));
}

QString SecretsTest::xdotool(const QStringList &arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString SecretsTest::waitForWindow(const QString &title) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        const QString found = xdotool(
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), "^" + title + "$"});
        if (!found.isEmpty()) {
            QThread::msleep(400); // let it finish drawing and take the focus
            return found.split(u'\n').last();
        }
        QThread::msleep(100);
    }
    return QString();
}

QPoint SecretsTest::topLeft(const QString &window) {
    QPoint at;
    for (const QString &line :
         xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}).split(u'\n')) {
        if (line.startsWith(QLatin1String("X=")))
            at.setX(line.mid(2).toInt());
        else if (line.startsWith(QLatin1String("Y=")))
            at.setY(line.mid(2).toInt());
    }
    return at;
}

void SecretsTest::click(const QString &window, QPoint spot) {
    const QPoint at = topLeft(window) + spot;
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    QThread::msleep(100);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    QThread::msleep(400);
}

void SecretsTest::focus(const QString &window) {
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    QThread::msleep(150);
}

void SecretsTest::type(const QString &text) {
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

void SecretsTest::key(const QString &keys) {
    xdotool({QStringLiteral("key"), keys});
    QThread::msleep(300);
}

QString SecretsTest::clipboard() {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    if (!xclip.waitForFinished(5000))
        return QStringLiteral("<xclip hung>");
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

void SecretsTest::logIn(const QString &password) {
    const QString login = waitForWindow(QStringLiteral("Tessary Login Screen"));
    QVERIFY(!login.isEmpty());
    focus(login);
    type(password);
    key(QStringLiteral("Return"));
    const QString tips = waitForWindow(QStringLiteral("Tips Of The Day"));
    QVERIFY(!tips.isEmpty());
    focus(tips);
    key(QStringLiteral("Return")); // Close is its default button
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
    const QString main = waitForWindow(QStringLiteral("Tessary"));
    QVERIFY(!main.isEmpty());

    // A password entry, its password copied with the tick, then saved.
    click(main, NewSpot);
    QString editor = waitForWindow(QStringLiteral("Data Insert Window"));
    QVERIFY(!editor.isEmpty());
    focus(editor);
    for (int i = 0; i < PasswordEntry.size(); ++i) {
        if (i > 0)
            key(QStringLiteral("Tab"));
        type(PasswordEntry[i]);
    }
    click(editor, ClipboardTickSpot);
    QTRY_COMPARE(clipboard(), PasswordEntry[3]);
    focus(editor);
    key(QStringLiteral("Return"));
    QThread::msleep(500);

    // A telephone entry.
    click(main, TelephoneTabSpot);
    click(main, NewSpot);
    editor = waitForWindow(QStringLiteral("Data Insert Window"));
    QVERIFY(!editor.isEmpty());
    focus(editor);
    for (int i = 0; i < TelephoneEntry.size(); ++i) {
        if (i > 0)
            key(QStringLiteral("Tab"));
        type(TelephoneEntry[i]);
    }
    key(QStringLiteral("Return"));
    QThread::msleep(500);
    click(main, PasswordsTabSpot);

    // A new master password, in the window's three steps.
    focus(main);
    key(QStringLiteral("ctrl+m"));
    const QString change = waitForWindow(QStringLiteral("Master Password Window"));
    QVERIFY(!change.isEmpty());
    focus(change);
    type(OldMaster);
    key(QStringLiteral("Return"));
    type(NewMaster);
    key(QStringLiteral("Return"));
    type(NewMaster);
    key(QStringLiteral("Return"));
    const QString changed = waitForWindow(QStringLiteral(" "));
    QVERIFY(!changed.isEmpty());
    focus(changed);
    key(QStringLiteral("Return"));

    // Lock, and back in with the new master password; then Quit from the toolbar.
    focus(main);
    key(QStringLiteral("ctrl+l"));
    logIn(NewMaster);
    const QString mainAgain = waitForWindow(QStringLiteral("Tessary"));
    QVERIFY(!mainAgain.isEmpty());
    click(mainAgain, QuitSpot);
    QVERIFY(program.waitForFinished(15000));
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
    QVERIFY(PasswordVerifier::Matches(pass[0][0], NewMaster));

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
