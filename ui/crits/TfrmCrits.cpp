#include "ui/crits/TfrmCrits.h"

#include "ui_TfrmCrits.h"

#include "ui/crits/MechPicture.h"
#include "ui/crits/PlacementOffer.h"

#include "model/CriticalSlots.h"
#include "model/Locations.h"
#include "model/SlotPlacement.h"
#include "model/WeaponList.h"
#include "model/WeaponStorage.h"
#include "store/Dataset.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/ErrorGuard.h"
#include "ui/widgets/GridKeys.h"
#include "ui/widgets/GridSelection.h"
#include "ui/widgets/Prompter.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <cmath>

namespace {

// Olive, dark enough to read at 4.5:1 on the body's grey.
const QColor olive(0x5c, 0x5c, 0x00);
constexpr QSize defaultSize{771, 601};
// The labels are laid out for the 8-point window font, a slot every 12 pixels.
constexpr int labelPixelSize = 11;
constexpr qreal slotPitch = 12.0;
// Between a torso's two columns, so that they read as one run of twelve.
constexpr qreal columnGap = 4.0;
const QColor blue(0x00, 0x00, 0xff);

// Every load rewrites all 51 slots; a palette change ripples through the
// label, so an unchanged colour is left alone.
void setTextColour(QLabel *label, const QColor &colour)
{
    if (label->palette().color(QPalette::WindowText) == colour)
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// The slot rules write their hints with Windows line ends.
QString toolTipText(const QString &hint)
{
    QString text = hint;
    return text.replace(u'\r', u'\n');
}

// Paints a label over the body picture with its text cut to the label, which
// a QLabel would clip mid-letter.
class CutTextPainter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *label = qobject_cast<QLabel *>(watched);
        if (!label || event->type() != QEvent::Paint)
            return false;
        QPainter painter(label);
        painter.setFont(label->font());
        painter.setPen(label->palette().color(QPalette::WindowText));
        painter.drawText(label->contentsRect(), int(label->alignment()),
                         TfrmCrits::shownText(label));
        return true;
    }
};

} // namespace

