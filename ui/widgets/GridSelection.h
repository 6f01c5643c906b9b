#pragma once

#include <QObject>

class QAbstractItemModel;
class QAbstractItemView;

// Gives an item grid its model, with a selected row that behaves as a row
// number, the way both item grids have it: every appended row becomes the
// selected row, a load ends on its last (selectLastRow), and a removal leaves
// the selection on the same row number, which the next item moves up into, or
// on the new last row. Qt on its own would select nothing after a load, and
// after a removal above the selection would move it up with its item. The
// current row stays selected: Ctrl+click does not take the selection away.
class GridSelection : public QObject {
public:
    GridSelection(QAbstractItemView *grid, QAbstractItemModel *model);

    // The last row selected and brought into view, as a load leaves the
    // grid; nothing when the grid is empty.
    void selectLastRow();

private:
    void selectRow(int row);

    QAbstractItemView *m_grid;
    int m_removedFrom = -1;
};
