#include "support/WindowFixture.h"
#include "ui/main/TfrmMain.h"
#include "ui/misc/TfrmHelp.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QPixmap>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the desktop's browser: what QDesktopServices was asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// A picture as the document keeps it once loaded, or as the file's bytes.
bool isPicture(const QVariant &data)
{
    if (data.typeId() == QMetaType::QPixmap)
        return !data.value<QPixmap>().isNull();
    if (data.typeId() == QMetaType::QImage)
        return !data.value<QImage>().isNull();
    return !QImage::fromData(data.toByteArray()).isNull();
}

// Every link and picture the guide holds, in document order.
void collect(const QTextDocument &document, QStringList &links, QStringList &pictures)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                pictures.append(format.toImageFormat().name());
            else if (format.isAnchor() && !links.contains(format.anchorHref()))
                links.append(format.anchorHref());
        }
    }
}

} // namespace

// The user's guide behind F1: it opens beside the main window, shows the
// guide compiled into the program, and nothing in it reaches outside.
class tst_HelpWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void f1OpensTheGuideBesideTheWindow();
    void everyLinkAndPictureOfTheGuideResolves();
    void linksStayInside_data();
    void linksStayInside();
    void picturesComeFromTheProgramOnly_data();
    void picturesComeFromTheProgramOnly();

private:
    std::unique_ptr<UrlRecorder> m_browser;
};

void tst_HelpWindow::init()
{
    m_browser = std::make_unique<UrlRecorder>();
    for (const QString &scheme : {u"http"_s, u"https"_s, u"mailto"_s, u"file"_s})
        QDesktopServices::setUrlHandler(scheme, m_browser.get(), "open");
}

void tst_HelpWindow::cleanup()
{
    for (const QString &scheme : {u"http"_s, u"https"_s, u"mailto"_s, u"file"_s})
        QDesktopServices::unsetUrlHandler(scheme);
    m_browser.reset();
}

void tst_HelpWindow::f1OpensTheGuideBesideTheWindow()
{
    WindowFixture fixture;
    fixture.start();
    TfrmMain &window = fixture.main();

    // First in the Help menu, where a newcomer looks, with its key shown.
    const QList<QAction *> help = window.findChild<QMenu *>(u"mnuHelp"_s)->actions();
    QVERIFY(!help.isEmpty());
    QCOMPARE(help.first()->text(), u"&Contents"_s);
    QCOMPARE(help.first()->shortcut(), QKeySequence(Qt::Key_F1));

    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F1);
    auto *guide = window.findChild<TfrmHelp *>();
    QVERIFY(guide);
    QTRY_VERIFY(guide->isVisible());
    // Beside the main window, not in front of it: the design stays workable.
    QVERIFY(!guide->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    const QString text = guide->browser()->toPlainText();
    for (const QString &part :
         {u"Zentrovar user's guide"_s, u"Dataset not in edit or insert mode."_s, u"Keyboard"_s,
          u"Ctrl+PgUp"_s, u"zentrovar check"_s})
        QVERIFY2(text.contains(part), qPrintable(part));

    // Closed and opened again, it is the same window, read where it was left.
    QScrollBar *scroll = guide->browser()->verticalScrollBar();
    scroll->setValue(scroll->maximum() / 2);
    const int place = scroll->value();
    guide->close();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F1);
    QCOMPARE(window.findChildren<TfrmHelp *>().size(), 1);
    QTRY_VERIFY(guide->isVisible());
    QCOMPARE(scroll->value(), place);
}

