#include "ui/widgets/TSpinButton.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *makeArrowButton(QWidget *parent, Qt::ArrowType arrow, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(400);
    button->setAutoRepeatInterval(100);
    button->setFocusPolicy(Qt::NoFocus);
    // The control is often narrower and lower than a tool button likes to be.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return button;
}

} // namespace

void TSpinButton::setAccessibleStem(const QString &stem)
{
    m_stem = stem;
    setAccessibleName(stem);
    m_up->setAccessibleName(stem + QStringLiteral(" up"));
    m_down->setAccessibleName(stem + QStringLiteral(" down"));
}

TSpinButton::TSpinButton(QWidget *parent)
    : QWidget(parent), m_up(makeArrowButton(this, Qt::UpArrow, QStringLiteral("btnUp"))),
      m_down(makeArrowButton(this, Qt::DownArrow, QStringLiteral("btnDown")))
{
    setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up, 1);
    layout->addWidget(m_down, 1);

    connect(m_up, &QToolButton::clicked, this, &TSpinButton::upClick);
    connect(m_down, &QToolButton::clicked, this, &TSpinButton::downClick);
}
