#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

struct sqlite3;

// The least any implementation must do: the same SQL statements on one SQLCipher connection that
// stays open, and the same file writing, without windows, lists or text conversions.
class Floor {
public:
    using Fields = std::array<QByteArray, 5>; // UTF-8

    Floor(const QString &databaseFile, const QByteArray &passphrase);
    ~Floor();

    // Each returns its duration in milliseconds.
    double Insert(const char *sql, const Fields &fields);
    double Update(const char *updateHead, qint64 key, const Fields &fields, const char *select);
    double Delete(const char *sql, qint64 key);
    double ReadSheets(const char *select1, const char *select2);
    double Import(const QString &csvFile, const char *deleteAll, const char *insert, const QList<Fields> &rows,
                  const char *select);
    // Replaces the file at `path` as a careful program must: the bytes go to a file that has no
    // name yet (a hidden one where the file system cannot make such a file), are flushed, the file
    // is renamed over `path`, and the folder is flushed so that the new name lasts.
    static double ReplaceFile(const QString &path, const QByteArray &bytes);
    qint64 LastRowId() const;

private:
    void exec(const char *sql);
    void selectAll(const char *sql);

    sqlite3 *m_db = nullptr;
    qint64 m_touched = 0; // keeps the reads from being optimised away
};
