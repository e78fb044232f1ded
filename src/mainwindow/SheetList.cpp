/*
 * Sets up, fills and sorts a sheet's platform::Listbox, and opens the web site of its selected
 * row. Layout's widths and headings and Fill's rows share one shape: a hidden key in column 0 and
 * five fields in columns 1 to 5.
 */
#include "SheetList.h"

#include "app/Module1.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Listbox.h"
#include "platform/System.h"
#include "store/Sheets.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>

namespace SheetList {

void Layout(platform::Listbox *list, const Sheet &sheet) {
    if (sheet.tab == PasswordSheet.tab) {
        // The widths add up to 100%: 0 for the hidden key, 40 for INFORMATION and 15 for each of
        // the other four columns.
        list->SetColumnWidths(QStringLiteral("0%,40%,15%,15%,15%,15%,"));
        const QStringList headings = {QStringLiteral("Code"),
                                      QStringLiteral("I N F O R M A T I O N"),
                                      QStringLiteral("W E B S I T E"),
                                      QStringLiteral("U S E R N A M E"),
                                      QStringLiteral("P A S S W O R D"),
                                      QStringLiteral("D A T E   A D D E D")};
        for (int column = 0; column < headings.size(); ++column)
            list->SetHeading(column, headings[column]);
    } else {
        // 0 + 25 + 25 + 20 + 15 + 15 = 100%, with the key column hidden again.
        list->SetColumnWidths(QStringLiteral("0%,25%,25%,20%,15%,15%,"));
        const QStringList headings = {QStringLiteral("Code"),
                                      QStringLiteral("N A M E"),
                                      QStringLiteral("A D D R E S S"),
                                      QStringLiteral("E M A I L"),
                                      QStringLiteral("H O M E   P H O N E"),
                                      QStringLiteral("M O B I L E   P H O N E")};
        for (int column = 0; column < headings.size(); ++column)
            list->SetHeading(column, headings[column]);
    }
}

void Fill(platform::Listbox *list, const Sheet &sheet) {
    // Without a database object, or when it cannot connect, the list is left as it was.
    if (!Module1::Db || !Module1::Db->Connect())
        return;
    auto records = Module1::Db->SQLSelect(QString::fromLatin1(sheet.select));
    // Each row goes in whole, the key in column 0 and the five fields after it: one block of
    // memory a row rather than one grown cell by cell.
    std::array<QString, 6> cells;
    // A failed SQLSelect gives a null set, so the loop adds no row and the connection is still
    // closed below.
    for (; records && !records->Eof(); records->MoveNext()) {
        for (int column = 0; column <= 5; ++column)
            cells[std::size_t(column)] = records->ColumnText(column);
        list->AddRow(cells);
        platform::Yield();
    }
    // The statement is finalised before Close, so the connection is released then rather than when
    // the record set is destroyed.
    records.reset();
    Module1::Db->Close();
}

void ReSort(platform::Listbox *list) {
    list->SetColumnSortDirection(0, platform::Listbox::SortDirection::Descending);
    list->SetSortedColumn(1);
    list->Sort();
}

QString WebAddress(const QString &cell) {
    const QString site = cell.trimmed();
    if (site.isEmpty())
        return QString();
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z]+://"));
    return scheme.match(site).hasMatch() ? site : QStringLiteral("http://") + site;
}

void OpenWebSite(platform::Listbox *list) {
    const int row = list->ListIndex();
    if (row < 0)
        return;
    // Column 2 is the WEBSITE column of the password layout. An empty or blank cell opens nothing
    // and shows no message.
    const QString address = WebAddress(list->Cell(row, 2));
    if (address.isEmpty())
        return;
    if (!platform::ShowURL(address))
        platform::MsgBox(QStringLiteral("The web site could not be opened: ") + address);
}

} // namespace SheetList
