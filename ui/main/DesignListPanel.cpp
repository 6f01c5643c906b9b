#include "ui/main/DesignListPanel.h"

#include "model/DesignFields.h"
#include "store/Dataset.h"
#include "store/DesignListModel.h"
#include "ui/widgets/ErrorGuard.h"
#include "ui/widgets/GridKeys.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/TextCellDelegate.h"
#include "ui/widgets/WaitCursor.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QTableView>

#include <algorithm>
#include <optional>

DesignListPanel::DesignListPanel(QTableView *grid, Dataset &designs, Prompter &prompter,
                                 std::function<void()> columnEntered, QObject *parent)
    : QObject(parent), m_grid(grid), m_designs(designs), m_prompter(prompter),
      m_columnEntered(std::move(columnEntered)), m_model(new DesignListModel(&designs, this)),
      m_compare(new QAction(QStringLiteral("&Compare..."), grid)),
      m_sort(new QAction(QStringLiteral("&Sort by This Column"), grid))
{
    grid->setModel(m_model);
    grid->setItemDelegate(new TextCellDelegate(grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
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
    showIndicatorChangesOnly(grid);
    showTitleHighlightChangesOnly();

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

    m_compare->setObjectName(QStringLiteral("actCompareSelected"));
    m_compare->setStatusTip(QStringLiteral("Compare the selected designs side by side"));
    grid->addAction(m_compare);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(m_compare, &QAction::triggered, this, &DesignListPanel::compareRequested);
    connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { enableCompare(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { enableCompare(); });
    enableCompare();

    // No indicator until the user sorts: the list opens in the order it
    // always had, that of the keys.
    QHeaderView *header = grid->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int column) { runGuarded([&] { sortBy(column); }); });
    m_sort->setObjectName(QStringLiteral("actSortByColumn"));
    m_sort->setStatusTip(QStringLiteral(
        "Sort the list by the column of the current cell; again, the other way round"));
    grid->addAction(m_sort);
    connect(m_sort, &QAction::triggered, this, [this] {
        const QModelIndex current = m_grid->selectionModel()->currentIndex();
        runGuarded([&] { sortBy(std::max(current.column(), 0)); });
    });
}

void DesignListPanel::sortBy(int column)
{
    const QList<FieldDef> &fields = designListFields();
    if (column < 0 || column >= fields.size())
        return;
    const QString field = fields[column].name;
    const Dataset::Order now = m_designs.order();
    Dataset::Order order;
    order.column = field;
    order.descending = now.column == field && !now.descending;
    order.foldCase = fields[column].kind == FieldKind::Text;
    {
        WaitCursor wait;
        m_designs.setOrder(order);
    }
    QHeaderView *header = m_grid->horizontalHeader();
    header->setSortIndicator(column, order.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    header->setSortIndicatorShown(true);
}

QList<qint64> DesignListPanel::selectedKeys() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_grid->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    QList<qint64> keys;
    for (const int row : std::as_const(rows)) {
        // The new design of an insertion has no key yet: it is not stored.
        if (const std::optional<qint64> key = m_designs.keyAt(row))
            keys.append(*key);
    }
    return keys;
}

void DesignListPanel::enableCompare()
{
    // Counted by rows, not keys: the selection is capped long before a
    // large one would cost anything to read.
    const qsizetype selected = m_grid->selectionModel()->selectedRows().size();
    m_compare->setEnabled(selected >= 2 && selected <= 4);
}

void DesignListPanel::runGuarded(const std::function<void()> &handler)
{
    guard(m_prompter, handler);
}

void DesignListPanel::showIndicatorChangesOnly(QTableView *grid)
{
    // The row indicator moves on every move and changes with every edit.
    // Every item view, the headers included, takes any change of a header's
    // texts for one of the headers' sizes and lays itself out and draws
    // itself whole again, a moment later; the row header takes it for a
    // change of its own size too. Its width and rows are fixed here, so the
    // rows whose indicator changed are all that needs drawing. The views
    // connect by the signal's name, which only a disconnect by name undoes.
    QHeaderView *rows = grid->verticalHeader();
    // The views' handler is private to Qt: where a version has none by that
    // name, the list is drawn whole as before, and nothing else changes.
    for (QAbstractItemView *view :
         {static_cast<QAbstractItemView *>(grid), static_cast<QAbstractItemView *>(rows),
          static_cast<QAbstractItemView *>(grid->horizontalHeader())}) {
        if (view->metaObject()->indexOfSlot("_q_headerDataChanged()") >= 0)
            disconnect(m_model, SIGNAL(headerDataChanged(Qt::Orientation, int, int)), view,
                       SLOT(_q_headerDataChanged()));
    }
    disconnect(m_model, SIGNAL(headerDataChanged(Qt::Orientation, int, int)), rows,
               SLOT(headerDataChanged(Qt::Orientation, int, int)));
    connect(m_model, &QAbstractItemModel::headerDataChanged, rows,
            [rows](Qt::Orientation orientation, int first, int last) {
                if (orientation != Qt::Vertical)
                    return;
                QWidget *viewport = rows->viewport();
                for (int row = first; row <= last; ++row)
                    viewport->update(0, rows->sectionViewportPosition(row), viewport->width(),
                                     rows->sectionSize(row));
            });
}

void DesignListPanel::showTitleHighlightChangesOnly()
{
    // A selected row highlights every column's title, so a selection moved
    // to another row leaves them all as they were; the header, like any
    // view, draws again the span of columns the change covers, all of them.
    // The titles whose highlight changed are drawn, nothing else. The
    // header connects by the slot's name; where a version of Qt does
    // otherwise, it keeps its own way.
    QHeaderView *titles = m_grid->horizontalHeader();
    QItemSelectionModel *selection = m_grid->selectionModel();
    if (!disconnect(selection, SIGNAL(selectionChanged(QItemSelection, QItemSelection)), titles,
                    SLOT(selectionChanged(QItemSelection, QItemSelection))))
        return;
    m_titlesViewport = titles->viewport();
    m_titlesViewport->installEventFilter(this);
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            [this] { updateChangedTitles(); });
}

