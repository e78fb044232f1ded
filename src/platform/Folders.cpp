/*
 * Looks up the user's standard folders through Qt, and tidies the XDG variables that Qt reads them
 * from.
 */
#include "Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

QString ApplicationDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

void IgnoreRelativeBaseFolders() {
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QByteArray value = qgetenv(name);
        // An unset or empty variable is left alone; only a non-empty value that does not start
        // with '/' is taken out.
        if (!value.isEmpty() && !value.startsWith('/'))
            qunsetenv(name);
    }
}

QString DesktopFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString HomeFolder() {
    return QDir::homePath();
}

QString DesktopOrHomeFolder() {
    const QString desktop = DesktopFolder();
    return QFileInfo(desktop).isDir() ? desktop : HomeFolder();
}

} // namespace platform
