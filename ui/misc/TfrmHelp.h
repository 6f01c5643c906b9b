#pragma once

#include <QDialog>

class QTextBrowser;
class QUrl;

// "Help" -> "&Contents" (F1): the user's guide, docs/guide.md compiled into
// the program, so an uninstalled build has it too. The window stays beside
// the main window rather than blocking it, so the guide can be read while
// working. Nothing in it reaches out of the program: a link to a section
// scrolls there, a web link is handed to the desktop's browser only when
// clicked, and the guide's images come from the program's resources alone.
class TfrmHelp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHelp(QWidget *parent = nullptr);

    QTextBrowser *browser() const { return m_browser; }
    // What a click on a link of the guide does.
    void openLink(const QUrl &link);

private:
    // Scrolls the heading whose anchor this is to the top; the anchors are
    // those GitHub gives, so one set of links serves both readers of the file.
    void showSection(const QString &anchor);

    QTextBrowser *m_browser = nullptr;
};
