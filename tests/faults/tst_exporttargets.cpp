// What a CSV export does with what it finds at the chosen name, in a folder that every account may
// write to (mode 1777, as /tmp): a link is followed only when it is the user's own, and only a
// regular file is ever replaced. Another account's links are made by that account, through
// setpriv as nobody. The program never lets the system follow a link at the name, so the outcome
// is the same whether the kernel's guard for such links (fs.protected_symlinks) is on or off.
//
// The tests run as root, which may rename over anyone's entry in a sticky folder and write to any
// folder; what an ordinary user is refused is seen by running the export as nobody.
#include "FaultFixture.h"
#include "app/Module1.h"
#include "mainwindow/MainToolbar.h"
#include "mainwindow/Orvalis.h"
#include "support/TestCase.h"

#include <QMap>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

const uid_t Nobody = 65534;
const QString ExportQuestion =
    QStringLiteral("This will create a CSV file\nLIST OF ALL PASSWORDS\n\nIs that what you want to do?");
const QString CannotReplace = QStringLiteral("That file cannot be replaced - choose another name\n");
const QString CannotCreate = QStringLiteral("The file could not be created!\n");
const QByteArray Exported = "old a,5,6,7,8\nold b,1,2,3,4\n";

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray native(const QString &path) {
    return QFile::encodeName(path);
}

// Runs a command as nobody; its exit code.
int asNobody(const QStringList &command) {
    QProcess process;
    process.start(QStringLiteral("setpriv"),
                  QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                              QStringLiteral("--clear-groups")} +
                      command);
    if (!process.waitForFinished(30000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool linkAsNobody(const QString &to, const QString &at) {
    return asNobody({QStringLiteral("ln"), QStringLiteral("-s"), to, at}) == 0;
}

// What each entry of the folders is: kind, inode, owner, mode, where a link leads, what a file holds.
QMap<QString, QString> picture(const QStringList &folders) {
    QMap<QString, QString> all;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QString &name :
             dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString path = dir.filePath(name);
            struct stat info {};
            if (::lstat(native(path).constData(), &info) != 0)
                continue;
            QString line = QStringLiteral("%1 inode %2 owner %3 mode %4")
                               .arg(info.st_mode & S_IFMT, 0, 8)
                               .arg(info.st_ino)
                               .arg(info.st_uid)
                               .arg(info.st_mode & 07777, 0, 8);
            if (S_ISLNK(info.st_mode))
                line += QStringLiteral(" -> ") + QFile::symLinkTarget(path);
            else if (S_ISREG(info.st_mode))
                line += u' ' + QString::fromLatin1(faults::readFile(path).toHex());
            all.insert(path, line);
        }
    }
    return all;
}

// A new regular file of the user's own, readable by them only, holding the export.
void checkExport(const QString &path, uid_t user) {
    struct stat info {};
    QCOMPARE(::lstat(native(path).constData(), &info), 0);
    QVERIFY2(S_ISREG(info.st_mode), qPrintable(path + QStringLiteral(" is not a regular file")));
    QCOMPARE(info.st_uid, user);
    QCOMPARE(int(info.st_mode & 07777), 0600);
    QCOMPARE(faults::readFile(path), Exported);
}

} // namespace

class ExportTargetsTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void initTestCase();
    void exportToWhatStandsAtTheName_data();
    void exportToWhatStandsAtTheName();
    void exportByAnOrdinaryUser_data();
    void exportByAnOrdinaryUser();

private:
    // The database with two entries, a sticky folder open to all, and the user's documents.
    void setUp();
    QString shared() const { return h->home() + QStringLiteral("/shared"); }
    QString documents() const { return h->home() + QStringLiteral("/Documents"); }
    QString thesis() const { return documents() + QStringLiteral("/thesis.txt"); }

    QTemporaryDir m_tools;
    QString m_actor;
};

