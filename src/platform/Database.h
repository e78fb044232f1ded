#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class SQLiteDatabase;

// Forward-only view of a query's rows; fields are read by name as text.
class RecordSet {
public:
    ~RecordSet();
    RecordSet(const RecordSet &) = delete;
    RecordSet &operator=(const RecordSet &) = delete;

    bool Eof() const { return m_eof; }
    QString Field(const QString &name) const;
    QString ColumnText(int column) const;
    int ColumnCount() const { return int(m_columns.size()); }
    void MoveNext();

private:
    friend class SQLiteDatabase;
    RecordSet(SQLiteDatabase *db, sqlite3_stmt *stmt);

    SQLiteDatabase *m_db;
    sqlite3_stmt *m_stmt;
    bool m_eof = false;
    QHash<QString, int> m_columns;
};

// A statement with positional "?" parameters, every one bound as text.
class PreparedStatement {
public:
    enum class Type { Text };

    ~PreparedStatement();
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;

    void BindType(int index, Type type);
    void Bind(int index, const QString &value);
    void SQLExecute();

private:
    friend class SQLiteDatabase;
    PreparedStatement(SQLiteDatabase *db, sqlite3_stmt *stmt);

    SQLiteDatabase *m_db;
    sqlite3_stmt *m_stmt;
};

// An SQLCipher database file. Writes open a transaction that only Commit makes permanent;
// Close or Rollback discards it.
class SQLiteDatabase {
public:
    SQLiteDatabase();
    ~SQLiteDatabase();
    SQLiteDatabase(const SQLiteDatabase &) = delete;
    SQLiteDatabase &operator=(const SQLiteDatabase &) = delete;

    QString DatabaseFile;
    QByteArray EncryptionKey;

    // Creates the file (owner-only permissions) and stays connected to it; an existing file is opened.
    bool CreateDatabaseFile();
    // Opens the existing file; false for a missing file, a wrong key or a file that is no database.
    bool Connect();
    bool IsConnected() const { return m_db != nullptr; }

    void SQLExecute(const QString &sql);
    std::unique_ptr<RecordSet> SQLSelect(const QString &sql);
    std::unique_ptr<PreparedStatement> Prepare(const QString &sql);
    void Commit();
    void Rollback();
    // Holds the file as it was at its last commit until Commit, Rollback or Close: a read
    // transaction, which no other connection's write can enter. False with ErrorIsBusy() while
    // another connection's write holds the file for longer than the wait allows.
    bool BeginReading();
    // Writes the file's bytes as they stand on the disk, encrypted as they are, to the open
    // descriptor `to`, read through the connection's own handle of the file. Inside BeginReading
    // they are exactly the last committed state.
    bool CopyFileTo(int to);
    qint64 LastRowID() const;
    // How many rows the last executed statement inserted, updated or deleted.
    qint64 ChangedRows() const { return m_changedRows; }
    void Close();

    bool Error() const { return m_error; }
    QString ErrorMessage() const { return m_errorMessage; }
    // Whether the last failure was the file being locked by another connection for longer than the
    // wait allows: the file itself may be whole.
    bool ErrorIsBusy() const { return m_busy; }
    // Whether the last failure was that the file is no database under this key: a wrong key, or
    // bytes of some other kind. Told by the first page alone.
    bool ErrorIsNotADatabase() const { return m_notADatabase; }

    // SQLCipher's page size, which every file this class makes has; the first page holds what
    // tells whether the key opens the file.
    static constexpr qint64 PageSize = 1024;

private:
    friend class RecordSet;
    friend class PreparedStatement;

    bool open(int flags);
    // One statement, or nullptr with the error set.
    sqlite3_stmt *prepareOne(const QString &sql);
    bool applyKey();
    // Closes after a failed Connect, keeping what the failure was.
    void failConnecting();
    // Every write runs inside a transaction so that a failed or uncommitted write leaves the file as it was.
    bool beginWriteIfNeeded(sqlite3_stmt *stmt);
    void setResult(int rc);
    void setError(const QString &message, bool busy = false, bool notADatabase = false);
    void clearError();

    sqlite3 *m_db = nullptr;
    qint64 m_changedRows = 0;
    bool m_error = false;
    bool m_busy = false;
    bool m_notADatabase = false;
    QString m_errorMessage;
};

} // namespace platform
