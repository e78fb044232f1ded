#include "Startup.h"

#include "access/LoginForm.h"
#include "app/App.h"
#include "mainwindow/MainMenuBar.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/ProcessLock.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "store/EntriesDatabase.h"

#include <QDir>

int _Main(int &argc, char **argv, std::unique_ptr<App> *keep) {
    std::unique_ptr<App> app = _EarlyStartup(argc, argv);
    // Two copies would each keep their own lists and keys and overwrite each other's entries.
    // The lock sits beside the data folder, which may not exist yet, and is held for the run.
    const QString lockFile = EntriesDatabase::LockFile();
    platform::ProcessLock lock(lockFile);
    switch (lock.Take()) {
    case platform::ProcessLock::State::Held:
        break;
    case platform::ProcessLock::State::HeldElsewhere:
        platform::MsgBox(QStringLiteral("Tessary is already running."));
        if (keep)
            *keep = std::move(app);
        return 0;
    case platform::ProcessLock::State::Unavailable:
        platform::MsgBox(platform::MessageLines(
            {QStringLiteral("Tessary could not start - its lock file could not be made:"), lockFile, lock.Problem()}));
        return 1;
    }
    // Without a database of the user's own there is nothing to log in to; the user has been told.
    if (!app->Event_Open())
        return 1;
    _LateStartup();
    const int code = app->exec();
    if (keep)
        *keep = std::move(app);
    return code;
}

std::unique_ptr<App> _EarlyStartup(int &argc, char **argv) {
    _InitFileTypes();
    std::unique_ptr<App> app = _NewAppInstance(argc, argv);
    _ApplicationAddMenuHandlers();
    return app;
}

void _InitFileTypes() {}

std::unique_ptr<App> _NewAppInstance(int &argc, char **argv) {
    auto app = std::make_unique<App>(argc, argv);
    app->Constructor();
    app->SetMenuBar(MainMenuBar::Instance());
    return app;
}

void _ApplicationAddMenuHandlers() {}

void _LateStartup() {
    _MakeDefaultView();
}

void _MakeDefaultView() {
    platform::ImplicitInstance<LoginForm>();
}
