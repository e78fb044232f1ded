#include "Rename.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

RenameResult refused(int failure, QString *error) {
    *error = QString::fromLocal8Bit(std::strerror(failure));
    return failure == EEXIST ? RenameResult::NameTaken : RenameResult::Failed;
}

} // namespace

RenameResult RenameWithoutReplacing(const QString &from, const QString &to, QString *error) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return RenameResult::Renamed;
    const int failure = errno;
    if (failure != EINVAL && failure != ENOSYS && failure != ENOTSUP)
        return refused(failure, error);

    // A file system that cannot refuse to replace. A second name, then dropping the first, can for a
    // file: making the name fails when it is taken.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return RenameResult::Renamed;
    }
    if (const int linkFailure = errno; linkFailure != EPERM)
        return refused(linkFailure, error);
    // A folder, or no second names on this file system: a rename would replace a file or an empty
    // folder, so it is made only while nothing has the name.
    struct stat there;
    if (::lstat(target.constData(), &there) == 0)
        return refused(EEXIST, error);
    if (std::rename(source.constData(), target.constData()) != 0)
        return refused(errno, error);
    return RenameResult::Renamed;
}

} // namespace platform
