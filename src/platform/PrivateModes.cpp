#include "PrivateModes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool RestrictToOwner(const QString &path, int allowed) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (::stat(native.constData(), &info) != 0)
        return false;
    const mode_t mode = info.st_mode & 07777;
    if ((mode & 077) == 0)
        return true;
    return ::chmod(native.constData(), mode & mode_t(allowed)) == 0;
}

bool CreateOwnerFolder(const QString &path) {
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent))
        return false;
    // Made private in the one call: a folder that others could enter even for a moment could
    // receive their files.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0)
        return true;
    return errno == EEXIST && QFileInfo(path).isDir() && RestrictToOwner(path, 0700);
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

} // namespace platform
