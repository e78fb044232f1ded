#include "Startup.h"

#include "access/LoginForm.h"
#include "app/App.h"
#include "mainwindow/MainMenuBar.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/PrivateModes.h"
#include "platform/ProcessLock.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "store/EntriesDatabase.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

platform::ProcessLock lockAt(const QString &file, platform::ProcessLock::Folder folderRule) {
    const QFileInfo info(file);
    return platform::ProcessLock(info.path(), info.fileName(), folderRule);
}

// Unless the lock is now held, the code the start ends with: 0 when another copy holds it, 1 when
// it cannot be made, the user told either way.
std::optional<int> refusal(platform::ProcessLock &lock) {
    switch (lock.Take()) {
    case platform::ProcessLock::State::Held:
        return std::nullopt;
    case platform::ProcessLock::State::HeldElsewhere:
        platform::MsgBox(QStringLiteral("Tessary is already running."));
        return 0;
    case platform::ProcessLock::State::Unavailable:
        break;
    }
    platform::MsgBox(platform::MessageLines(
        {QStringLiteral("Tessary could not start - its lock file could not be made:"), lock.Path(), lock.Problem()}));
    return 1;
}

} // namespace

int _Main(int &argc, char **argv, std::unique_ptr<App> *keep) {
    std::unique_ptr<App> app = _EarlyStartup(argc, argv);
    const auto end = [&](int code) {
        if (code == 0 && keep)
            *keep = std::move(app);
        return code;
    };
    // Two copies would each keep their own lists and keys and overwrite each other's entries. The
    // copy that runs holds the data folder's lock, which every path to the folder meets; the lock
    // beside the folder, taken first, keeps two first runs apart while there is no folder yet.
    // Both are held for the run.
    platform::ProcessLock start = lockAt(EntriesDatabase::LockFile(), platform::ProcessLock::Folder::Make);
    platform::ProcessLock data = lockAt(EntriesDatabase::FolderLockFile(), platform::ProcessLock::Folder::Hold);
    if (const std::optional<int> code = refusal(start))
        return end(*code);
    // A folder that is another account's is left alone: opening says whose it is. On a first run
    // the folder is only there once it has been made.
    const bool ownFolder =
        platform::Inspect(EntriesDatabase::DataFolder(), platform::Kind::Folder) == platform::Standing::Own;
    if (ownFolder) {
        if (const std::optional<int> code = refusal(data))
            return end(*code);
    }
    // Without a database of the user's own there is nothing to log in to; the user has been told.
    if (!app->Event_Open())
        return 1;
    if (!ownFolder) {
        if (const std::optional<int> code = refusal(data))
            return end(*code);
    }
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
