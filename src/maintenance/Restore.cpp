// Putting a backup in place of the database file.
#include "Restore.h"

#include "maintenance/OwnFiles.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/PrivateFile.h"
#include "platform/System.h"
#include "store/EntriesDatabase.h"
#include "store/PasswordVerifier.h"
#include "store/Sheets.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString NotABackup = QStringLiteral("That file is not a Tessary backup");

QString systemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Whether the key opens the file, of which only the first page need be there.
bool keyOpens(const QString &path) {
    platform::SQLiteDatabase db;
    db.DatabaseFile = path;
    db.EncryptionKey = EntriesDatabase::DatabaseKey();
    return db.Connect() || !db.ErrorIsNotADatabase();
}

// The three tables exactly as the first run makes them, and nothing that acts on its own (a
// trigger) or stands in for a table (a view). Tables of its own may stay.
bool hasEntriesSchema(platform::SQLiteDatabase &db) {
    QStringList missing = EntriesDatabase::TableStatements();
    auto records = db.SQLSelect(QStringLiteral("SELECT type, sql FROM sqlite_master"));
    if (!records || db.Error())
        return false;
    for (; !records->Eof(); records->MoveNext()) {
        const QString type = records->Field(QStringLiteral("type"));
        if (type == u"trigger" || type == u"view")
            return false;
        if (type == u"table")
            missing.removeOne(records->Field(QStringLiteral("sql")));
    }
    return !db.Error() && missing.isEmpty();
}

// Whether the file opens with the program's key as a whole entries database: every page intact,
// both sheets, a master password the login can check a typed one against, and the schema the
// program's statements expect.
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
    // The row the login reads.
    auto pass = db.SQLSelect(QStringLiteral("SELECT mainpwd FROM pass"));
    if (!pass || db.Error() || pass->Eof() || !PasswordVerifier::IsUsable(pass->Field(QStringLiteral("mainpwd"))))
        return false;
    pass.reset();
    return hasEntriesSchema(db);
}

void notRestored(const QString &why) {
    platform::MsgBox(
        platform::MessageLines({why, QString(), QStringLiteral("Nothing was restored - your database is unchanged")}));
}

// A checked copy of the chosen file beside `target`, or an empty text once the user has been told why
// there is none.
QString checkedCopy(const QString &chosen, const QString &live, const QString &target) {
    // Opened without waiting and looked at through the descriptor: a pipe or a device never holds up
    // the program, and what is checked is what gets copied.
    int fd = -1;
    QString error;
    switch (platform::PrivateFile::OpenRegular(chosen, &fd, &error)) {
    case platform::PrivateFile::OpenResult::Opened:
        break;
    case platform::PrivateFile::OpenResult::NotRegular:
        notRestored(NotABackup);
        return QString();
    case platform::PrivateFile::OpenResult::Failed:
        notRestored(QStringLiteral("The backup could not be copied: ") + error);
        return QString();
    }
    if (platform::PrivateFile::SameFile(fd, live)) {
        ::close(fd);
        notRestored(QStringLiteral("That file is the current Tessary database, not a backup"));
        return QString();
    }
    QString copy;
    int out = -1;
    if (!platform::PrivateFile::CreateUnique(OwnFiles::RestoreTemporaryPrefix(target), &out, &copy, &error)) {
        ::close(fd);
        notRestored(QStringLiteral("The backup could not be copied: ") + error);
        return QString();
    }
    const auto refuse = [&](const QString &why) {
        ::close(fd);
        if (out >= 0)
            ::close(out);
        QFile::remove(copy);
        notRestored(why);
        return QString();
    };
    // The first page tells whether the key opens the file: one of any size that no key of ours
    // made is refused before the rest of it is read.
    if (!platform::PrivateFile::CopyRange(fd, 0, platform::SQLiteDatabase::PageSize, out, &error))
        return refuse(QStringLiteral("The backup could not be copied: ") + error);
    if (!keyOpens(copy))
        return refuse(NotABackup);
    if (!platform::PrivateFile::CopyRange(fd, platform::SQLiteDatabase::PageSize, -1, out, &error))
        return refuse(QStringLiteral("The backup could not be copied: ") + error);
    const bool flushed = platform::PrivateFile::FlushAndClose(out, &error);
    out = -1;
    if (!flushed)
        return refuse(QStringLiteral("The backup could not be copied: ") + error);
    if (!isEntriesDatabase(copy))
        return refuse(NotABackup);
    ::close(fd);
    return copy;
}

