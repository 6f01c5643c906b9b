/*
 * Measures the contrast of coloured texts on the real windows under two palettes. One test pins
 * contrastRatio to known values and holds readableOn to the readableContrast threshold; the other
 * applies that threshold to the windows. It sets the palette, loads a design that breaks its
 * limits, then reads colours from the main window, the damage chart, the Criticals window and the
 * reading notice. Each data row gets a fresh fixture from init(), and cleanup() puts back the
 * palette saved by initTestCase().
 */
#include "store/Dataset.h"
#include "support/WindowFixture.h"
#include "ui/crits/MechPicture.h"
#include "ui/crits/TfrmCrits.h"
#include "ui/details/DamageChart.h"
#include "ui/details/TfrmDetail.h"
#include "ui/main/TfrmMain.h"
#include "ui/misc/TfrmPleaseWait.h"
#include "ui/widgets/ColourContrast.h"

#include <QApplication>
#include <QChart>
#include <QLabel>
#include <QLineSeries>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QValueAxis>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A dark scheme as a desktop's dark theme sets one.
QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x23, 0x23, 0x23);
    // Set without a colour group, a colour goes to the active, inactive and disabled groups alike,
    // so a window without the focus reads the same.
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Dark, base);
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    return palette;
}

QString ratioText(const QColor &text, const QColor &background)
{
    // The two names fill %1 and %2 in one call and the ratio then takes %3, so black on white
    // gives "#000000 on #ffffff: 21.00:1".
    return u"%1 on %2: %3:1"_s.arg(text.name(), background.name())
        .arg(contrastRatio(text, background), 0, 'f', 2);
}

} // namespace

// Every coloured text of the windows against its own background, and the
// chart's staircase against its plot, under a light and a dark palette.
class tst_Contrast : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void ratioMatchesTheGuidelines_data();
    void ratioMatchesTheGuidelines();
    void colouredTextsRead_data();
    void colouredTextsRead();

private:
    std::unique_ptr<WindowFixture> m_fixture;
    QPalette m_light;
};

void tst_Contrast::initTestCase()
{
    // A fixed style keeps the colours from depending on the desktop's own style; it must be set
    // before its standard palette is read.
    QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
    m_light = QApplication::style()->standardPalette();
}

void tst_Contrast::init()
{
    m_fixture = std::make_unique<WindowFixture>();
}

void tst_Contrast::cleanup()
{
    // The fixture goes first, so nothing it owns has to follow the palette change. This runs after
    // a failed row too, which keeps the dark palette out of later rows.
    m_fixture.reset();
    QApplication::setPalette(m_light);
}

void tst_Contrast::ratioMatchesTheGuidelines_data()
{
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("second");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("same colour") << QColor(0x80, 0x20, 0x40) << QColor(0x80, 0x20, 0x40) << 1.0;
    QTest::newRow("order does not matter") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    // Pure red has a relative luminance of 0.2126, so (1 + 0.05) / (0.2126 + 0.05) gives 3.998.
    QTest::newRow("pure red on white") << QColor(Qt::red) << QColor(Qt::white) << 3.998;
    QTest::newRow("mid grey on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
}

void tst_Contrast::ratioMatchesTheGuidelines()
{
    QFETCH(QColor, first);
    QFETCH(QColor, second);
    QFETCH(double, ratio);
    QVERIFY2(std::abs(contrastRatio(first, second) - ratio) < 0.01,
             qPrintable(ratioText(first, second)));
    // What readableOn makes of a colour always reads, on light and dark alike.
    for (const QColor &background : {second, first}) {
        // On the second pass the background is the colour itself, a ratio of 1, so readableOn has
        // to return a different colour to succeed.
        const QColor made = readableOn(first, background);
        QVERIFY2(contrastRatio(made, background) >= readableContrast,
                 qPrintable(ratioText(made, background)));
    }
}

void tst_Contrast::colouredTextsRead_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light palette") << false;
    QTest::newRow("dark palette") << true;
}

void tst_Contrast::colouredTextsRead()
{
    QFETCH(bool, dark);
    if (dark)
        QApplication::setPalette(darkPalette());
    // Over its cap on three locations, and far over weight.
    m_fixture->addDesign(u"Overdone"_s,
                         u"MaxTonnage=75 InternalH=3 InternalCT=23 InternalT=16 InternalA=12 "
                         u"InternalL=16 Walking=4 Engine=300 HS=500 ArmorLA=30 ArmorLT=20 "
                         u"ArmorLTr=13"_s);
    m_fixture->start();
    m_fixture->showDesign(u"Overdone"_s);
    TfrmMain &main = m_fixture->main();
    main.show();

    QStringList failures;
    // Collects instead of failing at once, so one run names each unreadable text. A ratio equal to
    // the wanted one passes.
    const auto check = [&failures](const QString &what, const QColor &text,
                                   const QColor &background, double wanted) {
        if (contrastRatio(text, background) < wanted)
            failures.append(what + u": "_s + ratioText(text, background));
    };

    // The red marks, and the labels beside them that are not marked.
    int marked = 0;
    for (const char *name :
         {"lblArmorLA", "lblArmorLT", "lblArmorLTr", "lblWeightAvailable", "lblArmorRA"}) {
        auto *label = main.findChild<QLabel *>(QString::fromLatin1(name));
        QVERIFY2(label, name);
        // A label without the property yields an invalid QVariant, which counts as not marked.
        marked += label->property("broken").toBool() ? 1 : 0;
        check(QString::fromLatin1(name), label->palette().color(QPalette::WindowText),
              label->parentWidget()->palette().color(QPalette::Window), readableContrast);
    }
    // Without this count the test could pass on plain, unmarked labels and never measure the red.
    QCOMPARE(marked, 4);

    // The chart: its labels on the chart, its staircase on the plot.
    DamageChart *chart = m_fixture->detail().RDGraph();
    const QColor chartBackground = chart->chart()->backgroundBrush().color();
    const QColor plot = chart->chart()->plotAreaBackgroundBrush().color();
    check(u"chart title"_s, chart->chart()->titleBrush().color(), chartBackground,
          readableContrast);
    check(u"axis labels"_s, chart->axisY()->labelsColor(), chartBackground, readableContrast);
    check(u"staircase"_s, chart->series()->pen().color(), plot, readableContrast);

    // The Criticals labels on the body picture they sit over.
    TfrmCrits &crits = m_fixture->crits();
    crits.show();
    const QImage picture = crits.findChild<MechPicture *>()->grab().toImage();
    for (const TfrmCrits::LabelPlace &place : crits.slotLabelRects()) {
        // Samples one pixel inside the label's corner: a label at (96, 20) is judged by the
        // picture's pixel at (97, 21).
        const QColor under = picture.pixelColor(place.rect.topLeft() + QPoint(1, 1));
        check(place.label->objectName(), place.label->palette().color(QPalette::WindowText), under,
              readableContrast);
    }

    // The notice shown while the database is read.
    TfrmPleaseWait notice;
    const QLabel *words = notice.findChild<QLabel *>();
    QVERIFY(words);
    // Palettes can be read without showing the notice, so it is only constructed here.
    check(u"Reading Database"_s, words->palette().color(QPalette::WindowText),
          notice.palette().color(QPalette::Window), readableContrast);

    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u"; "_s)));
}

// The moc include below is needed because the Q_OBJECT class is declared in a source file, not in
// a header.
QTEST_MAIN(tst_Contrast)
#include "tst_contrast.moc"
