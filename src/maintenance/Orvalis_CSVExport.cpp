// Writing a sheet's list to a CSV sheet file.
#include "mainwindow/Orvalis.h"

#include "maintenance/CsvSheet.h"
#include "maintenance/MessageLines.h"
#include "maintenance/PrivateFile.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Listbox.h"

namespace {

// The rows in the list's current order, columns 1 to the last; the hidden key is left out.
QByteArray sheetText(const platform::Listbox *list) {
    QString text;
    for (int row = 0; row < list->ListCount(); ++row) {
        QStringList fields;
        for (int column = 1; column < list->ColumnCount(); ++column)
            fields << list->Cell(row, column);
        text += CsvSheet::Line(fields);
    }
    return text.toUtf8();
}

void exportList(const platform::Listbox *list, const QString &proposedName) {
    const std::optional<QString> path = platform::SaveFileDialog(QString(), platform::DesktopFolder(), proposedName,
                                                                 QStringLiteral("Text Documents (*.csv)"));
    if (!path)
        return;
    QString error;
    switch (PrivateFile::Write(*path, sheetText(list), &error)) {
    case PrivateFile::WriteResult::Written:
        break;
    case PrivateFile::WriteResult::NotCreated:
        platform::MsgBox(QStringLiteral("The file could not be created!"));
        break;
    case PrivateFile::WriteResult::NotWritten:
        platform::MsgBox(
            MessageLines({QStringLiteral("The file could not be written - nothing was exported"), QString(), error}));
        break;
    }
}

} // namespace

void Orvalis::CSVExport_Tab1() {
    exportList(Listbox1, QStringLiteral("Tessary.csv"));
}

void Orvalis::CSVExport_Tab2() {
    exportList(Listbox2, QStringLiteral("Telephone.csv"));
}
