#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform {
class SQLiteDatabase;
}

namespace EntriesDatabase {

// Application-data folder / "Tessary".
QString DataFolder();
// The data folder's "TSY.qdb".
QString DatabaseFile();
// Beside the data folder, which may not exist yet: held by every start, so that two first runs in
// one home never meet.
QString LockFile();
// In the data folder, held with the folder itself by the copy that runs on it, whatever path led
// there.
QString FolderLockFile();
QByteArray DatabaseKey();
QString DefaultMasterPassword();

// A database object for the entries database file with its key set; not connected.
std::shared_ptr<platform::SQLiteDatabase> NewDatabaseObject();

// The statements that make the three tables, in the order the first run runs them. The file keeps
// each one's text as it was given.
QStringList TableStatements();

// Whether every page of the connected file reads back as it was written. A file with a lost or
// damaged page still connects, and would show only some of its entries.
bool IsIntact(platform::SQLiteDatabase &db);

// A first run is exactly a run that finds no data folder.
bool IsFirstRun();

// Whether the data folder and the database file (where there is one), links followed, are a
// folder and a file of the user's own. When one is another account's or of another kind, says so
// naming it, and changes nothing.
bool IsUsersOwn();

// Creates the data folder and the encrypted file with its three tables and the default master
// password, all or nothing; a failure is reported with what stood in the way and why, and leaves
// no data folder. Module1.Db is set to a new object for the file, not connected.
bool FirstRunCreation();

// Removes what a first run that was killed half-way left beside the data folder.
void RemoveUnfinishedCreation();

} // namespace EntriesDatabase
