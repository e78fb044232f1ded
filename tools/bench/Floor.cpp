/*
 * Runs the bench's SQL and file writing straight through SQLite, keyed with SQLCipher's
 * sqlite3_key, on one connection kept open from the constructor to the destructor, and times each
 * call. Every SQLite result goes through check, which stops the process with qFatal on anything
 * but OK, DONE or ROW, so no timed call returns after a failure. Each write runs in its own
 * BEGIN/COMMIT; Update and Import then read a whole table through selectAll, whose column sizes
 * add up in m_touched. ReplaceFile is static and uses no connection.
 */
#include "Floor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Nanoseconds to milliseconds with the fraction kept: 1500000 ns gives 1.5.
double millisecondsOf(const QElapsedTimer &timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// DONE and ROW count as success because step results pass through here as well as those of prepare
// and exec; the message is the connection's last error.
void check(sqlite3 *db, int rc, const char *what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        qFatal("tessary-bench: floor %s failed: %s", what, sqlite3_errmsg(db));
}

// Binds the five fields to consecutive placeholders starting at `first`. SQLITE_STATIC lets SQLite
// use the bytes without copying them, so `fields` must stay alive and unchanged until the
// statement has been stepped, as it is in every caller here.
void bindFields(sqlite3_stmt *stmt, int first, const Floor::Fields &fields) {
    for (int i = 0; i < 5; ++i)
        sqlite3_bind_text(stmt, first + i, fields[i].constData(), int(fields[i].size()), SQLITE_STATIC);
}

} // namespace

// Opens an existing file only (no SQLITE_OPEN_CREATE), sets the key before any read, and waits up
// to 5000 ms on a locked database instead of failing at once.
Floor::Floor(const QString &databaseFile, const QByteArray &passphrase) {
    const QByteArray path = QFile::encodeName(databaseFile);
    check(m_db, sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr), "open");
    check(m_db, sqlite3_key(m_db, passphrase.constData(), int(passphrase.size())), "key");
    sqlite3_busy_timeout(m_db, 5000);
    // Reading sqlite_master is the first access to the file's pages, so an unreadable file or a
    // passphrase that does not open it stops the process here rather than in a timed call.
    selectAll("SELECT count(*) FROM sqlite_master");
}

qint64 Floor::LastRowId() const {
    return sqlite3_last_insert_rowid(m_db);
}

Floor::~Floor() {
    sqlite3_close_v2(m_db);
}

void Floor::exec(const char *sql) {
    check(m_db, sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), sql);
}

// Steps through every row and asks each column for its text, which makes SQLite convert it, then
// adds its size in bytes to m_touched; nothing else is kept. After the loop rc is DONE on success,
// which check accepts.
void Floor::selectAll(const char *sql) {
    sqlite3_stmt *stmt = nullptr;
    check(m_db, sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr), sql);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(stmt);
        for (int c = 0; c < columns; ++c) {
            sqlite3_column_text(stmt, c);
            m_touched += sqlite3_column_bytes(stmt, c);
        }
    }
    check(m_db, rc, sql);
    sqlite3_finalize(stmt);
}

// The timer starts before prepare, and each call prepares its statement anew, so the figure
// includes compiling it.
double Floor::Insert(const char *sql, const Fields &fields) {
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *stmt = nullptr;
    check(m_db, sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr), sql);
    bindFields(stmt, 1, fields);
    // An explicit transaction around the single statement, the same shape as in Update and Delete.
    exec("BEGIN");
    check(m_db, sqlite3_step(stmt), sql);
    sqlite3_finalize(stmt);
    exec("COMMIT");
    return millisecondsOf(timer);
}

// The appended '?' is the sixth placeholder and takes the key, after the five fields at 1 to 5;
// `updateHead` must hold exactly those five and end where the key belongs.
double Floor::Update(const char *updateHead, qint64 key, const Fields &fields, const char *select) {
    const QByteArray sql = QByteArray(updateHead) + '?';
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *stmt = nullptr;
    check(m_db, sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr), "update");
    bindFields(stmt, 1, fields);
    sqlite3_bind_int64(stmt, 6, key);
    exec("BEGIN");
    check(m_db, sqlite3_step(stmt), "update");
    sqlite3_finalize(stmt);
    exec("COMMIT");
    // The timed span ends only after the whole table has been read back.
    selectAll(select);
    return millisecondsOf(timer);
}

