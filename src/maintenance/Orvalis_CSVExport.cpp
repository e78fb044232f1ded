// Writing a sheet's list to a CSV sheet file.
#include "mainwindow/Orvalis.h"

#include "maintenance/CsvSheet.h"
#include "maintenance/OwnFiles.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/ListModel.h"
#include "platform/Listbox.h"
#include "platform/PrivateFile.h"

#include <QFileInfo>

namespace {

// The rows in the list's current order, columns 1 to the last, in UTF-8; the hidden key is left out.
QByteArray sheetText(const platform::Listbox *list) {
    const platform::ListModel &cells = *list->Model();
    const int rows = cells.Rows();
    const int columns = cells.Columns();
    // Room for the longest the text can be, taken once: memory not written to is never touched.
    qsizetype room = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 1; column < columns; ++column)
            room += CsvSheet::MaxFieldBytes(cells.Cell(row, column).size()) + 1;
    }
    QByteArray text(room, Qt::Uninitialized);
    char *to = text.data();
    CsvSheet::FieldWriter writer;
    constexpr int Ahead = 8;
    for (int row = 0; row < rows; ++row) {
        // The rows lie all over the heap, in the order they were read, not the list's: asking for
        // them a little ahead keeps the memory busy while this one is written out.
        if (row + Ahead < rows)
            __builtin_prefetch(cells.Cell(row + Ahead, 1).data());
        for (int column = 1; column < columns; ++column) {
            if (column > 1)
                *to++ = ',';
            to = writer.Write(to, cells.Cell(row, column));
        }
        *to++ = '\n';
    }
    text.truncate(to - text.constData());
    return text;
}

void cannotReplace(const QString &path) {
    platform::MsgBox(
        platform::MessageLines({QStringLiteral("That file cannot be replaced - choose another name"), path}));
}

void cannotCreate(const QString &error) {
    platform::MsgBox(platform::MessageLines({QStringLiteral("The file could not be created!"), error}));
}

void exportList(const platform::Listbox *list, const QString &proposedName, const QStringList &ownData) {
    std::optional<QString> path = platform::SaveFileDialog(QString(), platform::DesktopOrHomeFolder(), proposedName,
                                                           QStringLiteral("Text Documents (*.csv)"));
    if (!path)
        return;
    // The import shows only .csv files: a name typed bare would be lost to it.
    const QString typed = QFileInfo(*path).fileName();
    const bool suffixAdded = !typed.contains(u'.');
    if (suffixAdded)
        *path += QStringLiteral(".csv");
    // A link of the user's own at the name keeps leading to the export: the file it leads to is what
    // is replaced. Another account's link is replaced itself.
    QString target;
    QString error;
    switch (platform::PrivateFile::ReplacementTarget(*path, &target, &error)) {
    case platform::PrivateFile::TargetResult::Found:
        break;
    case platform::PrivateFile::TargetResult::NotRegular:
        cannotReplace(target);
        return;
    case platform::PrivateFile::TargetResult::Failed:
        cannotCreate(error);
        return;
    }
    if (OwnFiles::BelongsToOwnData(target, ownData)) {
        platform::MsgBox(QStringLiteral("Choose another file - this one belongs to Tessary's own data"));
        return;
    }
    // The dialog asked before replacing the name typed, not the one it became.
    if (suffixAdded && QFileInfo(target).exists() &&
        !platform::MsgBoxYesNo(platform::MessageLines({QFileInfo(*path).fileName() + QStringLiteral(" already exists."),
                                                       QStringLiteral("Do you want to replace it?")}),
                               platform::Answer::No))
        return;
    const QByteArray bytes = sheetText(list);
    switch (platform::PrivateFile::Replace(target, bytes, &error)) {
    case platform::PrivateFile::WriteResult::Written:
        break;
    case platform::PrivateFile::WriteResult::NotRegular:
        cannotReplace(target);
        break;
    case platform::PrivateFile::WriteResult::NotCreated:
        cannotCreate(error);
        break;
    case platform::PrivateFile::WriteResult::NotWritten:
        platform::MsgBox(platform::MessageLines(
            {QStringLiteral("The file could not be written - nothing was exported"), QString(), error}));
        break;
    }
}

} // namespace

void Orvalis::CSVExport_Tab1() {
    exportList(Listbox1, QStringLiteral("Tessary.csv"), ownDataFolders());
}

void Orvalis::CSVExport_Tab2() {
    exportList(Listbox2, QStringLiteral("Telephone.csv"), ownDataFolders());
}