QList<quint8> DesignListPanel::titleLooks() const
{
    // What of the selection each title shows: whether its column holds
    // selected cells or is selected whole, and whether its neighbours are.
    // Asked once per column: over a long list a column selected whole
    // takes a pass over its rows to tell.
    const QHeaderView *titles = m_grid->horizontalHeader();
    const QItemSelectionModel *selection = m_grid->selectionModel();
    const QModelIndex root = m_grid->rootIndex();
    const int count = titles->count();
    QList<bool> selected(count);
    for (int visual = 0; visual < count; ++visual) {
        const int logical = titles->logicalIndex(visual);
        selected[visual] = logical >= 0 && selection->isColumnSelected(logical, root);
    }
    const auto at = [&](int visual) { return visual >= 0 && visual < count && selected[visual]; };
    QList<quint8> looks(count);
    for (int column = 0; column < count; ++column) {
        const int visual = titles->visualIndex(column);
        looks[column] =
            quint8((selection->columnIntersectsSelection(column, root) ? 1 : 0) |
                   (at(visual) ? 2 : 0) | (at(visual - 1) ? 4 : 0) | (at(visual + 1) ? 8 : 0));
    }
    return looks;
}

void DesignListPanel::noteTitlesDrawn(const QRegion &region)
{
    const QHeaderView *titles = m_grid->horizontalHeader();
    const int count = titles->count();
    if (m_titleLooks.size() != count)
        m_titleLooks.fill(0xff, count);
    const int height = titles->viewport()->height();
    const QList<quint8> looks = titleLooks();
    for (int column = 0; column < count; ++column) {
        if (region.intersects(QRect(titles->sectionViewportPosition(column), 0,
                                    titles->sectionSize(column), height)))
            m_titleLooks[column] = looks[column];
    }
}

void DesignListPanel::updateChangedTitles()
{
    QHeaderView *titles = m_grid->horizontalHeader();
    if (!titles->isVisible() || !titles->updatesEnabled())
        return;
    QWidget *viewport = titles->viewport();
    const int count = titles->count();
    if (m_titleLooks.size() != count) {
        viewport->update();
        return;
    }
    const QList<quint8> looks = titleLooks();
    for (int column = 0; column < count; ++column) {
        if (looks[column] != m_titleLooks[column])
            viewport->update(titles->sectionViewportPosition(column), 0,
                             titles->sectionSize(column), viewport->height());
    }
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
    // Already there. A row taken out of a multiple selection (Ctrl+click)
    // stays current without being selected: selecting it again would drop
    // the others.
    if (selection->currentIndex() == index &&
        (selection->isRowSelected(row) || selection->hasSelection()))
        return;
    m_syncingSelection = true;
    selection->setCurrentIndex(index,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_grid->scrollTo(index);
    m_syncingSelection = false;
}

bool DesignListPanel::eventFilter(QObject *watched, QEvent *event)
{
    // By the event's type first: the grid's destruction passes here too,
    // when its header may be gone.
    if (event->type() == QEvent::Paint && watched == m_titlesViewport)
        noteTitlesDrawn(static_cast<QPaintEvent *>(event)->region());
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
