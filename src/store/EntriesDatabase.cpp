#include "EntriesDatabase.h"

#include "BuildSettings.h"
#include "app/Module1.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "store/PasswordVerifier.h"
#include "store/StagingFolder.h"

#include <QDir>

namespace EntriesDatabase {

QString DataFolder() {
    return QDir(platform::ApplicationDataFolder()).filePath(QStringLiteral("Tessary"));
}

QString DatabaseFile() {
    return QDir(DataFolder()).filePath(QStringLiteral("TSY.qdb"));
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

bool IsIntact(platform::SQLiteDatabase &db) {
    const auto check = db.SQLSelect(QStringLiteral("PRAGMA quick_check"));
    if (!check || db.Error() || check->Eof() || check->ColumnText(0) != u"ok")
        return false;
    check->MoveNext();
    return check->Eof() && !db.Error();
}

namespace {

// The three tables and the default master password, committed; false at the first step that fails.
bool createTables(platform::SQLiteDatabase &db) {
    for (const char *statement :
         {"CREATE TABLE tessary (c1 INTEGER PRIMARY KEY, info1 VARCHAR, website1 VARCHAR, username1 VARCHAR, "
          "password1 VARCHAR, dateentered1 VARCHAR)",
          "CREATE TABLE telephone (c2 INTEGER PRIMARY KEY, tname1 VARCHAR, tadd1 VARCHAR, temail1 VARCHAR, "
          "thomephone1 VARCHAR, tmobile1 VARCHAR)",
          "CREATE TABLE pass (Code2 INTEGER PRIMARY KEY, mainpwd varchar)"}) {
        db.SQLExecute(QString::fromLatin1(statement));
        if (db.Error())
            return false;
    }
    // Without its verifier the default master password would be stored as "", which no one may log in with.
    const QString verifier = PasswordVerifier::Make(DefaultMasterPassword());
    if (verifier.isEmpty())
        return false;
    auto insert = db.Prepare(QStringLiteral("INSERT INTO pass (mainpwd) VALUES(?)"));
    if (!insert)
        return false;
    insert->BindType(0, platform::PreparedStatement::Type::Text);
    insert->Bind(0, verifier);
    insert->SQLExecute();
    if (db.Error())
        return false;
    db.Commit();
    return !db.Error();
}

// Built in a staging folder and moved into place whole: a creation that fails or is killed leaves
// no data folder behind, so the next start is a first run again.
bool createAside() {
    QDir().mkpath(platform::ApplicationDataFolder());
    StagingFolder staging(DataFolder());
    if (staging.Path().isEmpty())
        return false;
    platform::SQLiteDatabase db;
    db.DatabaseFile = QDir(staging.Path()).filePath(QStringLiteral("TSY.qdb"));
    db.EncryptionKey = DatabaseKey();
    const bool created = db.CreateDatabaseFile() && createTables(db);
    db.Close();
    return created && staging.MoveIntoPlace();
}

} // namespace

bool IsFirstRun() {
    return !QDir(DataFolder()).exists();
}

void RemoveUnfinishedCreation() {
    StagingFolder::RemoveAbandoned(DataFolder());
}

bool FirstRunCreation() {
    Module1::Db = NewDatabaseObject();
    if (createAside())
        return true;
    platform::MsgBox(QStringLiteral("Error - Unable To Create Database"));
    return false;
}

} // namespace EntriesDatabase
