#include "ui/main/MainLayout.h"

#include "ui/widgets/ControlGrounds.h"
#include "ui/widgets/GroupBoxFrames.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace {

// The form's sizes, for an 11-pixel font.
constexpr int FormFontPixels = 11;
constexpr QSize FormWindow{800, 594};
constexpr QSize FormPanel{761, 536};
// The scroll area's top and what FormResize leaves below it.
constexpr int FormScrollTop = 164;
constexpr int FormScrollBelow = 73;
// The editor's scroll area gives a bar over the design list no more height
// than leaves this much of it.
constexpr int LeastScrollWithBar = 120;
// A window this high or lower keeps the scroll area as it was.
constexpr int SmallestResizedHeight = 200;
// The design list takes its share of the spare height over this much extra
// width, so dragging the window's edge never makes the list jump.
constexpr int ListShareRamp = 200;
// The panel's bottom right, from the form: the buttons and the summary stand
// right of the equipment list and move with its right edge; the summary
// stands under the item grid and moves with its bottom.
constexpr int FormRightOfEquipment = 432;
constexpr int FormBelowEquipmentTop = 372;
constexpr int FormSummaryTop = 472;

int scaledLength(int length, double scale)
{
    return int(std::lround(length * scale));
}

} // namespace

namespace MainRoom {

double fontScale(const QFont &font, double logicalDpi)
{
    const double pixels =
        font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * logicalDpi / 72.0;
    if (pixels <= 0)
        return 1.0;
    // Hinting rounds every glyph's advance, so a text may come out a few
    // pixels wider at one size than its size says; the form's captions have
    // no room to spare, so the scale is the larger of the two.
    QFont form = font;
    form.setPixelSize(FormFontPixels);
    const QString sample = QStringLiteral("Max. Damage per Turn, Allocate Criticals");
    const double widths = QFontMetricsF(font).horizontalAdvance(sample) /
                          QFontMetricsF(form).horizontalAdvance(sample);
    return std::max(pixels / FormFontPixels, widths);
}

QRect scaled(const QRect &form, double scale)
{
    const int left = scaledLength(form.x(), scale);
    const int top = scaledLength(form.y(), scale);
    return QRect(left, top, scaledLength(form.x() + form.width(), scale) - left,
                 scaledLength(form.y() + form.height(), scale) - top);
}

Room windowRoom(int windowHeight, int contentWidth, int lastScrollHeight, int panelHeight,
                double scale)
{
    // FormResize: the scroll area reaches 73 pixels above the window's bottom.
    Room room;
    room.scrollHeight = windowHeight > SmallestResizedHeight
                            ? std::max(0, windowHeight - scaledLength(FormScrollTop, scale) -
                                              scaledLength(FormScrollBelow, scale))
                            : lastScrollHeight;
    // Height goes to the editor first. What it cannot use is shared with the
    // design list, and only by a window wider than the form: a window made
    // taller alone keeps the form's list, as FormResize always did.
    const int spare = room.scrollHeight - panelHeight;
    const int extraWidth = contentWidth - scaledLength(FormWindow.width(), scale);
    if (spare > 0 && extraWidth > 0) {
        const double share = 0.5 * std::min(1.0, extraWidth / (ListShareRamp * scale));
        room.listExtra = int(spare * share);
        room.scrollHeight -= room.listExtra;
    }
    return room;
}

PanelRoom panelRoom(QSize panel, double scale)
{
    const int width = std::max(0, panel.width() - scaledLength(FormPanel.width(), scale));
    PanelRoom room;
    room.itemGridWidth = width / 2;
    room.equipmentWidth = width - room.itemGridWidth;
    room.height = std::max(0, panel.height() - scaledLength(FormPanel.height(), scale));
    return room;
}

int nameColumnWidth(int formWidth, int gridExtra, int textNeed)
{
    return formWidth + std::clamp(textNeed - formWidth, 0, std::max(0, gridExtra));
}

} // namespace MainRoom

using namespace MainRoom;

