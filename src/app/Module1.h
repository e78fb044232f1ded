#pragma once

#include <QString>

#include <memory>

namespace platform {
class SQLiteDatabase;
}

// The program-wide state. Each member lives for the whole run.
namespace Module1 {

// The entries database handle; connected only inside an operation.
inline std::shared_ptr<platform::SQLiteDatabase> Db;
// The stored master password (its verifier): as the current login window read it, or as last changed.
inline QString MasterPassword;
inline qint64 PrefsTipsTicked = 0;
inline qint64 PrefsMainWindowHeight = 0;
inline qint64 PrefsMainWindowWidth = 0;
inline QString PrefsListboxSize;

} // namespace Module1
