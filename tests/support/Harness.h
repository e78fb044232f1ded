#pragma once

#include "platform/Seams.h"

#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <deque>
#include <memory>
#include <optional>

namespace platform {
class SQLiteDatabase;
}

namespace testing {

// One test case's world: a fresh temporary home (application data, Desktop) and answers for
// everything that would wait for a user or reach outside the process. Nothing ever blocks: a
// question without a queued answer fails the test.
class Harness {
public:
    Harness();
    ~Harness();

    QString home() const { return m_home.path(); }
    QString dataFolder() const;   // ~/.local/share/Tessary
    QString databaseFile() const; // …/Tessary/TSY.qdb
    QString prefsFile() const;    // ~/.local/share/Tessary Prefs/prefs.txt
    QString desktop() const;

    // Message boxes: every text shown, in order; Yes/No questions take queued answers.
    void answer(bool yes) { m_answers.push_back(yes); }
    // The next question is answered with Return: its default answer.
    void pressReturn() { m_answers.push_back(std::nullopt); }
    QStringList takeMessages();
    QList<platform::MessageRequest> requests;

    // File dialogs take queued choices (nullopt: cancel).
    void choose(const std::optional<QString> &path) { m_files.push_back(path); }
    QList<platform::FileRequest> fileRequests;

    QList<QUrl> openedUrls;
    bool desktopOpensUrls = true; // false: every address is refused
    QList<int> quitCodes;
    QStringList soundsPlayed;
    void setNow(const QDateTime &now) { m_now = now; }
    void setScreenSize(QSize size) { m_screen = size; }
    void setExecutableFile(const QString &path) { m_executable = path; }

    // The first-run creation, then Module1.Db as a login window leaves it: unconnected, file and key set.
    void createDatabase();
    // A second, independent connection to the entries database.
    std::unique_ptr<platform::SQLiteDatabase> connect() const;
    // Rows of a query on a second connection, every field as text.
    QList<QStringList> query(const QString &sql) const;
    // Runs statements on a second connection and commits them.
    void exec(const QString &sql) const;

    // The file's permission bits, e.g. 0600.
    static int mode(const QString &path);

    // Closes every window and lets deferred deletions run.
    static void closeAllWindows();

    // Whether every queued answer and file choice was used and every message was looked at.
    QString leftovers() const;

private:
    QTemporaryDir m_home;
    std::deque<std::optional<bool>> m_answers; // nullopt: the default answer
    std::deque<std::optional<QString>> m_files;
    QStringList m_messages;
    QDateTime m_now;
    QSize m_screen{1440, 900};
    QString m_executable;
    QList<QByteArray> m_savedEnv;
};

} // namespace testing
