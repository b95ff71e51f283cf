#pragma once

#include <QtGlobal>

#include <utility>
#include <vector>

class QAbstractItemView;
class QTableView;
class WindowedTableModel;

// Helpers for the grids: row selection on any multi-select grid, and the
// column widths of a grid on a WindowedTableModel.
//
// The row selection helpers work on any multi-select grid, at any size: each works
// on runs of rows (one selection range per run), never on every row's index,
// so "全选" and "反选" over a million rows take no longer than over ten.
// They act only on a view with a model and a selection model; with whole-row
// selection the ranges span every column.

// Selects every row; the current row becomes the first row.
void SelectAllRows(QAbstractItemView *view);
// Selects exactly the rows that were not selected; the current row becomes
// the first row.
void InvertRowSelection(QAbstractItemView *view);
void ClearRowSelection(QAbstractItemView *view);
// Adds the rows from..to (either order, both included) to the selection, as
// a Shift-click from the anchor row does; the current row stays.
void SelectRowRange(QAbstractItemView *view, int from, int to);

// The selected rows as sorted runs of first..last rows, overlaps merged.
std::vector<std::pair<int, int>> SelectedRowRuns(const QAbstractItemView *view);
int SelectedRowCount(const QAbstractItemView *view);
// The keys of the selected rows in row order, for a view on a
// WindowedTableModel (empty for other models): copied run by run from the
// model's keys.
std::vector<qint64> SelectedKeys(const QAbstractItemView *view);

// Gives the view's columns the model's widths now and after every reset of
// the model (a new query, a sort): a column the user widened keeps its width
// while the model's width for it stays the same; a new column choice brings
// its own widths.
void KeepColumnWidths(QTableView *view, WindowedTableModel *model);
