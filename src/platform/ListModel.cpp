#include "ListModel.h"

#include <QCoreApplication>

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <numeric>

namespace platform {

namespace {

// Lists this large leave enough memory behind to matter; the blocks of smaller ones are soon used
// again, and giving them back would only make the next list fetch fresh pages.
constexpr std::size_t LargeCellCount = 300000;

// From this many rows on, a whole sort makes one collation key per row (measured: at 10,000 rows
// comparing texts is as quick, at 20,000 keys take half the time, at 100,000 a third).
constexpr int KeyedRows = 20000;

// The user's language orders the rows. A C locale names none; the language-neutral order still puts
// accented letters beside their base letter, as the C locale's order of code points does not.
QLocale sortLocale() {
    const QLocale locale;
    return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

} // namespace

ListModel::ListModel(int columns, QObject *parent) : QAbstractTableModel(parent), m_columns(std::max(1, columns)) {
    for (int i = 0; i < m_columns; ++i)
        m_headings << QString();
}

ListModel::~ListModel() {
    const bool large = m_rows.size() * std::size_t(m_columns) >= LargeCellCount;
    std::vector<QString>().swap(m_rows);
    std::vector<qsizetype>().swap(m_ends);
#ifdef __GLIBC__
    // A large list's texts are many small blocks in the middle of the heap, which the allocator
    // keeps for the process; handed back, they do not add to what the next window needs. That is
    // done on the event loop's next pass, which a program that is quitting never makes: there the
    // trim would only hold up the end (it costs a page-table flush per stretch of free memory).
    if (large) {
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] { malloc_trim(0); }, Qt::QueuedConnection);
    }
#endif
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
    if (role == Qt::DisplayRole)
        return Cell(index.row(), index.column()).toString();
    return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns)
        return m_headings.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ListModel::AppendRow(const QString &column0) {
    m_rows.push_back(column0);
    m_ends.resize(m_ends.size() + std::size_t(m_columns), column0.size());
    if (!m_flushQueued) {
        m_flushQueued = true;
        QMetaObject::invokeMethod(this, &ListModel::Flush, Qt::QueuedConnection);
    }
}

void ListModel::SetCell(int row, int column, const QString &text) {
    if (row < 0 || row >= Rows() || column < 0 || column >= m_columns)
        return;
    qsizetype *ends = endsOf(row);
    const qsizetype start = column == 0 ? 0 : ends[column - 1];
    const qsizetype grows = text.size() - (ends[column] - start);
    m_rows[std::size_t(row)].replace(start, ends[column] - start, text);
    for (int c = column; c < m_columns; ++c)
        ends[c] += grows;
    if (column == m_sortedColumn && row < m_rowsInOrder)
        m_rowsInOrder = row;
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
    m_rows.erase(m_rows.begin() + row);
    const auto ends = m_ends.begin() + std::ptrdiff_t(row) * m_columns;
    m_ends.erase(ends, ends + m_columns);
    if (row < m_rowsInOrder)
        --m_rowsInOrder; // the others keep their order
    m_shownRows = Rows();
    endRemoveRows();
}

