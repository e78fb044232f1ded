#pragma once

#include <QString>

// Start-up as a whole process: from starting the program in the given home (its database already
// there) to the first frame of its login window reaching the screen. Milliseconds, or a negative
// number when no window appeared.
double StartToLoginWindow(const QString &program, const QString &home);