MainLayout::MainLayout(QMainWindow *window, QWidget *content, QScrollArea *scrollBox,
                       QWidget *panel, const std::vector<QTableView *> &grids,
                       const QList<QTableView *> &nameGrids)
    : QObject(window), m_window(window), m_content(content), m_scrollBox(scrollBox), m_panel(panel),
      m_grids(grids), m_nameGrids(nameGrids)
{
    // The form's positions, read before anything moves them.
    const auto record = [this](QWidget *container, const auto &self) -> void {
        if (container->layout())
            return;
        for (QWidget *child : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->isWindow() || child->objectName().startsWith(u"qt_"))
                continue;
            if (auto *area = qobject_cast<QScrollArea *>(child); area && area->widget()) {
                self(area->widget(), self);
            } else if (qobject_cast<QGroupBox *>(child) ||
                       child->metaObject() == &QWidget::staticMetaObject) {
                self(child, self);
            }
            m_form.insert(child, child->geometry());
        }
    };
    record(content, record);
    drawGroupBoxFramesFromMemory(content);
    groundControlsInGroupBoxes(content);

    // A window narrower or lower than the form scrolls as a whole, so no
    // control is ever out of reach.
    window->takeCentralWidget();
    m_outer = new QScrollArea(window);
    m_outer->setObjectName(QStringLiteral("scrlWindow"));
    m_outer->setAccessibleName(QStringLiteral("Main window"));
    m_outer->setFrameShape(QFrame::NoFrame);
    m_outer->setFocusPolicy(Qt::NoFocus);
    m_outer->setWidgetResizable(true);
    m_outer->setWidget(content);
    window->setCentralWidget(m_outer);
    m_scrollBox->setWidgetResizable(false);

    for (QTableView *grid : m_grids) {
        QHeaderView *header = grid->horizontalHeader();
        std::vector<int> widths;
        for (int column = 0; column < header->count(); ++column)
            widths.push_back(header->sectionSize(column));
        m_formColumns.insert(grid, widths);
        connect(
            header, &QHeaderView::sectionResized, this, [this, grid](int column, int, int width) {
                if (m_applying)
                    return;
                const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
                m_userWidths[grid].insert(title, width);
            });
        QAbstractItemModel *model = grid->model();
        const auto resize = [this, grid] { sizeColumns(grid); };
        connect(model, &QAbstractItemModel::modelReset, this, resize);
        connect(model, &QAbstractItemModel::rowsInserted, this, resize);
        connect(model, &QAbstractItemModel::rowsRemoved, this, resize);
        connect(model, &QAbstractItemModel::dataChanged, this, resize);
        connect(model, &QAbstractItemModel::layoutChanged, this, resize);
    }
    m_panel->installEventFilter(this);
    m_window->installEventFilter(this);
    rescale();
}

QSize MainLayout::defaultWindowSize() const
{
    return QSize(scaledLength(FormWindow.width(), m_scale),
                 scaledLength(FormWindow.height(), m_scale));
}

void MainLayout::rescale()
{
    m_scale = fontScale(m_window->font(), m_window->logicalDpiY());
    m_scrollHeight = scaled(m_form.value(m_scrollBox), m_scale).height();
    apply();
}

void MainLayout::setListBar(QWidget *bar)
{
    m_form.remove(bar);
    m_listBar = bar;
    bar->installEventFilter(this);
    apply();
}

bool MainLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel && event->type() == QEvent::Resize)
        layOutPanel();
    else if (watched == m_listBar &&
             (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent ||
              event->type() == QEvent::LayoutRequest))
        apply();
    else if (watched == m_window && event->type() == QEvent::FontChange)
        rescale();
    return QObject::eventFilter(watched, event);
}

void MainLayout::applyGeometry(QWidget *widget, QRect rect)
{
    if (widget->geometry() != rect)
        widget->setGeometry(rect);
}

