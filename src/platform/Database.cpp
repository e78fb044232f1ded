/*
 * Wraps one SQLite connection to DatabaseFile, keyed from EncryptionKey through KeyCache when a
 * key is set. RecordSet reads a select row by row, and PreparedStatement runs one statement with
 * bound values. Most operations first clear the error state, and setResult or setError record a
 * failure as a message plus busy and not-a-database flags for the caller to read. A writing
 * statement outside a transaction opens one with BEGIN, which stays open until Commit, Rollback or
 * Close, and Close rolls it back. Record sets and statements keep a pointer to their
 * SQLiteDatabase, which they use when stepping.
 */
#include "Database.h"

#include "KeyCache.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString utf8Text(sqlite3_stmt *stmt, int column) {
    // sqlite3_column_text is called before sqlite3_column_bytes, the order SQLite needs for the
    // byte count to match the UTF-8 text. A NULL column gives a null pointer and zero bytes, so an
    // empty string; embedded NULs are kept because the length is passed.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    // QString::fromUtf8 would drop a leading U+FEFF as a byte-order mark; here it is part of the text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(text, sqlite3_column_bytes(stmt, column)));
}

} // namespace

// ---- RecordSet -------------------------------------------------------------------------------

RecordSet::RecordSet(SQLiteDatabase *db, sqlite3_stmt *stmt) : m_db(db), m_stmt(stmt) {
    // Each name maps to its index; a later column with the same name replaces the earlier one, so
    // Field finds the last.
    const int count = sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i)
        m_columns.insert(QString::fromUtf8(sqlite3_column_name(stmt, i)), i);
    // Steps once here, so a new set already holds its first row, or is at Eof when the query
    // returns none.
    MoveNext();
}

RecordSet::~RecordSet() {
    sqlite3_finalize(m_stmt);
}

QString RecordSet::Field(const QString &name) const {
    const auto it = m_columns.constFind(name);
    // An unknown name gives an empty string, as does every field once the set is at its end.
    return it == m_columns.constEnd() ? QString() : ColumnText(*it);
}

QString RecordSet::ColumnText(int column) const {
    if (m_eof || column < 0 || column >= m_columns.size())
        return QString();
    return utf8Text(m_stmt, column);
}

void RecordSet::MoveNext() {
    if (m_eof)
        return;
    const int rc = sqlite3_step(m_stmt);
    // SQLITE_DONE ends the set quietly; any other code also ends it and is recorded on the
    // database as an error.
    if (rc != SQLITE_ROW) {
        m_eof = true;
        if (rc != SQLITE_DONE)
            m_db->setResult(rc);
    }
}

// ---- PreparedStatement -----------------------------------------------------------------------

PreparedStatement::PreparedStatement(SQLiteDatabase *db, sqlite3_stmt *stmt) : m_db(db), m_stmt(stmt) {}

PreparedStatement::~PreparedStatement() {
    sqlite3_finalize(m_stmt);
}

void PreparedStatement::BindType(int, Type) {}

void PreparedStatement::Bind(int index, const QString &value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLite numbers parameters from 1, Bind from 0. SQLITE_TRANSIENT makes SQLite copy the bytes,
    // since utf8 is freed on return.
    sqlite3_bind_text(m_stmt, index + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void PreparedStatement::SQLExecute() {
    m_db->clearError();
    m_db->m_changedRows = 0;
    // The connection may have been closed since Prepare; in that case nothing runs and an error is
    // set.
    if (!m_db->IsConnected()) {
        m_db->setError(QStringLiteral("The database is not connected"));
        return;
    }
    if (!m_db->beginWriteIfNeeded(m_stmt))
        return;
    int rc;
    // Rows that the statement returns are stepped past and dropped.
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        m_db->setResult(rc);
    else if (!sqlite3_stmt_readonly(m_stmt)) // a read leaves SQLite's count of the write before it
        m_db->m_changedRows = sqlite3_changes(m_db->m_db);
    // Reset keeps the bindings, so the statement can be bound again or run once more.
    sqlite3_reset(m_stmt);
}

// ---- SQLiteDatabase --------------------------------------------------------------------------

SQLiteDatabase::SQLiteDatabase() = default;

SQLiteDatabase::~SQLiteDatabase() {
    Close();
}

bool SQLiteDatabase::open(int flags) {
    // Any connection already open is closed first, so every open starts fresh.
    Close();
    clearError();
    const QByteArray path = QFile::encodeName(DatabaseFile);
    const int rc = sqlite3_open_v2(path.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        setError(m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc)));
        // SQLite can hand back a handle even when opening fails, so it is closed and the member is
        // set back to null.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    // A locked file is retried for up to 5000 ms before a statement fails with SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 5000);
    return true;
}

bool SQLiteDatabase::applyKey() {
    if (EncryptionKey.isEmpty())
        return true; // a plain, unencrypted file

    // Deriving a key from the passphrase costs tens of milliseconds; a file whose salt we have met
    // before is opened with the raw key derived then, which the passphrase still opens elsewhere.
    // A new file gets its salt from us, so that its key too is derived only once.
    QByteArray rawKey = KeyCache::rawKeyFor(DatabaseFile, EncryptionKey);
    if (rawKey.isEmpty())
        rawKey = KeyCache::rawKeyWithNewSalt(EncryptionKey);
    const int rc = sqlite3_key(m_db, rawKey.constData(), int(rawKey.size()));
    if (rc != SQLITE_OK) {
        setResult(rc);
        return false;
    }
    return true;
}

bool SQLiteDatabase::CreateDatabaseFile() {
    const QByteArray path = QFile::encodeName(DatabaseFile);
    // Create it owner-only before SQLite touches it; its journals inherit the mode.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        setError(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    ::close(fd);
    if (!open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE))
        return false;
    if (!applyKey()) {
        Close();
        return false;
    }
    // A read checks that the key works, as in Connect; on failure the connection is closed and the
    // error kept.
    SQLExecute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    if (Error()) {
        failConnecting();
        return false;
    }
    return true;
}