// A rollback journal of the file being replaced, under the name it was moved aside to.
struct MovedJournal {
    QString journal;
    QString aside;
};

void moveBack(const QList<MovedJournal> &moved) {
    for (auto it = moved.crbegin(); it != moved.crend(); ++it)
        std::rename(QFile::encodeName(it->aside).constData(), QFile::encodeName(it->journal).constData());
}

// Moves the replaced file's journals out of the way before the backup takes its place: one left
// beside the restored file would be played into it at the next open. They get a restore's
// temporary name, which the next start removes if the restore never does.
bool moveJournalsAside(const QStringList &databaseFiles, QList<MovedJournal> *moved, QString *error) {
    for (const QString &file : databaseFiles) {
        const QString journal = file + QStringLiteral("-journal");
        const QByteArray native = QFile::encodeName(journal);
        struct stat info;
        if (::lstat(native.constData(), &info) != 0 || S_ISDIR(info.st_mode))
            continue;
        QString aside;
        int fd = -1;
        if (!platform::PrivateFile::CreateUnique(OwnFiles::RestoreTemporaryPrefix(file), &fd, &aside, error))
            return false;
        ::close(fd);
        if (std::rename(native.constData(), QFile::encodeName(aside).constData()) != 0) {
            *error = systemReason();
            QFile::remove(aside);
            return false;
        }
        moved->append({journal, aside});
        platform::PrivateFile::SyncFolder(QFileInfo(file).path());
    }
    return true;
}

} // namespace

bool RestoreDatabase() {
    const std::optional<QString> chosen =
        platform::OpenFileDialog(QStringLiteral("Select BACKUP .qdb text file to restore"),
                                 platform::DesktopOrHomeFolder(), QStringLiteral("sql database/qdb (*.qdb *.QDB)"));
    if (!chosen)
        return false;

    // The current file is replaced only by a checked copy, in one rename, so that no failure can
    // leave the user without a database. When the database file is a link, the file it leads to is
    // replaced and the link kept.
    const QString live = EntriesDatabase::DatabaseFile();
    const QString target = OwnFiles::Resolved(live);
    const QString copy = checkedCopy(*chosen, live, target);
    if (copy.isEmpty())
        return false;

    if (!platform::MsgBoxYesNo(platform::MessageLines({QStringLiteral("This will delete the current Tessary database"),
                                                       QString(), QStringLiteral("You will need to know the password"),
                                                       QStringLiteral("for the restored database...continue?")}),
                               platform::Answer::No)) {
        QFile::remove(copy);
        return false;
    }
    // SQLite names the journal after the file it opened: the link's target, or the link itself.
    QList<MovedJournal> moved;
    QString error;
    bool placed = moveJournalsAside({target, live}, &moved, &error);
    if (placed && std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(target).constData()) != 0) {
        error = systemReason();
        placed = false;
    }
    if (!placed) {
        moveBack(moved);
        QFile::remove(copy);
        notRestored(QStringLiteral("The backup could not be put in place: ") + error);
        return false;
    }
    platform::PrivateFile::SyncFolder(QFileInfo(target).path());
    for (const MovedJournal &journal : moved)
        QFile::remove(journal.aside);

    platform::MsgBox(platform::MessageLines(
        {QStringLiteral("Tessary will now exit"), QStringLiteral("Restart with restored databases password")}));
    platform::Quit(0);
    return true;
}
