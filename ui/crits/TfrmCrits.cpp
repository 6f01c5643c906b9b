#include "ui/crits/TfrmCrits.h"

#include "ui_TfrmCrits.h"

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
#include <QScreen>

namespace {

const QColor olive(0x80, 0x80, 0x00);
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

} // namespace

TfrmCrits::TfrmCrits(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmCrits>())
{
    installLabelAccessibility();
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmCrits"));
    // No title-bar buttons: "OK" is the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(771, 601);

    // The labels are laid out for the 8-point window font.
    QFont labelFont = font();
    labelFont.setPixelSize(11);
    for (QLabel *label : ui->imgMech->parentWidget()->findChildren<QLabel *>()) {
        label->setFont(labelFont);
        label->setToolTip(label->property("hint").toString());
        setTextColour(label, label->property("slotColour").toString() == u"olive" ? olive : blue);
    }
    for (QLabel *side : {ui->lblLeftSide, ui->lblRightSide}) {
        QFont sideFont = side->font();
        sideFont.setPixelSize(16);
        sideFont.setBold(true);
        side->setFont(sideFont);
        setTextColour(side, Qt::black);
    }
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
}

TfrmCrits::~TfrmCrits() = default;

void TfrmCrits::attach(Dataset &design, WeaponList &weapons, CriticalSlots &criticals,
                       const EquipmentCatalog &catalog, Prompter &prompter)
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
    FillLocationList();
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
    if (label->text() != slot.content)
        label->setText(slot.content);
    setTextColour(label, slot.colour == SlotColour::Olive ? olive : blue);
    label->setProperty("hint", slot.hint);
    label->setToolTip(toolTipText(slot.hint));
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
    if (const QScreen *screen = this->screen())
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
    // placed). Loading a design selects each of its items in turn, so a hidden
    // window fills the box itself once, when it is shown.
    m_locations.clear();
    if (m_weapons)
        m_locations = locationsWithRoom(*m_criticals, *m_weapons, selectedRow(), *m_catalog);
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
