// Putting a backup in place of the database file.
#include "Restore.h"

#include "maintenance/OwnFiles.h"
#include "maintenance/PrivateFile.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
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

// Whether the file opens with the program's key as a whole entries database: every page intact,
// both sheets, and a master password the login can check a typed one against.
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
    return pass && !db.Error() && !pass->Eof() && PasswordVerifier::IsUsable(pass->Field(QStringLiteral("mainpwd")));
}

void notRestored(const QString &why) {
    platform::MsgBox(
        platform::MessageLines({why, QString(), QStringLiteral("Nothing was restored - your database is unchanged")}));
}

const QString NotABackup = QStringLiteral("That file is not a Tessary backup");

// A checked copy of the chosen file beside `target`, or an empty text once the user has been told why
// there is none.
QString checkedCopy(const QString &chosen, const QString &live, const QString &target) {
    // Opened without waiting and looked at through the descriptor: a pipe or a device never holds up
    // the program, and what is checked is what gets copied.
    int fd = -1;
    QString error;
    switch (PrivateFile::OpenRegular(chosen, &fd, &error)) {
    case PrivateFile::OpenResult::Opened:
        break;
    case PrivateFile::OpenResult::NotRegular:
        notRestored(NotABackup);
        return QString();
    case PrivateFile::OpenResult::Failed:
        notRestored(QStringLiteral("The backup could not be copied: ") + error);
        return QString();
    }
    struct stat opened, current;
    if (::fstat(fd, &opened) == 0 && ::stat(QFile::encodeName(live).constData(), &current) == 0 &&
        opened.st_dev == current.st_dev && opened.st_ino == current.st_ino) {
        ::close(fd);
        notRestored(QStringLiteral("That file is the current Tessary database, not a backup"));
        return QString();
    }
    QString copy;
    const bool copied = PrivateFile::CopyToUnique(fd, OwnFiles::RestoreTemporaryPrefix(target), &copy, &error);
    ::close(fd);
    if (!copied) {
        notRestored(QStringLiteral("The backup could not be copied: ") + error);
        return QString();
    }
    if (!isEntriesDatabase(copy)) {
        QFile::remove(copy);
        notRestored(NotABackup);
        return QString();
    }
    return copy;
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
    if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(target).constData()) != 0) {
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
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
