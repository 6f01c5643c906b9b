#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Shows the hint of the control under the mouse, as the status bar's hint
// panel does: a control without a hint of its own shows the one of the
// nearest enclosing control that has one, up to its window.
//
// Hints live in the dynamic property "hint", not in statusTip: Qt clears the
// status tip whenever the mouse leaves a child, even into a parent that has a
// hint of its own. Menu items still use QAction::statusTip; their
// QStatusTipEvent goes to the window, which shows it the same way.
//
// The tracker filters the application's Enter and Leave events, so controls
// created later are covered too. Entering a control reports its hint; leaving
// one reports the hint of what is still under the mouse, its parent chain.
class HintTracker : public QObject {
    Q_OBJECT
public:
    using Display = std::function<void(const QString &hint)>;

    explicit HintTracker(Display display, QObject *parent = nullptr);

    // Reports only for controls of these widgets' windows below them; without
    // any, for every control of the application.
    void watch(QWidget *root);

    // The hint a control shows: its own or the nearest enclosing one in its window.
    static QString hintFor(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isWatched(const QWidget *widget) const;

    Display m_display;
    QList<QPointer<QWidget>> m_roots;
};
