/*
 * Keeps window places, dragged column widths and one menu option in an INI file and puts them
 * back. Restoring reads a rectangle from its group, drops it when it is missing or has no size,
 * passes it through ontoScreen and then resizes and moves the window. Saving writes the same
 * groups and keys, so both directions must agree on their names. The main window is placed
 * directly, a dialog is placed when restoreDialog is called for it, and the compare window's
 * rectangle is handed to the main window to use later. With an empty path, nothing is read or
 * written.
 */
#include "ui/main/WindowSettings.h"

#include "ui/compare/TfrmCompare.h"
#include "ui/main/MainLayout.h"
#include "ui/main/TfrmMain.h"

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>

namespace {

// How much of a window's top a screen must show for the user to drag it.
constexpr int GraspWidth = 100;
constexpr int GraspHeight = 30;

// Object names for findChild, which also end the "Columns-" group names; renaming a grid in the
// form leaves its stored widths behind.
const char *const gridNames[] = {"DBGrid1", "DBGrid2", "grdWeapons"};

QList<QRect> availableScreens()
{
    // The available geometry leaves out panels and docks, so a title bar is not counted as
    // reachable where a panel covers it.
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    return screens;
}

// The place saved under group, moved onto a screen; invalid when none was saved.
QRect savedPlace(QSettings &settings, const QString &group)
{
    settings.beginGroup(group);
    // A missing or unreadable value converts to 0, so the rectangle alone cannot tell "never
    // saved" from a window at 0, 0.
    const QRect saved(settings.value(QStringLiteral("x")).toInt(),
                      settings.value(QStringLiteral("y")).toInt(),
                      settings.value(QStringLiteral("width")).toInt(),
                      settings.value(QStringLiteral("height")).toInt());
    // savePlace writes all four keys together, so x answers for the whole group. It has to be
    // asked before endGroup, because the key is relative to the group.
    const bool known = settings.contains(QStringLiteral("x"));
    settings.endGroup();
    if (!known || saved.width() <= 0 || saved.height() <= 0)
        return QRect();
    return ontoScreen(saved, availableScreens());
}

void restorePlace(QSettings &settings, const QString &group, QWidget &window)
{
    const QRect frame = savedPlace(settings, group);
    if (!frame.isValid())
        return;
    // move() places the corner of the frame while resize() sets the size without the frame. save()
    // takes the same pair from pos() and size() for a window that is not maximised; setGeometry()
    // here would shift such a window by its title bar's height.
    window.resize(frame.size());
    window.move(frame.topLeft());
}

void savePlace(QSettings &settings, const QString &group, QRect place)
{
    settings.beginGroup(group);
    settings.setValue(QStringLiteral("x"), place.x());
    settings.setValue(QStringLiteral("y"), place.y());
    settings.setValue(QStringLiteral("width"), place.width());
    settings.setValue(QStringLiteral("height"), place.height());
    settings.endGroup();
}

QAction *lotsOfMessages(TfrmMain &main)
{
    // Null when the main window has no such action; both callers test for that.
    return main.findChild<QAction *>(QStringLiteral("OptionManyMessages"));
}

} // namespace

QRect ontoScreen(const QRect &frame, const QList<QRect> &screens)
{
    if (screens.isEmpty())
        return frame;
    // The strip at the top left that must be reachable. On a 1920 × 1080 screen at 0, 0, a frame
    // 800 wide at x = 1900 has a strip from 1900 to 1999, of which only 20 pixels show, so the
    // frame is moved.
    const QRect grasp(frame.topLeft(), QSize(std::min(GraspWidth, frame.width()), GraspHeight));
    for (const QRect &screen : screens) {
        // Equal sizes mean the whole strip lies on this one screen. The corner then stays put and
        // only the size is limited, so a window may still hang over the right or bottom edge as
        // the user left it.
        if (screen.intersected(grasp).size() == grasp.size() && screen.contains(frame.topLeft()))
            return QRect(frame.topLeft(), frame.size().boundedTo(screen.size()));
    }
    // Centred on the screen that shows most of it, or on the first.
    QRect best = screens.first();
    // Starting at 0 with a strict comparison, a screen that shows none of the frame cannot win,
    // and of two equal shares the earlier screen keeps its place.
    int bestArea = 0;
    for (const QRect &screen : screens) {
        const QRect shared = screen.intersected(frame);
        if (shared.width() * shared.height() > bestArea) {
            bestArea = shared.width() * shared.height();
            best = screen;
        }
    }
    // The size is cut before centring, so the result fits the screen: 2500 × 700 on a 1920 × 1080
    // screen becomes 1920 × 700.
    QRect placed(QPoint(), frame.size().boundedTo(best.size()));
    placed.moveCenter(best.center());
    return placed;
}

