#pragma once

#include <QString>

// The help centre's topics: each the whole text of Resources/<name>.txt, read at its first call
// only; "" when that read failed.
namespace HelpTexts {

QString Adding_New_Entries();
QString Backup_Database();
QString Changing_The_Master_Password();
QString Delete_Whole_Sheet();
QString Deleting_Entries();
QString Editing_Entries();
QString Export_A_CSV_File();
QString General_Information();
QString Getting_Started();
QString Import_Database_From_Spreadsheet();
QString Password_Generator();
QString Quit_And_Lock_Screen();
QString Restore_Database();
QString Text_Size();
QString Website_Button();

} // namespace HelpTexts