bool SQLiteDatabase::Connect() {
    // Opening without SQLITE_OPEN_CREATE would fail too; this check gives a plain message and
    // leaves no connection.
    if (!QFile::exists(DatabaseFile)) {
        Close();
        setError(QStringLiteral("The database file does not exist"));
        return false;
    }
    if (!open(SQLITE_OPEN_READWRITE))
        return false;
    // A wrong key only shows at the first read.
    if (!applyKey() || (SQLExecute(QStringLiteral("SELECT count(*) FROM sqlite_master")), Error())) {
        // Reached when SQLite refused the key or the probe failed. The comma expression runs the
        // probe only after applyKey succeeds, then tests Error().
        failConnecting();
        return false;
    }
    return true;
}

void SQLiteDatabase::failConnecting() {
    // The error and its flags are taken before Close and set again after it, so the caller still
    // sees why connecting failed once the connection is gone.
    const QString message = ErrorMessage();
    const bool busy = m_busy;
    const bool notADatabase = m_notADatabase;
    Close();
    setError(message, busy, notADatabase);
}

void SQLiteDatabase::SQLExecute(const QString &sql) {
    clearError();
    m_changedRows = 0;
    if (!m_db) {
        setError(QStringLiteral("The database is not connected"));
        return;
    }
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = utf8.constData();
    const char *end = tail + utf8.size();
    // The SQL may hold several statements. Each is prepared from tail, run to its end and
    // finalised before the next, and the first failure stops the rest; for "BEGIN; SELECT count(*)
    // FROM sqlite_master", BEGIN runs and then the SELECT.
    while (tail < end) {
        sqlite3_stmt *stmt = nullptr;
        int rc = sqlite3_prepare_v2(m_db, tail, int(end - tail), &stmt, &tail);
        if (rc != SQLITE_OK) {
            setResult(rc);
            return;
        }
        if (!stmt) // blanks or a comment after the last statement
            break;
        if (!beginWriteIfNeeded(stmt)) {
            sqlite3_finalize(stmt);
            return;
        }
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        // Only the last statement's count remains, and a read leaves 0.
        m_changedRows = rc == SQLITE_DONE && !sqlite3_stmt_readonly(stmt) ? sqlite3_changes(m_db) : 0;
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            setResult(rc);
            return;
        }
    }
}

sqlite3_stmt *SQLiteDatabase::prepareOne(const QString &sql) {
    clearError();
    if (!m_db) {
        setError(QStringLiteral("The database is not connected"));
        return nullptr;
    }
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    // Only the first statement is prepared and any text after it is ignored. SQL holding no
    // statement, only blanks or a comment, gives no stmt and is reported as SQLITE_MISUSE.
    if (rc != SQLITE_OK || !stmt) {
        setResult(rc == SQLITE_OK ? SQLITE_MISUSE : rc);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

std::unique_ptr<RecordSet> SQLiteDatabase::SQLSelect(const QString &sql) {
    sqlite3_stmt *stmt = prepareOne(sql);
    return stmt ? std::unique_ptr<RecordSet>(new RecordSet(this, stmt)) : nullptr;
}

std::unique_ptr<PreparedStatement> SQLiteDatabase::Prepare(const QString &sql) {
    sqlite3_stmt *stmt = prepareOne(sql);
    return stmt ? std::unique_ptr<PreparedStatement>(new PreparedStatement(this, stmt)) : nullptr;
}

void SQLiteDatabase::Commit() {
    clearError();
    // In autocommit mode no transaction is open, and Commit does nothing and reports no error.
    if (m_db && !sqlite3_get_autocommit(m_db))
        setResult(sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr));
}

void SQLiteDatabase::Rollback() {
    clearError();
    // As with Commit, nothing happens when no transaction is open.
    if (m_db && !sqlite3_get_autocommit(m_db))
        setResult(sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr));
}

