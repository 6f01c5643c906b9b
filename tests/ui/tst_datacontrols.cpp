/*
 * Checks that data-bound widgets mirror the current row of a dataset, take input only while the
 * row is being edited, and hand their values back to it. Each test gets a new SQLite database and
 * an open dataset, then calls makeForm for a shown, focused window whose controls are bound to
 * that dataset. Most tests then call edit(), send clicks or keys, and compare the widget with the
 * dataset's own value and, after post(), with the table. Messages go to a scripted prompter, which
 * lets a test prove that nothing was reported.
 */
#include "store/Dataset.h"
#include "store/StoreError.h"
#include "support/SampleDesigns.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabases.h"
#include "ui/widgets/DBComboBox.h"
#include "ui/widgets/DBEdit.h"
#include "ui/widgets/DBText.h"
#include "ui/widgets/DataControls.h"
#include "ui/widgets/TDBCheckBoxNew.h"

#include <QApplication>
#include <QIntValidator>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

// The data-aware controls run against a real dataset on a real table, and are
// driven the way a user drives them: mouse clicks and key presses on shown
// widgets.
class tst_DataControls : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this pair around each test function and each data row, so changes posted by one
    // case never reach the next.
    void init();
    void cleanup();

    void controlsShowCurrentRow_data();
    void controlsShowCurrentRow();
    void browsedRowRefusesInput();
    void editingWritesEachControl();
    void afterClickSeesNewValue_data();
    void afterClickSeesNewValue();
    void afterClickMayTakeTheToggleBack();
    void afterClickErrorIsShown();
    void withoutHandlerValueWaits_data();
    void withoutHandlerValueWaits();

private:
    // Reads the table through the connection, past the dataset, so it shows what post() wrote. The
    // row is found by its stored name: after a rename, pass the new one.
    QVariant stored(const QString &field, const QString &name)
    {
        return storedValue(m_database->connection(), field, name);
    }
    // A form whose controls are bound by their "dataField" properties.
    struct Form {
        // The layout makes the controls children of this window, so the pointers below stay valid
        // as long as the Form lives and must not be deleted separately.
        QWidget window;
        DBEdit *name;
        DBEdit *crew;
        DBComboBox *era;
        DBText *tons;
        TDBCheckBoxNew *masc;
        TDBCheckBoxNew *tsm;
    };
    std::unique_ptr<Form> makeForm();
    // On the indicator: a box takes clicks only there and on its text.
    static void clickBox(TDBCheckBoxNew *box)
    {
        // Without a position mouseClick aims at the widget's centre, which can miss both when the
        // layout stretches the box.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }

    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<Dataset> m_dataset;
    ScriptedPrompter m_prompter;
};

void tst_DataControls::init()
{
    m_database = TestDatabase::create(u"sqlite"_s);
    QVERIFY(m_database);
    m_dataset = std::make_unique<Dataset>();
    QVERIFY(openSampleDesigns(m_database->connection(), *m_dataset));
    m_prompter.clear();
}

void tst_DataControls::cleanup()
{
    // The dataset was opened on the database's connection, so it has to go first.
    m_dataset.reset();
    m_database.reset();
}

// Returns null when the window does not become active, so callers must check the result. QVERIFY
// can't be used in here, because on failure it returns without a value.
std::unique_ptr<tst_DataControls::Form> tst_DataControls::makeForm()
{
    auto form = std::make_unique<Form>();
    auto *layout = new QVBoxLayout(&form->window);
    auto add = [&](auto *control, const char *field) {
        control->setProperty("dataField", QString::fromLatin1(field));
        layout->addWidget(control);
        return control;
    };
    form->name = add(new DBEdit, "Name");
    form->crew = add(new DBEdit, "Crew");
    form->crew->setValidator(new QIntValidator(0, 99, form->crew));
    form->era = add(new DBComboBox, "Era");
    // The order matters to the arrow-key test, which expects Clan right after IS. Frontier must
    // stay out of the list, since tests use it as free text.
    form->era->addItems({u"3025"_s, u"IS"_s, u"Clan"_s, u"Varnholt"_s, u"NewTech"_s});
    form->tons = add(new DBText, "MaxTonnage");
    form->masc = add(new TDBCheckBoxNew, "MASC");
    form->masc->setText(u"MASC"_s);
    form->tsm = add(new TDBCheckBoxNew, "TSM");
    form->tsm->setText(u"TSM"_s);
    bindDataControls(&form->window, m_dataset.get(), &m_prompter);
    form->window.show();
    form->window.activateWindow();
    if (!QTest::qWaitForWindowActive(&form->window))
        return nullptr;
    return form;
}