void ExportTargetsTest::initTestCase() {
    if (::geteuid() != 0)
        QSKIP("acting as a second account needs root");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty(),
             "acting as a second account needs setpriv (util-linux)");
    QFile guard(QStringLiteral("/proc/sys/fs/protected_symlinks"));
    if (guard.open(QIODevice::ReadOnly))
        qInfo("fs.protected_symlinks is %s", guard.readAll().trimmed().constData());
    // Copied where nobody may run it, whatever the modes of the build tree.
    QVERIFY(m_tools.isValid());
    QCOMPARE(::chmod(native(m_tools.path()).constData(), 0755), 0);
    m_actor = m_tools.filePath(QStringLiteral("backup_actor"));
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/backup_actor"), m_actor));
    QCOMPARE(::chmod(native(m_actor).constData(), 0755), 0);
}

void ExportTargetsTest::setUp() {
    h->createDatabase();
    h->exec(QStringLiteral("INSERT INTO tessary (info1, website1, username1, password1, dateentered1) "
                           "VALUES ('old b', '1', '2', '3', '4'), ('old a', '5', '6', '7', '8')"));
    // Nobody may pass through the home to the shared folder.
    QCOMPARE(::chmod(native(h->home()).constData(), 0755), 0);
    QVERIFY(QDir().mkpath(shared()));
    QCOMPARE(::chmod(native(shared()).constData(), 01777), 0);
    QVERIFY(QDir().mkpath(documents()));
    QVERIFY(faults::writeFile(thesis(), "three years of work\n"));
}

void ExportTargetsTest::exportToWhatStandsAtTheName_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("replaced"); // the path that gets the export, <shared>/…; "" for none
    QTest::addColumn<QString>("message");  // after the question; <home> for the home folder

    QTest::newRow("another account's link to the user's file") << "their link to mine"
                                                               << "<shared>/report.csv" << QString();
    QTest::newRow("another account's link that leads nowhere, into its own folder")
        << "their dangling link"
        << "<shared>/report.csv" << QString();
    QTest::newRow("another account's link to a device node") << "their link to a device"
                                                             << "<shared>/report.csv" << QString();
    QTest::newRow("the user's own link, then another account's link to the user's file")
        << "my link to their link"
        << "<shared>/their.csv" << QString();
    QTest::newRow("a FIFO") << "fifo" << QString() << CannotReplace + "<shared>/report.csv";
    QTest::newRow("the user's own link to a device node")
        << "my link to a device" << QString() << CannotReplace + "<home>/device";
    QTest::newRow("the user's own link to a folder")
        << "my link to a folder" << QString() << CannotReplace + "<home>/Documents";
    QTest::newRow("a link loop") << "loop" << QString() << CannotCreate + reason(ELOOP);
}

// Whatever the export may not replace is left exactly as it was, and so is everything else around.
void ExportTargetsTest::exportToWhatStandsAtTheName() {
    QFETCH(QString, kind);
    QFETCH(QString, replaced);
    QFETCH(QString, message);
    setUp();
    const QString name = shared() + QStringLiteral("/report.csv");
    const QString theirs = h->home() + QStringLiteral("/theirs");
    const QString device = h->home() + QStringLiteral("/device");
    QVERIFY(QDir().mkpath(theirs));
    QCOMPARE(::chown(native(theirs).constData(), Nobody, Nobody), 0);
    // A device of its own, with /dev/null's numbers: the export must not replace it either.
    QCOMPARE(::mknod(native(device).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);

    if (kind == u"their link to mine") {
        QVERIFY(linkAsNobody(thesis(), name));
    } else if (kind == u"their dangling link") {
        QVERIFY(linkAsNobody(theirs + QStringLiteral("/loot.csv"), name));
    } else if (kind == u"their link to a device") {
        QVERIFY(linkAsNobody(device, name));
    } else if (kind == u"my link to their link") {
        QVERIFY(linkAsNobody(thesis(), shared() + QStringLiteral("/their.csv")));
        QVERIFY(QFile::link(QStringLiteral("their.csv"), name));
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(native(name).constData(), 0600), 0);
    } else if (kind == u"my link to a device") {
        QVERIFY(QFile::link(device, name));
    } else if (kind == u"my link to a folder") {
        QVERIFY(QFile::link(documents(), name));
    } else if (kind == u"loop") {
        QVERIFY(QFile::link(QStringLiteral("loop.csv"), name));
        QVERIFY(QFile::link(QStringLiteral("report.csv"), shared() + QStringLiteral("/loop.csv")));
    }
    replaced.replace(QStringLiteral("<shared>"), shared());
    message.replace(QStringLiteral("<shared>"), shared()).replace(QStringLiteral("<home>"), h->home());
    const QStringList folders{h->home(), shared(), documents(), theirs};
    QMap<QString, QString> before = picture(folders);

    Module1::PrefsMainWindowWidth = 1101;
    Module1::PrefsMainWindowHeight = 634;
    Module1::PrefsListboxSize = QStringLiteral("13");
    Orvalis *main = platform::ImplicitInstance<Orvalis>();
    main->TabPanel1->setCurrentIndex(0);
    h->answer(true);
    h->choose(name);
    main->MainToolbar1->Click(main->MainToolbar1->ExportCSVButton);

    QStringList messages{ExportQuestion};
    if (!message.isEmpty())
        messages << message;
    QCOMPARE(h->takeMessages(), messages);
    QMap<QString, QString> after = picture(folders);
    if (!replaced.isEmpty()) {
        checkExport(replaced, ::geteuid());
        before.remove(replaced);
        after.remove(replaced);
    }
    // Nothing else changed, nothing was left beside the name, and nothing was made elsewhere.
    QCOMPARE(after, before);
    QCOMPARE(faults::readFile(thesis()), QByteArray("three years of work\n"));
}

