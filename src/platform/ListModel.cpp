#include "ListModel.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <numeric>

#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

// Lists this large leave enough memory behind to matter; the blocks of smaller ones are soon used
// again, and giving them back would only make the next list fetch fresh pages.
constexpr std::size_t LargeCellCount = 300000;

// From this many rows on, a whole sort makes one collation key per row (measured: at 10,000 rows
// comparing texts is as quick, at 20,000 keys take half the time, at 100,000 a third).
constexpr int KeyedRows = 20000;

// Memory fresh from the system costs a page fault for each page first written, dear on some virtual
// machines (measured: 3.7 MB in 30 ms, against 0.4 ms asked for at once). A large block about to be
// written whole is taken in one call; where the system cannot, its pages come one by one as before.
void populate(void *data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    static const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

// The user's language orders the rows. A C locale names none; the language-neutral order still puts
// accented letters beside their base letter, as the C locale's order of code points does not.
QLocale sortLocale() {
    const QLocale locale;
    return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

} // namespace

// The rows of a sorted list that was emptied to be filled again.
struct ListModel::KeptOrder {
    std::vector<QString> rows;
    std::vector<qsizetype> ends;
    std::vector<QString> blocks; // what rows may refer to
    int columns = 0;
    int column = 0;
    bool ascending = true;
    int collator = 0;

    QStringView cell(int row) const {
        const qsizetype *rowEnds = ends.data() + std::size_t(row) * columns;
        const qsizetype start = column == 0 ? 0 : rowEnds[column - 1];
        return QStringView(rows[std::size_t(row)]).mid(start, rowEnds[column] - start);
    }
};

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
    queueFlush();
}

void ListModel::AppendRow(std::span<const QString> cells) {
    // One block of the right size, instead of one that grows with every cell set.
    const std::size_t given = std::min(cells.size(), std::size_t(m_columns));
    qsizetype length = 0;
    for (std::size_t column = 0; column < given; ++column)
        length += cells[column].size();
    QChar *const start = room(length);
    QChar *to = start;
    const std::size_t first = m_ends.size();
    m_ends.resize(first + std::size_t(m_columns));
    for (std::size_t column = 0; column < std::size_t(m_columns); ++column) {
        if (column < given)
            to = std::copy(cells[column].cbegin(), cells[column].cend(), to);
        m_ends[first + column] = to - start;
    }
    m_rows.push_back(QString::fromRawData(start, length));
    queueFlush();
}

// Room for a row's text at the end of the last block, in a new block when it is full. The blocks
// grow with the list, so that a short list takes little and a long one few blocks.
QChar *ListModel::room(qsizetype length) {
    if (m_blocks.empty() || m_blocks.back().size() - m_blockUsed < length) {
        constexpr qsizetype FirstBlock = 4096, LargestBlock = 1 << 20; // characters
        const qsizetype grown = m_blocks.empty() ? FirstBlock : std::min(2 * m_blocks.back().size(), LargestBlock);
        const qsizetype size = std::max(grown, length);
        m_blocks.emplace_back(size, Qt::Uninitialized);
        populate(m_blocks.back().data(), std::size_t(size) * sizeof(QChar));
        m_blockUsed = 0;
    }
    QChar *at = m_blocks.back().data() + m_blockUsed;
    m_blockUsed += length;
    return at;
}

void ListModel::queueFlush() {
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
    m_blocks.clear();
    m_blockUsed = 0;
    m_kept.reset();
    m_shownRows = 0;
    m_rowsInOrder = 0;
    endResetModel();
}

void ListModel::ClearToRefill() {
    std::unique_ptr<KeptOrder> kept;
    // Only an order that is whole and was made by a sort is of use.
    if (m_sortedColumn >= 0 && m_rowsInOrder == Rows() && Rows() > 1) {
        kept = std::make_unique<KeptOrder>();
        kept->rows.swap(m_rows);
        kept->ends.swap(m_ends);
        kept->blocks.swap(m_blocks);
        m_blockUsed = 0;
        kept->columns = m_columns;
        kept->column = m_sortedColumn;
        kept->ascending = m_sortedAscending;
        kept->collator = m_sortedByCollator;
    }
    Clear();
    m_kept = std::move(kept);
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

bool ListModel::keysFollowCompare() {
    const QCollator &language = collator();
    if (m_keysCheckedFor != m_collatorsMade) {
        m_keysCheckedFor = m_collatorsMade;
        const QString a = QStringLiteral("a"), b = QStringLiteral("B");
        m_keysFollowCompare = language.compare(a, b) < 0 && language.sortKey(a).compare(language.sortKey(b)) < 0;
    }
    return m_keysFollowCompare;
}

void ListModel::SortBy(int column, bool ascending) {
    if (column < 0 || column >= m_columns)
        return;
    Flush();
    // Of use to this sort only.
    const std::unique_ptr<KeptOrder> kept = std::move(m_kept);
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
    } else if (kept && sortAsBefore(*kept, column, ascending, order)) {
        // The texts the list held before it was emptied are not compared again.
    } else if (rows < KeyedRows || !keysFollowCompare()) {
        // Texts compared directly: the collator skips what two texts share and stops at their first
        // difference, quicker here than making a collation key of every whole text. The sort reads
        // each text many times; copied side by side first, they are read in half the time they take
        // where they lie, scattered over the heap (measured at 10,000 rows).
        qsizetype length = 0;
        for (int row = 0; row < rows; ++row)
            length += cell(row).size();
        QString texts;
        texts.reserve(length);
        populate(texts.data(), std::size_t(length) * sizeof(QChar));
        std::vector<qsizetype> starts(std::size_t(rows) + 1);
        for (int row = 0; row < rows; ++row) {
            starts[std::size_t(row)] = texts.size();
            texts += cell(row);
        }
        starts[std::size_t(rows)] = texts.size();
        const QChar *text = texts.constData();
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const qsizetype atA = starts[std::size_t(a)], atB = starts[std::size_t(b)];
            const int c = language.compare(QStringView(text + atA, starts[std::size_t(a) + 1] - atA),
                                           QStringView(text + atB, starts[std::size_t(b) + 1] - atB));
            return ascending ? c < 0 : c > 0;
        });
    } else {
        // Each text is read once, for its collation key; the keys then compare as plain bytes. An
        // empty text goes before every other and equals another empty one, as compare() has it: a
        // text of characters the language ignores has the key of an empty one.
        std::vector<QCollatorSortKey> keys;
        keys.reserve(std::size_t(rows));
        std::vector<char> empty(static_cast<std::size_t>(rows));
        for (int row = 0; row < rows; ++row) {
            const QStringView text = cell(row);
            empty[std::size_t(row)] = text.isEmpty();
            keys.push_back(language.sortKey(text.toString()));
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const bool emptyA = empty[std::size_t(a)], emptyB = empty[std::size_t(b)];
            const int c =
                emptyA || emptyB ? int(emptyB) - int(emptyA) : keys[std::size_t(a)].compare(keys[std::size_t(b)]);
            return ascending ? c < 0 : c > 0;
        });
    }
    reorder(order, !fewOutOfOrder);
}

