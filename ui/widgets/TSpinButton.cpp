#include "ui/widgets/TSpinButton.h"

#include <QKeyEvent>
#include <QPainter>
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
    // Tab only: a click on an arrow must not take the focus from the editor
    // the user is typing in.
    setFocusPolicy(Qt::TabFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up, 1);
    layout->addWidget(m_down, 1);
    // The arrows cover the whole control, so the focus frame is drawn over them.
    m_up->installEventFilter(this);
    m_down->installEventFilter(this);

    connect(m_up, &QToolButton::clicked, this, &TSpinButton::upClick);
    connect(m_down, &QToolButton::clicked, this, &TSpinButton::downClick);
}

void TSpinButton::keyPressEvent(QKeyEvent *event)
{
    // An arrow key stands for a click on its arrow: a held key repeats as a
    // held arrow does, each repeat one step.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && event->key() == Qt::Key_Up) {
        emit upClick();
        return;
    }
    if (plain && event->key() == Qt::Key_Down) {
        emit downClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TSpinButton::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    m_up->update();
    m_down->update();
}

void TSpinButton::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_up->update();
    m_down->update();
}

bool TSpinButton::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QToolButton *>(watched);
    if (event->type() != QEvent::Paint || !button || !hasFocus())
        return QWidget::eventFilter(watched, event);
    // The arrow paints itself first, then its share of the frame on top.
    static_cast<QObject *>(button)->event(event);
    paintFocusFrame(button);
    return true;
}

void TSpinButton::paintFocusFrame(QToolButton *button)
{
    // Drawn in the highlight colour rather than by the style: some styles draw
    // no focus rectangle on a control this small, or only a faint one.
    QPainter painter(button);
    const QRect frame(button->mapFrom(this, QPoint(0, 0)), size());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(frame).adjusted(1, 1, -1, -1));
}
