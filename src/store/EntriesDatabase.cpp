#include "EntriesDatabase.h"

#include "BuildSettings.h"
#include "app/Module1.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/PrivateModes.h"
#include "store/PasswordVerifier.h"
#include "store/StagingFolder.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <optional>

namespace EntriesDatabase {

QString DataFolder() {
    return QDir(platform::ApplicationDataFolder()).filePath(QStringLiteral("Tessary"));
}

QString DatabaseFile() {
    return QDir(DataFolder()).filePath(QStringLiteral("TSY.qdb"));
}

QString LockFile() {
    return QDir(platform::ApplicationDataFolder()).filePath(QStringLiteral("Tessary.lock"));
}

QString FolderLockFile() {
    return QDir(DataFolder()).filePath(QStringLiteral("TSY.lock"));
}

QByteArray DatabaseKey() {
    return QByteArray(BuildSettings::DatabaseKey);
}

QString DefaultMasterPassword() {
    return QString::fromUtf8(BuildSettings::DefaultMasterPassword);
}

std::shared_ptr<platform::SQLiteDatabase> NewDatabaseObject() {
    auto db = std::make_shared<platform::SQLiteDatabase>();
    db->DatabaseFile = DatabaseFile();
    db->EncryptionKey = DatabaseKey();
    return db;
}

QStringList TableStatements() {
    return {QStringLiteral("CREATE TABLE tessary (c1 INTEGER PRIMARY KEY, info1 VARCHAR, website1 VARCHAR, "
                           "username1 VARCHAR, password1 VARCHAR, dateentered1 VARCHAR)"),
            QStringLiteral("CREATE TABLE telephone (c2 INTEGER PRIMARY KEY, tname1 VARCHAR, tadd1 VARCHAR, "
                           "temail1 VARCHAR, thomephone1 VARCHAR, tmobile1 VARCHAR)"),
            QStringLiteral("CREATE TABLE pass (Code2 INTEGER PRIMARY KEY, mainpwd varchar)")};
}

bool IsIntact(platform::SQLiteDatabase &db) {
    const auto check = db.SQLSelect(QStringLiteral("PRAGMA quick_check"));
    if (!check || db.Error() || check->Eof() || check->ColumnText(0) != u"ok")
        return false;
    check->MoveNext();
    return check->Eof() && !db.Error();
}

namespace {

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The three tables and the default master password, committed; at the first step that fails,
// why it failed.
std::optional<QString> createTables(platform::SQLiteDatabase &db) {
    for (const QString &statement : TableStatements()) {
        db.SQLExecute(statement);
        if (db.Error())
            return db.ErrorMessage();
    }
    // Without its verifier the default master password would be stored as "", which no one may
    // log in with. Its memory is all it can lack.
    const QString verifier = PasswordVerifier::Make(DefaultMasterPassword());
    if (verifier.isEmpty())
        return systemReason(ENOMEM);
    auto insert = db.Prepare(QStringLiteral("INSERT INTO pass (mainpwd) VALUES(?)"));
    if (!insert)
        return db.ErrorMessage();
    insert->BindType(0, platform::PreparedStatement::Type::Text);
    insert->Bind(0, verifier);
    insert->SQLExecute();
    if (db.Error())
        return db.ErrorMessage();
    db.Commit();
    if (db.Error())
        return db.ErrorMessage();
    return std::nullopt;
}

// Built in a staging folder and moved into place whole: a creation that fails or is killed leaves
// no data folder behind, so the next start is a first run again. On failure, a line that names
// what is in the way or the folder that could not be made, and why.
std::optional<QString> createAside() {
    QString problem;
    // Every folder made on the way is the user's alone: another account must not be able to
    // rename the data folder away and have the next start make a fresh one.
    if (!platform::MakeFolders(platform::ApplicationDataFolder(), &problem))
        return problem;
    if (problem = platform::NotAFolder(DataFolder()); !problem.isEmpty())
        return problem;
    const QString here = DataFolder() + QStringLiteral(": ");
    StagingFolder staging(DataFolder());
    if (staging.Path().isEmpty())
        return here + staging.Error();
    platform::SQLiteDatabase db;
    db.DatabaseFile = QDir(staging.Path()).filePath(QStringLiteral("TSY.qdb"));
    db.EncryptionKey = DatabaseKey();
    if (!db.CreateDatabaseFile())
        return here + db.ErrorMessage();
    const std::optional<QString> notCreated = createTables(db);
    db.Close();
    if (notCreated)
        return here + *notCreated;
    if (!staging.MoveIntoPlace())
        return here + staging.Error();
    return std::nullopt;
}

// Says that the data folder or the database is not the user's own folder or file, naming it.
bool refuse(const QString &what, const QString &path) {
    platform::MsgBox(platform::MessageLines({what, path}));
    return false;
}

} // namespace

bool IsFirstRun() {
    // Anything that stands there, a file or a pipe too, is for IsUsersOwn to name.
    return platform::Inspect(DataFolder(), platform::Kind::Folder) == platform::Standing::Absent;
}

bool IsUsersOwn() {
    switch (platform::Inspect(DataFolder(), platform::Kind::Folder)) {
    case platform::Standing::OtherAccount:
        return refuse(QStringLiteral("Tessary's data folder belongs to another account:"), DataFolder());
    case platform::Standing::WrongKind:
        return refuse(QStringLiteral("Tessary's data folder is not a folder:"), DataFolder());
    case platform::Standing::Absent:
    case platform::Standing::Own:
        break;
    }
    switch (platform::Inspect(DatabaseFile(), platform::Kind::File)) {
    case platform::Standing::OtherAccount:
        return refuse(QStringLiteral("Tessary's database belongs to another account:"), DatabaseFile());
    case platform::Standing::WrongKind:
        return refuse(QStringLiteral("Tessary's database is not a file:"), DatabaseFile());
    case platform::Standing::Absent: // the login window says it cannot be opened
    case platform::Standing::Own:
        break;
    }
    return true;
}

void RemoveUnfinishedCreation() {
    StagingFolder::RemoveAbandoned(DataFolder());
}

bool FirstRunCreation() {
    Module1::Db = NewDatabaseObject();
    const std::optional<QString> problem = createAside();
    if (!problem)
        return true;
    platform::MsgBox(platform::MessageLines({QStringLiteral("Error - Unable To Create Database"), *problem}));
    return false;
}

} // namespace EntriesDatabase