QString WindowSettings::defaultPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Without a configuration folder the path stays empty, which switches storage off; appending
    // anyway would name a file in the root folder.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/windows.ini");
}

void WindowSettings::restoreDialog(const QString &group, QDialog &dialog) const
{
    if (m_path.isEmpty())
        return;
    QSettings settings(m_path, QSettings::IniFormat);
    restorePlace(settings, group, dialog);
}

void WindowSettings::restoreDetails(QDialog &detail) const
{
    restoreDialog(QStringLiteral("Details"), detail);
}

void WindowSettings::restoreCriticals(QDialog &crits) const
{
    restoreDialog(QStringLiteral("Criticals"), crits);
}

void WindowSettings::restore(TfrmMain &main) const
{
    if (m_path.isEmpty())
        return;
    QSettings settings(m_path, QSettings::IniFormat);
    restorePlace(settings, QStringLiteral("MainWindow"), main);
    // Comes after the normal size and place are set, so that leaving the maximised state has them
    // to return to. A missing entry reads as false.
    if (settings.value(QStringLiteral("MainWindow/maximized")).toBool())
        main.setWindowState(main.windowState() | Qt::WindowMaximized);
    // Made when first asked for, so it takes its place then.
    main.setCompareFrame(savedPlace(settings, QStringLiteral("Compare")));
    if (QAction *action = lotsOfMessages(main))
        action->setChecked(
            settings.value(QStringLiteral("Options/LotsOfMessages"), false).toBool());
    for (const char *name : gridNames) {
        auto *grid = main.findChild<QTableView *>(QString::fromLatin1(name));
        if (!grid)
            continue;
        settings.beginGroup(QStringLiteral("Columns-") + QString::fromLatin1(name));
        QMap<QString, int> widths;
        for (const QString &title : settings.childKeys()) {
            // Text that is not a number converts to 0 and is dropped along with zero and negative
            // widths.
            const int width = settings.value(title).toInt();
            if (width > 0)
                widths.insert(title, width);
        }
        settings.endGroup();
        main.mainLayout().setUserWidths(grid, widths);
    }
}

void WindowSettings::save(TfrmMain &main, const QDialog *detail, const QDialog *crits) const
{
    if (m_path.isEmpty())
        return;
    QSettings settings(m_path, QSettings::IniFormat);
    // A maximised window is remembered at the size it comes back to.
    const QRect normal = main.isMaximized() ? main.normalGeometry() : main.geometry();
    savePlace(settings, QStringLiteral("MainWindow"),
              QRect(main.isMaximized() ? normal.topLeft() : main.pos(), normal.size()));
    settings.setValue(QStringLiteral("MainWindow/maximized"), main.isMaximized());
    // A window never shown has no place of the user's; one never made in
    // this run keeps the place a run before gave it.
    for (const auto &[group, dialog] : {std::pair{QStringLiteral("Details"), detail},
                                        std::pair{QStringLiteral("Criticals"), crits}}) {
        // restorePlace calls move(), which sets WA_Moved too, so a dialog put back at its old
        // place is saved again even if the user did not touch it.
        if (dialog && dialog->testAttribute(Qt::WA_Moved))
            savePlace(settings, group, QRect(dialog->pos(), dialog->size()));
    }
    // Made only when shown; a run that never compared keeps the last place.
    if (const QWidget *compare = main.compareWindow())
        savePlace(settings, QStringLiteral("Compare"), QRect(compare->pos(), compare->size()));
    if (QAction *action = lotsOfMessages(main))
        settings.setValue(QStringLiteral("Options/LotsOfMessages"), action->isChecked());
    for (const char *name : gridNames) {
        auto *grid = main.findChild<QTableView *>(QString::fromLatin1(name));
        // Skipping before the group is cleared leaves the widths stored for an absent grid as they
        // were.
        if (!grid)
            continue;
        settings.beginGroup(QStringLiteral("Columns-") + QString::fromLatin1(name));
        // An empty key removes everything in the current group, so a column that no longer has a
        // user width does not linger. It must stay between beginGroup and endGroup: outside a
        // group it would clear the whole file.
        settings.remove(QString());
        const QMap<QString, int> widths = main.mainLayout().userWidths(grid);
        for (auto it = widths.cbegin(); it != widths.cend(); ++it)
            settings.setValue(it.key(), it.value());
        settings.endGroup();
    }
    settings.sync();
}