TfrmCrits::TfrmCrits(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmCrits>())
{
    installLabelAccessibility();
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmCrits"));
    // No title-bar buttons: "OK" is the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // It opens at its design size and may be enlarged; the body and its
    // labels grow with it.
    setMinimumSize(defaultSize);
    resize(defaultSize);

    auto *cutTextPainter = new CutTextPainter(this);
    for (QLabel *label : ui->imgMech->parentWidget()->findChildren<QLabel *>()) {
        if (label->parentWidget() != ui->imgMech->parentWidget() || label->isHidden())
            continue;
        const bool side = label == ui->lblLeftSide || label == ui->lblRightSide;
        const QString hint = label->property("hint").toString();
        label->installEventFilter(cutTextPainter);
        m_pictureLabels.append({label, side ? 0 : LocationFromName(hint), QRectF(label->geometry()),
                                label->text(), hint});
        if (side) {
            setTextColour(label, Qt::black);
        } else {
            setTextColour(label,
                          label->property("slotColour").toString() == u"olive" ? olive : blue);
        }
    }
    fitLabelsToOutlines();
    for (int index = 1; index <= CriticalSlots::SlotCount; ++index)
        m_slotLabels[std::size_t(index)] =
            findChild<QLabel *>(QStringLiteral("lblC") + QString::number(index));
    // A slot is read out by where it sits, its content being what changes:
    // "Left Arm slot 3".
    for (int location = FirstSlotLocation; location <= LastSlotLocation; ++location) {
        const SlotSpan span = SlotRange(location);
        for (int index = span.first; index <= span.last; ++index)
            m_slotLabels[std::size_t(index)]->setAccessibleName(QStringLiteral("%1 slot %2")
                                                                    .arg(LocationName(location))
                                                                    .arg(index - span.first + 1));
    }

    QTableView *grid = ui->grdWeapons;
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    letTabLeaveGrid(grid);
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setMinimumSectionSize(1);
    grid->installEventFilter(this);

    connect(ui->cmdAllocate, &QPushButton::clicked, this, &TfrmCrits::cmdAllocateClick);
    // Choosing an entry places the item, whether or not "Place in" is enabled.
    connect(ui->selLocation, &QComboBox::activated, this, &TfrmCrits::cmdAllocateClick);
    connect(ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    // On Linux Qt reads a drop-down box out by its choice and knows it by the
    // label it is the buddy of; "Place in" beside it is a button, so a label
    // the eye does not see names it.
    auto *locationCaption = new QLabel(ui->selLocation->accessibleName(), this);
    locationCaption->setObjectName(QStringLiteral("lblLocationCaption"));
    locationCaption->setBuddy(ui->selLocation);
    locationCaption->hide();
    describeControls(this);
    layOut();
}

TfrmCrits::~TfrmCrits() = default;

QList<TfrmCrits::LabelPlace> TfrmCrits::slotLabelRects() const
{
    QList<LabelPlace> places;
    for (const PictureLabel &entry : m_pictureLabels)
        places.append({entry.label, entry.location, entry.label->geometry()});
    return places;
}

void TfrmCrits::attach(Dataset &design, WeaponList &weapons, CriticalSlots &criticals,
                       const EquipmentCatalog &catalog, Prompter &prompter,
                       const PlacementOffer *offer)
{
    m_design = &design;
    m_weapons = &weapons;
    m_criticals = &criticals;
    m_catalog = &catalog;
    m_prompter = &prompter;

    QTableView *grid = ui->grdWeapons;
    // Not held during a load: the list is computed as each item is appended,
    // before it is placed.
    new GridSelection(grid, &weapons);
    for (int column = 0; column < WeaponList::ColumnCount; ++column)
        grid->setColumnWidth(column, WeaponList::columnWidth(column));
    // Made after the items were loaded: the row they left selected, before
    // the selection offers anything of its own.
    const int row = offer ? offer->row() : weapons.rowCount() - 1;
    if (row >= 0)
        grid->selectionModel()->setCurrentIndex(
            weapons.index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Every appended item becomes the selected row, which offers its
    // locations; a click offers them again for the row already selected, as
    // the slots may have changed since.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmCrits::FillLocationList);
    connect(grid, &QAbstractItemView::clicked, this, &TfrmCrits::FillLocationList);
    connect(&weapons, &QAbstractItemModel::modelReset, this, &TfrmCrits::FillLocationList);
    connect(&weapons, &QAbstractItemModel::rowsRemoved, this, &TfrmCrits::FillLocationList);

    connect(&criticals, &CriticalSlots::slotChanged, this, &TfrmCrits::slotChanged);
    for (int index = 1; index <= CriticalSlots::SlotCount; ++index)
        showSlot(index);
    if (offer) {
        m_locations = offer->locations();
        m_locationBoxStale = true;
    } else {
        FillLocationList();
    }
}

void TfrmCrits::slotChanged(int index)
{
    // A load rewrites every slot, once to free it and once to fill it; a hidden
    // window catches up in one pass when it is shown.
    if (isVisible())
        showSlot(index);
    else
        m_slotsStale = true;
}

void TfrmCrits::showSlot(int index)
{
    QLabel *label = index >= 1 && index <= CriticalSlots::SlotCount
                        ? m_slotLabels[std::size_t(index)]
                        : nullptr;
    if (!label || !m_criticals)
        return;
    const CriticalSlot &slot = m_criticals->slot(index);
    setTextColour(label, slot.colour == SlotColour::Olive ? olive : blue);
    label->setProperty("hint", slot.hint);
    showLabelText(label, slot.content, toolTipText(slot.hint));
}

QString TfrmCrits::shownText(const QLabel *label)
{
    const QString &text = label->text();
    const int room = label->contentsRect().width();
    const QFontMetrics metrics = label->fontMetrics();
    // A free slot's dashes are a filler, cut to the column; a name that does
    // not fit ends in "…".
    if (!text.isEmpty() && text.count(u'-') == text.size()) {
        QString dashes = text;
        while (dashes.size() > 1 && metrics.horizontalAdvance(dashes) > room)
            dashes.chop(1);
        return dashes;
    }
    return metrics.elidedText(text, Qt::ElideRight, room);
}

void TfrmCrits::showLabelText(QLabel *label, const QString &text, const QString &hint)
{
    const auto it =
        std::find_if(m_pictureLabels.begin(), m_pictureLabels.end(),
                     [label](const PictureLabel &entry) { return entry.label == label; });
    if (it != m_pictureLabels.end()) {
        it->text = text;
        it->hint = hint;
    }
    // The label keeps the whole text, which is what a screen reader reads;
    // its painting cuts it to the column, and then the tip shows it whole.
    if (label->text() != text)
        label->setText(text);
    const bool cut = shownText(label) != text && text.count(u'-') != text.size();
    const QString tip = !cut || hint.startsWith(text) ? hint : text + u'\n' + hint;
    if (label->toolTip() != tip)
        label->setToolTip(tip);
}

void TfrmCrits::fitLabelsToOutlines()
{
    // The labels' places are those of the window's design, one slot pitch
    // high so that neighbouring slots share no pixel row. A label whose start
    // lies outside its location's outline moves right until it is inside;
    // then its width is cut to what the outline and the next column leave. A
    // pixel to spare on the outline's side: scaling rounds corners outwards.
    const auto strip = [](const QRectF &rect) {
        return QRectF(rect.left(), rect.top() - 1.0, 2.0, rect.height() + 2.0);
    };
    for (PictureLabel &entry : m_pictureLabels) {
        if (entry.location == 0)
            continue;
        QRectF &rect = entry.design;
        rect.setHeight(slotPitch);
        const QPainterPath outline = MechPicture::locationOutline(entry.location);
        for (int shift = 0; shift < 40 && !outline.contains(strip(rect)); ++shift)
            rect.translate(1.0, 0.0);
    }
    for (PictureLabel &entry : m_pictureLabels) {
        if (entry.location == 0)
            continue;
        QRectF &rect = entry.design;
        for (const PictureLabel &other : std::as_const(m_pictureLabels)) {
            const QRectF &there = other.design;
            if (&other != &entry && there.left() > rect.left() && there.top() < rect.bottom() &&
                there.bottom() > rect.top())
                rect.setRight(std::min(rect.right(), there.left() - columnGap));
        }
        const QPainterPath outline = MechPicture::locationOutline(entry.location);
        while (rect.width() > 1.0 && !outline.contains(rect.adjusted(0.0, -1.0, 1.0, 1.0)))
            rect.setWidth(rect.width() - 1.0);
    }
}

void TfrmCrits::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layOut();
}

void TfrmCrits::layOut()
{
    // At the design size every control sits where the window's design puts it.
    const qreal scale =
        std::min(width() / qreal(defaultSize.width()), height() / qreal(defaultSize.height()));
    const QSize picture(qRound(MechPicture::designSize.width() * scale),
                        qRound(MechPicture::designSize.height() * scale));
    ui->imgMech->setGeometry(QRect(QPoint(0, 0), picture));
    const auto place = [scale](const QRectF &design) {
        // Edges rounded down alike, so labels that touch on the design grid
        // still only touch.
        const QPoint topLeft(int(std::floor(design.left() * scale)),
                             int(std::floor(design.top() * scale)));
        const QPoint end(int(std::floor(design.right() * scale)),
                         int(std::floor(design.bottom() * scale)));
        return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
    };
    for (const PictureLabel &entry : std::as_const(m_pictureLabels)) {
        QFont font = entry.label->font();
        font.setPixelSize(qRound((entry.location == 0 ? 16 : labelPixelSize) * scale));
        font.setBold(entry.location == 0);
        if (font != entry.label->font())
            entry.label->setFont(font);
        entry.label->setGeometry(place(entry.design));
        showLabelText(entry.label, entry.text, entry.hint);
    }

    // The grid takes what the picture leaves; the buttons keep their distance
    // from the window's bottom and widen for a larger desktop font.
    const int gridLeft = picture.width() - 1;
    const int bottom = height() - defaultSize.height();
    ui->grdWeapons->setGeometry(gridLeft, 0, width() - gridLeft - 11, 509 + bottom);
    QPushButton *allocate = ui->cmdAllocate;
    // Its caption and the style's margins; a push button's size hint would
    // widen it to the style's minimum even where the caption fits.
    QString caption = allocate->text();
    caption.remove(u'&');
    const int captionRoom = allocate->fontMetrics().horizontalAdvance(caption) +
                            2 * (allocate->style()->pixelMetric(QStyle::PM_ButtonMargin) +
                                 allocate->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    allocate->setGeometry(gridLeft + 4, 512 + bottom, std::max(57, captionRoom), 25);
    QComboBox *box = ui->selLocation;
    // Wide enough for "Center Torso", the longest name it offers.
    QStyleOptionComboBox option;
    option.initFrom(box);
    const QFontMetrics metrics = box->fontMetrics();
    const QSize needed = box->style()->sizeFromContents(
        QStyle::CT_ComboBox, &option,
        QSize(metrics.horizontalAdvance(QStringLiteral("Center Torso")), metrics.height()), box);
    box->setGeometry(allocate->geometry().right() + 4, 514 + bottom, std::max(113, needed.width()),
                     std::max(22, needed.height()));
    ui->cmdOK->setGeometry(width() - 87, 512 + bottom, 77, 25);
}

void TfrmCrits::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_slotsStale) {
        m_slotsStale = false;
        for (int index = 1; index <= CriticalSlots::SlotCount; ++index)
            showSlot(index);
    }
    // The list last computed, not one from the slots as they are now: showing
    // the window is no change of the selected row.
    if (m_locationBoxStale)
        drawLocationList();
    // Centred the first time, unless it comes back where the last run left
    // it; from then on it opens where the user put it.
    const QScreen *screen = this->screen();
    if (screen && !testAttribute(Qt::WA_Moved))
        move(screen->availableGeometry().center() - rect().center());
    FormShow();
}