void tst_DataControls::controlsShowCurrentRow_data()
{
    // A row of -1 closes the dataset instead of moving. An empty storedEra leaves the table as it
    // is; otherwise it is written first to the row called name.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("storedEra");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("era");
    QTest::addColumn<QString>("tons");
    QTest::addColumn<Qt::CheckState>("masc");

    QTest::newRow("true value") << 0 << QString() << u"Ashwalker"_s << u"3025"_s << u"20"_s
                                << Qt::Checked;
    QTest::newRow("false value") << 1 << QString() << u"Brindle"_s << u"IS"_s << u"35"_s
                                 << Qt::Unchecked;
    QTest::newRow("no value is greyed")
        << 2 << QString() << u"Cobalt Heron"_s << u"Clan"_s << u"50"_s << Qt::PartiallyChecked;
    QTest::newRow("era not in the list")
        << 1 << u"Frontier"_s << u"Brindle"_s << u"Frontier"_s << u"35"_s << Qt::Unchecked;
    QTest::newRow("closed") << -1 << QString() << QString() << QString() << QString()
                            << Qt::PartiallyChecked;
}

void tst_DataControls::controlsShowCurrentRow()
{
    QFETCH(int, row);
    QFETCH(QString, storedEra);
    QFETCH(QString, name);
    QFETCH(QString, era);
    QFETCH(QString, tons);
    QFETCH(Qt::CheckState, masc);

    if (!storedEra.isEmpty()) {
        QSqlQuery update(m_database->connection());
        QVERIFY(update.prepare(u"UPDATE Mechs SET Era = ? WHERE Name = ?"_s));
        update.addBindValue(storedEra);
        update.addBindValue(name);
        QVERIFY(update.exec());
        // The UPDATE went past the dataset, which was already open, so it has to read the rows
        // again.
        m_dataset->refresh();
    }
    auto form = makeForm();
    QVERIFY(form);
    // The controls follow the dataset, however it moves.
    m_dataset->moveTo(4);
    // Coming from row 4, the row 0 case needs a real move to pass, and the closed case has filled
    // controls to clear.
    if (row < 0)
        m_dataset->close();
    else
        m_dataset->moveTo(row);

    QCOMPARE(form->name->text(), name);
    QCOMPARE(form->era->currentText(), era);
    QCOMPARE(form->tons->text(), tons);
    QCOMPARE(form->masc->checkState(), masc);
    QVERIFY(form->name->isReadOnly());
    QVERIFY(m_prompter.asked().isEmpty());
}

void tst_DataControls::browsedRowRefusesInput()
{
    auto form = makeForm();
    QVERIFY(form);
    bool handlerRan = false;
    form->masc->setAfterClick([&handlerRan] { handlerRan = true; });

    QTest::keyClicks(form->name, u"xyz"_s);
    QTest::keyClicks(form->crew, u"7"_s);
    QTest::keyClicks(form->era, u"Q"_s);
    QTest::keyClick(form->era, Qt::Key_Down);
    clickBox(form->masc);
    clickBox(form->tsm);
    // Space is the keyboard way to toggle a box, so both routes are tried.
    QTest::keyClick(form->tsm, Qt::Key_Space);

    QCOMPARE(form->name->text(), u"Ashwalker"_s);
    QCOMPARE(form->crew->text(), u"1"_s);
    QCOMPARE(form->era->currentText(), u"3025"_s);
    QCOMPARE(form->masc->checkState(), Qt::Checked);
    QCOMPARE(form->tsm->checkState(), Qt::Unchecked);
    QVERIFY(!handlerRan);
    // Refused quietly: no "not in edit mode" errors, nothing changed.
    QVERIFY(m_prompter.asked().isEmpty());
    QCOMPARE(m_dataset->state(), Dataset::State::Browse);
    QCOMPARE(m_dataset->text(u"Name"_s), u"Ashwalker"_s);
}

void tst_DataControls::editingWritesEachControl()
{
    auto form = makeForm();
    QVERIFY(form);
    m_dataset->moveTo(1);
    m_dataset->edit();
    // Showing the row when editing starts writes nothing.
    QVERIFY(!m_dataset->isModified());
    QVERIFY(!form->name->isReadOnly());

    form->name->selectAll();
    QTest::keyClicks(form->name, u"Ironclad"_s);
    // The value is there while the edit still has focus and before any post: typing writes
    // through.
    QCOMPARE(m_dataset->value(u"Name"_s).toString(), u"Ironclad"_s);

    form->crew->selectAll();
    QTest::keyClicks(form->crew, u"12"_s);
    // The typed text arrives as an integer, not as the string "12".
    const QVariant crew = m_dataset->value(u"Crew"_s);
    QCOMPARE(crew.typeId(), QMetaType::Int);
    QCOMPARE(crew.toInt(), 12);
    form->crew->selectAll();
    QTest::keyClick(form->crew, Qt::Key_Backspace);
    // An emptied edit stores null rather than 0 or an empty string.
    QVERIFY(m_dataset->value(u"Crew"_s).isNull());

    // An item picked with the arrow key, then free text.
    QTest::keyClick(form->era, Qt::Key_Down);
    // Row 1 starts at IS, so one step down lands on Clan.
    QCOMPARE(m_dataset->text(u"Era"_s), u"Clan"_s);
    form->era->lineEdit()->selectAll();
    QTest::keyClicks(form->era, u"Frontier"_s);
    QCOMPARE(m_dataset->text(u"Era"_s), u"Frontier"_s);

    m_dataset->post();
    QVERIFY(m_prompter.asked().isEmpty());
    QCOMPARE(stored(u"Era"_s, u"Ironclad"_s).toString(), u"Frontier"_s);
    QVERIFY(stored(u"Crew"_s, u"Ironclad"_s).isNull());
    QCOMPARE(form->name->text(), u"Ironclad"_s);
    QVERIFY(form->name->isReadOnly());
}

