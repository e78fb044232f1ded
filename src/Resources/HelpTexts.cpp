/*
 * Each help topic function reads Resources/<topic>.txt once per run and returns the kept text on
 * every later call. The macro gives each topic its own pair of function-local statics and hands
 * them, with a file name built from the function's name, to readOnce, which does the single read.
 */
#include "HelpTexts.h"

#include "Resources/Resources.h"

#include <QDir>
#include <QFile>

namespace HelpTexts {

namespace {

// Sets loaded before reading, so when the folder is missing or the file won't open, permaText
// stays empty for the rest of the run and is never tried again. A file that opens is decoded whole
// as UTF-8.
QString readOnce(bool &loaded, QString &permaText, const char *file) {
    if (loaded)
        return permaText;
    loaded = true;
    const QDir folder(Resources::Folder());
    if (!folder.exists())
        return permaText;
    QFile text(folder.filePath(QString::fromLatin1(file)));
    if (text.open(QIODevice::ReadOnly))
        permaText = QString::fromUtf8(text.readAll());
    return permaText;
}

} // namespace

// #name turns the function's name into text, so Text_Size reads Text_Size.txt. The statics are
// local to each expansion, so every topic loads and caches on its own.
#define TESSARY_HELP_TEXT(name)                                                                                        \
    QString name() {                                                                                                   \
        static bool loaded = false;                                                                                    \
        static QString permaText;                                                                                      \
        return readOnce(loaded, permaText, #name ".txt");                                                              \
    }

TESSARY_HELP_TEXT(Adding_New_Entries)
TESSARY_HELP_TEXT(Backup_Database)
TESSARY_HELP_TEXT(Changing_The_Master_Password)
TESSARY_HELP_TEXT(Delete_Whole_Sheet)
TESSARY_HELP_TEXT(Deleting_Entries)
TESSARY_HELP_TEXT(Editing_Entries)
TESSARY_HELP_TEXT(Export_A_CSV_File)
TESSARY_HELP_TEXT(General_Information)
TESSARY_HELP_TEXT(Getting_Started)
TESSARY_HELP_TEXT(Import_Database_From_Spreadsheet)
TESSARY_HELP_TEXT(Password_Generator)
TESSARY_HELP_TEXT(Quit_And_Lock_Screen)
TESSARY_HELP_TEXT(Restore_Database)
TESSARY_HELP_TEXT(Text_Size)
TESSARY_HELP_TEXT(Website_Button)

#undef TESSARY_HELP_TEXT

} // namespace HelpTexts