bool TfrmCrits::eventFilter(QObject *watched, QEvent *event)
{
    // The focus going to another window (a message box, another program, this
    // window closing) is no leaving of the grid within the window.
    if (watched == ui->grdWeapons && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            FillLocationList();
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmCrits::closeEvent(QCloseEvent *event)
{
    // Every placement has already reached the grids, so closing from outside
    // loses nothing: it is "OK".
    if (isVisible())
        accept();
    event->accept();
}

void TfrmCrits::FormShow()
{
    ui->cmdAllocate->setEnabled(m_design && m_design->isEditing());
}

int TfrmCrits::selectedRow() const
{
    // The current row: a click makes a row current before it selects it, and
    // the location list is filled in between.
    return ui->grdWeapons->currentIndex().row();
}

void TfrmCrits::FillLocationList()
{
    // Computed at every change of the selected row, click on the grid and
    // leaving of it, shown or not: it is a few comparisons,
    // and what the box offers on showing depends on when it was computed (an
    // item loaded into the Head is offered the Head, which it fills only once
    // placed, so a load brings its own offer: takeLoad). A hidden window fills
    // the box itself once, when it is shown.
    m_locations.clear();
    if (m_weapons)
        m_locations = locationsWithRoom(*m_criticals, *m_weapons, selectedRow(), *m_catalog);
    if (isVisible())
        drawLocationList();
    else
        m_locationBoxStale = true;
}

void TfrmCrits::takeLoad(int row, const QList<int> &locations)
{
    if (!m_weapons)
        return;
    // As a load appending item by item leaves the grid: from the top to its
    // last row, selected.
    QTableView *grid = ui->grdWeapons;
    grid->scrollToTop();
    if (row >= 0)
        grid->selectionModel()->setCurrentIndex(m_weapons->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
    m_locations = locations;
    if (isVisible())
        drawLocationList();
    else
        m_locationBoxStale = true;
}

void TfrmCrits::drawLocationList()
{
    m_locationBoxStale = false;
    // Refilling the box is no choice of the user's: activated() does not fire.
    ui->selLocation->clear();
    for (const int location : std::as_const(m_locations))
        ui->selLocation->addItem(LocationName(location));
    ui->selLocation->setCurrentIndex(ui->selLocation->count() > 0 ? 0 : -1);
}

void TfrmCrits::cmdAllocateClick()
{
    if (!m_weapons)
        return;
    if (m_locationBoxStale)
        drawLocationList();
    guard(*m_prompter, [this] {
        const int location = LocationFromName(ui->selLocation->currentText());
        if (!placeItem(*m_criticals, *m_weapons, selectedRow(), location, *m_catalog,
                       [this](const QString &message) {
                           m_prompter->message(Prompter::Icon::Error, applicationTitle(), message);
                       })) {
            m_prompter->message(Prompter::Icon::Error, applicationTitle(),
                                QStringLiteral("Please select a valid location first!"));
            return;
        }
        // The placement changed the items: the main window recalculates when
        // the dataset tells of it, as for any change of the design.
        if (m_design)
            m_design->noteChange(installedItemsChange());
    });
}
