/*
 * Shows a Markdown guide from the program's resources in a text browser. The constructor loads the
 * text and routes link clicks to openLink, which passes web and mail links to the desktop and
 * section links to showSection. That finds the heading by working out an anchor from each
 * heading's text, so no anchors are stored. Pictures are requested through GuideBrowser, which
 * answers from the resources only.
 */
#include "ui/misc/TfrmHelp.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// The closing slash matters: without it, resolving a relative name would replace "guide" instead
// of going below it.
const QString guideFolder = QStringLiteral("qrc:/guide/");

// A browser that loads nothing from outside the program's resources: a file
// or network image the guide might name someday shows as missing instead.
class GuideBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl &name) override
    {
        // A relative name lands under the guide folder, while a name with its own scheme, such as
        // file or https, comes back unchanged and fails the test below.
        const QUrl url = QUrl(guideFolder).resolved(name);
        if (url.scheme() == u"qrc")
            return QTextBrowser::loadResource(type, url);
        // An empty value rather than none: with none the document would try
        // the file itself.
        return QByteArray();
    }
};

// Other characters vanish but each space becomes a hyphen, so "Load & Save" gives "load--save".
// Repeated headings get the same anchor, and showSection stops at the first.
QString sectionAnchor(const QString &heading)
{
    QString anchor;
    for (const QChar c : heading.toLower()) {
        if (c.isLetterOrNumber() || c == u'-' || c == u'_')
            anchor += c;
        else if (c == u' ')
            anchor += u'-';
    }
    return anchor;
}

} // namespace

TfrmHelp::TfrmHelp(QWidget *parent) : QDialog(parent), m_browser(new GuideBrowser(this))
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Zentrovar user's guide"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setModal(false);

    m_browser->setObjectName(QStringLiteral("txtGuide"));
    m_browser->setAccessibleName(QStringLiteral("User's guide"));
    // Otherwise the browser would follow links itself and replace the guide; anchorClicked is
    // still sent.
    m_browser->setOpenLinks(false);
    m_browser->document()->setBaseUrl(QUrl(guideFolder));
    QFile guide(QStringLiteral(":/guide/guide.md"));
    // If the resource cannot be opened, the window still appears, with an empty page.
    if (guide.open(QIODevice::ReadOnly))
        m_browser->setMarkdown(QString::fromUtf8(guide.readAll()));
    connect(m_browser, &QTextBrowser::anchorClicked, this,
            [this](const QUrl &link) { openLink(link); });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setAccessibleName(QStringLiteral("Help window buttons"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    layout->addWidget(buttons);
    // The guide's pictures of the windows are 800 pixels wide.
    resize(860, 640);
}

void TfrmHelp::openLink(const QUrl &link)
{
    const QString scheme = link.scheme();
    if (scheme == u"https" || scheme == u"http" || scheme == u"mailto") {
        QDesktopServices::openUrl(link);
        return;
    }
    // Accepts only a bare "#section"; a link that names another file does nothing.
    if (link.isRelative() && link.path().isEmpty() && link.hasFragment())
        showSection(link.fragment());
}

void TfrmHelp::showSection(const QString &anchor)
{
    QTextDocument *document = m_browser->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0 && sectionAnchor(block.text()) == anchor) {
            // The cursor follows, so the keyboard goes on reading from there.
            m_browser->setTextCursor(QTextCursor(block));
            const QRectF place = document->documentLayout()->blockBoundingRect(block);
            // Set after the cursor, since setTextCursor may scroll by itself. The scroll bar
            // limits the value, so a heading near the end may stop short of the top.
            m_browser->verticalScrollBar()->setValue(int(place.top()));
            return;
        }
    }
}
