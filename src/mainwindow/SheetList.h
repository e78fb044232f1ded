#pragma once

#include <QString>

struct Sheet;

namespace platform {
class Listbox;
}

// The rules every sheet list follows, whoever changes it.
namespace SheetList {

// Column widths and the six headings.
void Layout(platform::Listbox *list, const Sheet &sheet);

// Connects Module1.Db, appends one row per record of the sheet's table (key in column 0, the five
// fields in columns 1 to 5) and closes. A database that cannot be connected adds nothing.
void Fill(platform::Listbox *list, const Sheet &sheet);

// Orders the rows by the text of column 1.
void ReSort(platform::Listbox *list);

// The address a web-site cell stands for: the cell trimmed, with "http://" in front unless it
// starts with a scheme of its own ("https://", "ftp://" …); "" for a cell with nothing in it.
QString WebAddress(const QString &cell);

// Opens the web site of the password list's selected row, if any; tells the user when the desktop
// cannot open it.
void OpenWebSite(platform::Listbox *list);

} // namespace SheetList
