#include "ListModel.h"

#include <algorithm>
#include <numeric>

namespace platform {

namespace {
const QString EmptyCell;
}

ListModel::ListModel(int columns, QObject *parent) : QAbstractTableModel(parent), m_columns(std::max(1, columns)) {
    for (int i = 0; i < m_columns; ++i)
        m_headings << QString();
}

int ListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_shownRows;
}

int ListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_columns;
}

QVariant ListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_shownRows)
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return Cell(index.row(), index.column());
    return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns)
        return m_headings.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ListModel::AppendRow(const QString &column0) {
    m_cells.push_back(column0);
    m_cells.resize(m_cells.size() + m_columns - 1);
    if (!m_flushQueued) {
        m_flushQueued = true;
        QMetaObject::invokeMethod(this, &ListModel::Flush, Qt::QueuedConnection);
    }
}

const QString &ListModel::Cell(int row, int column) const {
    if (row < 0 || row >= Rows() || column < 0 || column >= m_columns)
        return EmptyCell;
    return m_cells[std::size_t(row) * m_columns + column];
}

void ListModel::SetCell(int row, int column, const QString &text) {
    if (row < 0 || row >= Rows() || column < 0 || column >= m_columns)
        return;
    m_cells[std::size_t(row) * m_columns + column] = text;
    if (row < m_shownRows) {
        const QModelIndex at = index(row, column);
        emit dataChanged(at, at);
    }
}

void ListModel::RemoveRow(int row) {
    if (row < 0 || row >= Rows())
        return;
    Flush();
    beginRemoveRows(QModelIndex(), row, row);
    const auto first = m_cells.begin() + std::ptrdiff_t(row) * m_columns;
    m_cells.erase(first, first + m_columns);
    m_shownRows = Rows();
    endRemoveRows();
}

void ListModel::Clear() {
    beginResetModel();
    m_cells.clear();
    m_shownRows = 0;
    endResetModel();
}

void ListModel::SetHeading(int column, const QString &text) {
    if (column < 0 || column >= m_columns)
        return;
    m_headings[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QString ListModel::Heading(int column) const {
    return column >= 0 && column < m_columns ? m_headings.at(column) : QString();
}

void ListModel::SortBy(int column, bool ascending) {
    if (column < 0 || column >= m_columns)
        return;
    Flush();
    const int rows = Rows();
    std::vector<int> order(rows);
    std::iota(order.begin(), order.end(), 0);
    const auto key = [&](int row) -> const QString & {
        return m_cells[std::size_t(row) * m_columns + column];
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = QString::compare(key(a), key(b), Qt::CaseInsensitive);
        return ascending ? c < 0 : c > 0;
    });

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<QString> sorted;
    sorted.reserve(m_cells.size());
    std::vector<int> newRowOf(rows);
    for (int to = 0; to < rows; ++to) {
        const int from = order[to];
        newRowOf[from] = to;
        for (int c = 0; c < m_columns; ++c)
            sorted.push_back(std::move(m_cells[std::size_t(from) * m_columns + c]));
    }
    m_cells.swap(sorted);
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QModelIndex &old : persistent)
        moved << index(newRowOf[old.row()], old.column());
    changePersistentIndexList(persistent, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ListModel::Flush() {
    m_flushQueued = false;
    const int rows = Rows();
    if (rows <= m_shownRows)
        return;
    beginInsertRows(QModelIndex(), m_shownRows, rows - 1);
    m_shownRows = rows;
    endInsertRows();
}

} // namespace platform
