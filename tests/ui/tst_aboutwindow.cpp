#include "model/ProgramIdentity.h"
#include "support/WindowFixture.h"
#include "ui/main/TfrmMain.h"
#include "ui/misc/TfrmAbout.h"
#include "ui/widgets/TColorButton.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Records the text a label has each time it paints.
class PaintedTexts : public QObject {
public:
    explicit PaintedTexts(QLabel *label) : m_label(label) { label->installEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_label && event->type() == QEvent::Paint)
            texts.append(m_label->text());
        return false;
    }

private:
    QLabel *m_label;
};

QLabel *label(QWidget &window, const QString &name)
{
    return window.findChild<QLabel *>(name);
}

TColorButton *okOf(QWidget &window)
{
    return window.findChild<TColorButton *>(u"ColorButton1"_s);
}

const QColor green(0x00, 0x80, 0x00);

// What a line paints on the black window. Text is smoothed against black, so
// every pixel it colours is a shade of one colour and the fully covered ones
// are the colour itself.
struct Ink {
    int pixels = 0;
    QColor brightest = Qt::black;
    // Coloured pixels that are no shade of the expected colour.
    int otherHue = 0;
};

Ink inkOf(const QImage &picture, const QRect &area, const QColor &colour)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int full = std::max({colour.red(), colour.green(), colour.blue()});
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int level = std::max({pixel.red(), pixel.green(), pixel.blue()});
            if (level == 0)
                continue;
            ++ink.pixels;
            if (level >
                std::max({ink.brightest.red(), ink.brightest.green(), ink.brightest.blue()}))
                ink.brightest = pixel;
            // Each channel the expected one scaled by the pixel's coverage,
            // give or take the rounding.
            const auto off = [&](int channel, int expected) {
                return qAbs(channel * full - expected * level) > 2 * full;
            };
            if (off(pixel.red(), colour.red()) || off(pixel.green(), colour.green()) ||
                off(pixel.blue(), colour.blue()))
                ++ink.otherHue;
        }
    }
    return ink;
}

} // namespace

// The real About window on the offscreen platform: its lines, the version
// that replaces the design-time text, and "&OK" as the only way out.
class tst_AboutWindow : public QObject {
    Q_OBJECT

private slots:
    void versionNeverShowsTheDesignTimeText();
    void blackWindowWithoutTitleBarButtons();
    void linesStackedAndCentred();
    void looksOfTheLines_data();
    void looksOfTheLines();
    void redLinesStayHidden();
    void okClosesEscapeDoesNot_data();
    void okClosesEscapeDoesNot();
    void helpMenuOpensItModally();
};

void tst_AboutWindow::versionNeverShowsTheDesignTimeText()
{
    TfrmAbout window;
    QLabel *version = label(window, u"lblVersion"_s);
    QVERIFY(version);
    QCOMPARE(version->text(), u"v2\u00df"_s);
    QCOMPARE(version->text(), programVersionText());

    PaintedTexts painted(version);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    version->repaint();
    QVERIFY(!painted.texts.isEmpty());
    QCOMPARE(painted.texts.filter(u"v1.0"_s), QStringList());
    QCOMPARE(version->text(), u"v2\u00df"_s);
}

void tst_AboutWindow::blackWindowWithoutTitleBarButtons()
{
    TfrmAbout window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), u"About Grenlow"_s);
    QCOMPARE(window.size(), QSize(269, 324));
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(window.palette().color(QPalette::Window), QColor(Qt::black));
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    for (const Qt::WindowType button :
         {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
          Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint})
        QVERIFY(!flags.testFlag(button));
    // Centred on its screen, give or take the rounding of centres and the frame.
    const QPoint offCentre =
        window.geometry().center() - window.screen()->availableGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 4, qPrintable(QString::number(offCentre.x())));
}

void tst_AboutWindow::linesStackedAndCentred()
{
    TfrmAbout window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(label(window, u"Label1"_s)->text(), u"Zentrovar"_s);
    QCOMPARE(label(window, u"Label8"_s)->text(), u"Design Mechs for Kalvoran,"_s);
    const QString game = label(window, u"Label9"_s)->text();
    QVERIFY2(game.startsWith(u"the "_s) && game.endsWith(u" boardgame simulator"_s) &&
                 game.contains(u'\u2122'),
             qPrintable(game));

    // Top to bottom without overlapping, each inside the window and centred
    // on it; the hidden red lines keep their places above the button.
    const QStringList order = {u"Label1"_s,  u"lblVersion"_s, u"Label8"_s, u"Label9"_s, u"Label2"_s,
                               u"Label3"_s,  u"Label4"_s,     u"Label5"_s, u"Label6"_s, u"Label7"_s,
                               u"Label10"_s, u"Label11"_s,    u"Label12"_s};
    QCOMPARE(window.findChildren<QLabel *>().size(), order.size());
    int bottom = -1;
    for (const QString &name : order) {
        const QLabel *line = label(window, name);
        QVERIFY2(line, qPrintable(name));
        QVERIFY2(!line->text().isEmpty(), qPrintable(name));
        QVERIFY2(line->geometry().top() > bottom, qPrintable(name));
        QVERIFY2(window.rect().contains(line->geometry()), qPrintable(name));
        QVERIFY2(qAbs(line->geometry().center().x() - window.width() / 2) <= 1, qPrintable(name));
        QCOMPARE(line->alignment(), Qt::AlignCenter);
        QVERIFY2(!line->autoFillBackground(), qPrintable(name));
        bottom = line->geometry().bottom();
    }
    const QRect ok = okOf(window)->geometry();
    QCOMPARE(okOf(window)->text(), u"&OK"_s);
    QCOMPARE(okOf(window)->faceColor(), green);
    QVERIFY(ok.top() > bottom);
    QVERIFY(window.rect().contains(ok));
    QVERIFY(qAbs(ok.center().x() - window.width() / 2) <= 1);
    QVERIFY(window.height() - ok.bottom() <= 20);
}

