// A first run on a file system whose rename cannot refuse to replace (RENAME_NOREPLACE gives
// EINVAL there, as on some network and FUSE file systems): the data folder still appears in one
// step, and when a folder takes its name meanwhile, the message gives the reason that stopped it.
//
// No file system of this kind can be mounted here, so this executable stands in for it: its own
// renameat2 refuses the flag, and its link() lets a folder appear at the chosen moment.
#include "store/EntriesDatabase.h"
#include "store/PasswordVerifier.h"
#include "support/TestCase.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool noReplaceRefused = false;
// Made as link() refuses to give a folder this second name: another program was quicker.
QByteArray appearsAfterLink;

} // namespace

extern "C" int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned flags) noexcept {
    if (noReplaceRefused && (flags & RENAME_NOREPLACE)) {
        errno = EINVAL;
        return -1;
    }
    using Real = int (*)(int, const char *, int, const char *, unsigned);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "renameat2"));
    return real(fromFolder, from, toFolder, to, flags);
}

extern "C" int link(const char *from, const char *to) noexcept {
    using Real = int (*)(const char *, const char *);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "link"));
    const int result = real(from, to);
    if (result != 0 && errno == EPERM && !appearsAfterLink.isEmpty() && appearsAfterLink == to) {
        ::mkdir(to, 0700);
        errno = EPERM;
    }
    return result;
}

class NoRenameReplaceTest : public testing::TestCase {
    Q_OBJECT
private slots:
    void firstRun_data();
    void firstRun();
};

void NoRenameReplaceTest::firstRun_data() {
    QTest::addColumn<bool>("folderAppears");
    QTest::newRow("nothing in the way") << false;
    QTest::newRow("a folder takes the name meanwhile") << true;
}

void NoRenameReplaceTest::firstRun() {
    QFETCH(bool, folderAppears);
    const QString share = QFileInfo(h->dataFolder()).path();
    noReplaceRefused = true;
    if (folderAppears)
        appearsAfterLink = QFile::encodeName(h->dataFolder());

    const bool created = EntriesDatabase::FirstRunCreation();
    noReplaceRefused = false;
    appearsAfterLink.clear();

    const QStringList left = QDir(share).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(left, QStringList{"Tessary"});
    if (!folderAppears) {
        QVERIFY(created);
        QCOMPARE(h->takeMessages(), QStringList());
        const QList<QStringList> pass = h->query(QStringLiteral("SELECT mainpwd FROM pass"));
        QCOMPARE(pass.size(), 1);
        QCOMPARE(PasswordVerifier::Matches(pass[0][0], EntriesDatabase::DefaultMasterPassword()),
                 PasswordVerifier::Match::Yes);
        return;
    }
    // The reason is the name being taken, not link()'s refusal of a folder on the way to it.
    QVERIFY(!created);
    QCOMPARE(h->takeMessages(), QStringList{QStringLiteral("Error - Unable To Create Database\n") + h->dataFolder() +
                                            QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EEXIST))});
    QVERIFY(QDir(h->dataFolder()).isEmpty());
}

TESSARY_TEST_MAIN(NoRenameReplaceTest)
#include "tst_norenamereplace.moc"
