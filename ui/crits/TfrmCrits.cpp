#include "ui/crits/TfrmCrits.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCrits::TfrmCrits(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCrits"));
    setWindowTitle(QStringLiteral("Criticals"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::hide);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(buttons);
    resize(640, 480);
}
