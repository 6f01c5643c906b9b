#include "ui/main/DesignListPanel.h"

#include "store/Dataset.h"
#include "store/DesignListModel.h"
#include "ui/widgets/ErrorGuard.h"
#include "ui/widgets/GridKeys.h"
#include "ui/widgets/Prompter.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

DesignListPanel::DesignListPanel(QTableView *grid, Dataset &designs, Prompter &prompter,
                                 std::function<void()> columnEntered, QObject *parent)
    : QObject(parent), m_grid(grid), m_designs(designs), m_prompter(prompter),
      m_columnEntered(std::move(columnEntered)), m_model(new DesignListModel(&designs, this))
{
    grid->setModel(m_model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    letTabLeaveGrid(grid);
    grid->setShowGrid(true);
    grid->horizontalHeader()->setSectionsMovable(false);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->verticalHeader()->setFixedWidth(14);
    grid->horizontalHeader()->setDefaultSectionSize(64);
    grid->installEventFilter(this);

    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                if (m_syncingSelection || !current.isValid())
                    return;
                if (current.row() != m_designs.currentRow())
                    runGuarded([&] { m_designs.moveTo(current.row()); });
                else if (current.column() != previous.column())
                    runGuarded(m_columnEntered);
                selectCurrentDesignRow();
            });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { selectCurrentDesignRow(); });
}

void DesignListPanel::runGuarded(const std::function<void()> &handler)
{
    guard(m_prompter, handler);
}

void DesignListPanel::selectCurrentDesignRow()
{
    const int row = m_designs.currentRow();
    QItemSelectionModel *selection = m_grid->selectionModel();
    if (row < 0 || row >= m_model->rowCount()) {
        selection->clear();
        return;
    }
    const int column = std::max(selection->currentIndex().column(), 0);
    const QModelIndex index = m_model->index(row, column);
    if (selection->currentIndex() == index && selection->isRowSelected(row))
        return;
    m_syncingSelection = true;
    selection->setCurrentIndex(index,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_grid->scrollTo(index);
    m_syncingSelection = false;
}

bool DesignListPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid) {
        if (event->type() == QEvent::FocusOut && m_designs.state() == Dataset::State::Insert &&
            !m_designs.isModified())
            runGuarded([this] { m_designs.cancel(); });
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
                if (m_designs.isOpen() && !m_designs.isEmpty() &&
                    m_prompter.confirm(applicationTitle(), QStringLiteral("Delete record?")) ==
                        Prompter::Answer::Ok)
                    runGuarded([this] { m_designs.remove(); });
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
