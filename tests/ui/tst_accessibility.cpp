/*
 * Checks what the program's windows tell a screen reader, through the QAccessible interfaces of
 * their widgets. One fixture with the starter database serves all rows; open() brings up the
 * window a row names, and find() follows a path of object names into it. One test walks a whole
 * window and gathers every naming problem, while the others check chosen controls: their exact
 * names and descriptions, figures that follow the current design, and the links between captions
 * and controls. Opening a window destroys the accessory window of the call before, so pointers
 * into that one must not be kept.
 */
#include "store/Dataset.h"
#include "support/WindowFixture.h"
#include "ui/compare/TfrmCompare.h"
#include "ui/crits/TfrmCrits.h"
#include "ui/details/TfrmDetail.h"
#include "ui/main/TfrmMain.h"
#include "ui/misc/TfrmAbout.h"
#include "ui/misc/TfrmHelp.h"
#include "ui/misc/TfrmSysInfo.h"
#include "ui/misc/TfrmTitle.h"

#include "ui/main/SuggestLoadoutDialog.h"
#include <QAccessible>
#include <QDebug>
#include <QHash>
#include <QLabel>
#include <QRegularExpression>

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Controls a user acts on or finds things by; each must say what it is.
bool isNamedRole(QAccessible::Role role)
{
    // Static text is left out because most labels are captions that speak for themselves;
    // namingProblems() picks out the labels that show figures by other means.
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Table:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::PageTab:
    case QAccessible::MenuBar:
    case QAccessible::MenuItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Grouping:
        return true;
    default:
        return false;
    }
}

// A label that shows a figure: a number, a placeholder such as "-.--" or
// "---------------", or nothing yet. Read out by its text alone it says "17.75".
bool showsFigure(const QString &text)
{
    // The three alternatives are an empty text, a digit anywhere, and nothing but two or more
    // dashes and dots. "17.75" matches by its digits and "-.--" by the last; a single "-" does not
    // match, nor does a caption such as "Tonnage". A caption with a digit in it counts as a figure
    // too, and so needs an accessible name.
    static const QRegularExpression figure(uR"(^$|\d|^[-.]{2,}$)"_s);
    return figure.match(text.trimmed()).hasMatch();
}

// "SpinButton3/btnUp": the parts of composite controls share their names.
QString describe(const QObject *object)
{
    if (!object)
        return u"(no object)"_s;
    QString name = object->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(object->metaObject()->className());
    // The parent is added when it has a name of its own; otherwise the object's name, or its class
    // name, stands alone.
    const QObject *parent = object->parent();
    return parent && !parent->objectName().isEmpty() ? parent->objectName() + u'/' + name : name;
}

QString roleName(QAccessible::Role role)
{
    QString name;
    // The temporary QDebug ends with this statement, so its output is complete in name before the
    // prefix is taken off.
    QDebug(&name).noquote().nospace() << role;
    return name.remove(u"QAccessible::"_s);
}

// What a screen reader says a control is. On Linux Qt reads a drop-down box
// out by its current choice and knows it by the labels it is the buddy of.
QString spokenName(QAccessibleInterface *control)
{
    // Everything but a drop-down box is judged by its accessible name alone.
    if (control->role() != QAccessible::ComboBox)
        return control->text(QAccessible::Name).trimmed();
    QStringList labels;
    for (const auto &[other, relation] : control->relations(QAccessible::Label)) {
        // Relations from anything but static text are passed over. Several labels are joined by a
        // space, and a box without one yields an empty string, which namingProblems() reports as
        // having no name.
        if (other->role() == QAccessible::StaticText)
            labels.append(other->text(QAccessible::Name).trimmed());
    }
    return labels.join(u' ');
}

// Every interface below root that is shown, walked as assistive technology
// walks it; the cells of grids and lists are their items, not controls.
void collect(QAccessibleInterface *root, QList<QAccessibleInterface *> &shown)
{
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface *child = root->child(i);
        // An invisible child is skipped together with all that lies below it, so a window must be
        // shown before it is walked.
        if (!child || child->state().invisible)
            continue;
        shown.append(child);
        const QAccessible::Role role = child->role();
        // The grid, list or tree itself is already in shown and must have a name; the walk just
        // goes no deeper.
        if (role != QAccessible::Table && role != QAccessible::List && role != QAccessible::Tree)
            collect(child, shown);
    }
}

