#include "ui/misc/TfrmSysInfo.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QThread>
#include <QVBoxLayout>

TfrmSysInfo::TfrmSysInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSysInfo"));
    setWindowTitle(QStringLiteral("System Info"));
    auto *facts = new QFormLayout;
    facts->addRow(QStringLiteral("Operating system"),
                  new QLabel(QSysInfo::prettyProductName(), this));
    facts->addRow(QStringLiteral("Computer"), new QLabel(QSysInfo::machineHostName(), this));
    facts->addRow(QStringLiteral("Processor"),
                  new QLabel(QSysInfo::currentCpuArchitecture(), this));
    facts->addRow(QStringLiteral("Processors"),
                  new QLabel(QString::number(QThread::idealThreadCount()), this));
    facts->addRow(QStringLiteral("Working folder"), new QLabel(QDir::currentPath(), this));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(facts);
    layout->addWidget(buttons);
}
