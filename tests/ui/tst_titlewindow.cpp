#include "model/ProgramIdentity.h"
#include "ui/misc/TfrmTitle.h"
#include "ui/widgets/TDisplay.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The title splash: the marquee's windows through the welcome text, cells
// that are missing, and the way out.
class tst_TitleWindow : public QObject {
    Q_OBJECT

private slots:
    void marqueeWindow_data();
    void marqueeWindow();
    void missingCellIsSkipped();
    void startStopsTheTimerThenCloses();
    void versionAndFirstTick();

private:
    static QString cells(const TfrmTitle &title)
    {
        QString shown;
        for (int i = 1; i <= 15; ++i) {
            const auto *cell = title.findChild<TDisplay *>(u"Display%1"_s.arg(i));
            shown += cell ? cell->character() : u'#';
        }
        return shown;
    }
};

void tst_TitleWindow::marqueeWindow_data()
{
    const qsizetype length = TfrmTitle::welcomeText().size();
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("shown");
    // Character 1 is never shown: the first tick shows characters 2 to 16.
    QTest::newRow("first tick") << 1 << QString(14, u' ') + u'H';
    QTest::newRow("second tick") << 2 << QString(13, u' ') + u"Hi"_s;
    QTest::newRow("last window: the trailing spaces") << int(length - 15) << QString(15, u' ');
    QTest::newRow("wrapped") << int(length - 14) << QString(14, u' ') + u'H';
}

void tst_TitleWindow::marqueeWindow()
{
    QFETCH(int, ticks);
    QFETCH(QString, shown);
    TfrmTitle title;
    QCOMPARE(title.MarqueePos(), 1);
    QCOMPARE(cells(title), QString(15, u' '));
    for (int tick = 0; tick < ticks; ++tick)
        title.ScrollMarquee();
    QCOMPARE(cells(title), shown);
}

void tst_TitleWindow::missingCellIsSkipped()
{
    TfrmTitle title;
    delete title.findChild<TDisplay *>(u"Display7"_s);
    // Something else by a cell's name is no cell either.
    delete title.findChild<TDisplay *>(u"Display8"_s);
    title.findChild<QLabel *>(u"lblCaution"_s)->setObjectName(u"Display8"_s);
    title.ScrollMarquee();
    QCOMPARE(cells(title), QString(6, u' ') + u"##"_s + QString(6, u' ') + u'H');
    QCOMPARE(title.findChild<QLabel *>(u"Display8"_s)->text(), u"Caution: Beta version!"_s);
}

void tst_TitleWindow::startStopsTheTimerThenCloses()
{
    TfrmTitle title;
    title.show();
    QVERIFY(title.SuperTimer1().isActive());
    QCOMPARE(title.SuperTimer1().interval(), 100);
    bool runningWhenClosed = true;
    connect(&title, &QDialog::finished, this,
            [&] { runningWhenClosed = title.SuperTimer1().isActive(); });
    QTest::mouseClick(title.findChild<QAbstractButton *>(u"ColorButton1"_s), Qt::LeftButton);
    QVERIFY(!runningWhenClosed);
    QVERIFY(!title.isVisible());
}

void tst_TitleWindow::versionAndFirstTick()
{
    TfrmTitle title;
    QCOMPARE(title.findChild<QLabel *>(u"lblVersion"_s)->text(), programVersionText());
    QCOMPARE(title.windowTitle(), u"Kalvoran : Zentrovar"_s);
    // Read what the first tick shows as it happens: on a loaded machine later
    // ticks can pass before a poll looks, and the marquee moves on.
    QString afterFirstTick;
    connect(&title.SuperTimer1(), &QTimer::timeout, this, [&] {
        if (afterFirstTick.isEmpty())
            afterFirstTick = cells(title);
    });
    title.show();
    // Until the first tick every cell shows a space; the tick comes by itself.
    QCOMPARE(cells(title), QString(15, u' '));
    QTRY_VERIFY_WITH_TIMEOUT(!afterFirstTick.isEmpty(), 30000);
    QCOMPARE(afterFirstTick, QString(14, u' ') + u'H');
}

QTEST_MAIN(tst_TitleWindow)
#include "tst_titlewindow.moc"
