#include "platform/ui/GridSelection.h"

#include "platform/db/WindowedTableModel.h"

#include <QAbstractItemView>
#include <QHash>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>
#include <memory>

namespace {

bool usable(const QAbstractItemView *view)
{
    return view && view->model() && view->selectionModel();
}

QItemSelection rowsSelection(const QAbstractItemModel *model, const std::vector<std::pair<int, int>> &runs)
{
    const int lastColumn = std::max(model->columnCount() - 1, 0);
    QItemSelection selection;
    selection.reserve(qsizetype(runs.size()));
    for (const auto &[first, last] : runs)
        selection.append(QItemSelectionRange(model->index(first, 0), model->index(last, lastColumn)));
    return selection;
}

// Makes the first row current without touching the selection.
void firstRowCurrent(QAbstractItemView *view)
{
    const QModelIndex first = view->model()->index(0, std::max(view->currentIndex().column(), 0));
    view->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
}

void selectRuns(QAbstractItemView *view, const std::vector<std::pair<int, int>> &runs,
                QItemSelectionModel::SelectionFlags flags)
{
    view->selectionModel()->select(rowsSelection(view->model(), runs), flags);
}

} // namespace

void SelectAllRows(QAbstractItemView *view)
{
    if (!usable(view))
        return;
    const int rows = view->model()->rowCount();
    if (rows == 0 || view->model()->columnCount() == 0) {
        view->selectionModel()->clearSelection();
        return;
    }
    firstRowCurrent(view);
    selectRuns(view, {{0, rows - 1}}, QItemSelectionModel::ClearAndSelect);
}

void InvertRowSelection(QAbstractItemView *view)
{
    if (!usable(view))
        return;
    const int rows = view->model()->rowCount();
    if (rows == 0 || view->model()->columnCount() == 0)
        return;
    std::vector<std::pair<int, int>> complement;
    int next = 0;
    for (const auto &[first, last] : SelectedRowRuns(view)) {
        if (first > next)
            complement.emplace_back(next, first - 1);
        next = last + 1;
    }
    if (next < rows)
        complement.emplace_back(next, rows - 1);
    firstRowCurrent(view);
    if (complement.empty())
        view->selectionModel()->clearSelection();
    else
        selectRuns(view, complement, QItemSelectionModel::ClearAndSelect);
}

void ClearRowSelection(QAbstractItemView *view)
{
    if (usable(view))
        view->selectionModel()->clearSelection();
}

void SelectRowRange(QAbstractItemView *view, int from, int to)
{
    if (!usable(view) || view->model()->columnCount() == 0)
        return;
    const int rows = view->model()->rowCount();
    if (rows == 0)
        return;
    const int first = std::clamp(std::min(from, to), 0, rows - 1);
    const int last = std::clamp(std::max(from, to), 0, rows - 1);
    selectRuns(view, {{first, last}}, QItemSelectionModel::Select);
}

std::vector<std::pair<int, int>> SelectedRowRuns(const QAbstractItemView *view)
{
    if (!usable(view))
        return {};
    std::vector<std::pair<int, int>> runs;
    for (const QItemSelectionRange &range : view->selectionModel()->selection())
        if (range.isValid())
            runs.emplace_back(range.top(), range.bottom());
    std::sort(runs.begin(), runs.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto &run : runs) {
        if (!merged.empty() && run.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, run.second);
        else
            merged.push_back(run);
    }
    return merged;
}

int SelectedRowCount(const QAbstractItemView *view)
{
    int count = 0;
    for (const auto &[first, last] : SelectedRowRuns(view))
        count += last - first + 1;
    return count;
}

std::vector<qint64> SelectedKeys(const QAbstractItemView *view)
{
    const auto *model = usable(view) ? qobject_cast<const WindowedTableModel *>(view->model()) : nullptr;
    if (!model)
        return {};
    std::vector<qint64> keys;
    const auto &all = model->allKeys();
    for (const auto &[first, last] : SelectedRowRuns(view))
        keys.insert(keys.end(), all.begin() + first, all.begin() + last + 1);
    return keys;
}

void KeepColumnWidths(QTableView *view, WindowedTableModel *model)
{
    struct Width {
        int chosen; // the model's width when the view's was taken
        int shown;
    };
    auto saved = std::make_shared<QHash<QString, Width>>();
    auto apply = [view, model, saved] {
        for (int column = 0; column < model->columnCount(); ++column) {
            const GridColumn chosen = model->column(column);
            const auto kept = saved->constFind(chosen.field.toLower());
            if (kept != saved->constEnd() && kept->chosen == chosen.width)
                view->setColumnWidth(column, kept->shown);
            else if (chosen.width > 0)
                view->setColumnWidth(column, chosen.width);
        }
    };
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, view, [view, model, saved] {
        saved->clear();
        for (int column = 0; column < model->columnCount(); ++column)
            saved->insert(model->column(column).field.toLower(),
                          Width{model->column(column).width, view->columnWidth(column)});
    });
    QObject::connect(model, &QAbstractItemModel::modelReset, view, apply);
    apply();
}
