// The real program, logged in with an entry open, crashes where core files are allowed: no core
// file is left with the entries in it, and while it runs no other process of the same account may
// attach to it and read its memory.
//
// Root may read any process, so when the tests run as root the program runs as the user nobody.
#include "FaultFixture.h"
#include "app/Module1.h"
#include "platform/Database.h"
#include "support/TestCase.h"
#include "support/XDesktop.h"

#include <QDirIterator>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>

#include <grp.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing;

namespace {

const uid_t Nobody = 65534;

// Every file under the folder whose name a core file would have.
QStringList coreFiles(const QString &folder) {
    QStringList found;
    for (QDirIterator it(folder, {QStringLiteral("core*")}, QDir::Files | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        found << it.next();
    return found;
}

enum class Attach { Attached, Refused, Failed };

// Whether a second process of the account may attach to the process as a debugger does.
Attach attachAs(pid_t pid, uid_t uid) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::getuid() != uid &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0))
            ::_exit(3);
        if (::ptrace(PTRACE_ATTACH, pid, nullptr, nullptr) != 0)
            ::_exit(errno == EPERM ? 1 : 2);
        ::waitpid(pid, nullptr, __WALL);
        ::ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return Attach::Failed;
    return WEXITSTATUS(status) == 0 ? Attach::Attached : WEXITSTATUS(status) == 1 ? Attach::Refused : Attach::Failed;
}

bool copyTree(const QString &from, const QString &to) {
    if (!QDir().mkpath(to) || ::chmod(QFile::encodeName(to).constData(), 0755) != 0)
        return false;
    for (QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot); it.hasNext();) {
        const QFileInfo entry(it.next());
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !copyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
        if (::chmod(QFile::encodeName(target).constData(), entry.isDir() || entry.isExecutable() ? 0755 : 0644) != 0)
            return false;
    }
    return true;
}

} // namespace

class CrashDumpTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void initTestCase();
    void crashLeavesNoCoreFile_data();
    void crashLeavesNoCoreFile();

private:
    // The command line that runs `program` as the account, with core files of any size allowed.
    QStringList withCoresAllowed(const QString &program) const;

    QTemporaryDir m_bundle; // the program and its resources, where another account may run them
    uid_t m_uid = 0;
};

void CrashDumpTest::initTestCase() {
    const QString unavailable = XDesktop::Unavailable();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    // A core file is looked for beside the crash: the kernel must write it there, not hand it on.
    const QString pattern =
        QString::fromUtf8(faults::readFile(QStringLiteral("/proc/sys/kernel/core_pattern"))).trimmed();
    if (pattern.startsWith(u'|'))
        QSKIP(qPrintable(QStringLiteral("core files go to a program here (core_pattern ") + pattern + u')'));
    if (pattern.contains(u'/'))
        QSKIP(qPrintable(QStringLiteral("core files go to another folder here (core_pattern ") + pattern + u')'));
    m_uid = ::geteuid() == 0 ? Nobody : ::geteuid();
    QVERIFY(m_bundle.isValid());
    QVERIFY(::chmod(QFile::encodeName(m_bundle.path()).constData(), 0755) == 0);
    const QString built = QCoreApplication::applicationDirPath();
    QVERIFY(QDir().mkpath(m_bundle.filePath(QStringLiteral("bin"))));
    QVERIFY(::chmod(QFile::encodeName(m_bundle.filePath(QStringLiteral("bin"))).constData(), 0755) == 0);
    QVERIFY(QFile::copy(built + QStringLiteral("/tessary"), m_bundle.filePath(QStringLiteral("bin/tessary"))));
    QVERIFY(::chmod(QFile::encodeName(m_bundle.filePath(QStringLiteral("bin/tessary"))).constData(), 0755) == 0);
    QVERIFY(copyTree(built + QStringLiteral("/../Resources"), m_bundle.filePath(QStringLiteral("Resources"))));
}

QStringList CrashDumpTest::withCoresAllowed(const QString &program) const {
    QStringList command;
    if (m_uid != ::geteuid())
        command << QStringLiteral("setpriv") << QStringLiteral("--reuid=%1").arg(m_uid)
                << QStringLiteral("--regid=%1").arg(m_uid) << QStringLiteral("--clear-groups");
    return command << QStringLiteral("/bin/sh") << QStringLiteral("-c")
                   << QStringLiteral("ulimit -c unlimited && exec \"$0\" \"$@\"") << program;
}

