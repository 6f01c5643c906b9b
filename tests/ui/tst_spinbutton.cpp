#include "ui/widgets/TSpinButton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The spin button is clicked and held the way a user does it, on a shown widget.
class tst_SpinButton : public QObject {
    Q_OBJECT

private slots:
    void spinButtonClickIsOneEvent_data();
    void spinButtonClickIsOneEvent();
    void spinButtonRepeatsWhileHeld();
    void tabReachesItAndKeysStep_data();
    void tabReachesItAndKeysStep();
    void focusFrameShows_data();
    void focusFrameShows();
};

namespace {

// An edit box and a spin button, shown and active, the edit box with the focus.
struct Window {
    QWidget widget;
    QLineEdit *edit = new QLineEdit(&widget);
    TSpinButton *spin = new TSpinButton(&widget);

    Window()
    {
        auto *layout = new QVBoxLayout(&widget);
        spin->setFixedSize(15, 20);
        layout->addWidget(edit);
        layout->addWidget(spin);
        widget.show();
        widget.activateWindow();
    }
};

} // namespace

void tst_SpinButton::spinButtonClickIsOneEvent_data()
{
    QTest::addColumn<bool>("up");
    QTest::newRow("up") << true;
    QTest::newRow("down") << false;
}

void tst_SpinButton::spinButtonClickIsOneEvent()
{
    QFETCH(bool, up);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit(&window);
    auto *spin = new TSpinButton(&window);
    spin->setFixedSize(15, 20);
    layout->addWidget(edit);
    layout->addWidget(spin);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();

    QSignalSpy ups(spin, &TSpinButton::upClick);
    QSignalSpy downs(spin, &TSpinButton::downClick);
    QTest::mouseClick(up ? spin->upButton() : spin->downButton(), Qt::LeftButton);
    QCOMPARE(ups.size(), up ? 1 : 0);
    QCOMPARE(downs.size(), up ? 0 : 1);
    // Stepping a value leaves the cursor where it was.
    QCOMPARE(QApplication::focusWidget(), edit);
}

void tst_SpinButton::spinButtonRepeatsWhileHeld()
{
    TSpinButton spin;
    spin.resize(15, 20);
    spin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&spin));
    QSignalSpy ups(&spin, &TSpinButton::upClick);

    // The clock starts before the press: the button's repeat timer starts
    // inside it, and a press slowed down by a busy machine would otherwise
    // put the button's clock ahead of ours and count one repeat too many.
    QElapsedTimer held;
    held.start();
    QTest::mousePress(spin.upButton(), Qt::LeftButton);
    QTest::qWait(350);
    // Nothing repeats before 400 ms (a loaded machine may wait longer than asked).
    if (held.elapsed() < 380)
        QCOMPARE(ups.size(), 0);
    QTest::qWait(300);
    QTest::mouseRelease(spin.upButton(), Qt::LeftButton);
    const qint64 elapsed = held.elapsed();

    // Repeats at about 400, 500 and 600 ms, then the release itself. Coarse
    // timers may fire up to 5 % early, and any amount late.
    QVERIFY2(ups.size() > 1, qPrintable(QString::number(ups.size())));
    QVERIFY2(ups.size() <= 2 + (elapsed - 380) / 95,
             qPrintable(u"%1 in %2 ms"_s.arg(ups.size()).arg(elapsed)));
}

// Tab reaches the control, and then each press of Up or Down, a held key's
// repeats included, is one event of that arrow; other keys are not its own.
void tst_SpinButton::tabReachesItAndKeysStep_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("ups");
    QTest::addColumn<int>("downs");

    QTest::newRow("Up") << Qt::Key_Up << Qt::KeyboardModifiers() << 3 << 0;
    QTest::newRow("Down") << Qt::Key_Down << Qt::KeyboardModifiers() << 0 << 3;
    QTest::newRow("keypad Up") << Qt::Key_Up << Qt::KeyboardModifiers(Qt::KeypadModifier) << 3 << 0;
    QTest::newRow("Ctrl+Down") << Qt::Key_Down << Qt::KeyboardModifiers(Qt::ControlModifier) << 0
                               << 0;
    QTest::newRow("Page Up") << Qt::Key_PageUp << Qt::KeyboardModifiers() << 0 << 0;
}

void tst_SpinButton::tabReachesItAndKeysStep()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, ups);
    QFETCH(int, downs);

    Window window;
    QVERIFY(QTest::qWaitForWindowActive(&window.widget));
    window.edit->setFocus();
    QTest::keyClick(window.edit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.spin);

    QSignalSpy upSpy(window.spin, &TSpinButton::upClick);
    QSignalSpy downSpy(window.spin, &TSpinButton::downClick);
    // One press, then two repeats of a held key.
    for (bool autoRepeat : {false, true, true}) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(window.spin, &press);
    }
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(window.spin, &release);
    QCOMPARE(upSpy.size(), ups);
    QCOMPARE(downSpy.size(), downs);
}

// With the focus the control wears a frame in the highlight colour round both
// arrows, under every style; without it, none.
void tst_SpinButton::focusFrameShows_data()
{
    QTest::addColumn<QString>("style");
    QTest::newRow("default") << QString();
    for (const QString &style : QStyleFactory::keys())
        QTest::addRow("%s", qPrintable(style)) << style;
}

void tst_SpinButton::focusFrameShows()
{
    QFETCH(QString, style);

    const QString before = QApplication::style()->name();
    if (!style.isEmpty())
        QApplication::setStyle(style);
    Window window;
    QVERIFY(QTest::qWaitForWindowActive(&window.widget));
    const QColor highlight = window.spin->palette().color(QPalette::Highlight);
    // Left and right edges at the middle of each arrow, top and bottom edges.
    const int w = window.spin->width();
    const int h = window.spin->height();
    const QList<QPoint> edges{{0, h / 4},         {w - 1, h / 4}, {0, 3 * h / 4},
                              {w - 1, 3 * h / 4}, {w / 2, 0},     {w / 2, h - 1}};
    const auto framed = [&] {
        const QImage image = window.spin->grab().toImage();
        for (const QPoint &edge : edges) {
            if (image.pixelColor(edge) != highlight)
                return false;
        }
        return true;
    };

    window.edit->setFocus(Qt::TabFocusReason);
    const bool framedWithout = framed();
    window.spin->setFocus(Qt::TabFocusReason);
    const bool framedWith = framed();
    QApplication::setStyle(before);
    QVERIFY(!framedWithout);
    QVERIFY(framedWith);
}

QTEST_MAIN(tst_SpinButton)
#include "tst_spinbutton.moc"
