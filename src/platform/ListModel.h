#pragma once

#include <QAbstractTableModel>
#include <QCollator>
#include <QString>
#include <QStringList>

#include <memory>
#include <span>
#include <vector>

namespace platform {

// Rows of text cells for a Listbox. Rows appended in a burst reach the view in one notification,
// on the next pass of the event loop or before any other change, which keeps large fills cheap.
// A row's cells are kept together in one text, so that walking the rows in order (an export, a
// sort) reads memory in order too.
class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListModel(int columns, QObject *parent = nullptr);
    ~ListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int Rows() const { return int(m_rows.size()); }
    int Columns() const { return m_columns; }
    void AppendRow(const QString &column0);
    // A whole row at once, its cells from column 0 on; columns not given stay empty.
    void AppendRow(std::span<const QString> cells);
    // Valid until the row changes.
    QStringView Cell(int row, int column) const {
        if (row < 0 || row >= Rows() || column < 0 || column >= m_columns)
            return QStringView();
        const qsizetype *ends = endsOf(row);
        const qsizetype start = column == 0 ? 0 : ends[column - 1];
        return QStringView(m_rows[std::size_t(row)]).mid(start, ends[column] - start);
    }
    void SetCell(int row, int column, const QString &text);
    void RemoveRow(int row);
    void Clear();
    // Empties the list to be filled again with much the same rows: the next sort puts the texts it
    // had before in the order they had, looked up instead of compared again.
    void ClearToRefill();
    void SetHeading(int column, const QString &text);
    QString Heading(int column) const;

    // Stable sort on one column, ascending or descending, in the order of the user's language,
    // ignoring letter case.
    void SortBy(int column, bool ascending);

    // Tells the view about rows appended since the last notification.
    void Flush();

private:
    struct KeptOrder;

    // Made again only when the language changes: making one costs more than a small sort.
    const QCollator &collator();
    // Whether collation keys order texts as the collator's compare() does (they cannot where the
    // collator has no language data behind it).
    bool keysFollowCompare();
    // The order a stable sort gives, found from the order the rows had before ClearToRefill();
    // false where that order cannot be used, or more than a quarter of the texts are new.
    bool sortAsBefore(const KeptOrder &kept, int column, bool ascending, std::vector<int> &order);
    // Moves row order[i] to row i for every i; `pack` also puts their texts side by side anew.
    void reorder(const std::vector<int> &order, bool pack);
    // The same, in place, texts and all.
    void permute(const std::vector<int> &order);
    void queueFlush();
    QChar *room(qsizetype length);

    qsizetype *endsOf(int row) { return m_ends.data() + std::size_t(row) * m_columns; }
    const qsizetype *endsOf(int row) const { return m_ends.data() + std::size_t(row) * m_columns; }

    std::vector<QString> m_rows; // each row's cells, one after the other
    // The blocks the rows' texts lie in, side by side: rows appended fill the last block, and a whole
    // sort copies them into one in their new order. m_rows refer to them, until a row changes and
    // takes a copy of its own.
    std::vector<QString> m_blocks;
    qsizetype m_blockUsed = 0;     // of the last block, which appended rows fill
    std::vector<qsizetype> m_ends; // row-major: where each cell ends in its row's text
    int m_columns;
    int m_shownRows = 0;
    // Rows 0 to m_rowsInOrder - 1 are in the order of the last sort, on m_sortedColumn.
    int m_rowsInOrder = 0;
    int m_sortedColumn = -1;
    bool m_sortedAscending = true;
    std::unique_ptr<QCollator> m_collator;
    int m_collatorsMade = 0;
    int m_sortedByCollator = 0; // the collator of the last sort, counted in m_collatorsMade
    int m_keysCheckedFor = 0;   // the collator keysFollowCompare() last looked at, likewise
    bool m_keysFollowCompare = false;
    std::unique_ptr<KeptOrder> m_kept; // from ClearToRefill() to the next sort
    bool m_flushQueued = false;
    QStringList m_headings;
};

} // namespace platform
