#include "ui/widgets/GridSelection.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QItemSelectionModel>

#include <algorithm>

GridSelection::GridSelection(QAbstractItemView *grid, QAbstractItemModel *model)
    : QObject(grid), m_grid(grid)
{
    // Connected before the view gets the model, so this runs before the
    // selection model's own handling of a removal moves the current row.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &parent, int, int) {
                if (!parent.isValid())
                    m_removedFrom = m_grid->currentIndex().row();
            });
    grid->setModel(model);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parent, int, int last) {
                if (!parent.isValid())
                    selectRow(last);
            });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &parent, int, int) {
                if (parent.isValid() || m_removedFrom < 0)
                    return;
                selectRow(std::min(m_removedFrom, m_grid->model()->rowCount() - 1));
                m_removedFrom = -1;
            });
    // Ctrl+click would take the selection off the current row, and "Remove"
    // would then remove nothing: an item grid always has its row selected.
    connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        QItemSelectionModel *selection = m_grid->selectionModel();
        const QModelIndex current = selection->currentIndex();
        if (current.isValid() && !selection->hasSelection())
            selection->select(current,
                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
}

void GridSelection::selectRow(int row)
{
    QItemSelectionModel *selection = m_grid->selectionModel();
    if (!selection)
        return;
    if (row < 0 || row >= m_grid->model()->rowCount()) {
        selection->clear();
        return;
    }
    selection->setCurrentIndex(m_grid->model()->index(row, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void GridSelection::selectLastRow()
{
    const QAbstractItemModel *model = m_grid->model();
    const int last = model->rowCount() - 1;
    QItemSelectionModel *selection = m_grid->selectionModel();
    if (last < 0 || !selection)
        return;
    // Selected again, or scrolled to while in view, the current cell would
    // be drawn again though nothing about it changed.
    const QModelIndex first = model->index(last, 0);
    const QItemSelection row(first, model->index(last, model->columnCount() - 1));
    if (selection->currentIndex() != first || selection->selection() != row)
        selectRow(last);
    const QModelIndex current = m_grid->currentIndex();
    if (!m_grid->viewport()->rect().contains(m_grid->visualRect(current)))
        m_grid->scrollTo(current);
}
