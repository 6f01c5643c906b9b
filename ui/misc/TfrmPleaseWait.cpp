/*
 * Shows a frameless notice on top of other windows and takes it away while a dialog is open.
 * showNow marks the notice as wanted and draws it; the application-wide event filter then records
 * each dialog window shown while it is wanted and hides the notice. When a dialog is hidden or
 * destroyed, comeBack cleans the list and shows the notice again once the list is empty.
 */
#include "ui/misc/TfrmPleaseWait.h"

#include "ui/widgets/ColourContrast.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TfrmPleaseWait::TfrmPleaseWait(QWidget *parent)
    : QFrame(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmPleaseWait"));
    setWindowTitle(QStringLiteral("Kalvoran"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setFixedSize(493, 41);

    auto *label = new QLabel(QStringLiteral("Reading Database, please wait..."), this);
    label->setObjectName(QStringLiteral("lblPleaseWait"));
    label->setAlignment(Qt::AlignCenter);
    // A narrow display face; where it is missing, fontconfig must not fall
    // back on a symbol font, so name plain sans faces after it.
    QFont font;
    font.setFamilies({QStringLiteral("Impact"), QStringLiteral("Nimbus Sans Narrow"),
                      QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(35);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText,
                     readableOn(Qt::darkGreen, palette.color(QPalette::Window)));
    label->setPalette(palette);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->addWidget(label);

    // Removed again with the notice.
    qApp->installEventFilter(this);
}

void TfrmPleaseWait::showNow()
{
    m_wanted = true;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    // Draws during this call; update() would wait for the event loop, which a caller busy loading
    // may not reach for a while.
    repaint();
}

bool TfrmPleaseWait::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
        return false;
    auto *dialog = qobject_cast<QDialog *>(watched);
    // Dialogs embedded in another widget are ignored, and so is the notice itself, being a QFrame,
    // so its own show and hide do not feed back into the list.
    if (!dialog || !dialog->isWindow())
        return false;
    if (event->type() == QEvent::Show) {
        if (m_wanted && !m_stepsAsideFor.contains(dialog)) {
            m_stepsAsideFor.append(dialog);
            // A dialog deleted while shown sends no hide event.
            connect(dialog, &QObject::destroyed, this, &TfrmPleaseWait::comeBack,
                    Qt::UniqueConnection);
        }
        if (!m_stepsAsideFor.isEmpty())
            hide();
    } else {
        // Taken out explicitly, so the result does not depend on whether the dialog already counts
        // as hidden when this event arrives.
        m_stepsAsideFor.removeAll(dialog);
        comeBack();
    }
    return false;
}

void TfrmPleaseWait::comeBack()
{
    // A destroyed dialog reads as null through its QPointer. With one dialog opened over another,
    // closing the upper one leaves the lower in the list and the notice stays hidden until that
    // closes too.
    m_stepsAsideFor.removeIf(
        [](const QPointer<QDialog> &dialog) { return !dialog || !dialog->isVisible(); });
    if (m_wanted && m_stepsAsideFor.isEmpty() && !isVisible())
        showNow();
}
