#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <optional>

// One benchmark's world: a fresh temporary home, the program's first-run creation in it, both sheets
// filled with generated entries, and answers for everything that would wait for a user.
class World {
public:
    explicit World(int entries);
    ~World();

    QString Home() const { return m_home.path(); }
    QString Desktop() const;
    QString DatabaseFile() const;

    // The next file dialog answers with this path.
    void Choose(const QString &path) { m_files.push_back(path); }
    // Message boxes shown since the last call; a benchmark run shows none.
    QStringList TakeMessages();

    static void CloseAllWindows();

    // The environment of the real program started in this home, as a separate process.
    static QProcessEnvironment ProgramEnvironment(const QString &home);

private:
    void fillSheets(int entries);

    QTemporaryDir m_home;
    std::deque<QString> m_files;
    QStringList m_messages;
    QString m_clipboard;
};
