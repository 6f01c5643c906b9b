/*
 * Opens the loadout dialog from the main window with simulated clicks and compares the design
 * before and after. A fresh WindowFixture is started for each test row, and the tests take their
 * snapshots of weapons and undo steps before the dialog opens. The dialog is modal, so runDialog
 * queues its work on a timer first and then clicks; the work runs in the dialog's own event loop
 * and must end the dialog so that the click returns. One test applies the result and undoes it,
 * one leaves without applying, and one checks that a design not being edited gets a message
 * instead of the dialog.
 */
#include "model/CriticalSlots.h"
#include "model/Summary.h"
#include "model/WeaponList.h"
#include "support/ScriptedPrompter.h"
#include "support/WindowFixture.h"
#include "ui/details/TfrmDetail.h"
#include "ui/main/EditHistory.h"
#include "ui/main/SuggestLoadoutDialog.h"
#include "ui/main/TfrmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// "Suggest Loadout..." in the main window: the search runs beside the
// window, Apply adds the items as one step with exactly the figures promised,
// and whatever ends the dialog otherwise leaves the design as it was.
class tst_SuggestLoadout : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void applyShowsThePromisedFiguresAsOneStep_data();
    void applyShowsThePromisedFiguresAsOneStep();
    void leavingWithoutApplyChangesNothing_data();
    void leavingWithoutApplyChangesNothing();
    void aBrowsedDesignIsRefused();

private:
    TfrmMain &main() { return m_fixture->main(); }
    void editHarrow();
    // Clicks the button and, once the dialog is up, runs work in it.
    void runDialog(const std::function<void(SuggestLoadoutDialog &)> &work);

    std::unique_ptr<WindowFixture> m_fixture;
};

// QTest calls this before each data row too, so an edit left open by one row cannot reach the
// next.
void tst_SuggestLoadout::init()
{
    m_fixture = std::make_unique<WindowFixture>();
    m_fixture->start();
}

void tst_SuggestLoadout::cleanup()
{
    m_fixture.reset();
}

// Leaves the design in edit mode, which the dialog requires; aBrowsedDesignIsRefused skips this
// step on purpose.
void tst_SuggestLoadout::editHarrow()
{
    m_fixture->showDesign(u"Harrow"_s);
    m_fixture->clickNav("DBNavigatorSpec1", "nbEdit");
    QVERIFY(main().IsEditing());
}

void tst_SuggestLoadout::runDialog(const std::function<void(SuggestLoadoutDialog &)> &work)
{
    bool ran = false;
    // Queued before the click, because the click does not return while the modal dialog is up. The
    // timer then fires inside the dialog's event loop.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<SuggestLoadoutDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Set before the work, so ran says only that the dialog came up; checks that fail inside
        // the work are reported by QTest on their own.
        ran = true;
        work(*dialog);
        // A failed check above returned early: never leave the dialog up.
        if (dialog->isVisible())
            static_cast<QDialog *>(dialog)->reject();
    });
    QTest::mouseClick(main().findChild<QPushButton *>(u"cmdSuggestLoadout"_s), Qt::LeftButton);
    QVERIFY(ran);
}

void tst_SuggestLoadout::applyShowsThePromisedFiguresAsOneStep_data()
{
    QTest::addColumn<bool>("keep");
    QTest::newRow("beside the installed items") << true;
    QTest::newRow("in their place") << false;
}