void tst_AboutWindow::looksOfTheLines_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("pixels");

    const QColor white(0xff, 0xff, 0xff);
    const QColor silver(0xc0, 0xc0, 0xc0);
    const QColor red(0xff, 0x00, 0x00);
    const auto row = [](const char *name, const QColor &colour, int pixels) {
        QTest::newRow(name) << QString::fromLatin1(name) << colour << pixels;
    };
    // The name and the version in large green type, the purpose in green, the
    // authors in white, the contact lines in silver small print, the thanks in red.
    row("Label1", green, 32);
    row("lblVersion", green, 32);
    row("Label8", green, 13);
    row("Label9", green, 13);
    row("Label2", white, 13);
    row("Label3", white, 13);
    row("Label4", silver, 12);
    row("Label5", silver, 12);
    row("Label6", silver, 12);
    row("Label7", silver, 12);
    row("Label10", red, 12);
    row("Label11", red, 12);
    row("Label12", red, 12);
}

void tst_AboutWindow::looksOfTheLines()
{
    QFETCH(QString, name);
    QFETCH(QColor, colour);
    QFETCH(int, pixels);

    TfrmAbout window;
    QLabel *line = label(window, name);
    QVERIFY(line);
    // The face actually chosen: a missing one falls back on a sans face of the
    // same size and weight, never on a symbol font.
    const QFontInfo face(line->font());
    QCOMPARE(face.pixelSize(), pixels);
    QVERIFY(face.bold());
    QVERIFY2(!face.family().contains(u"Symbol"_s) && face.family() != u"D050000L"_s,
             qPrintable(face.family()));

    // The colour as painted, not as the palette says: a style or a parent's
    // palette that won over it shows here. The red lines are shown for this.
    line->show();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const Ink ink = inkOf(window.grab().toImage(), line->geometry(), colour);
    QVERIFY2(ink.pixels > 0, "nothing painted");
    QCOMPARE(ink.brightest, colour);
    QCOMPARE(ink.otherHue, 0);
}

void tst_AboutWindow::redLinesStayHidden()
{
    TfrmAbout window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const std::pair<QString, QString> lines[] = {
        {u"Label10"_s, u"Special thanks to"_s},
        {u"Label11"_s, u"*The sprite artists*"_s},
        {u"Label12"_s, u"for the Sprite Graphics!"_s},
    };
    for (const auto &[name, text] : lines) {
        QCOMPARE(label(window, name)->text(), text);
        QVERIFY2(label(window, name)->isHidden(), qPrintable(name));
    }
}

void tst_AboutWindow::okClosesEscapeDoesNot_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("click") << false;
    QTest::newRow("Alt+O") << true;
}

void tst_AboutWindow::okClosesEscapeDoesNot()
{
    QFETCH(bool, byKey);

    TfrmAbout window;
    bool stayedOpen = false;
    QTimer::singleShot(0, &window, [&] {
        window.activateWindow();
        QTest::keyClick(&window, Qt::Key_Escape);
        QCoreApplication::processEvents();
        stayedOpen = window.isVisible();
        if (byKey) {
            QVERIFY(QTest::qWaitForWindowActive(&window));
            QTest::keyClick(&window, Qt::Key_O, Qt::AltModifier);
        } else {
            QTest::mouseClick(okOf(window), Qt::LeftButton);
        }
        // A shortcut clicks a moment later; a press that went nowhere must not
        // hang the test in the modal call.
        if (!QTest::qWaitFor([&] { return !window.isVisible(); }, 2000))
            window.done(-1);
    });
    const int result = window.exec();
    QVERIFY(stayedOpen);
    QCOMPARE(result, int(QDialog::Accepted));
}

void tst_AboutWindow::helpMenuOpensItModally()
{
    WindowFixture fixture;
    fixture.start();
    QAction *menuItem = fixture.main().findChild<QAction *>(u"About1"_s);
    QVERIFY(menuItem);

    QPointer<TfrmAbout> window;
    QTimer::singleShot(0, &fixture.main(), [&] {
        QWidget *modal = QApplication::activeModalWidget();
        window = qobject_cast<TfrmAbout *>(modal);
        if (window)
            QTest::mouseClick(okOf(*window), Qt::LeftButton);
        else if (modal)
            modal->close();
    });
    menuItem->trigger();
    // The menu item showed the window modally; "&OK" ended the call, which
    // released it.
    QVERIFY(window.isNull());
    QVERIFY(fixture.main().findChildren<TfrmAbout *>().isEmpty());
}

QTEST_MAIN(tst_AboutWindow)
#include "tst_aboutwindow.moc"
