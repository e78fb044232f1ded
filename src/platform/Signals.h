#pragma once

#include <functional>

class QObject;

namespace platform {

// A logout (SIGTERM), a closed terminal (SIGHUP) and Ctrl+C (SIGINT) end the program as its own Quit
// does, through the event loop. From this call on each of them is caught, unless the process was
// started with it ignored (SIGINT in a background job stays ignored), and the application object runs
// `quit` once the program is between commands: the dialogs and menus a command waits on are closed
// first, as their Escape would. Call once, in main, before the application object is made.
void CatchEndSignals(std::function<void()> quit);

// Called by the application object as it is made: from then on its event loop hands on what
// CatchEndSignals caught, before the loop started too. Nothing when CatchEndSignals was not called.
void WatchEndSignals(QObject *application);

} // namespace platform
