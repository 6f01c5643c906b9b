#pragma once

#include <QObject>

#include <functional>

class Dataset;
class DesignListModel;
class Prompter;
class QTableView;

// The design list of the main window (DBGrid1): one row per design of the
// result set, its selection kept on the current design both ways, Ctrl+Del to
// delete, and an untouched new design dropped when the list loses the focus.
class DesignListPanel : public QObject {
    Q_OBJECT
public:
    // columnEntered: the handler for moving to another column of the current row.
    DesignListPanel(QTableView *grid, Dataset &designs, Prompter &prompter,
                    std::function<void()> columnEntered, QObject *parent = nullptr);

    // Selects the current design's row, or nothing when there is none.
    void selectCurrentDesignRow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runGuarded(const std::function<void()> &handler);

    QTableView *m_grid;
    Dataset &m_designs;
    Prompter &m_prompter;
    std::function<void()> m_columnEntered;
    DesignListModel *m_model;
    bool m_syncingSelection = false;
};
