/*
 * Builds a benchmark's world in a temporary home: the folders the program looks for, environment
 * variables that point at them, and platform seams that answer without waiting for a user. Message
 * boxes are recorded and accepted, file dialogs take the paths queued by Choose, and the clipboard
 * is a member string. The constructor then runs the program's own opening steps and fills both
 * sheets with generated rows straight through SQLite. The destructor closes the windows and puts
 * the default seams back.
 */
#include "World.h"

#include "Entries.h"
#include "app/App.h"
#include "app/Module1.h"
#include "platform/Database.h"
#include "platform/Seams.h"
#include "store/EntriesDatabase.h"
#include "store/Sheets.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>

World::World(int entries) {
    const QString root = m_home.path();
    QDir(root).mkpath(QStringLiteral(".local/share"));
    QDir(root).mkpath(QStringLiteral(".config"));
    QDir(root).mkpath(QStringLiteral("Desktop"));
    QDir(root).mkpath(QStringLiteral(".runtime"));
    // Owner-only access, as the XDG rules require of the folder named by XDG_RUNTIME_DIR.
    QFile::setPermissions(root + QStringLiteral("/.runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set for this process, so the in-process program finds its files here; ProgramEnvironment
    // gives the same folders to separately started programs, except the runtime folder.
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/.cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/.runtime")).toUtf8());

    platform::Seams &s = platform::seams();
    // Every message is kept for TakeMessages and answered with true.
    s.messageBox = [this](const platform::MessageRequest &request) {
        m_messages << request.text;
        return true;
    };
    s.fileDialog = [this](const platform::FileRequest &) -> std::optional<QString> {
        // With no queued path the dialog answers with no file.
        if (m_files.empty())
            return std::nullopt;
        const QString path = m_files.front();
        m_files.pop_front();
        return path;
    };
    s.openUrl = [](const QUrl &) {
        return true;
    };
    s.screenSize = [] {
        return QSize(1440, 900);
    };
    s.playSound = [](const QString &) {
    };
    s.quit = [](int) {
    };
    s.clipboardText = [this] {
        return m_clipboard;
    };
    s.setClipboardText = [this](const QString &text) {
        m_clipboard = text;
    };

    // Clears any database and master password left by an earlier world before the program opens
    // again.
    Module1::Db.reset();
    Module1::MasterPassword.clear();

    // What the program does before its first window: preferences, then the first-run creation.
    App::Instance()->Event_Open();
    // The tips window would open beside the main window at every unlock; it is not what is timed.
    Module1::PrefsTipsTicked = 0;
    // Filled after Event_Open, because it opens the database file that the first-run creation
    // made.
    fillSheets(entries);
}

World::~World() {
    // Windows are closed first, while the seams still give this world's answers; then the default
    // seams are restored and the database is released.
    CloseAllWindows();
    platform::seams() = platform::Seams();
    Module1::Db.reset();
}

QString World::Desktop() const {
    return m_home.path() + QStringLiteral("/Desktop");
}

QString World::DatabaseFile() const {
    return EntriesDatabase::DatabaseFile();
}

QStringList World::TakeMessages() {
    QStringList taken;
    // Swapping empties the member, so each message is returned only once.
    taken.swap(m_messages);
    return taken;
}

QProcessEnvironment World::ProgramEnvironment(const QString &home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    return env;
}

void World::CloseAllWindows() {
    // Three rounds, so windows still visible after one round are closed by the next; each round
    // also carries out the deletions queued by closing.
    for (int round = 0; round < 3; ++round) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible())
                w->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void World::fillSheets(int entries) {
    platform::SQLiteDatabase db;
    db.DatabaseFile = EntriesDatabase::DatabaseFile();
    db.EncryptionKey = EntriesDatabase::DatabaseKey();
    if (!db.Connect())
        qFatal("tessary-bench: the new database does not open");
    const struct {
        const Sheet &sheet;
        Entries::Kind kind;
    } sheets[] = {{PasswordSheet, Entries::Kind::Password}, {TelephoneSheet, Entries::Kind::Telephone}};
    for (const auto &[sheet, kind] : sheets) {
        Entries generated(kind, 1000u + unsigned(sheet.tab));
        auto insert = db.Prepare(QString::fromLatin1(sheet.insert));
        // Stops at the first database error, which then ends the bench through qFatal below; a
        // failed Prepare skips the loop entirely.
        for (int i = 0; insert && i < entries && !db.Error(); ++i) {
            const QStringList fields = generated.Next();
            // Each generated row supplies the five values the sheet's insert statement binds, in
            // order.
            for (int f = 0; f < 5; ++f)
                insert->Bind(f, fields[f]);
            insert->SQLExecute();
        }
        if (!insert || db.Error())
            qFatal("tessary-bench: filling the sheets failed");
    }
    // One commit after both sheets have been filled.
    db.Commit();
    db.Close();
}
