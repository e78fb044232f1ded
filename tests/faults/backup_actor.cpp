// Runs the backup, the restore or the CSV export of the program in a process of its own, so that a
// test can kill it half-way. Every question is answered Yes and every file dialog gets the file
// given; what the user was shown is printed as JSON on standard output.
//
//   backup_actor backup
//   backup_actor restore <backup file>
//   backup_actor export <CSV file>       the "My Passwords" sheet
#include "app/App.h"
#include "app/Module1.h"
#include "maintenance/Restore.h"
#include "mainwindow/MainMenuBar.h"
#include "mainwindow/Orvalis.h"
#include "platform/Seams.h"
#include "store/EntriesDatabase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    App app(argc, argv);
    app.SetMenuBar(MainMenuBar::Instance());
    QStringList args = app.arguments();
    args.removeFirst();

    QJsonArray messages;
    QJsonArray quits;
    platform::Seams &s = platform::seams();
    s.messageBox = [&messages](const platform::MessageRequest &request) {
        messages.append(request.text);
        return true;
    };
    s.fileDialog = [&args](const platform::FileRequest &) -> std::optional<QString> {
        return args.value(1);
    };
    s.quit = [&quits](int code) {
        quits.append(code);
    };

    // The main window reads the database as it opens; the restore needs none, and a journal left
    // beside the database is there for it to find.
    const auto mainWindow = [] {
        Module1::Db = EntriesDatabase::NewDatabaseObject();
        Module1::PrefsMainWindowWidth = 1101;
        Module1::PrefsMainWindowHeight = 634;
        Module1::PrefsListboxSize = QStringLiteral("13");
        return platform::ImplicitInstance<Orvalis>();
    };
    int code = 0;
    if (args.value(0) == u"backup") {
        mainWindow()->BackupDatabase();
    } else if (args.value(0) == u"restore") {
        RestoreDatabase();
    } else if (args.value(0) == u"export") {
        mainWindow()->CSVExport_Tab1();
    } else {
        std::fprintf(stderr, "unknown operation\n");
        code = 2;
    }

    QJsonObject result;
    result[QStringLiteral("messages")] = messages;
    result[QStringLiteral("quits")] = quits;
    std::fputs(QJsonDocument(result).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fflush(stdout);
    // Leave at once: closing the windows would write the preferences, which no test asked for.
    std::_Exit(code);
}
