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
    setFixedSize(428, 432);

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
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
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
