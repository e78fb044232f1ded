/*
 * Keeps four preferences in a UTF-8 text file, one per line: tips ticked, main window width, main
 * window height and listbox size, all held in Module1. Load reads the file; when the file is
 * missing or cannot be opened, Load writes the defaults and reads them back. Write replaces the
 * whole file with Module1's current values.
 */
#include "Preferences.h"

#include "app/Module1.h"
#include "platform/Folders.h"
#include "platform/Numbers.h"
#include "platform/PrivateModes.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace Preferences {

namespace {

// Lines past the end read as empty; a line may end in LF or CRLF.
QStringList readLines(QFile &file, int count) {
    // Exactly count lines come back, so callers can index them without checking the size.
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        QByteArray line = file.atEnd() ? QByteArray() : file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        lines << QString::fromUtf8(line);
    }
    return lines;
}

bool readInto(const QString &path) {
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = readLines(file, 4);
    // The first three lines are read as numbers; the fourth is kept as text.
    Module1::PrefsTipsTicked = platform::LeadingInteger(lines[0]);
    Module1::PrefsMainWindowWidth = platform::LeadingInteger(lines[1]);
    Module1::PrefsMainWindowHeight = platform::LeadingInteger(lines[2]);
    Module1::PrefsListboxSize = lines[3];
    return true;
}

void writeLines(const QString &path, const QStringList &lines) {
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + '\n';
    // Whole or not at all, private, and never through a link that someone put in its place.
    platform::CreateOwnerFolder(FolderPath());
    platform::ReplaceOwnerFile(path, bytes);
}

} // namespace

QString FolderPath() {
    return QDir(platform::ApplicationDataFolder()).filePath(QStringLiteral("Tessary Prefs"));
}

QString FilePath() {
    return QDir(FolderPath()).filePath(QStringLiteral("prefs.txt"));
}

// If the defaults cannot be written either, the second read also fails and Module1 keeps the
// values it already held.
void Load() {
    platform::CreateOwnerFolder(FolderPath());
    if (readInto(FilePath()))
        return;
    writeLines(FilePath(), {QStringLiteral("1"), QStringLiteral("1101"), QStringLiteral("634"), QStringLiteral("13")});
    readInto(FilePath());
}

void Write() {
    writeLines(FilePath(), {QString::number(Module1::PrefsTipsTicked), QString::number(Module1::PrefsMainWindowWidth),
                            QString::number(Module1::PrefsMainWindowHeight), Module1::PrefsListboxSize});
}

} // namespace Preferences