bool ListModel::sortAsBefore(const KeptOrder &kept, int column, bool ascending, std::vector<int> &order) {
    if (kept.column != column || kept.collator != m_collatorsMade)
        return false;
    const QCollator &language = *m_collator;
    // A rank for every text the list held, in ascending order; texts that compare equal share one.
    const int keptRows = int(kept.rows.size());
    QHash<QStringView, int> rankOf;
    rankOf.reserve(keptRows);
    int rank = 0;
    QStringView previous;
    for (int i = 0; i < keptRows; ++i) {
        const QStringView text = kept.cell(kept.ascending ? i : keptRows - 1 - i);
        if (i > 0 && text != previous && language.compare(previous, text) != 0)
            ++rank;
        rankOf.insert(text, rank);
        previous = text;
    }

    // The rows whose texts were there sort by rank, and rows of equal rank in the order they came,
    // as a stable sort leaves them; the others are compared as usual.
    const int rows = Rows();
    std::vector<quint64> known;
    known.reserve(std::size_t(rows));
    std::vector<int> fresh;
    for (int row = 0; row < rows; ++row) {
        const auto found = rankOf.constFind(Cell(row, column));
        if (found == rankOf.constEnd()) {
            fresh.push_back(row);
        } else {
            const quint32 place = quint32(ascending ? *found : rank - *found);
            known.push_back(quint64(place) << 32 | quint32(row));
        }
    }
    if (fresh.size() * 4 > std::size_t(rows))
        return false;
    std::sort(known.begin(), known.end());
    const auto textOrder = [&](int a, int b) {
        const int c = language.compare(Cell(a, column), Cell(b, column));
        return ascending ? c : -c;
    };
    std::stable_sort(fresh.begin(), fresh.end(), [&](int a, int b) { return textOrder(a, b) < 0; });

    // Each new row goes after the rows that come before it in the stable sort's order.
    order.clear();
    auto next = known.cbegin();
    for (const int row : fresh) {
        const auto at = std::partition_point(next, known.cend(), [&](quint64 entry) {
            const int other = int(quint32(entry));
            const int c = textOrder(other, row);
            return c < 0 || (c == 0 && other < row);
        });
        for (; next != at; ++next)
            order.push_back(int(quint32(*next)));
        order.push_back(row);
    }
    for (; next != known.cend(); ++next)
        order.push_back(int(quint32(*next)));
    return true;
}

// Moves row order[i] to row i, in place, one cycle of the permutation at a time: a large list is
// not copied.
void ListModel::permute(const std::vector<int> &order) {
    const int rows = Rows();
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

void ListModel::reorder(const std::vector<int> &order, bool pack) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const int rows = Rows();
    std::vector<int> newRowOf(rows);
    for (int to = 0; to < rows; ++to)
        newRowOf[order[to]] = to;

    if (pack) {
        // Rows put in a wholly new order are copied side by side in that order, into one block, so
        // that they lie in memory as they are read back (an export, painting) rather than as they
        // were filled. One block, not one a row: a row at a time costs more than the sort.
        qsizetype length = 0;
        for (const QString &row : m_rows)
            length += row.size();
        QString packed(length, Qt::Uninitialized);
        populate(packed.data(), std::size_t(length) * sizeof(QChar));
        // Fresh memory is dear on some systems (a fault a page): the rows and their cells' ends are
        // put in place where they are, the texts first, while every row still reads as it did.
        QChar *to = packed.data();
        for (int at = 0; at < rows; ++at) {
            const QString &row = m_rows[std::size_t(order[at])];
            to = std::copy(row.constData(), row.constData() + row.size(), to);
        }
        permute(order);
        const QChar *from = packed.constData();
        for (QString &row : m_rows) {
            const qsizetype size = row.size();
            row = QString::fromRawData(from, size);
            from += size;
        }
        // Appended rows go after the packed ones, in the same block while it has room.
        m_blocks.clear();
        m_blocks.push_back(std::move(packed));
        m_blockUsed = length;
    } else {
        permute(order);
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
