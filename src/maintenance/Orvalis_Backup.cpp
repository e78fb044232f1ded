// Backing the database file up to the Desktop and putting a backup in its place.
#include "mainwindow/Orvalis.h"

#include "maintenance/PrivateFile.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/System.h"
#include "store/EntriesDatabase.h"
#include "store/Sheets.h"

#include <QDir>
#include <QFile>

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
    const QString target = QDir(platform::DesktopFolder()).filePath(name);

    QString error;
    if (QFile::exists(target)) {
        error = QStringLiteral("A file of that name is already on your Desktop");
    } else if (PrivateFile::CopyToNew(EntriesDatabase::DatabaseFile(), target, &error)) {
        platform::MsgBox(platform::MessageLines({QStringLiteral("OK Backup created on your Desktop"), QString(),
                                                 QStringLiteral("Filename: ") + name, QString(),
                                                 QStringLiteral("THIS FILE IS ENCRYPTED")}));
        return;
    }
    platform::MsgBox(platform::MessageLines({QStringLiteral("The backup was NOT created"), QString(),
                                             QStringLiteral("Filename: ") + name, QString(), error}));
}

void Orvalis::RestoreDatabase() {
    const std::optional<QString> chosen =
        platform::OpenFileDialog(QStringLiteral("Select BACKUP .qdb text file to restore"), platform::DesktopFolder(),
                                 QStringLiteral("sql database/qdb (*.qdb *.QDB)"));
    if (!chosen)
        return;
    if (!platform::MsgBoxYesNo(platform::MessageLines({QStringLiteral("This will delete the current Tessary database"),
                                                       QString(), QStringLiteral("You will need to know the password"),
                                                       QStringLiteral("for the restored database...continue?")}),
                               platform::Answer::No))
        return;

    const QString live = EntriesDatabase::DatabaseFile();
    if (PrivateFile::SameFile(*chosen, live)) {
        notRestored(QStringLiteral("That file is the current Tessary database, not a backup"));
        return;
    }

    // The current file is replaced only by a checked copy, in one rename, so that no failure
    // can leave the user without a database.
    QString copy;
    QString error;
    if (!PrivateFile::CopyToUnique(*chosen, live + QStringLiteral(".restore-"), &copy, &error)) {
        notRestored(QStringLiteral("The backup could not be copied: ") + error);
        return;
    }
    if (!isEntriesDatabase(copy)) {
        QFile::remove(copy);
        notRestored(QStringLiteral("That file is not a Tessary backup"));
        return;
    }
    if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(live).constData()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(copy);
        notRestored(QStringLiteral("The backup could not be put in place: ") + error);
        return;
    }
    // A journal left behind by the replaced file would be played into the restored one.
    QFile::remove(live + QStringLiteral("-journal"));

    platform::MsgBox(platform::MessageLines(
        {QStringLiteral("Tessary will now exit"), QStringLiteral("Restart with restored databases password")}));
    platform::Quit(0);
}
