#include "App.h"

#include "BuildSettings.h"
#include "app/Preferences.h"
#include "maintenance/OwnFiles.h"
#include "platform/PrivateModes.h"
#include "store/EntriesDatabase.h"

namespace {

// Files from an older version, a copy or a loose umask may let others in; they are closed again
// at every start. Only the user's own folders and file are changed, never what a link leads to
// that is someone else's.
void restrictToOwner() {
    platform::RestrictToOwner(EntriesDatabase::DataFolder(), platform::Kind::Folder, 0700);
    platform::RestrictToOwner(Preferences::FolderPath(), platform::Kind::Folder, 0700);
    platform::RestrictToOwner(EntriesDatabase::DatabaseFile(), platform::Kind::File, 0600);
}

} // namespace

App::App(int &argc, char **argv) : platform::Application(argc, argv) {}

App *App::Instance() {
    return qobject_cast<App *>(QCoreApplication::instance());
}

bool App::Event_Open() {
    WritePrefs();
    EntriesDatabase::RemoveUnfinishedCreation();
    const bool usable =
        EntriesDatabase::IsFirstRun() ? EntriesDatabase::FirstRunCreation() : EntriesDatabase::IsUsersOwn();
    if (!usable)
        return false;
    restrictToOwner();
    OwnFiles::RemoveLeftovers();
    return true;
}

void App::WritePrefs() {
    Preferences::Load();
}

int App::MajorVersion() const {
    return BuildSettings::MajorVersion;
}

int App::MinorVersion() const {
    return BuildSettings::MinorVersion;
}
