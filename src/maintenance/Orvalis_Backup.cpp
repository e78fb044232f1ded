// Backing the database file up to the Desktop and putting a backup in its place.
#include "mainwindow/Orvalis.h"

#include "maintenance/OwnFiles.h"
#include "maintenance/PrivateFile.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/System.h"
#include "store/EntriesDatabase.h"
#include "store/Sheets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

// Whether the file opens with the program's key as a whole entries database: every page intact,
// both sheets and the master-password row.
bool isEntriesDatabase(const QString &path) {
    platform::SQLiteDatabase db;
    db.DatabaseFile = path;
    db.EncryptionKey = EntriesDatabase::DatabaseKey();
    if (!db.Connect() || !EntriesDatabase::IsIntact(db))
        return false;
    for (const char *select : {PasswordSheet.select, TelephoneSheet.select}) {
        auto records = db.SQLSelect(QString::fromLatin1(select));
        if (!records || db.Error())
            return false;
    }
    auto pass = db.SQLSelect(QStringLiteral("SELECT mainpwd FROM pass WHERE Code2 = 1"));
    return pass && !db.Error() && !pass->Eof();
}

void notRestored(const QString &why) {
    platform::MsgBox(
        platform::MessageLines({why, QString(), QStringLiteral("Nothing was restored - your database is unchanged")}));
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
    } else if (PrivateFile::CopyToUnique(EntriesDatabase::DatabaseFile(), OwnFiles::BackupTemporaryPrefix(target),
                                         &copy, &error)) {
        switch (PrivateFile::MoveToNew(copy, target, &error)) {
        case PrivateFile::MoveResult::Moved:
            platform::MsgBox(platform::MessageLines({QStringLiteral("OK Backup created ") + where, QString(),
                                                     QStringLiteral("Filename: ") + name, QString(),
                                                     QStringLiteral("THIS FILE IS ENCRYPTED")}));
            return;
        case PrivateFile::MoveResult::NameTaken:
            error = nameTaken;
            break;
        case PrivateFile::MoveResult::Failed:
            break;
        }
        QFile::remove(copy);
    }
    platform::MsgBox(platform::MessageLines({QStringLiteral("The backup was NOT created"), QString(),
                                             QStringLiteral("Filename: ") + name, QString(), error}));
}

bool Orvalis::RestoreDatabase() {
    const std::optional<QString> chosen =
        platform::OpenFileDialog(QStringLiteral("Select BACKUP .qdb text file to restore"),
                                 platform::DesktopOrHomeFolder(), QStringLiteral("sql database/qdb (*.qdb *.QDB)"));
    if (!chosen)
        return false;
    if (!platform::MsgBoxYesNo(platform::MessageLines({QStringLiteral("This will delete the current Tessary database"),
                                                       QString(), QStringLiteral("You will need to know the password"),
                                                       QStringLiteral("for the restored database...continue?")}),
                               platform::Answer::No))
        return false;

    const QString live = EntriesDatabase::DatabaseFile();
    if (PrivateFile::SameFile(*chosen, live)) {
        notRestored(QStringLiteral("That file is the current Tessary database, not a backup"));
        return false;
    }

    // The current file is replaced only by a checked copy, in one rename, so that no failure
    // can leave the user without a database. When the database file is a link, the file it leads
    // to is replaced and the link kept.
    const QString target = OwnFiles::Resolved(live);
    QString copy;
    QString error;
    if (!PrivateFile::CopyToUnique(*chosen, OwnFiles::RestoreTemporaryPrefix(target), &copy, &error)) {
        notRestored(QStringLiteral("The backup could not be copied: ") + error);
        return false;
    }
    if (!isEntriesDatabase(copy)) {
        QFile::remove(copy);
        notRestored(QStringLiteral("That file is not a Tessary backup"));
        return false;
    }
    if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(target).constData()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(copy);
        notRestored(QStringLiteral("The backup could not be put in place: ") + error);
        return false;
    }
    // A journal left behind by the replaced file would be played into the restored one.
    QFile::remove(target + QStringLiteral("-journal"));
    QFile::remove(live + QStringLiteral("-journal"));

    platform::MsgBox(platform::MessageLines(
        {QStringLiteral("Tessary will now exit"), QStringLiteral("Restart with restored databases password")}));
    platform::Quit(0);
    return true;
}