void tst_DataControls::afterClickSeesNewValue_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("expected");

    QTest::newRow("true to false") << 0 << false;
    QTest::newRow("false to true") << 1 << true;
    QTest::newRow("greyed to true") << 2 << true;
}

void tst_DataControls::afterClickSeesNewValue()
{
    QFETCH(int, row);
    QFETCH(bool, expected);

    auto form = makeForm();
    QVERIFY(form);
    QList<bool> seen;
    // The handler asks the dataset, not the box, so the toggle must be written before the handler
    // runs. Comparing with a one-element list also proves it ran just once.
    form->masc->setAfterClick([&seen, this] { seen.append(m_dataset->logical(u"MASC"_s)); });
    m_dataset->moveTo(row);
    m_dataset->edit();

    clickBox(form->masc);
    QCOMPARE(seen, QList<bool>{expected});
    QCOMPARE(form->masc->checkState(), expected ? Qt::Checked : Qt::Unchecked);

    m_dataset->post();
    QCOMPARE(fieldToLogical(stored(u"MASC"_s, sampleDesigns[row].nameText())), expected);
}

void tst_DataControls::afterClickMayTakeTheToggleBack()
{
    auto form = makeForm();
    QVERIFY(form);
    // Like an actuator whose slot is taken: the handler writes the field back.
    form->masc->setAfterClick([this] { m_dataset->setValue(u"MASC"_s, false); });
    m_dataset->moveTo(1);
    m_dataset->edit();

    // Row 1 starts false: the click makes it true, the handler sets it back to false, and the box
    // must follow the dataset to unchecked.
    clickBox(form->masc);
    QCOMPARE(form->masc->checkState(), Qt::Unchecked);
    QVERIFY(!m_dataset->logical(u"MASC"_s));
}

void tst_DataControls::afterClickErrorIsShown()
{
    auto form = makeForm();
    QVERIFY(form);
    form->masc->setAfterClick([] { throw DatabaseError(u"Slot table is busy"_s); });
    m_dataset->edit();

    clickBox(form->masc);
    // The exception ends up as one message, with a full stop added to its text.
    QCOMPARE(m_prompter.texts(), QStringList{u"Slot table is busy."_s});
    QCOMPARE(m_prompter.asked()[0].icon, Prompter::Icon::Error);
}

void tst_DataControls::withoutHandlerValueWaits_data()
{
    QTest::addColumn<bool>("byFocus");
    QTest::newRow("focus leaves the box") << true;
    QTest::newRow("row is posted") << false;
}

void tst_DataControls::withoutHandlerValueWaits()
{
    QFETCH(bool, byFocus);

    auto form = makeForm();
    QVERIFY(form);
    m_dataset->edit();
    // Created after edit(), so signals from entering edit mode are not counted.
    QSignalSpy changes(m_dataset.get(), &Dataset::dataChanged);

    clickBox(form->tsm);
    QCOMPARE(form->tsm->checkState(), Qt::Checked);
    QVERIFY(!m_dataset->logical(u"TSM"_s));
    QVERIFY(changes.isEmpty());

    if (byFocus) {
        // The click must have given the box focus, or moving focus to the name edit would not make
        // the box lose it.
        QCOMPARE(QApplication::focusWidget(), form->tsm);
        form->name->setFocus();
        QVERIFY(m_dataset->logical(u"TSM"_s));
        QCOMPARE(changes.size(), 1);
        m_dataset->post();
    } else {
        // Writes to other fields meanwhile leave the pending tick alone.
        m_dataset->setValue(u"Name"_s, u"Ashwalker II"_s);
        QCOMPARE(form->tsm->checkState(), Qt::Checked);
        // Focus never left the box here, so post() itself has to collect the pending tick.
        m_dataset->post();
    }
    QVERIFY(m_prompter.asked().isEmpty());
    QCOMPARE(m_dataset->state(), Dataset::State::Browse);
    QCOMPARE(form->tsm->checkState(), Qt::Checked);
    const QString name = byFocus ? u"Ashwalker"_s : u"Ashwalker II"_s;
    QCOMPARE(stored(u"TSM"_s, name).toInt(), 1);
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_DataControls)
#include "tst_datacontrols.moc"