void ListModel::Clear() {
    beginResetModel();
    m_rows.clear();
    m_ends.clear();
    m_shownRows = 0;
    m_rowsInOrder = 0;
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

const QCollator &ListModel::collator() {
    const QLocale locale = sortLocale();
    if (!m_collator || m_collator->locale() != locale) {
        m_collator = std::make_unique<QCollator>(locale);
        m_collator->setCaseSensitivity(Qt::CaseInsensitive);
        ++m_collatorsMade;
    }
    return *m_collator;
}

void ListModel::SortBy(int column, bool ascending) {
    if (column < 0 || column >= m_columns)
        return;
    Flush();
    const int rows = Rows();
    const QCollator &language = collator();
    const auto cell = [&](int row) {
        return Cell(row, column);
    };
    const auto before = [&](int a, int b) {
        const int c = language.compare(cell(a), cell(b));
        return ascending ? c < 0 : c > 0;
    };

    // Most sorts find the rows in order already, or all but the few just appended; the rows known
    // to be in order since the last sort on this column are not compared again.
    const bool sameOrder =
        column == m_sortedColumn && ascending == m_sortedAscending && m_sortedByCollator == m_collatorsMade;
    m_sortedColumn = column;
    m_sortedAscending = ascending;
    m_sortedByCollator = m_collatorsMade;
    int inOrder = sameOrder ? std::max(1, m_rowsInOrder) : 1;
    while (inOrder < rows && !before(inOrder, inOrder - 1))
        ++inOrder;
    m_rowsInOrder = rows;
    if (inOrder >= rows)
        return;

    std::vector<int> order(rows);
    std::iota(order.begin(), order.end(), 0);
    constexpr int FewRows = 16;
    const bool fewOutOfOrder = rows - inOrder <= FewRows;
    if (fewOutOfOrder) {
        // Each goes after the rows it equals, as a stable sort puts it.
        for (int row = inOrder; row < rows; ++row) {
            const auto at = std::upper_bound(order.begin(), order.begin() + row, row, before);
            std::rotate(at, order.begin() + row, order.begin() + row + 1);
        }
    } else if (rows < KeyedRows) {
        // Texts compared directly: the collator skips what two texts share and stops at their first
        // difference, quicker here than making a collation key of every whole text.
        std::stable_sort(order.begin(), order.end(), before);
    } else {
        // A long list's texts, scattered over memory, are read once each to make their keys; the
        // keys then compare as plain bytes.
        std::vector<QCollatorSortKey> keys;
        keys.reserve(std::size_t(rows));
        for (int row = 0; row < rows; ++row)
            keys.push_back(language.sortKey(cell(row).toString()));
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = keys[std::size_t(a)].compare(keys[std::size_t(b)]);
            return ascending ? c < 0 : c > 0;
        });
    }
    reorder(order, !fewOutOfOrder);
}

void ListModel::reorder(const std::vector<int> &order, bool pack) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const int rows = Rows();
    std::vector<int> newRowOf(rows);
    for (int to = 0; to < rows; ++to)
        newRowOf[order[to]] = to;

    if (pack) {
        // Rows put in a wholly new order are copied afresh in that order, so that they lie in
        // memory as they are read back (an export, painting) rather than as they were filled.
        std::vector<QString> packed;
        packed.reserve(std::size_t(rows));
        std::vector<qsizetype> ends(m_ends.size());
        for (int to = 0; to < rows; ++to) {
            const QString &row = m_rows[std::size_t(order[to])];
            packed.emplace_back(row.constData(), row.size());
            std::copy(endsOf(order[to]), endsOf(order[to]) + m_columns, ends.begin() + std::ptrdiff_t(to) * m_columns);
        }
        m_rows.swap(packed);
        m_ends.swap(ends);
    } else {
        // In place, one cycle of the permutation at a time: a large list is not copied.
        std::vector<bool> placed(rows);
        QString heldText;
        std::vector<qsizetype> heldEnds(static_cast<std::size_t>(m_columns));
        const auto move = [&](int from, int to) {
            m_rows[std::size_t(to)] = std::move(m_rows[std::size_t(from)]);
            std::copy(endsOf(from), endsOf(from) + m_columns, endsOf(to));
        };
        for (int start = 0; start < rows; ++start) {
            if (placed[start] || order[start] == start)
                continue;
            heldText = std::move(m_rows[std::size_t(start)]);
            std::copy(endsOf(start), endsOf(start) + m_columns, heldEnds.begin());
            int to = start;
            for (;;) {
                placed[to] = true;
                const int from = order[to];
                if (from == start) {
                    m_rows[std::size_t(to)] = std::move(heldText);
                    std::copy(heldEnds.begin(), heldEnds.end(), endsOf(to));
                    break;
                }
                move(from, to);
                to = from;
            }
        }
    }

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