bool SQLiteDatabase::BeginReading() {
    clearError();
    if (!m_db) {
        setError(QStringLiteral("The database is not connected"));
        return false;
    }
    // Refuses to nest: a write begun by beginWriteIfNeeded and not yet committed counts as an open
    // transaction.
    if (!sqlite3_get_autocommit(m_db)) {
        setError(QStringLiteral("A transaction is already open"));
        return false;
    }
    // BEGIN takes no lock; the first read takes the shared one, kept until the transaction ends.
    SQLExecute(QStringLiteral("BEGIN; SELECT count(*) FROM sqlite_master"));
    if (Error()) {
        // Rollback clears the error state, so the message and busy flag are saved first and set
        // again after it.
        const QString message = ErrorMessage();
        const bool busy = m_busy;
        Rollback();
        setError(message, busy);
        return false;
    }
    return true;
}

bool SQLiteDatabase::CopyFileTo(int to) {
    clearError();
    if (!m_db) {
        setError(QStringLiteral("The database is not connected"));
        return false;
    }
    // SQLite's own descriptor: opening and closing another one of the file in this process would
    // drop every lock the connection holds on it.
    sqlite3_file *file = nullptr;
    int rc = sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file);
    // An error code, a null file or a file without methods are all refused; a successful call that
    // yields no file is reported as SQLITE_MISUSE.
    if (rc != SQLITE_OK || !file || !file->pMethods) {
        setError(QString::fromUtf8(sqlite3_errstr(rc == SQLITE_OK ? SQLITE_MISUSE : rc)));
        return false;
    }
    sqlite3_int64 size = 0;
    if ((rc = file->pMethods->xFileSize(file, &size)) != SQLITE_OK) {
        setError(QString::fromUtf8(sqlite3_errstr(rc)));
        return false;
    }
    // Copies in 64 KiB pieces: a file of 150,000 bytes is read as 65,536, 65,536 and 18,928 bytes.
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (sqlite3_int64 at = 0; at < size;) {
        const int amount = int(std::min<sqlite3_int64>(buffer.size(), size - at));
        if ((rc = file->pMethods->xRead(file, buffer.data(), amount, at)) != SQLITE_OK) {
            setError(QString::fromUtf8(sqlite3_errstr(rc)));
            return false;
        }
        for (const char *data = buffer.constData(), *end = data + amount; data < end;) {
            // write may take fewer bytes than given, so the rest of the piece is written again,
            // and EINTR retries it. Any other error ends the copy; the descriptor is never closed
            // here.
            const ssize_t written = ::write(to, data, std::size_t(end - data));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                setError(QString::fromLocal8Bit(strerror(errno)));
                return false;
            }
            data += written;
        }
        at += amount;
    }
    return true;
}

qint64 SQLiteDatabase::LastRowID() const {
    // 0 when not connected; otherwise SQLite's rowid of the last successful INSERT on this
    // connection.
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

void SQLiteDatabase::Close() {
    if (!m_db)
        return;
    // Uncommitted writes, including a transaction opened by beginWriteIfNeeded, are rolled back,
    // never committed.
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    // A record set still alive keeps the connection until it is finalised.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool SQLiteDatabase::beginWriteIfNeeded(sqlite3_stmt *stmt) {
    // Reads, and statements inside an open transaction, run as they are. Otherwise BEGIN is run
    // first, and the transaction stays open after the statement until Commit, Rollback or Close.
    if (sqlite3_stmt_readonly(stmt) || !sqlite3_get_autocommit(m_db))
        return true;
    const int rc = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        setResult(rc);
        return false;
    }
    return true;
}

void SQLiteDatabase::setResult(int rc) {
    // These codes mean success. An error code's low byte is its primary code, so
    // SQLITE_BUSY_SNAPSHOT (517, 0x205) counts as busy: 517 & 0xff = 5.
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
        return;
    setError(m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc)),
             (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED, (rc & 0xff) == SQLITE_NOTADB);
}

void SQLiteDatabase::setError(const QString &message, bool busy, bool notADatabase) {
    m_error = true;
    m_busy = busy;
    m_notADatabase = notADatabase;
    m_errorMessage = message;
}

void SQLiteDatabase::clearError() {
    m_error = false;
    m_busy = false;
    m_notADatabase = false;
    m_errorMessage.clear();
}

} // namespace platform