void ExportTargetsTest::exportByAnOrdinaryUser_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // "" when the export is written
    QTest::newRow("the user's own file in a sticky folder") << "mine" << QString();
    QTest::newRow("another account's link in a sticky folder, to the user's file")
        << "their link" << CannotCreate + reason(EPERM);
    QTest::newRow("a folder the user may not write to") << "locked" << CannotCreate + reason(EACCES);
}

// Run as nobody, with root as the other account: the system's refusal reaches the user with its
// reason, and nothing is changed.
void ExportTargetsTest::exportByAnOrdinaryUser() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    setUp();
    // The user is nobody now: the data, the documents and a runtime folder are theirs.
    const QString runtime = h->home() + QStringLiteral("/runtime");
    QVERIFY(QDir().mkpath(runtime));
    QCOMPARE(::chmod(native(runtime).constData(), 0700), 0);
    for (const QString &open : {h->home() + QStringLiteral("/.local"), h->home() + QStringLiteral("/.local/share")})
        QCOMPARE(::chmod(native(open).constData(), 0755), 0);
    for (const QString &own : {runtime, h->dataFolder(), h->databaseFile(), documents(), thesis()})
        QCOMPARE(::chown(native(own).constData(), Nobody, Nobody), 0);
    const QString locked = h->home() + QStringLiteral("/locked");
    QVERIFY(QDir().mkpath(locked));
    QCOMPARE(::chmod(native(locked).constData(), 0755), 0);
    QString name = shared() + QStringLiteral("/report.csv");
    if (kind == u"mine") {
        QVERIFY(faults::writeFile(name, "an earlier export\n"));
        QCOMPARE(::chown(native(name).constData(), Nobody, Nobody), 0);
    } else if (kind == u"their link") {
        QVERIFY(QFile::link(thesis(), name));
    } else {
        name = locked + QStringLiteral("/report.csv");
    }
    const QStringList folders{shared(), documents(), locked};
    QMap<QString, QString> before = picture(folders);

    const faults::ActorReport report =
        faults::runActor({QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                          QStringLiteral("--clear-groups"), m_actor, QStringLiteral("export"), name},
                         faults::programEnvironment(*h, runtime));
    QVERIFY2(report.finished && report.exitCode == 0, report.errors.constData());

    QCOMPARE(report.messages(), message.isEmpty() ? QStringList() : QStringList{message});
    QMap<QString, QString> after = picture(folders);
    if (message.isEmpty()) {
        checkExport(name, Nobody);
        before.remove(name);
        after.remove(name);
    }
    QCOMPARE(after, before);
    QCOMPARE(faults::readFile(thesis()), QByteArray("three years of work\n"));
}

TESSARY_TEST_MAIN(ExportTargetsTest)
#include "tst_exporttargets.moc"