void MainLayout::apply()
{
    if (m_applying)
        return;
    QScopedValueRollback applying(m_applying, true);
    const int formWidth = scaledLength(FormWindow.width(), m_scale);
    // The window's own width, not its viewport's: the viewport narrows for a
    // moment when the window shrinks, before the content follows.
    const int width = std::max(m_window->width(), formWidth);
    const int frame = 2 * m_scrollBox->frameWidth();
    const QSize panel = scaled(QRect(QPoint(), FormPanel), m_scale).size();
    Room room =
        windowRoom(m_window->height(), width, m_scrollHeight, panel.height() + frame, m_scale);
    m_scrollHeight = room.scrollHeight + room.listExtra;
    // A window narrower than the form shows a scroll bar along its bottom,
    // which the scroll area makes room for.
    if (m_window->width() < formWidth)
        room.scrollHeight =
            std::max(0, room.scrollHeight - m_outer->horizontalScrollBar()->sizeHint().height());

    const int extraWidth = width - formWidth;
    const bool barShown = m_listBar && !m_listBar->isHidden();
    int barHeight = 0;
    for (auto it = m_form.cbegin(); it != m_form.cend(); ++it) {
        if (it.key()->parentWidget() != m_content || it.key() == m_scrollBox)
            continue;
        QRect rect = scaled(it.value(), m_scale);
        if (it.key()->objectName() == u"DBGrid1") {
            rect.setWidth(rect.width() + extraWidth);
            rect.setHeight(rect.height() + room.listExtra);
            if (barShown) {
                barHeight = m_listBar->hasHeightForWidth() ? m_listBar->heightForWidth(rect.width())
                                                           : m_listBar->sizeHint().height();
                applyGeometry(m_listBar, QRect(rect.topLeft(), QSize(rect.width(), barHeight)));
                rect.translate(0, barHeight);
            }
        }
        applyGeometry(it.key(), rect);
    }
    // The scroll area last, once the bar's height is known. It scrolls its
    // editor already, so it gives the bar its height down to a few rows of
    // the editor; past that the window scrolls as a whole.
    {
        QRect rect = scaled(m_form.value(m_scrollBox), m_scale);
        rect.translate(0, room.listExtra + barHeight);
        rect.setWidth(rect.width() + extraWidth);
        const int least = std::min(room.scrollHeight, scaledLength(LeastScrollWithBar, m_scale));
        rect.setHeight(std::max(least, room.scrollHeight - barHeight));
        applyGeometry(m_scrollBox, rect);
    }
    m_content->setMinimumSize(width, m_scrollBox->geometry().bottom() + 1);

    const QSize viewport(m_scrollBox->width() - frame, m_scrollBox->height() - frame);
    const QSize panelSize(panel.width() + std::max(0, extraWidth),
                          std::max(panel.height(), viewport.height()));
    if (m_panel->size() != panelSize)
        m_panel->resize(panelSize);
    layOutPanel();
}

void MainLayout::layOutPanel()
{
    QScopedValueRollback applying(m_applying, true);
    const PanelRoom room = panelRoom(m_panel->size(), m_scale);
    const int both = room.equipmentWidth + room.itemGridWidth;
    for (auto it = m_form.cbegin(); it != m_form.cend(); ++it) {
        QWidget *widget = it.key();
        if (widget == m_panel || !m_panel->isAncestorOf(widget))
            continue;
        const QRect form = it.value();
        QRect rect = scaled(form, m_scale);
        const QString name = widget->objectName();
        if (widget->parentWidget() == m_panel) {
            if (name == u"grpName") {
                rect.setWidth(rect.width() + both);
            } else if (name == u"grpWeight") {
                rect.translate(room.equipmentWidth, 0);
            } else if (name == u"grdWeapons") {
                rect.translate(room.equipmentWidth, 0);
                rect.setSize(rect.size() + QSize(room.itemGridWidth, room.height));
            } else if (name == u"grpEquipment") {
                rect.setSize(rect.size() + QSize(room.equipmentWidth, room.height));
            } else if (form.x() >= FormRightOfEquipment && form.y() >= FormBelowEquipmentTop) {
                rect.translate(room.equipmentWidth, form.y() >= FormSummaryTop ? room.height : 0);
            }
        } else if (name == u"DBGrid2") {
            rect.setSize(rect.size() + QSize(room.equipmentWidth, room.height));
        }
        applyGeometry(widget, rect);
    }
    for (QTableView *grid : m_grids)
        sizeColumns(grid);
}

void MainLayout::sizeColumns(QTableView *grid)
{
    QScopedValueRollback applying(m_applying, true);
    const std::vector<int> &form = m_formColumns[grid];
    const int defaultWidth = grid->horizontalHeader()->defaultSectionSize();
    const QMap<QString, int> &user = m_userWidths.value(grid);
    QAbstractItemModel *model = grid->model();
    const int gridExtra = grid->width() - scaled(m_form.value(grid), m_scale).width();
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        int width = scaledLength(
            column < int(form.size()) ? form[std::size_t(column)] : defaultWidth, m_scale);
        if (user.contains(title)) {
            width = user.value(title);
        } else if (column == 0 && m_nameGrids.contains(grid)) {
            // The first column holds the names, which are what a wider grid
            // is for; the delegate measures them, margins and grid line
            // included (public on the base class only).
            const QAbstractItemView *view = grid;
            width = nameColumnWidth(width, gridExtra, view->sizeHintForColumn(0));
        }
        if (grid->columnWidth(column) != width)
            grid->setColumnWidth(column, width);
    }
}

QMap<QString, int> MainLayout::userWidths(const QTableView *grid) const
{
    return m_userWidths.value(grid);
}

void MainLayout::setUserWidths(QTableView *grid, const QMap<QString, int> &widths)
{
    m_userWidths.insert(grid, widths);
    sizeColumns(grid);
}
