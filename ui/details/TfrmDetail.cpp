#include "ui/details/TfrmDetail.h"

#include "ui_TfrmDetail.h"

#include "ui/details/DamageChart.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/DBEdit.h"

#include <QCloseEvent>
#include <QIntValidator>
#include <QScreen>

#include <limits>

TfrmDetail::TfrmDetail(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmDetail>())
{
    installLabelAccessibility();
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmDetail"));
    // No title-bar buttons: "OK" is the way out, and Enter presses it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The form's size is the smallest; a larger window gives the chart room.
    setMinimumSize(428, 432);
    resize(428, 432);

    // The fixed positions are laid out for an 11-pixel font.
    QFont formFont = font();
    formFont.setPixelSize(11);
    setFont(formFont);

    // The modifiers are whole numbers, negative ones included; anything else
    // is refused as it is typed.
    for (DBEdit *edit : findChildren<DBEdit *>())
        edit->setValidator(new QIntValidator(std::numeric_limits<int>::min(),
                                             std::numeric_limits<int>::max(), edit));
    for (QWidget *widget : findChildren<QWidget *>()) {
        const QString hint = widget->property("hint").toString();
        if (!hint.isEmpty())
            widget->setToolTip(hint);
    }
    describeControls(this);
    connect(ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmDetail::~TfrmDetail() = default;

DamageChart *TfrmDetail::RDGraph() const
{
    return ui->RDGraph;
}

void TfrmDetail::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred the first time, unless it comes back where the last run left
    // it; from then on it opens where the user put it.
    const QScreen *screen = this->screen();
    if (screen && !testAttribute(Qt::WA_Moved))
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmDetail::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The groups keep their places at the top; the chart takes what is
    // below them, above "OK" along the bottom edge.
    const int okHeight = ui->cmdOK->height();
    ui->cmdOK->setGeometry(4, height() - okHeight - 2, width() - 8, okHeight);
    ui->RDGraph->setGeometry(4, 258, width() - 8, ui->cmdOK->y() - 2 - 258);
}

void TfrmDetail::closeEvent(QCloseEvent *event)
{
    // The window has no close button of its own, but window managers add one;
    // a close that did nothing would leave the user without a way out.
    if (isVisible())
        accept();
    event->accept();
}

void TfrmDetail::BeginDamageChart()
{
    ui->RDGraph->begin();
}

void TfrmDetail::AddDamagePoint(int range, int damage)
{
    ui->RDGraph->addPoint(range, damage);
}

void TfrmDetail::FinishDamageChart()
{
    ui->RDGraph->finish();
}