// What is wrong with the names of one window: nameless controls and figures,
// figures read out as bare numbers, and two controls that sound alike.
QStringList namingProblems(QWidget *window)
{
    QList<QAccessibleInterface *> shown;
    collect(QAccessible::queryAccessibleInterface(window), shown);

    QStringList problems;
    QHash<QString, QStringList> byNameAndRole;
    for (QAccessibleInterface *control : std::as_const(shown)) {
        const auto *label = qobject_cast<const QLabel *>(control->object());
        // An accessible name marks a label as a figure whatever its text, so a figure that happens
        // to show a word is still checked. A label with neither that name nor a figure's text is
        // an ordinary caption and is skipped below.
        const bool named = label && !label->accessibleName().isEmpty();
        const bool figure = label && (named || showsFigure(label->text()));
        if (!figure && !isNamedRole(control->role()))
            continue;
        const QString who =
            describe(control->object()) + u" ("_s + roleName(control->role()) + u')';
        const QString name = spokenName(control);
        // Nameless controls stop here, or they would also be reported as sounding alike under an
        // empty name.
        if (name.isEmpty()) {
            problems.append(who + u": no name"_s);
            continue;
        }
        // Without an accessible name Qt falls back on the label's text, so a label showing "17.75"
        // would be announced as that number with no hint of what it measures.
        if (figure && !named)
            problems.append(who + u": read out as its figure \""_s + name +
                            u"\", not by its caption"_s);
        // Once a label has an accessible name, its text is no longer its spoken name and has to be
        // reachable as the value instead.
        if (named && control->text(QAccessible::Value) != label->text())
            problems.append(who + u": its figure \""_s + label->text() +
                            u"\" is hidden behind its name"_s);
        // The key joins role and name, so a button and a check box may share a name but two
        // buttons may not. Case is folded because "Close" and "close" sound the same.
        byNameAndRole[roleName(control->role()) + u' ' + name.toCaseFolded()].append(who);
    }
    for (auto it = byNameAndRole.cbegin(); it != byNameAndRole.cend(); ++it) {
        // Role names hold no space, so dropping the key's first word leaves the spoken name, in
        // folded case.
        if (it.value().size() > 1)
            problems.append(it.value().join(u", "_s) + u": all read out as \""_s +
                            it.key().section(u' ', 1) + u'"');
    }
    // QHash has no fixed order; sorting keeps the failure message the same from run to run.
    problems.sort();
    return problems;
}

} // namespace

// The windows as a screen reader meets them: the tree of accessible interfaces
// Qt hands to assistive technology, on the starter database's designs.
class tst_Accessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void everyControlIsNamed_data();
    void everyControlIsNamed();
    void namesSayWhatControlsDo_data();
    void namesSayWhatControlsDo();
    void figuresStayReadableUnderTheirCaption_data();
    void figuresStayReadableUnderTheirCaption();
    void captionsLabelTheirControls_data();
    void captionsLabelTheirControls();

private:
    // The window of a row, shown the way the program shows it (the accessory
    // windows are made afresh, as each use of them does).
    QWidget *open(const QString &window);
    QObject *find(const QString &window, const QString &path);

    // Made once in initTestCase(), so a row that changes the current design must put it back for
    // the rows that follow.
    std::unique_ptr<WindowFixture> m_fixture;
    // Empty while a row uses one of the fixture's own windows. Its parent is the main window.
    std::unique_ptr<QWidget> m_accessory;
};

void tst_Accessibility::initTestCase()
{
    m_fixture = std::make_unique<WindowFixture>();
    m_fixture->start();
    // Several rows need designs to work on, and the "Compare" window takes the first three.
    QVERIFY(!m_fixture->main().sqlMechs().isEmpty());
}

void tst_Accessibility::cleanupTestCase()
{
    // The accessory goes first: destroying the main window would delete it as a child, and this
    // pointer would then delete it a second time.
    m_accessory.reset();
    m_fixture.reset();
}

QWidget *tst_Accessibility::open(const QString &window)
{
    // Windows left open by an earlier row are put away, so each row starts from the main window
    // and the one it asks for. The main window stays, being the parent of the accessories.
    m_fixture->detail().hide();
    m_fixture->crits().hide();
    if (TfrmCompare *compare = m_fixture->main().compareWindow())
        compare->hide();
    m_accessory.reset();
    // A name that matches no branch leaves this null, which the callers report as a failure.
    QWidget *shown = nullptr;
    if (window == u"main")
        shown = &m_fixture->main();
    else if (window == u"Compare")
        shown = m_fixture->main().compareDesigns({*m_fixture->main().sqlMechs().keyAt(0),
                                                  *m_fixture->main().sqlMechs().keyAt(1),
                                                  *m_fixture->main().sqlMechs().keyAt(2)});
    else if (window == u"Details")
        shown = &m_fixture->detail();
    else if (window == u"Criticals")
        shown = &m_fixture->crits();
    else if (window == u"About")
        m_accessory = std::make_unique<TfrmAbout>(&m_fixture->main());
    else if (window == u"System info")
        m_accessory = std::make_unique<TfrmSysInfo>(&m_fixture->main());
    else if (window == u"Title")
        m_accessory = std::make_unique<TfrmTitle>(&m_fixture->main());
    else if (window == u"Help")
        m_accessory = std::make_unique<TfrmHelp>(&m_fixture->main());
    else if (window == u"Suggest Loadout")
        m_accessory = std::make_unique<SuggestLoadoutDialog>(m_fixture->main().sqlMechs(),
                                                             m_fixture->main().catalog(), QLocale(),
                                                             &m_fixture->main());
    // The fixture's windows are merely borrowed here; an accessory is owned by m_accessory and
    // lives until the next open().
    if (m_accessory)
        shown = m_accessory.get();
    if (shown) {
        shown->show();
        // The tests read states such as visibility, which are settled once the window is really on
        // screen.
        if (!QTest::qWaitForWindowExposed(shown))
            return nullptr;
    }
    return shown;
}