void tst_SuggestLoadout::applyShowsThePromisedFiguresAsOneStep()
{
    QFETCH(bool, keep);
    editHarrow();
    const WeaponList::Contents before = main().weapons().contents();
    const int steps = main().editHistory().count();
    const int installed = main().weapons().count();

    Loadout promised;
    runDialog([&](SuggestLoadoutDialog &dialog) {
        dialog.findChild<QCheckBox *>(u"chkKeepItems"_s)->setChecked(keep);
        QTest::mouseClick(dialog.findChild<QPushButton *>(u"cmdSearchLoadouts"_s), Qt::LeftButton);
        // Keeps processing events while it waits, so the search can finish and report within the
        // 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isSearching(), 30000);
        QVERIFY(dialog.chosen());
        // Nothing has changed while the dialog shows its results.
        QVERIFY(main().weapons().contents() == before);
        // Copied now, because the figures are compared after the dialog has ended.
        promised = *dialog.chosen();
        QTest::mouseClick(dialog.findChild<QPushButton *>(u"cmdApplyLoadout"_s), Qt::LeftButton);
    });
    // Also stops the test when a check inside the dialog failed, as nothing was copied into
    // promised then.
    QVERIFY(!promised.items.isEmpty());

    // The promised items are only the added ones. With 5 installed and 3 promised, keeping gives 8
    // and replacing gives 3.
    QCOMPARE(main().weapons().count(), int((keep ? installed : 0) + promised.items.size()));
    // The summary labels are spread over two windows, so a name not found in the main window is
    // looked up in the detail window.
    for (const QString &name : summaryLabelNames()) {
        const QLabel *shown = main().findChild<QLabel *>(name);
        if (!shown)
            shown = m_fixture->detail().findChild<QLabel *>(name);
        QVERIFY2(shown, qPrintable(name));
        QCOMPARE(shown->text(), promised.summary.label(name));
    }
    QCOMPARE(main().editHistory().count(), steps + 1);
    QCOMPARE(main().editHistory().undoText(), u"Suggest Loadout"_s);
    // A single undo must also bring back the items that were taken out in the row that replaces
    // them.
    main().editHistory().undo();
    QVERIFY(main().weapons().contents() == before);
}

void tst_SuggestLoadout::leavingWithoutApplyChangesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cancelled search, then Close") << u"cancel"_s;
    QTest::newRow("results, then Close") << u"close"_s;
    QTest::newRow("results, then Escape") << u"escape"_s;
}

void tst_SuggestLoadout::leavingWithoutApplyChangesNothing()
{
    QFETCH(QString, how);
    editHarrow();
    const WeaponList::Contents before = main().weapons().contents();
    const CriticalSlots::Table table = main().criticals().table();
    const int steps = main().editHistory().count();
    // Compared with its earlier value and not with false, since opening the edit may already have
    // set it.
    const bool modified = main().sqlMechs().isModified();

    runDialog([&](SuggestLoadoutDialog &dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton *>(u"cmdSearchLoadouts"_s), Qt::LeftButton);
        if (how == u"cancel") {
            QTest::mouseClick(dialog.findChild<QPushButton *>(u"cmdCancelSearch"_s),
                              Qt::LeftButton);
        }
        // Covers both a cancelled search that is still winding down and one that ran to its end.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isSearching(), 30000);
        if (how == u"escape")
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog.findChild<QPushButton *>(u"cmdClose"_s), Qt::LeftButton);
    });

    QVERIFY(main().weapons().contents() == before);
    QVERIFY(main().criticals().table() == table);
    QCOMPARE(main().editHistory().count(), steps);
    QCOMPARE(main().sqlMechs().isModified(), modified);
}

void tst_SuggestLoadout::aBrowsedDesignIsRefused()
{
    m_fixture->showDesign(u"Harrow"_s);
    QVERIFY(!main().IsEditing());
    // Drops earlier messages, so the final comparison sees only what the click produced.
    m_fixture->prompter().clear();
    bool opened = false;
    // A guard for the failing case: should the dialog open after all, this closes it, so the test
    // fails instead of hanging in the modal loop.
    QTimer::singleShot(0, this, [&] {
        if (QWidget *dialog = QApplication::activeModalWidget();
            qobject_cast<SuggestLoadoutDialog *>(dialog)) {
            opened = true;
            static_cast<QDialog *>(dialog)->reject();
        }
    });
    QTest::mouseClick(main().findChild<QPushButton *>(u"cmdSuggestLoadout"_s), Qt::LeftButton);
    QVERIFY(!opened);
    QCOMPARE(m_fixture->prompter().texts(), QStringList{u"Dataset not in edit or insert mode."_s});
}

QTEST_MAIN(tst_SuggestLoadout)
#include "tst_suggestloadout.moc"
