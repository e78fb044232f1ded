// Backing the database file up to the Desktop.
#include "mainwindow/Orvalis.h"

#include "maintenance/OwnFiles.h"
#include "maintenance/PrivateFile.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Rename.h"
#include "platform/System.h"
#include "store/EntriesDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString twoDigits(int value) {
    return value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
}

QString backupName(const QDateTime &now) {
    const QDate date = now.date();
    const QTime time = now.time();
    return QStringLiteral("TSYBackup-") + QString::number(date.year()) + u'-' + QString::number(date.month()) + u'-' +
           QString::number(date.day()) + u'-' + QString::number(time.hour()) + twoDigits(time.minute()) + u'-' +
           twoDigits(time.second()) + QStringLiteral(".qdb");
}

// The database file copied to a new file whose name starts with `prefix`.
bool copyDatabase(const QString &prefix, QString *copy, QString *error) {
    const int fd = ::open(QFile::encodeName(EntriesDatabase::DatabaseFile()).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const bool copied = PrivateFile::CopyToUnique(fd, prefix, copy, error);
    ::close(fd);
    return copied;
}

} // namespace

void Orvalis::BackupDatabase() {
    const QString name = backupName(platform::Now());
    const QString folder = platform::DesktopOrHomeFolder();
    const QString where =
        folder == platform::DesktopFolder() ? QStringLiteral("on your Desktop") : QStringLiteral("in your home folder");
    const QString target = QDir(folder).filePath(name);
    const QString nameTaken = QStringLiteral("A file of that name is already ") + where;

    // Written under a temporary name and named only when complete: the name never shows half a copy.
    QString error;
    QString copy;
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
        error = nameTaken;
    } else if (copyDatabase(OwnFiles::BackupTemporaryPrefix(target), &copy, &error)) {
        switch (platform::RenameWithoutReplacing(copy, target, &error)) {
        case platform::RenameResult::Renamed:
            platform::MsgBox(platform::MessageLines({QStringLiteral("OK Backup created ") + where, QString(),
                                                     QStringLiteral("Filename: ") + name, QString(),
                                                     QStringLiteral("THIS FILE IS ENCRYPTED")}));
            return;
        case platform::RenameResult::NameTaken:
            error = nameTaken;
            break;
        case platform::RenameResult::Failed:
            break;
        }
        QFile::remove(copy);
    }
    platform::MsgBox(platform::MessageLines({QStringLiteral("The backup was NOT created"), QString(),
                                             QStringLiteral("Filename: ") + name, QString(), error}));
}
