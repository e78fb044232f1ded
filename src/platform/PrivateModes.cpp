#include "PrivateModes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool isKind(const struct stat &info, Kind kind) {
    return kind == Kind::Folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
}

// Changes the mode of what the descriptor was opened on (O_PATH is enough), not of whatever the
// name has come to stand for since. On failure, why goes to `error`.
bool changeMode(int fd, mode_t mode, int *error = nullptr) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::chmod(self.constData(), mode) == 0)
        return true;
    if (error)
        *error = errno;
    return false;
}

} // namespace

Standing Inspect(const QString &path, Kind expected) {
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return Standing::Absent;
    if (!isKind(info, expected))
        return Standing::WrongKind;
    return info.st_uid == ::geteuid() ? Standing::Own : Standing::OtherAccount;
}

bool RestrictToOwner(const QString &path, Kind kind, int allowed) {
    // Looked at and changed through one descriptor: what is checked is what is changed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool own = ::fstat(fd, &info) == 0 && isKind(info, kind) && info.st_uid == ::geteuid();
    if (own && (info.st_mode & 077) != 0)
        own = changeMode(fd, info.st_mode & 07777 & mode_t(allowed));
    ::close(fd);
    return own;
}

QString NotAFolder(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (::stat(native.constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return QString();
        return path + (S_ISREG(info.st_mode) ? QStringLiteral(" is a file, not a folder")
                                             : QStringLiteral(" is not a folder"));
    }
    const int error = errno;
    if (::lstat(native.constData(), &info) != 0)
        return QString();
    if (error == ENOENT)
        return path + QStringLiteral(" is a link to ") + QFileInfo(path).symLinkTarget() +
               QStringLiteral(", which is not there");
    return path + QStringLiteral(": ") + systemReason(error);
}

bool MakeFolders(const QString &path, QString *problem) {
    const auto fail = [problem](const QString &line) {
        if (problem)
            *problem = line;
        return false;
    };
    QString folder = path.startsWith(u'/') ? QStringLiteral("/") : QString();
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
        folder += (folder.isEmpty() || folder.endsWith(u'/') ? QString() : QStringLiteral("/")) + part;
        const QByteArray native = QFile::encodeName(folder);
        struct stat info;
        if (::stat(native.constData(), &info) == 0) {
            if (S_ISDIR(info.st_mode))
                continue;
            return fail(NotAFolder(folder));
        }
        if (const int error = errno; error != ENOENT)
            return fail(folder + QStringLiteral(": ") + systemReason(error));
        if (const QString inTheWay = NotAFolder(folder); !inTheWay.isEmpty())
            return fail(inTheWay); // a link that leads nowhere: nothing is made where it points
        // Made private in the one call: a folder that others could enter even for a moment could
        // receive their files, or be renamed away by them.
        if (::mkdir(native.constData(), 0700) != 0) {
            const int error = errno;
            if (error == EEXIST && ::stat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode))
                continue; // another start made it meanwhile
            return fail(folder + QStringLiteral(": ") + systemReason(error));
        }
        // The umask may have taken the user's own bits, a parent may have passed on its group bit.
        const int fd = ::open(native.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int error = fd < 0 ? errno : 0;
        if (fd >= 0) {
            if (::fstat(fd, &info) != 0)
                error = errno;
            else if ((info.st_mode & 07777) != 0700)
                changeMode(fd, 0700, &error);
            ::close(fd);
        }
        if (error != 0)
            return fail(folder + QStringLiteral(": ") + systemReason(error));
    }
    return true;
}

bool CreateOwnerFolder(const QString &path) {
    if (!MakeFolders(path))
        return false;
    RestrictToOwner(path, Kind::Folder, 0700);
    return true;
}

bool ReplaceOwnerFile(const QString &path, const QByteArray &bytes) {
    const QByteArray native = QFile::encodeName(path);
    struct stat existing;
    if (::lstat(native.constData(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        ::access(native.constData(), W_OK) != 0)
        return false;

    // Written beside it and renamed over the name: a rename replaces a link itself, where
    // opening the name (or QSaveFile, which resolves links) would write into its target.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return false;
    const int fd = file.handle();
    bool written = ::fchmod(fd, 0600) == 0 && file.write(bytes) == bytes.size() && file.flush() && ::fsync(fd) == 0;
    file.close();
    written = written && file.error() == QFileDevice::NoError;
    if (!written || ::rename(QFile::encodeName(file.fileName()).constData(), native.constData()) != 0)
        return false; // the temporary file removes itself
    file.setAutoRemove(false);
    return true;
}

void KeepProcessPrivate() {
    // Both: the core file limit is not applied to a core handed to a program (systemd-coredump,
    // apport), and a process that is not dumpable still leaves a root-only core where the system
    // is set to keep those (fs.suid_dumpable = 2).
    const struct rlimit none {};
    ::setrlimit(RLIMIT_CORE, &none);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

} // namespace platform
