#include "PrivateFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFile {

namespace {

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool writeAll(int fd, const char *data, qsizetype size, int *error) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, std::size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Writes, flushes to the disk and closes; a full disk often shows only at the flush or the close.
bool finish(int fd, const char *data, qsizetype size, int *error) {
    bool ok = writeAll(fd, data, size, error);
    if (ok && ::fsync(fd) != 0) {
        *error = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        *error = errno;
        ok = false;
    }
    return ok;
}

bool copyInto(const QString &from, int fd, int *error) {
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *error = errno;
        ::close(fd);
        return false;
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            ok = false;
            break;
        }
        if (!writeAll(fd, buffer, n, error)) {
            ok = false;
            break;
        }
    }
    ::close(in);
    if (!ok) {
        ::close(fd);
        return false;
    }
    return finish(fd, nullptr, 0, error);
}

} // namespace

bool CopyToNew(const QString &from, const QString &to, QString *error) {
    const QByteArray path = QFile::encodeName(to);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        *error = reason(errno);
        return false;
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR); // whatever the umask says
    int failure = 0;
    if (!copyInto(from, fd, &failure)) {
        ::unlink(path.constData());
        *error = reason(failure);
        return false;
    }
    return true;
}

bool CopyToUnique(const QString &from, const QString &prefix, QString *created, QString *error) {
    QByteArray path = QFile::encodeName(prefix) + "XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC); // owner-only
    if (fd < 0) {
        *error = reason(errno);
        return false;
    }
    int failure = 0;
    if (!copyInto(from, fd, &failure)) {
        ::unlink(path.constData());
        *error = reason(failure);
        return false;
    }
    *created = QFile::decodeName(path);
    return true;
}

WriteResult Write(const QString &path, const QByteArray &bytes, QString *error) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        *error = reason(errno);
        return WriteResult::NotCreated;
    }
    // A file that was already there keeps its mode through O_CREAT; it gets the private one too.
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    int failure = 0;
    if (!finish(fd, bytes.constData(), bytes.size(), &failure)) {
        ::unlink(name.constData());
        *error = reason(failure);
        return WriteResult::NotWritten;
    }
    return WriteResult::Written;
}

bool SameFile(const QString &a, const QString &b) {
    struct stat first, second;
    if (::stat(QFile::encodeName(a).constData(), &first) != 0 || ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace PrivateFile