QObject *tst_Accessibility::find(const QString &window, const QString &path)
{
    QObject *found = open(window);
    // For "DBNavigatorSpec2/nbNext" the navigator is found first and the button inside it second,
    // since searching the window for "nbNext" alone could meet another navigator's button. After a
    // step that finds nothing, found stays null through the rest of the path. A path is never
    // empty of steps, so the window itself is not returned unless it could be opened and searched.
    for (const QString &name : path.split(u'/')) {
        if (found)
            found = found->findChild<QObject *>(name);
    }
    return found;
}

void tst_Accessibility::everyControlIsNamed_data()
{
    QTest::addColumn<QString>("window");
    // These strings must match the names open() compares with, because they are passed to it
    // unchanged.
    for (const char *window : {"main", "Details", "Criticals", "Compare", "About", "System info",
                               "Title", "Help", "Suggest Loadout"})
        QTest::newRow(window) << QString::fromLatin1(window);
}

void tst_Accessibility::everyControlIsNamed()
{
    QFETCH(QString, window);
    QWidget *shown = open(window);
    QVERIFY(shown);
    const QStringList problems = namingProblems(shown);
    // All problems of a window are listed in one message, so a single run shows everything there
    // is to correct in it.
    QVERIFY2(problems.isEmpty(), qPrintable(u"\n"_s + problems.join(u'\n')));
}

void tst_Accessibility::namesSayWhatControlsDo_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    // Empty: the description is not what the row is about.
    QTest::addColumn<QString>("description");

    // The navigator buttons say what they move through; their fixed hints stay.
    QTest::newRow("design navigator") << u"main"_s << u"DBNavigatorSpec2/nbNext"_s
                                      << u"Next design"_s << u"Next record (Ctrl+PgDown)"_s;
    // The name tells how far the button jumps, while the hint leaves the number out.
    QTest::newRow("jump width") << u"main"_s << u"DBNavigatorSpec2/nbJumpBack"_s
                                << u"Jump back 4 designs"_s << u"Jump backward"_s;
    QTest::newRow("post") << u"main"_s << u"DBNavigatorSpec3/nbPost"_s << u"Store changes"_s
                          << u"Post changes (Ctrl+S)"_s;
    QTest::newRow("equipment navigator") << u"main"_s << u"DBNavigatorSpec5/nbGotoBookmark"_s
                                         << u"Go to the bookmarked item"_s << u"Goto Bookmark"_s;
    // A spin arrow is named by what it steps and tells the hint of its pair.
    QTest::newRow("tonnage arrow")
        << u"main"_s << u"spnMaxTonnage/btnUp"_s << u"Tonnage up"_s
        << u"The Fusion Engine Rating, ranging from 10 (tiny) to 400 (massive)."_s;
    // The name says which way the arrow steps; the hint is about the value, so it has no "down" in
    // it.
    QTest::newRow("rear armour arrow")
        << u"main"_s << u"SpinButton3/btnDown"_s << u"Center torso rear armor down"_s
        << u"Armor Points on the rear of the Central Torso"_s;
    QTest::newRow("edit") << u"main"_s << u"edDescription2"_s << u"Description line 2"_s
                          << u"A long description of the equipment"_s;
    QTest::newRow("search box") << u"main"_s << u"edSearch"_s << u"Search designs"_s
                                << u"Enter part of Name or Era to search for (Ctrl+F)"_s;
    QTest::newRow("figure") << u"main"_s << u"lblWeightAvailable"_s << u"Still available"_s
                            << u"The number of tons still available on this Mech."_s;
    QTest::newRow("cost") << u"Details"_s << u"lblCostTotal"_s << u"Total cost"_s
                          << u"You sure you can afford that?"_s;
    // An empty description skips that comparison below; it does not demand that the slot have
    // none.
    QTest::newRow("slot") << u"Criticals"_s << u"lblC34"_s << u"Left Arm slot 3"_s << QString();
    QTest::newRow("compare figures")
        << u"Compare"_s << u"grdCompare"_s << u"Figures of the compared designs"_s << QString();
    QTest::newRow("compare export") << u"Compare"_s << u"cmdExportPdf"_s << u"Export PDF..."_s
                                    << u"Write this comparison, table and chart, into a PDF file"_s;
    // This box is a drop-down, so the expected name comes from the label tied to it.
    QTest::newRow("location box") << u"Criticals"_s << u"selLocation"_s << u"Location to place in"_s
                                  << u"The locations with room for the selected item"_s;
}

