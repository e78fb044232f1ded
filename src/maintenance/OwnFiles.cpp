#include "OwnFiles.h"

#include "platform/Folders.h"
#include "store/EntriesDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnFiles {

namespace {

// mkstemp's six letters and digits.
const QLatin1String Unique("[A-Za-z0-9]{6}");

// The name a backup gets: "TSYBackup-", year, month, day, hour and two-digit minute, two-digit second.
const QLatin1String
    BackupName("TSYBackup-[1-9][0-9]*-([1-9]|1[0-2])-([1-9]|[12][0-9]|3[01])-(1?[0-9]|2[0-3])[0-5][0-9]-"
               "[0-5][0-9]\\.qdb");

// Left to the kernel, not to a textual clean-up: "link/.." is the link's target's parent.
QByteArray resolve(QByteArray path, int depth) {
    if (!path.startsWith('/')) {
        char here[PATH_MAX];
        if (!::getcwd(here, sizeof here))
            return path;
        path = QByteArray(here) + '/' + path;
    }
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    char real[PATH_MAX];
    if (::realpath(path.constData(), real))
        return QByteArray(real);
    if (depth > 40 || path == "/")
        return path;
    // Not there (yet): the folder resolved, then the name, which may be a link that leads nowhere.
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray name = path.mid(slash + 1);
    QByteArray folder = resolve(slash == 0 ? QByteArray("/") : path.left(slash), depth + 1);
    if (name == "." || name == "..")
        return folder + '/' + name;
    const QByteArray joined = (folder == "/" ? QByteArray() : folder) + '/' + name;
    struct stat info;
    if (::lstat(joined.constData(), &info) == 0 && S_ISLNK(info.st_mode)) {
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(joined.constData(), target.data(), std::size_t(target.size()));
        if (length > 0) {
            target.truncate(length);
            if (!target.startsWith('/'))
                target = folder + '/' + target;
            return resolve(target, depth + 1);
        }
    }
    return joined;
}

// Files only, of the user's own, and never inside a folder: nothing else of that name is ours.
void removeMatching(const QString &folder, const QRegularExpression &name) {
    if (folder.isEmpty())
        return;
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (!name.match(entry).hasMatch())
            continue;
        const QByteArray native = QFile::encodeName(entry);
        struct stat info;
        if (::fstatat(dir, native.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == ::geteuid())
            ::unlinkat(dir, native.constData(), 0);
    }
    ::close(dir);
}

} // namespace

QString Resolved(const QString &path) {
    return QFile::decodeName(resolve(QFile::encodeName(path), 0));
}

bool BelongsToOwnData(const QString &path, const QStringList &ownFolders) {
    // The folder as the system reaches it; the name itself is what gets replaced, a link there too.
    const QFileInfo name(path);
    const QByteArray target = QFile::encodeName(QDir(Resolved(name.path())).filePath(name.fileName()));
    struct stat there;
    const bool exists = ::lstat(target.constData(), &there) == 0;
    const auto isThere = [&](const QString &file) {
        struct stat info;
        return exists && ::stat(QFile::encodeName(file).constData(), &info) == 0 && info.st_dev == there.st_dev &&
               info.st_ino == there.st_ino;
    };
    // The lock too: a file put in its place would let a second copy start beside this one.
    for (const QString &file : {EntriesDatabase::DatabaseFile(), EntriesDatabase::LockFile()}) {
        if (target == QFile::encodeName(Resolved(file)) || isThere(file))
            return true;
    }
    // The folders are known by what they are, not by the path that leads to them: a second path (a
    // link, a bind mount) reaches the same folder.
    QList<struct stat> own;
    for (const QString &folder : ownFolders) {
        struct stat info;
        if (::stat(QFile::encodeName(folder).constData(), &info) == 0)
            own << info;
    }
    const auto isOwn = [&own](const QByteArray &folder) {
        struct stat info;
        return ::stat(folder.constData(), &info) == 0 && std::any_of(own.begin(), own.end(), [&](const auto &o) {
                   return o.st_dev == info.st_dev && o.st_ino == info.st_ino;
               });
    };
    // Every folder above the name.
    QByteArray at = target;
    while (at != "/") {
        const qsizetype slash = at.lastIndexOf('/');
        if (slash < 0)
            break;
        at = slash == 0 ? QByteArray("/") : at.left(slash);
        if (isOwn(at))
            return true;
    }
    // Another name of one of their files.
    for (const QString &folder : ownFolders) {
        const QDir dir(folder);
        const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
        if (std::any_of(files.begin(), files.end(), [&](const QString &file) { return isThere(dir.filePath(file)); }))
            return true;
    }
    return false;
}

QString BackupTemporaryPrefix(const QString &target) {
    const QFileInfo info(target);
    return info.dir().filePath(u'.' + info.fileName() + QStringLiteral(".partial-"));
}

QString RestoreTemporaryPrefix(const QString &databaseFile) {
    const QFileInfo info(databaseFile);
    return info.dir().filePath(u'.' + info.fileName() + QStringLiteral(".restore-"));
}

void RemoveLeftovers() {
    // Anchored at the very end: "$" would also match before a final line break.
    const QRegularExpression backup(QRegularExpression::anchoredPattern(QStringLiteral("\\.") + BackupName +
                                                                        QStringLiteral("\\.partial-") + Unique));
    removeMatching(platform::DesktopFolder(), backup);
    removeMatching(platform::HomeFolder(), backup);

    // Beside the database file, and beside the file it links to.
    const QString live = EntriesDatabase::DatabaseFile();
    for (const QString &file : {live, Resolved(live)}) {
        const QFileInfo prefix(RestoreTemporaryPrefix(file));
        removeMatching(prefix.path(), QRegularExpression(QRegularExpression::anchoredPattern(
                                          QRegularExpression::escape(prefix.fileName()) + Unique)));
    }
}

} // namespace OwnFiles
