/*
 * Shows a ListModel's rows in a table view and forwards row, cell, heading and sort calls to that
 * model. Before asking the view for a row position or selecting a row, it flushes rows appended
 * but not yet announced. Selection is read back as sorted row numbers, and Change is emitted only
 * when the first selected row or the selection count actually differs from what was last reported.
 * A MouseDown handler sees each press first, with IsContextualClick() true only during that call.
 * Column widths are kept as percentages and applied again on every resize.
 */
#include "Listbox.h"

#include "ListModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace platform {

namespace {

// Hands every cell's background to the list's paint handler before the usual drawing.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(Listbox *list) : QStyledItemDelegate(list), m_list(list) {}

    // The painter is moved so the handler draws from (0,0) at the cell's top-left, clipped to the
    // cell. save/restore keeps that translation and clip out of the default drawing. A handler
    // returning true skips that drawing (text and selection) entirely.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        if (m_list->CellBackgroundPaint) {
            painter->save();
            painter->translate(option.rect.topLeft());
            painter->setClipRect(0, 0, option.rect.width(), option.rect.height());
            Graphics g(painter, option.rect.width(), option.rect.height());
            const bool handled = m_list->CellBackgroundPaint(g, index.row(), index.column());
            painter->restore();
            if (handled)
                return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    Listbox *m_list;
};

} // namespace

