#pragma once

#include <memory>

class App;

// The start-up steps, in the order _Main runs them. When the event loop has ended, _Main hands the
// application object to `keep` (the process entry keeps it to the end), else it ends it itself.
int _Main(int &argc, char **argv, std::unique_ptr<App> *keep = nullptr);
std::unique_ptr<App> _EarlyStartup(int &argc, char **argv);
void _InitFileTypes();
std::unique_ptr<App> _NewAppInstance(int &argc, char **argv);
void _ApplicationAddMenuHandlers();
void _LateStartup();
void _MakeDefaultView();
