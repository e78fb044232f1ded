#pragma once

#include "platform/Application.h"

// The application object: one per run, from start-up to the end.
class App : public platform::Application {
    Q_OBJECT
public:
    App(int &argc, char **argv);

    // The registered application object.
    static App *Instance();

    // Runs once, before the first window opens: loads the preferences and, on the first run,
    // creates the entries database. False when there is no database of the user's own to log in
    // to (its creation failed, or the data folder or the file is not the user's own or of the
    // wrong kind): the user has been told, nothing of it was touched, and start-up ends.
    bool Event_Open() override;
    // Loads the preferences file (despite its name).
    void WritePrefs();
    void Constructor() {}

    int MajorVersion() const override;
    int MinorVersion() const override;
};
