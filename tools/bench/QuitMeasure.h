#pragma once

#include "Measures.h"

#include <QString>

#include <functional>
#include <vector>

// Quitting as a whole process: from the user's Quit (a click, a key, a menu choice) to the end of
// the real program's process, on each way of quitting, in a private X server that runs a clipboard
// manager. Every run must end with exit code 0, the preferences written and nothing handed to the
// clipboard manager; the first run that does not is told in `problem`. One figure per way that is
// `wanted` (by its name); the measuring stops at a run that does not end.
std::vector<Figure> QuitTimes(const QString &program, const QString &home, int entries, int runs,
                              const std::function<bool(const QString &)> &wanted, QString *problem);
