#include "App.h"

#include "BuildSettings.h"
#include "app/Preferences.h"
#include "maintenance/OwnFiles.h"
#include "platform/PrivateModes.h"
#include "store/EntriesDatabase.h"

namespace {

// Files from an older version, a copy or a loose umask may let others in; they are closed again
// at every start.
void restrictToOwner() {
    platform::RestrictToOwner(EntriesDatabase::DataFolder(), 0700);
    platform::RestrictToOwner(Preferences::FolderPath(), 0700);
    platform::RestrictToOwner(EntriesDatabase::DatabaseFile(), 0600);
}

} // namespace

App::App(int &argc, char **argv) : platform::Application(argc, argv) {}

App *App::Instance() {
    return qobject_cast<App *>(QCoreApplication::instance());
}

void App::Event_Open() {
    WritePrefs();
    EntriesDatabase::RemoveUnfinishedCreation();
    if (EntriesDatabase::IsFirstRun())
        EntriesDatabase::FirstRunCreation();
    restrictToOwner();
    OwnFiles::RemoveLeftovers();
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
