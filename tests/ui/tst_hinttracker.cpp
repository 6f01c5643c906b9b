/*
 * Moves the mouse over a small window built by hand and checks which hint a HintTracker reported
 * last. Hints are dynamic properties on the widgets; a widget without one is expected to give that
 * of its nearest enclosing widget that has one, or an empty text if none has. Each row is a path
 * of object names, visited in turn, and only the text after the last stop is compared.
 */
#include "ui/widgets/HintTracker.h"
#include "ui/widgets/TSpinButton.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

// The status-bar hint follows the mouse over a shown window.
class tst_HintTracker : public QObject {
    Q_OBJECT

private slots:
    void hintOfNearestEnclosingControl_data();
    void hintOfNearestEnclosingControl();
};

void tst_HintTracker::hintOfNearestEnclosingControl_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("hint");

    QTest::newRow("own hint") << QStringList{u"edit"_s} << u"Edit hint"_s;
    QTest::newRow("label takes the group's") << QStringList{u"label"_s} << u"Group hint"_s;
    QTest::newRow("nested control takes the group's")
        << QStringList{u"button"_s} << u"Group hint"_s;
    QTest::newRow("spin arrow takes the spin button's")
        << QStringList{u"arrow"_s} << u"Spin hint"_s;
    QTest::newRow("back from a child to its parent")
        << QStringList{u"edit"_s, u"group"_s} << u"Group hint"_s;
    QTest::newRow("hinted child to plain sibling")
        << QStringList{u"edit"_s, u"label"_s} << u"Group hint"_s;
    QTest::newRow("plain child to hinted sibling")
        << QStringList{u"button"_s, u"edit"_s} << u"Edit hint"_s;
    QTest::newRow("window without hint") << QStringList{u"edit"_s, u"window"_s} << QString();
}

void tst_HintTracker::hintOfNearestEnclosingControl()
{
    QFETCH(QStringList, path);
    QFETCH(QString, hint);

    QWidget window;
    window.setObjectName(u"window"_s);
    window.resize(300, 220);
    auto *group = new QGroupBox(u"Group"_s, &window);
    group->setObjectName(u"group"_s);
    group->setProperty("hint", u"Group hint"_s);
    group->setGeometry(10, 10, 220, 170);
    auto *edit = new QLineEdit(group);
    edit->setObjectName(u"edit"_s);
    edit->setProperty("hint", u"Edit hint"_s);
    edit->setGeometry(10, 20, 100, 20);
    auto *label = new QLabel(u"Plain"_s, group);
    label->setObjectName(u"label"_s);
    label->setGeometry(10, 50, 100, 20);
    auto *panel = new QWidget(group);
    // Has neither hint nor name, so the button's hint has to be found two levels up, in the group.
    panel->setGeometry(10, 80, 150, 60);
    auto *button = new QPushButton(u"Go"_s, panel);
    button->setObjectName(u"button"_s);
    button->setGeometry(10, 10, 80, 25);
    auto *spin = new TSpinButton(group);
    spin->setProperty("hint", u"Spin hint"_s);
    spin->setGeometry(150, 20, 15, 30);
    spin->upButton()->setObjectName(u"arrow"_s);

    // Matches no expected hint, so a tracker that never reports fails even the row expecting an
    // empty text. Declared before the tracker, whose callback refers to it.
    QString shown = u"(nothing yet)"_s;
    HintTracker tracker([&shown](const QString &text) { shown = text; });
    tracker.watch(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Every path starts on the window's bare corner: the mouse is left wherever
    // the previous test put it, and a window shown under it starts from there.
    const auto corner = [](QWidget *widget) {
        // For the window this is (297, 217), beyond the group, which ends at 230 by 180; for the
        // group it is (217, 167), clear of its children.
        return QPoint(widget->width() - 3, widget->height() - 3);
    };
    QTest::mouseMove(&window, corner(&window));
    for (const QString &name : std::as_const(path)) {
        auto *target = name == u"window" ? &window : window.findChild<QWidget *>(name);
        QVERIFY(target);
        // Containers at a corner clear of their children, controls at their centre.
        const bool container = name == u"window" || name == u"group";
        // The group's centre, (109, 84), would fall on the panel, which covers 80 to 140
        // downwards, and so test the wrong widget.
        QTest::mouseMove(target, container ? corner(target) : target->rect().center());
    }
    QCOMPARE(shown, hint);
}

QTEST_MAIN(tst_HintTracker)
#include "tst_hinttracker.moc"