void CrashDumpTest::crashLeavesNoCoreFile_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGSEGV") << int(SIGSEGV);
    QTest::newRow("SIGABRT") << int(SIGABRT);
}

void CrashDumpTest::crashLeavesNoCoreFile() {
    QFETCH(int, signal);
    h->createDatabase();
    Module1::Db.reset();
    faults::addSampleEntries(*h);
    const QString work = h->home() + QStringLiteral("/work"); // where a core file would be written
    const QString control = h->home() + QStringLiteral("/control");
    const QString runtime = h->home() + QStringLiteral("/runtime");
    for (const QString &folder : {work, control, runtime})
        QVERIFY(QDir().mkpath(folder));
    QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
    QProcessEnvironment env = faults::programEnvironment(*h, runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QString authority = qEnvironmentVariable("XAUTHORITY");
    if (!authority.isEmpty()) {
        const QString copy = h->home() + QStringLiteral("/.Xauthority");
        QVERIFY(QFile::copy(authority, copy));
        env.insert(QStringLiteral("XAUTHORITY"), copy);
    }
    if (m_uid != ::geteuid()) {
        for (QDirIterator it(h->home(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            QVERIFY(::chown(QFile::encodeName(it.next()).constData(), m_uid, m_uid) == 0);
        QVERIFY(::chown(QFile::encodeName(h->home()).constData(), m_uid, m_uid) == 0);
    }

    // A process of the same account that is allowed to leaves a core file here.
    QProcess dumper;
    dumper.setWorkingDirectory(control);
    const QStringList selfKill = withCoresAllowed(QStringLiteral("/bin/sh"))
                                 << QStringLiteral("-c") << QStringLiteral("kill -%1 $$").arg(signal);
    dumper.start(selfKill.first(), selfKill.mid(1));
    QVERIFY(dumper.waitForFinished(30000));
    if (coreFiles(control).isEmpty())
        QSKIP("this system writes no core file for a crash, even where it is allowed");

    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(work);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());
    const QStringList command = withCoresAllowed(m_bundle.filePath(QStringLiteral("bin/tessary")));
    program.start(command.first(), command.mid(1));
    QVERIFY(program.waitForStarted());

    // Logged in, an entry open in its window: entries and passwords are in its memory. It holds
    // its lock before it shows its login window, however slowly the machine runs.
    QTRY_VERIFY_WITH_TIMEOUT(faults::isLocked(h->home() + QStringLiteral("/.local/share/Tessary.lock")), 120000);
    const QString login = XDesktop::WaitForWindow(QStringLiteral("Tessary Login Screen"));
    QVERIFY(!login.isEmpty());
    XDesktop::Focus(login);
    XDesktop::Type(QStringLiteral("5079"));
    XDesktop::Key(QStringLiteral("Return"));
    const QString tips = XDesktop::WaitForWindow(QStringLiteral("Tips Of The Day"));
    QVERIFY(!tips.isEmpty());
    XDesktop::Focus(tips);
    XDesktop::Key(QStringLiteral("Return"));
    QVERIFY(XDesktop::WaitUntilGone(QStringLiteral("Tips Of The Day"))); // it may lie over the list
    const QString main = XDesktop::WaitForWindow(QStringLiteral("Tessary"));
    QVERIFY(!main.isEmpty());
    XDesktop::Click(main, XDesktop::MainWindowSpots::FirstRow, 2);
    QVERIFY(!XDesktop::WaitForWindow(QStringLiteral("Data Insert Window")).isEmpty());

    // The process's own files under /proc belong to root once it is not dumpable.
    const pid_t pid = pid_t(program.processId());
    struct stat proc;
    QVERIFY(::stat(QByteArray("/proc/" + QByteArray::number(pid) + "/status").constData(), &proc) == 0);
    const Attach attach = attachAs(pid, m_uid);

    QVERIFY(::kill(pid, signal) == 0);
    QVERIFY(program.waitForFinished(60000));
    QStringList cores = coreFiles(h->home());
    cores.removeIf([&control](const QString &path) { return path.startsWith(control + u'/'); });

    QStringList problems;
    if (proc.st_uid == m_uid)
        problems << QStringLiteral("its /proc files were its account's");
    if (attach != Attach::Refused)
        problems << (attach == Attach::Attached ? QStringLiteral("another process attached to it")
                                                : QStringLiteral("the attach could not be tried"));
    if (!cores.isEmpty())
        problems << QStringLiteral("core files left: ") + cores.join(u' ');
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

TESSARY_TEST_MAIN(CrashDumpTest)
#include "tst_crashdump.moc"