// The key is the statement's only placeholder, bound at index 1.
double Floor::Delete(const char *sql, qint64 key) {
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *stmt = nullptr;
    check(m_db, sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr), sql);
    sqlite3_bind_int64(stmt, 1, key);
    exec("BEGIN");
    check(m_db, sqlite3_step(stmt), sql);
    sqlite3_finalize(stmt);
    exec("COMMIT");
    return millisecondsOf(timer);
}

// Reads two whole tables one after the other; the figure is their sum.
double Floor::ReadSheets(const char *select1, const char *select2) {
    QElapsedTimer timer;
    timer.start();
    selectAll(select1);
    selectAll(select2);
    return millisecondsOf(timer);
}

// The timed span covers reading the whole CSV file, whose size is only counted and whose text is
// never parsed, then emptying the table, inserting the ready `rows` in one transaction, and
// reading the table back.
double Floor::Import(const QString &csvFile, const char *deleteAll, const char *insert, const QList<Fields> &rows,
                     const char *select) {
    QElapsedTimer timer;
    timer.start();
    QFile file(csvFile);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("tessary-bench: floor cannot read the CSV file");
    m_touched += file.readAll().size();
    file.close();

    exec("BEGIN");
    exec(deleteAll);
    sqlite3_stmt *stmt = nullptr;
    check(m_db, sqlite3_prepare_v2(m_db, insert, -1, &stmt, nullptr), insert);
    for (qsizetype row = 0; row < rows.size(); ++row) {
        // Placeholder 1 takes the row's index (0, 1, 2 ...) and the fields go to 2 to 6;
        // sqlite3_reset lets the one prepared statement run again, and every binding is replaced
        // before the next step.
        sqlite3_bind_int64(stmt, 1, row);
        bindFields(stmt, 2, rows[row]);
        check(m_db, sqlite3_step(stmt), insert);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    exec("COMMIT");
    selectAll(select);
    return millisecondsOf(timer);
}

// The hidden name holds the process id, e.g. ".floor-4321" in the target's folder, so it differs
// between processes running at once; O_EXCL makes the fallback open fail if that name already
// exists.
double Floor::ReplaceFile(const QString &path, const QByteArray &bytes) {
    const QByteArray name = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const QByteArray hidden = folder + "/.floor-" + QByteArray::number(::getpid());
    QElapsedTimer timer;
    timer.start();
    bool unnamed = true;
    // O_TMPFILE makes a file in `folder` that has no name; where the file system or kernel refuses
    // it, open returns a negative value and the hidden name is used instead.
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        unnamed = false;
        fd = ::open(hidden.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }
    if (fd < 0)
        qFatal("tessary-bench: floor cannot create a file in %s", folder.constData());
    ::fchmod(fd, 0600);
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; a return
    // of zero or an error stops the process.
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n <= 0)
            qFatal("tessary-bench: floor write failed");
        data += n;
        left -= n;
    }
    if (::fsync(fd) != 0)
        qFatal("tessary-bench: floor flush failed");
    if (unnamed) {
        // The unnamed file gets the hidden name through its /proc link; AT_SYMLINK_FOLLOW makes
        // linkat link the file that link points to rather than the link itself.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, hidden.constData(), AT_SYMLINK_FOLLOW) != 0)
            qFatal("tessary-bench: floor cannot name its file");
    }
    ::close(fd);
    // rename replaces `path` in one step, so a reader finds either the old file or the complete
    // new one.
    if (std::rename(hidden.constData(), name.constData()) != 0)
        qFatal("tessary-bench: floor cannot rename its file");
    // Flushing the folder makes the rename itself durable; the file's bytes were flushed before it
    // got its name.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0)
        qFatal("tessary-bench: floor cannot flush %s", folder.constData());
    ::close(dir);
    return millisecondsOf(timer);
}
