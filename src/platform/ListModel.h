#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

// Rows of text cells for a Listbox. Rows appended in a burst reach the view in one notification,
// on the next pass of the event loop or before any other change, which keeps large fills cheap.
class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListModel(int columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int Rows() const { return int(m_cells.size() / m_columns); }
    int Columns() const { return m_columns; }
    void AppendRow(const QString &column0);
    const QString &Cell(int row, int column) const;
    void SetCell(int row, int column, const QString &text);
    void RemoveRow(int row);
    void Clear();
    void SetHeading(int column, const QString &text);
    QString Heading(int column) const;

    // Stable sort on one column, ascending or descending, ignoring letter case.
    void SortBy(int column, bool ascending);

    // Tells the view about rows appended since the last notification.
    void Flush();

private:
    std::vector<QString> m_cells; // row-major
    int m_columns;
    int m_shownRows = 0;
    bool m_flushQueued = false;
    QStringList m_headings;
};

} // namespace platform
