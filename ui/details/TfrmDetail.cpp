#include "ui/details/TfrmDetail.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDetail::TfrmDetail(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDetail"));
    setWindowTitle(QStringLiteral("Details"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::hide);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(buttons);
    resize(480, 360);
}
