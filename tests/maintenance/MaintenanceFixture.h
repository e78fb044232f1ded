/*
 * Helpers the maintenance tests use to fill the two tables through SQL, open the main window with
 * fixed preferences, and read back lists, files and table rows. Tab 0 means the password table
 * tessary and Listbox1; any other tab means telephone and Listbox2.
 */
#pragma once

#include "app/Module1.h"
#include "mainwindow/Orvalis.h"
#include "platform/Database.h"
#include "platform/Listbox.h"
#include "support/Harness.h"

#include <QFile>
#include <QStringList>
#include <QTabWidget>

// Small helpers shared by the data-maintenance tests.
namespace fixture {

// SQL string literal: single quotes are doubled and the text wrapped, so it's becomes 'it''s'.
inline QString literal(const QString &text) {
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

// Takes five fields in column order; any other count no longer matches the five named columns. The
// key is left to the table.
inline void addPassword(const testing::Harness &h, const QStringList &fields) {
    QStringList values;
    for (const QString &field : fields)
        values << literal(field);
    h.exec(QStringLiteral("INSERT INTO tessary (info1, website1, username1, password1, dateentered1) VALUES (%1)")
               .arg(values.join(u',')));
}

inline void addTelephone(const testing::Harness &h, const QStringList &fields) {
    QStringList values;
    for (const QString &field : fields)
        values << literal(field);
    h.exec(QStringLiteral("INSERT INTO telephone (tname1, tadd1, temail1, thomephone1, tmobile1) VALUES (%1)")
               .arg(values.join(u',')));
}

// Set before ImplicitInstance, so a newly made window opens with these sizes and text size.
inline Orvalis *mainWindow(int tab = 0) {
    Module1::PrefsMainWindowWidth = 1101;
    Module1::PrefsMainWindowHeight = 634;
    Module1::PrefsListboxSize = QStringLiteral("13");
    Orvalis *w = platform::ImplicitInstance<Orvalis>();
    w->TabPanel1->setCurrentIndex(tab);
    return w;
}

inline platform::Listbox *sheetList(Orvalis *w, int tab) {
    return tab == 0 ? w->Listbox1 : w->Listbox2;
}

// Columns 1 to 5 of every row, in list order.
inline QList<QStringList> rows(const platform::Listbox *list) {
    QList<QStringList> out;
    for (int row = 0; row < list->ListCount(); ++row) {
        QStringList fields;
        for (int column = 1; column < list->ColumnCount(); ++column)
            fields << list->Cell(row, column);
        out << fields;
    }
    return out;
}

inline QByteArray readFile(const QString &path) {
    QFile file(path);
    // A failed open yields a marker instead of empty bytes, so an unreadable file never compares
    // equal to an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    // A failed open writes nothing and reports nothing.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

inline const char *table(int tab) {
    return tab == 0 ? "tessary" : "telephone";
}

// Key and five fields of every entry of the sheet's table, by key.
inline QList<QStringList> entries(const testing::Harness &h, int tab) {
    return h.query(tab == 0 ? QStringLiteral("SELECT c1, info1, website1, username1, password1, dateentered1 "
                                             "FROM tessary ORDER BY c1")
                            : QStringLiteral("SELECT c2, tname1, tadd1, temail1, thomephone1, tmobile1 "
                                             "FROM telephone ORDER BY c2"));
}

} // namespace fixture
