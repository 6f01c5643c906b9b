#include "ui/misc/TfrmTitle.h"

#include "store/SimulatorConfig.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTitle::TfrmTitle(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTitle"));
    setWindowTitle(QStringLiteral("Zentrovar"));

    auto *title = new QLabel(QStringLiteral("Zentrovar"), this);
    QFont font = title->font();
    font.setPixelSize(40);
    font.setBold(true);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);

    auto *version = new QLabel(programVersionText(), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setAlignment(Qt::AlignCenter);

    auto *start = new QPushButton(QStringLiteral("Start"), this);
    start->setObjectName(QStringLiteral("cmdStart"));
    start->setDefault(true);
    connect(start, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(version);
    layout->addWidget(start, 0, Qt::AlignHCenter);
}
