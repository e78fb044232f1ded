// Backing the database file up to the Desktop.
#include "mainwindow/Orvalis.h"

#include "maintenance/OwnFiles.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/PrivateFile.h"
#include "platform/Rename.h"
#include "platform/System.h"
#include "store/EntriesDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// The database file as it was at its last commit, copied to a new file whose name starts with
// `prefix`. Read under SQLite's own lock, so that another program's write is never half in it.
bool copyDatabase(const QString &prefix, QString *copy, QString *error) {
    const auto db = EntriesDatabase::NewDatabaseObject();
    if (!db->Connect() || !db->BeginReading()) {
        *error = db->ErrorIsBusy()
                     ? QStringLiteral("The database is in use by another program - close it and try again")
                     : db->ErrorMessage();
        return false;
    }
    int fd = -1;
    if (!platform::PrivateFile::CreateUnique(prefix, &fd, copy, error))
        return false;
    const bool copied = db->CopyFileTo(fd);
    if (!copied)
        *error = db->ErrorMessage();
    // Only now, with every byte read, may another program write again.
    db->Close();
    if (!copied) {
        ::close(fd);
        QFile::remove(*copy);
        return false;
    }
    if (!platform::PrivateFile::FlushAndClose(fd, error)) {
        QFile::remove(*copy);
        return false;
    }
    return true;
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
            platform::PrivateFile::SyncFolder(folder);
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