void tst_Accessibility::namesSayWhatControlsDo()
{
    QFETCH(QString, window);
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, description);

    QObject *control = find(window, path);
    QVERIFY2(control, qPrintable(path));
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(control);
    QVERIFY(read);
    // Going through spokenName() holds drop-down boxes to the same rule as in the walk over whole
    // windows.
    QCOMPARE(spokenName(read), name);
    if (!description.isEmpty())
        QCOMPARE(read->text(QAccessible::Description), description);
}

void tst_Accessibility::figuresStayReadableUnderTheirCaption_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("label");
    // Each figure listed here must differ between the current design and the next one, or the last
    // check of the test fails.
    QTest::newRow("summary figure") << u"main"_s << u"lblWeightSum"_s;
    QTest::newRow("field of the design") << u"main"_s << u"lblMaxTonnage"_s;
    QTest::newRow("cost") << u"Details"_s << u"lblCostTotal"_s;
}

void tst_Accessibility::figuresStayReadableUnderTheirCaption()
{
    QFETCH(QString, window);
    QFETCH(QString, label);

    auto *figure = qobject_cast<QLabel *>(find(window, label));
    QVERIFY(figure);
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(figure);
    // The text interface lets a reader go through the figure by character, and the loop below
    // compares it with the label as well.
    QVERIFY(read && read->textInterface());
    QCOMPARE(read->text(QAccessible::Name), figure->accessibleName());

    // The figure is read as it is now, after another design came up too.
    QStringList seen;
    // The first pass reads the current design and moves on; the second reads the next design and
    // moves back, so later rows find the same design current. The interface is not queried again
    // in between, which shows that it follows the label's text and does not keep an old one.
    for (const char *move : {"nbNext", "nbPrior"}) {
        QCOMPARE(read->text(QAccessible::Value), figure->text());
        QAccessibleTextInterface *text = read->textInterface();
        QCOMPARE(text->text(0, text->characterCount()), figure->text());
        seen.append(figure->text());
        // The navigator belongs to the main window even when the figure is in "Details", so that
        // row also covers a change passed on between windows.
        m_fixture->clickNav("DBNavigatorSpec2", move);
    }
    // Two equal figures would let a value that never changes pass the loop unnoticed.
    QVERIFY2(seen.first() != seen.last(), qPrintable(seen.first()));
}

void tst_Accessibility::captionsLabelTheirControls_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("control");
    QTest::newRow("name") << u"main"_s << u"lblNameCaption"_s << u"edName"_s;
    QTest::newRow("era") << u"main"_s << u"lblEraCaption"_s << u"selEra"_s;
    QTest::newRow("tonnage pair") << u"main"_s << u"lblTonsCaption"_s << u"spnMaxTonnage"_s;
    QTest::newRow("modifier") << u"Details"_s << u"lblCaptionModHeat"_s << u"edModHeat"_s;
    QTest::newRow("location box") << u"Criticals"_s << u"lblLocationCaption"_s << u"selLocation"_s;
}

void tst_Accessibility::captionsLabelTheirControls()
{
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QString, control);

    QObject *captionLabel = find(window, caption);
    QVERIFY2(captionLabel, qPrintable(caption));
    // Searching from the caption's parent keeps both objects in the window opened above, without a
    // second open().
    QObject *labelled = captionLabel->parent()->findChild<QObject *>(control);
    QVERIFY2(labelled, qPrintable(control));
    QAccessibleInterface *captionRead = QAccessible::queryAccessibleInterface(captionLabel);
    QAccessibleInterface *controlRead = QAccessible::queryAccessibleInterface(labelled);

    // Collects the objects at the other end of one kind of relation, so that they can be compared
    // with the widgets by pointer.
    const auto relatedTo = [](QAccessibleInterface *from, QAccessible::Relation relation) {
        QList<QObject *> objects;
        for (const auto &[other, kind] : from->relations(relation))
            objects.append(other->object());
        return objects;
    };
    // The link is checked from both ends: the control must name the caption as its label, and the
    // caption must name the control as what it labels.
    QVERIFY(relatedTo(controlRead, QAccessible::Label).contains(captionLabel));
    QVERIFY(relatedTo(captionRead, QAccessible::Labelled).contains(labelled));
}

// QTEST_MAIN makes the QApplication that widgets need before it runs the slots. The .moc include
// that follows is required because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
