#include "ui/misc/TfrmSysInfo.h"

#include "ui_TfrmSysInfo.h"

#include "ui/misc/SystemFacts.h"
#include "ui/widgets/GridKeys.h"

#include <QScreen>
#include <QShowEvent>
#include <QStyle>

TfrmSysInfo::TfrmSysInfo(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmSysInfo>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmSysInfo"));
    setFixedSize(378, 374);

    // The grid is exactly as tall as its rows, so no scroll bar takes part of
    // the width the two columns share.
    QTableWidget *grid = ui->StringGrid1;
    letTabLeaveGrid(grid);
    grid->setFixedHeight(grid->rowCount() * grid->verticalHeader()->defaultSectionSize() +
                         2 * grid->frameWidth());
    ui->BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

TfrmSysInfo::~TfrmSysInfo() = default;

void TfrmSysInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // The window is activated as it is shown; a spontaneous show (restoring it
    // from an icon) is no new opening and leaves the figures as they were.
    if (!event->spontaneous())
        FormActivate();
}

void TfrmSysInfo::FormActivate()
{
    QTableWidget *grid = ui->StringGrid1;
    const int half = grid->viewport()->width() / 2;
    grid->setColumnWidth(0, half);
    grid->setColumnWidth(1, half);
    const auto rows = sysInfoRows(readSystemFacts(), locale());
    grid->setRowCount(int(rows.size()));
    for (int row = 0; row < grid->rowCount(); ++row) {
        grid->setItem(row, 0, new QTableWidgetItem(rows[row].first));
        grid->setItem(row, 1, new QTableWidgetItem(rows[row].second));
    }
}

void TfrmSysInfo::BitBtn1Click()
{
    accept();
}
