#pragma once

#include <QObject>

class QAbstractItemModel;
class QAbstractItemView;

// Gives an item grid its model, with a selected row that behaves as a row
// number, the way both item grids have it: every appended row becomes the
// selected row (a load therefore ends on its last item), and a removal leaves
// the selection on the same row number, which the next item moves up into, or
// on the new last row. Qt on its own would select nothing after a load, and
// after a removal above the selection would move it up with its item. The
// current row stays selected: Ctrl+click does not take the selection away.
class GridSelection : public QObject {
public:
    GridSelection(QAbstractItemView *grid, QAbstractItemModel *model);

    // While held, the appended rows are selected once, the last of them, when
    // the hold ends: a load appends every item of a design, and a shown grid
    // is scrolled and drawn again for each selection, which cost more than the
    // rest of the move to another design. Only for a grid whose selection
    // nothing reads in between.
    class Hold {
    public:
        explicit Hold(GridSelection &selection);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        GridSelection &m_selection;
    };

    // The last row selected and brought into view, as a load leaves the
    // grid; nothing when the grid is empty.
    void selectLastRow();

private:
    void selectRow(int row);

    QAbstractItemView *m_grid;
    int m_removedFrom = -1;
    int m_holds = 0;
    int m_heldRow = -1;
};
