#include "EntriesDatabase.h"

#include "BuildSettings.h"
#include "app/Module1.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "store/PasswordVerifier.h"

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

bool IsFirstRun() {
    return !QDir(DataFolder()).exists();
}

void FirstRunCreation() {
    Module1::Db = std::make_shared<platform::SQLiteDatabase>();
    // The folder holds every password: only its owner may enter it.
    platform::CreatePrivateFolder(DataFolder());
    Module1::Db->DatabaseFile = DatabaseFile();
    Module1::Db->EncryptionKey = DatabaseKey();

    if (!Module1::Db->CreateDatabaseFile()) {
        platform::MsgBox(QStringLiteral("Error - Unable To Create Database"));
        return;
    }

    Module1::Db->SQLExecute(QStringLiteral("CREATE TABLE tessary (c1 INTEGER PRIMARY KEY, info1 VARCHAR, "
                                           "website1 VARCHAR, username1 VARCHAR, password1 VARCHAR, "
                                           "dateentered1 VARCHAR)"));
    Module1::Db->SQLExecute(QStringLiteral("CREATE TABLE telephone (c2 INTEGER PRIMARY KEY, tname1 VARCHAR, "
                                           "tadd1 VARCHAR, temail1 VARCHAR, thomephone1 VARCHAR, tmobile1 VARCHAR)"));
    Module1::Db->SQLExecute(QStringLiteral("CREATE TABLE pass (Code2 INTEGER PRIMARY KEY, mainpwd varchar)"));

    auto insert = Module1::Db->Prepare(QStringLiteral("INSERT INTO pass (mainpwd) VALUES(?)"));
    if (insert) {
        insert->BindType(0, platform::PreparedStatement::Type::Text);
        insert->Bind(0, PasswordVerifier::Make(DefaultMasterPassword()));
        insert->SQLExecute();
    }
    Module1::Db->Commit();
}

} // namespace EntriesDatabase
