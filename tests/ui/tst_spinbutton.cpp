#include "ui/widgets/TSpinButton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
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
};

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

    QElapsedTimer held;
    QTest::mousePress(spin.upButton(), Qt::LeftButton);
    held.start();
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

QTEST_MAIN(tst_SpinButton)
#include "tst_spinbutton.moc"
