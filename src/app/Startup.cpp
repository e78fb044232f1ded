#include "Startup.h"

#include "access/LoginForm.h"
#include "app/App.h"
#include "mainwindow/MainMenuBar.h"
#include "platform/Window.h"

int _Main(int &argc, char **argv) {
    std::unique_ptr<App> app = _EarlyStartup(argc, argv);
    app->Event_Open();
    _LateStartup();
    return app->exec();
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
