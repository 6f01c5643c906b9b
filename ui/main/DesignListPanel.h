#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class Dataset;
class QAction;
class DesignListModel;
class Prompter;
class QTableView;
class QWidget;

// The design list of the main window (DBGrid1): one row per design of the
// result set, its current row kept on the current design both ways, Ctrl+Del
// to delete, and an untouched new design dropped when the list loses the
// focus. Ctrl+click and Shift+click (Shift+arrows) select several designs,
// for the context menu's "Compare"; the row clicked or reached is still the
// current design, as with one selected. A click on a column's title (or the
// context menu's "Sort by This Column" for the column of the current cell)
// sorts the list by that column, again the other way round; the current
// design stays current.
class DesignListPanel : public QObject {
    Q_OBJECT
public:
    // columnEntered: the handler for moving to another column of the current row.
    DesignListPanel(QTableView *grid, Dataset &designs, Prompter &prompter,
                    std::function<void()> columnEntered, QObject *parent = nullptr);

    // Selects the current design's row, or nothing when there is none.
    void selectCurrentDesignRow();
    // The keys of the selected designs, in the list's order.
    QList<qint64> selectedKeys() const;
    // The context menu's "Compare...": enabled with two to four selected.
    QAction *compareAction() const { return m_compare; }
    // Sorts by the field of a column; the column sorted by already reverses
    // the order.
    void sortBy(int column);

signals:
    void compareRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showIndicatorChangesOnly(QTableView *grid);
    void showTitleHighlightChangesOnly();
    QList<quint8> titleLooks() const;
    void noteTitlesDrawn(const QRegion &region);
    void updateChangedTitles();
    void runGuarded(const std::function<void()> &handler);
    void enableCompare();

    QTableView *m_grid;
    Dataset &m_designs;
    Prompter &m_prompter;
    std::function<void()> m_columnEntered;
    DesignListModel *m_model;
    QAction *m_compare;
    QAction *m_sort;
    bool m_syncingSelection = false;
    // How each column's title was last drawn, as far as the selection goes.
    QList<quint8> m_titleLooks;
    QPointer<QWidget> m_titlesViewport;
};