Listbox::Listbox(int columnCount, QWidget *parent)
    : QTableView(parent), m_model(new ListModel(columnCount, this)),
      m_directions(std::size_t(std::max(1, columnCount)), SortDirection::Ascending) {
    setModel(m_model);
    setItemDelegate(new CellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWordWrap(false);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setDragEnabled(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setMinimumSectionSize(0);
    // Headings keep the system size whatever size the rows take.
    horizontalHeader()->setFont(QApplication::font(this));
    // 0 gives the system font and sets a row height to match; see SetTextSize.
    SetTextSize(0);

    // Several of these can fire for one change (a removal that clears the selection, for
    // instance); noticeSelection emits Change only when something it reports differs.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &Listbox::noticeSelection);
    connect(m_model, &QAbstractItemModel::modelReset, this, &Listbox::noticeSelection);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &Listbox::noticeSelection);
}

void Listbox::AddRow(const QString &column0) {
    m_model->AppendRow(column0);
}

void Listbox::AddRow(std::span<const QString> cells) {
    m_model->AppendRow(cells);
}

int Listbox::LastIndex() const {
    return m_model->Rows() - 1;
}

QString Listbox::Cell(int row, int column) const {
    return m_model->Cell(row, column).toString();
}

void Listbox::SetCell(int row, int column, const QString &text) {
    m_model->SetCell(row, column, text);
}

int Listbox::RowFromXY(int x, int y) {
    // Rows appended in a burst are unknown to the view until flushed, and indexAt would give an
    // invalid index for them, whose row() is -1.
    m_model->Flush();
    return indexAt(QPoint(x, y)).row();
}

int Listbox::ListIndex() const {
    const std::vector<int> rows = selectedRows();
    return rows.empty() ? -1 : rows.front();
}

void Listbox::SetListIndex(int row) {
    // Flushed first so selectRow can reach a row appended moments ago. Any out-of-range row, -1
    // included, clears both the selection and the current index.
    m_model->Flush();
    if (row < 0 || row >= m_model->Rows()) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    selectRow(row);
}

int Listbox::SelCount() const {
    return int(selectedRows().size());
}

std::vector<int> Listbox::selectedRows() const {
    // Counted from the ranges, so a hidden column cannot make a selected row look unselected.
    std::vector<int> rows;
    // The result is ascending and holds each row once, even where several ranges cover the same
    // row.
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (std::find(rows.begin(), rows.end(), row) == rows.end())
                rows.push_back(row);
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

int Listbox::ListCount() const {
    return m_model->Rows();
}

int Listbox::ColumnCount() const {
    return m_model->Columns();
}

void Listbox::RemoveRow(int row) {
    // Qt would hand the selection on to a neighbouring row, which the user never chose.
    const QModelIndex current = currentIndex();
    const std::vector<int> selected = selectedRows();
    // The change is reported before the model removes the row, as ListIndex -1 and count 0. The
    // rowsRemoved notice that follows then finds nothing new and emits nothing.
    if ((current.isValid() && current.row() == row) ||
        std::find(selected.begin(), selected.end(), row) != selected.end()) {
        // Cleared behind the view's back: the removal makes it repaint every row shown anyway, and
        // repainting the leaving row first (and its column's heading) would be work thrown away.
        // The list's change handler still hears of it.
        selectionModel()->reset();
        noticeSelection();
    }
    m_model->RemoveRow(row);
}

void Listbox::DeleteAllRows() {
    m_model->Clear();
}

void Listbox::DeleteAllRowsToRefill() {
    m_model->ClearToRefill();
}

void Listbox::SetColumnWidths(const QString &widths) {
    m_widthPercents.clear();
    const QStringList parts = widths.split(u',', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        QString text = part.trimmed();
        if (text.endsWith(u'%'))
            text.chop(1);
        m_widthPercents.push_back(text.toDouble());
    }
    applyColumnWidths();
}

void Listbox::SetHeading(int column, const QString &text) {
    m_model->SetHeading(column, text);
}

QString Listbox::Heading(int column) const {
    return m_model->Heading(column);
}

void Listbox::SetColumnSortDirection(int column, SortDirection direction) {
    if (column >= 0 && column < int(m_directions.size()))
        m_directions[std::size_t(column)] = direction;
}

Listbox::SortDirection Listbox::ColumnSortDirection(int column) const {
    return column >= 0 && column < int(m_directions.size()) ? m_directions[std::size_t(column)]
                                                            : SortDirection::Ascending;
}

void Listbox::SetSortedColumn(int column) {
    // Only records the column; nothing is sorted until Sort().
    m_sortedColumn = column;
}

void Listbox::Sort() {
    // With no sorted column set (-1) or one past the columns, Sort does nothing.
    if (m_sortedColumn < 0 || m_sortedColumn >= ColumnCount())
        return;
    m_model->SortBy(m_sortedColumn, ColumnSortDirection(m_sortedColumn) == SortDirection::Ascending);
}

void Listbox::SetTextSize(double points) {
    m_textSize = points;
    QFont f = QApplication::font(this);
    if (points > 0)
        f.setPointSizeF(points);
    setFont(f);
    // The 6 pixels pad the font height. Setting the minimum as well keeps rows from being made
    // shorter than the text.
    const int rowHeight = QFontMetrics(f).height() + 6;
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setMinimumSectionSize(rowHeight);
}

void Listbox::mousePressEvent(QMouseEvent *event) {
    m_contextualClick = event->button() == Qt::RightButton;
    // m_contextualClick is true only for the duration of the MouseDown call, so
    // IsContextualClick() answers false at any other time.
    const bool consumed = MouseDown && MouseDown(int(event->position().x()), int(event->position().y()));
    m_contextualClick = false;
    // A contextual click on no row is about no entry: neither its press nor its release may change
    // the selection.
    m_ignoreRelease = event->button() == Qt::RightButton && !indexAt(event->position().toPoint()).isValid();
    // A press that was consumed or ignored never reaches QTableView, so neither changes the
    // selection or the current row.
    if (consumed || m_ignoreRelease) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void Listbox::mouseReleaseEvent(QMouseEvent *event) {
    // Only the matching right-button release clears the flag. A left release in between still goes
    // to the view.
    if (m_ignoreRelease && event->button() == Qt::RightButton) {
        m_ignoreRelease = false;
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void Listbox::mouseDoubleClickEvent(QMouseEvent *event) {
    // The base handler runs first, so the selection has already moved to the clicked row when
    // DoubleClick is emitted.
    QTableView::mouseDoubleClickEvent(event);
    // A double-click below the last row is not a double-click on an entry.
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit DoubleClick();
}

void Listbox::resizeEvent(QResizeEvent *event) {
    QTableView::resizeEvent(event);
    applyColumnWidths();
}

void Listbox::applyColumnWidths() {
    // For example, with a 500-pixel viewport and percentages 0, 40 and 60, column 0 is hidden,
    // column 1 gets 200 pixels and column 2 gets 300. The last column also stretches to fill any
    // remainder.
    const int total = viewport()->width();
    for (int column = 0; column < ColumnCount(); ++column) {
        const double percent = column < int(m_widthPercents.size()) ? m_widthPercents[std::size_t(column)] : 0.0;
        // A listed percentage of 0 or less hides the column. Columns past the end of the list are
        // shown and keep their current width.
        if (column < int(m_widthPercents.size()) && percent <= 0) {
            setColumnHidden(column, true);
            continue;
        }
        setColumnHidden(column, false);
        if (column < int(m_widthPercents.size()))
            horizontalHeader()->resizeSection(column, int(total * percent / 100.0));
    }
}

void Listbox::noticeSelection() {
    const int index = ListIndex();
    const int count = SelCount();
    // This comparison is what suppresses duplicate Change signals from the several connected
    // notifications.
    if (index == m_lastListIndex && count == m_lastSelCount)
        return;
    m_lastListIndex = index;
    m_lastSelCount = count;
    emit Change();
}

} // namespace platform
