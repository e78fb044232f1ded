#pragma once

#include "Graphics.h"

#include <QString>
#include <QTableView>

#include <functional>
#include <span>
#include <vector>

namespace platform {

class ListModel;

// A multi-column list of text rows with a heading row, single selection, percentage column widths,
// sorting, and handlers for cell backgrounds, mouse presses, selection changes and double-clicks.
class Listbox : public QTableView {
    Q_OBJECT
public:
    enum class SortDirection { Ascending, Descending };

    explicit Listbox(int columnCount, QWidget *parent = nullptr);

    void AddRow(const QString &column0);
    // A whole row at once, its cells from column 0 on.
    void AddRow(std::span<const QString> cells);
    int LastIndex() const;
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString &text);
    // The row at a point of the list's viewport, or -1 where there is none (below the last row).
    int RowFromXY(int x, int y);
    int ListIndex() const;
    void SetListIndex(int row);
    int SelCount() const;
    int ListCount() const;
    int ColumnCount() const;
    void RemoveRow(int row);
    void DeleteAllRows();
    // For a list about to be filled again with much the same rows, which then sort sooner.
    void DeleteAllRowsToRefill();

    // Widths as one text of percentages of the list's width, e.g. "0%,40%,60%,"; a 0% column is hidden.
    void SetColumnWidths(const QString &widths);
    void SetHeading(int column, const QString &text);
    QString Heading(int column) const;
    void SetColumnSortDirection(int column, SortDirection direction);
    SortDirection ColumnSortDirection(int column) const;
    void SetSortedColumn(int column);
    int SortedColumn() const { return m_sortedColumn; }
    void Sort();

    double TextSize() const { return m_textSize; }
    // 0 means the system's default size.
    void SetTextSize(double points);

    // True while the press being handled by MouseDown is a contextual (secondary) click.
    bool IsContextualClick() const { return m_contextualClick; }

    // Each returns true to take over: CellBackgroundPaint to suppress the list's own cell drawing,
    // MouseDown to consume the press.
    std::function<bool(Graphics &g, int row, int column)> CellBackgroundPaint;
    std::function<bool(int x, int y)> MouseDown;

    ListModel *Model() const { return m_model; }

signals:
    void Change();
    void DoubleClick();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyColumnWidths();
    std::vector<int> selectedRows() const;
    void noticeSelection();

    ListModel *m_model;
    std::vector<double> m_widthPercents;
    std::vector<SortDirection> m_directions;
    int m_sortedColumn = -1;
    double m_textSize = 0;
    bool m_contextualClick = false;
    bool m_ignoreRelease = false;
    int m_lastListIndex = -1;
    int m_lastSelCount = 0;
};

} // namespace platform
