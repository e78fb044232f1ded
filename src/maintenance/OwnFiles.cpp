#include "OwnFiles.h"

#include "maintenance/PrivateFile.h"
#include "platform/Folders.h"
#include "store/EntriesDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnFiles {

namespace {

// mkstemp's six letters and digits.
const QLatin1String Unique("[A-Za-z0-9]{6}");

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

bool within(const QString &path, const QString &folder) {
    return path == folder || path.startsWith(folder + u'/');
}

// Regular files only: a link or a folder of that name is not ours to remove.
void removeMatching(const QString &folder, const QRegularExpression &name) {
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &file : files) {
        if (name.match(file).hasMatch())
            QFile::remove(dir.filePath(file));
    }
}

} // namespace

QString Resolved(const QString &path) {
    return QFile::decodeName(resolve(QFile::encodeName(path), 0));
}

bool BelongsToOwnData(const QString &path) {
    const QString target = Resolved(path);
    const QString dataFolder = Resolved(EntriesDatabase::DataFolder());
    if (within(target, dataFolder) || target == Resolved(EntriesDatabase::DatabaseFile()))
        return true;
    // Another name of one of its files.
    const QDir dir(dataFolder);
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    return std::any_of(files.begin(), files.end(),
                       [&](const QString &file) { return PrivateFile::SameFile(dir.filePath(file), target); });
}

QString BackupTemporaryPrefix(const QString &target) {
    const QFileInfo info(target);
    return info.dir().filePath(u'.' + info.fileName() + QStringLiteral(".partial-"));
}

QString RestoreTemporaryPrefix(const QString &databaseFile) {
    return databaseFile + QStringLiteral(".restore-");
}

void RemoveLeftovers() {
    const QRegularExpression backup(QStringLiteral("^\\.TSYBackup-.*\\.qdb\\.partial-") + Unique + u'$');
    removeMatching(platform::DesktopFolder(), backup);
    removeMatching(platform::HomeFolder(), backup);

    // Beside the database file, and beside the file it links to.
    const QString live = EntriesDatabase::DatabaseFile();
    for (const QString &file : {live, Resolved(live)}) {
        const QFileInfo info(file);
        removeMatching(info.path(), QRegularExpression(u'^' + QRegularExpression::escape(info.fileName()) +
                                                       QStringLiteral("\\.restore-") + Unique + u'$'));
    }
}

} // namespace OwnFiles
