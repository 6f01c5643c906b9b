#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QDialog;
class TfrmMain;

// The user's own arrangement, kept between runs: the windows' sizes and
// places, the column widths the user dragged and "Lots of Messages". It has
// a file of its own beside the aliases file (windows.ini), written by
// QSettings: nothing else reads it, and the aliases stay as the user wrote
// them.
class WindowSettings {
public:
    // path: the INI file; empty remembers nothing, which is how tests and
    // scripted runs start as a new user does.
    explicit WindowSettings(QString path) : m_path(std::move(path)) {}

    // The file in the user's configuration folder.
    static QString defaultPath();

    void restore(TfrmMain &main) const;
    // The Details and Criticals windows are made when first opened, and
    // take their places then.
    void restoreDetails(QDialog &detail) const;
    void restoreCriticals(QDialog &crits) const;
    // detail and crits: null when they were never made, which keeps the
    // places stored for them.
    void save(TfrmMain &main, const QDialog *detail, const QDialog *crits) const;

private:
    void restoreDialog(const QString &group, QDialog &dialog) const;

    QString m_path;
};

// A window's frame at its remembered place, moved onto a screen when no
// screen shows enough of it to be taken hold of (a screen unplugged since),
// and never larger than the screen it lands on.
QRect ontoScreen(const QRect &frame, const QList<QRect> &screens);
