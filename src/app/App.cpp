#include "App.h"

#include "BuildSettings.h"
#include "app/Preferences.h"
#include "maintenance/OwnFiles.h"
#include "store/EntriesDatabase.h"

App::App(int &argc, char **argv) : platform::Application(argc, argv) {}

App *App::Instance() {
    return qobject_cast<App *>(QCoreApplication::instance());
}

void App::Event_Open() {
    WritePrefs();
    if (EntriesDatabase::IsFirstRun())
        EntriesDatabase::FirstRunCreation();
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