// The contents list and the pictures are what a guide edit breaks: a
// heading renamed without its link, a picture the program does not carry.
void tst_HelpWindow::everyLinkAndPictureOfTheGuideResolves()
{
    TfrmHelp guide;
    guide.show();
    QTextBrowser *browser = guide.browser();
    QStringList links;
    QStringList pictures;
    collect(*browser->document(), links, pictures);
    QVERIFY(links.size() >= 10);
    QVERIFY(!pictures.isEmpty());

    for (const QString &link : links) {
        QVERIFY2(link.startsWith(u'#'), qPrintable(link + u" leads out of the guide"_s));
        browser->moveCursor(QTextCursor::Start);
        guide.openLink(QUrl(link));
        const QTextBlock block = browser->textCursor().block();
        QVERIFY2(block.blockFormat().headingLevel() > 0 && block.blockNumber() > 0,
                 qPrintable(link + u" finds no heading"_s));
    }
    for (const QString &picture : pictures) {
        const QVariant data = browser->document()->resource(QTextDocument::ImageResource, picture);
        QVERIFY2(isPicture(data), qPrintable(picture + u" is not in the program"_s));
    }
    QVERIFY(m_browser->opened.isEmpty());
}

void tst_HelpWindow::linksStayInside_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<bool>("toTheDesktop");
    QTest::newRow("a section") << u"#keyboard"_s << u"Keyboard"_s << false;
    QTest::newRow("a section with punctuation")
        << u"#placing-items-the-criticals-window"_s << u"Placing items: the Criticals window"_s
        << false;
    QTest::newRow("no such section") << u"#nowhere"_s << QString() << false;
    QTest::newRow("a web page") << u"https://zentrovar.example.org/"_s << QString() << true;
    QTest::newRow("a local file") << u"file:///etc/hostname"_s << QString() << false;
    QTest::newRow("another document") << u"rules.md"_s << QString() << false;
}

void tst_HelpWindow::linksStayInside()
{
    QFETCH(QString, link);
    QFETCH(QString, heading);
    QFETCH(bool, toTheDesktop);
    TfrmHelp guide;
    guide.show();
    QTextBrowser *browser = guide.browser();
    const QString text = browser->toPlainText();

    emit browser->anchorClicked(QUrl(link));
    // The guide stays shown whatever was clicked.
    QCOMPARE(browser->toPlainText(), text);
    QCOMPARE(browser->source(), QUrl());
    QCOMPARE(m_browser->opened, toTheDesktop ? QList<QUrl>{QUrl(link)} : QList<QUrl>());
    if (heading.isEmpty()) {
        QCOMPARE(browser->textCursor().position(), 0);
        return;
    }
    const QTextBlock block = browser->textCursor().block();
    QCOMPARE(block.text(), heading);
    QVERIFY(block.blockFormat().headingLevel() > 0);
    // The heading is scrolled to the top (as far as the guide goes on below
    // it), not merely into view.
    const QRect place = browser->cursorRect();
    const QScrollBar *scroll = browser->verticalScrollBar();
    QVERIFY2(place.top() >= 0 && place.bottom() < browser->viewport()->height(),
             qPrintable(QString::number(place.top())));
    QVERIFY2(place.top() < 20 || scroll->value() == scroll->maximum(),
             qPrintable(QString::number(place.top())));
}

void tst_HelpWindow::picturesComeFromTheProgramOnly_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("loads");
    QTest::newRow("the guide's own") << u"main-window.png"_s << true;
    QTest::newRow("the guide's own, in full") << u"qrc:/guide/details-window.png"_s << true;
    QTest::newRow("a file on the disk") << u"%url"_s << false;
    QTest::newRow("a path on the disk") << u"%path"_s << false;
    QTest::newRow("the network") << u"https://zentrovar.example.org/picture.png"_s << false;
}

void tst_HelpWindow::picturesComeFromTheProgramOnly()
{
    QFETCH(QString, picture);
    QFETCH(bool, loads);
    QTemporaryFile file;
    QVERIFY(file.open());
    QImage(4, 4, QImage::Format_RGB32).save(&file, "PNG");
    file.close();
    picture.replace(u"%url"_s, QUrl::fromLocalFile(file.fileName()).toString());
    picture.replace(u"%path"_s, file.fileName());

    // Asked the way the document asks when it meets the picture in the guide.
    TfrmHelp guide;
    const QVariant data =
        guide.browser()->document()->resource(QTextDocument::ImageResource, QUrl(picture));
    QCOMPARE(isPicture(data), loads);
}

QTEST_MAIN(tst_HelpWindow)
#include "tst_helpwindow.moc"
