/*
 * Drives the main window's export and import of design files from the menu action through to the
 * Mechs table and back, with scripted answers in place of dialogs. The window tests call start()
 * for a known table and current design, queue the answers, then trigger the menu item; the answers
 * must be queued first, because the whole job has run by the time the trigger returns. Results are
 * drawn from the questions the prompter recorded, the status bar, the design file and the table.
 * The last test leaves out the main window and opens the real message box.
 */
#include "model/Summary.h"
#include "model/WeaponList.h"
#include "store/Dataset.h"
#include "store/DesignFile.h"
#include "store/Schema.h"
#include "support/WindowFixture.h"
#include "ui/main/EditHistory.h"
#include "ui/main/TfrmMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

// The import test with an unsaved design has an Answer as a data column, and addColumn and QFETCH
// carry values by their meta-type.
Q_DECLARE_METATYPE(Prompter::Answer)

namespace {

// The 75 tons matter: imported designs weigh 40, so the tonnage alone tells a stored design from
// one that came out of a file.
const QString base = u"MaxTonnage=75 InternalH=3 InternalCT=23 InternalT=16 InternalA=12 "
                     u"InternalL=16 Walking=4 Engine=300 HS=10"_s;
// A stored design whose slots hold a code the catalogue lacks: an export of
// it as stored must keep the code, and so must an edit that leaves the items.
const QString moth = u"Ledger Moth"_s;
const QString mothItems = u"Weapon1=LSR-S Weapon2=NOPE-7"_s;
// A name a question must show as typed: markup that is no markup, and a tab.
const QString wren = u"Iron <b>Wren</b>\tII"_s;
// The same name as a question spells it: in curly quotes, the tags left as text and the tab turned
// into the visible sign ␉.
const QString wrenQuoted = u"“Iron <b>Wren</b>␉II”"_s;

} // namespace

// "Export Design..." and "Import Designs..." of the main window, driven on a
// starter database through the scripted prompter.
class tst_DesignTransfer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void exportWritesTheDesignAsShown_data();
    void exportWritesTheDesignAsShown();
    void exportThatCannotBeWrittenSaysWhy();
    void importSettlesConflictsAsAnswered_data();
    void importSettlesConflictsAsAnswered();
    void importSettlesTheUnsavedDesignFirst_data();
    void importSettlesTheUnsavedDesignFirst();
    void badFileChangesNothing_data();
    void badFileChangesNothing();
    void conflictBoxShowsTheNameAsTyped();

private:
    TfrmMain &main() { return m_fixture->main(); }
    ScriptedPrompter &prompter() { return m_fixture->prompter(); }
    // Fetches the connection by name at each call; a QSqlDatabase kept as a member would be one
    // more user of the connection for as long as the test object lives.
    QSqlDatabase db() const { return QSqlDatabase::database(u"KalvoranDB"_s); }
    void start();
    QAction *item(const char *name);
    QString said() { return main().statusBar()->currentMessage(); }
    QString path(const QString &name) const { return m_files->filePath(name); }
    // The file's designs as read against the window's table; records a
    // failure when it does not read.
    QVector<ReadDesign> readBack(const QString &file);
    // Needs m_columns, so start() must have run.
    QVariant valueOf(const ReadDesign &design, const QString &field) const;
    // The condition is pasted into the SQL as it stands; the default holds for every row and so
    // counts the whole table.
    int storedCount(const QString &where = u"1 = 1"_s);
    QString exportTo(const QString &file);
    void writeFile(const QString &file, const QByteArray &bytes);

    std::unique_ptr<WindowFixture> m_fixture;
    std::unique_ptr<QTemporaryDir> m_files;
    // Filled by start() from the live table; readBack() parses with it and valueOf() turns field
    // names into positions with it, so both must see the same columns.
    DesignFileColumns m_columns;
};

void tst_DesignTransfer::init()
{
    // QTest calls this before each row of a data table, not once per test, so every row gets a new
    // fixture and an empty directory.
    m_fixture = std::make_unique<WindowFixture>();
    m_files = std::make_unique<QTemporaryDir>();
}

void tst_DesignTransfer::cleanup()
{
    // The window goes before the directory that holds the files it has read and written.
    m_fixture.reset();
    m_files.reset();
}

void tst_DesignTransfer::start()
{
    // Both designs are added before the window starts. Moth is the one made current; Wren is there
    // to give an import its second name conflict.
    m_fixture->addDesign(moth, base + u" Weapon1Pos=1 Weapon2Pos=2"_s, mothItems);
    m_fixture->addDesign(wren, base);
    m_fixture->start();
    m_columns = DesignFileColumns::fromTable(db(), DesignTables::Mechs);
    m_fixture->showDesign(moth);
    // Drops whatever was recorded while starting, so that asked() begins with the first question
    // of the test itself.
    prompter().clear();
}

QAction *tst_DesignTransfer::item(const char *name)
{
    // Null when the window has no action of that name; the tests that check the menu text test for
    // this before they use the pointer.
    return main().findChild<QAction *>(QString::fromLatin1(name));
}

QVector<ReadDesign> tst_DesignTransfer::readBack(const QString &file)
{
    try {
        return readDesignFile(file, m_columns);
    } catch (const StoreError &error) {
        // qFail() records the failure but does not leave the calling test. The empty list does
        // that: callers compare the size with 1 before they touch first().
        QTest::qFail(qPrintable(error.message()), __FILE__, __LINE__);
        return {};
    }
}

QVariant tst_DesignTransfer::valueOf(const ReadDesign &design, const QString &field) const
{
    // value() gives an empty QVariant for a position the design does not have, so a wrong field
    // name ends in a failed comparison and not in an out-of-range access.
    return design.values.value(m_columns.indexOf(field));
}

int tst_DesignTransfer::storedCount(const QString &where)
{
    QSqlQuery query(db());
    // A failed query gives -1, which no real count can be, so it is not mistaken for a table
    // without matching rows.
    if (!query.exec(u"SELECT COUNT(*) FROM Mechs WHERE "_s + where) || !query.next())
        return -1;
    return query.value(0).toInt();
}

QString tst_DesignTransfer::exportTo(const QString &file)
{
    // Clearing first leaves only this export's questions in asked(). A second export in the same
    // test therefore wipes the record of the first, which has to be checked before.
    prompter().clear();
    prompter().scriptFileName(path(file));
    item("ExportDesign1")->trigger();
    // The path comes back whether or not a file was written, so that the failing export can check
    // that there is none.
    return path(file);
}

void tst_DesignTransfer::writeFile(const QString &file, const QByteArray &bytes)
{
    // The file is closed when out goes out of scope, so the bytes are on disk before the import
    // opens it.
    QFile out(path(file));
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(bytes), bytes.size());
}

void tst_DesignTransfer::exportWritesTheDesignAsShown_data()
{
    // What the window holds when the design is exported, the slot codes the
    // file must have, and its name.
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QStringList>("codes");
    // Serves both as the name expected in the file and, in the rename row, as the name typed into
    // the record.
    QTest::addColumn<QString>("name");
    QTest::newRow("browsed") << u"none"_s << QStringList{u"LSR-S"_s, u"NOPE-7"_s, QString()}
                             << moth;
    // The items are untouched, so a post would leave the stored slots.
    QTest::newRow("name edited") << u"rename"_s << QStringList{u"LSR-S"_s, u"NOPE-7"_s, QString()}
                                 << u"Moth, Unstored"_s;
    // The installed items, packed as a post writes them; the unknown code
    // was never loaded, so it goes.
    QTest::newRow("item added") << u"add"_s << QStringList{u"LSR-S"_s, u"%added"_s, QString()}
                                << moth;
}

// Exports in the state the gesture leaves, checks file, questions and table, then posts the edit
// and exports again. The two files must agree, which ties the export during an edit to what a post
// really stores.
void tst_DesignTransfer::exportWritesTheDesignAsShown()
{
    QFETCH(QString, gesture);
    QFETCH(QStringList, codes);
    QFETCH(QString, name);

    start();
    QAction *exportItem = item("ExportDesign1");
    QVERIFY(exportItem && exportItem->isEnabled());
    QCOMPARE(exportItem->text(), u"Export &Design..."_s);
    // Taken before the gesture, to show later that neither the edit nor the export added a row.
    const int designs = storedCount();
    if (gesture != u"none") {
        m_fixture->clickNav("DBNavigatorSpec1", "nbEdit");
        if (gesture == u"rename") {
            main().sqlMechs().setText(u"Name"_s, name);
        } else {
            auto *list = main().findChild<QTableView *>(u"DBGrid2"_s);
            // Whatever the catalogue lists first is added; its code is not written down here but
            // read back from the list two steps on.
            list->setCurrentIndex(list->model()->index(0, 0));
            QTest::mouseClick(main().findChild<QAbstractButton *>(u"cmdAddEquipment"_s),
                              Qt::LeftButton);
            // Two items, not three: LSR-S is row 0 and the added one row 1, because NOPE-7 was
            // never loaded. Row 1 thus supplies the code for "%added", expected in Weapon2.
            QCOMPARE(main().weapons().count(), 2);
            codes.replaceInStrings(u"%added"_s, main().weapons().cell(1, WeaponList::Code));
        }
    }
    const QString file = exportTo(u"shown.json"_s);

    // The file name is the only question: an unsaved edit is neither asked about nor stored, and
    // success is told in the status bar without a box.
    QCOMPARE(prompter().asked().size(), 1);
    QCOMPARE(prompter().asked().first().kind, u"saveFileName"_s);
    // The recorded text is the path offered, not the scripted answer. It follows the edited name:
    // the rename row is offered "Moth, Unstored.json" in the home directory.
    QCOMPARE(prompter().asked().first().text, QDir::home().filePath(name + u".json"_s));
    QCOMPARE(said(), u"Design written to %1."_s.arg(QDir::toNativeSeparators(file)));
    const QVector<ReadDesign> read = readBack(file);
    QCOMPARE(read.size(), 1);
    const ReadDesign &design = read.first();
    QCOMPARE(valueOf(design, u"Name"_s).toString(), name);
    QCOMPARE(valueOf(design, u"MaxTonnage"_s).toLongLong(), 75);
    // Slots count from 1 and the list from 0, so Weapon3 is checked against codes[2], the empty
    // string that shows nothing follows the last item.
    for (int n = 1; n <= codes.size(); ++n)
        QCOMPARE(valueOf(design, u"Weapon%1"_s.arg(n)).toString(), codes[n - 1]);

    // The summary is the window's, edits included.
    QFile raw(file);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QJsonObject summary = QJsonDocument::fromJson(raw.readAll())
                                    .object()[u"designs"_s]
                                    .toArray()
                                    .at(0)[u"summary"_s]
                                    .toObject();
    // The file has to carry every summary label, but only those the main window has can be
    // compared with a shown text; the others are passed over below.
    QCOMPARE(summary.size(), summaryLabelNames().size());
    for (const QString &label : summaryLabelNames()) {
        if (const auto *shown = main().findChild<QLabel *>(label))
            QCOMPARE(summary[label].toString(), shown->text());
    }

    // Nothing was stored on the way, and the edit goes on.
    QCOMPARE(storedCount(), designs);
    // Looked up under the old name, so in the rename row this also shows that the new name has not
    // reached the table.
    QCOMPARE(m_fixture->stored(moth, u"Weapon2"_s), u"NOPE-7"_s);
    QCOMPARE(main().sqlMechs().isEditing(), gesture != u"none");
    // The browsed row has no edit open, hence nothing to post.
    if (gesture == u"none")
        return;
    // What was exported is what the post stores.
    m_fixture->clickNav("DBNavigatorSpec3", "nbPost");
    QVERIFY(!main().sqlMechs().isEditing());
    const QVector<ReadDesign> stored = readBack(exportTo(u"stored.json"_s));
    QCOMPARE(stored.size(), 1);
    // Compares all columns at once, not just the slots checked above, so a field that the post
    // alone changes would show up here.
    QCOMPARE(stored.first().values, design.values);
}

void tst_DesignTransfer::exportThatCannotBeWrittenSaysWhy()
{
    start();
    // Nothing creates the directory "missing" inside the temporary one, so the file cannot be
    // opened for writing.
    const QString file = exportTo(u"missing/design.json"_s);
    const QList<ScriptedPrompter::Asked> asked = prompter().asked();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.last().icon, Prompter::Icon::Error);
    const QString expected = u"Cannot write %1: "_s.arg(QDir::toNativeSeparators(file));
    // The longer size makes sure that a reason follows the colon; the wording of the reason is
    // left open, as it may differ between systems.
    QVERIFY2(asked.last().text.startsWith(expected) && asked.last().text.size() > expected.size(),
             qPrintable(asked.last().text));
    QVERIFY(!QFile::exists(file));
    // The status bar speaks of a written design only on success; here it has to stay empty.
    QVERIFY(said().isEmpty());
}

void tst_DesignTransfer::importSettlesConflictsAsAnswered_data()
{
    // The answers, in the order asked ("for all" ticked with a "*"); the
    // designs of those names stored afterwards with their tons (75 stored,
    // 40 from the file); the design current afterwards, the search then
    // shown, the status bar's words and the message on unknown codes.
    QTest::addColumn<QStringList>("answers");
    // Listed in the order the check's query returns them, by name and then tons, which is why Wren
    // comes before Moth although the file has it last.
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("unknown");

    // Each entry is name=tons, the form the check builds from the table's rows.
    const QString mothNew = moth + u"=40"_s;
    const QString mothOld = moth + u"=75"_s;
    const QString wrenNew = wren + u"=40"_s;
    const QString wrenOld = wren + u"=75"_s;
    const QString tern = u"Small Tern=40"_s;
    // In file order: Moth is replaced and weighs 40, Small Tern is new, and Wren stays at 75
    // beside a copy named "(2)" at 40. That makes three imported, and the unknown code is reported
    // under the copy's name.
    QTest::newRow("replace, keep both")
        << QStringList{u"replace"_s, u"keep"_s}
        << QStringList{wrenOld, wren + u" (2)=40"_s, mothNew, tern} << moth << moth
        << u"Imported 3 designs (1 renamed, 1 replaced)"_s
        << u"1 design carries items this catalogue does not know: ZZ-9 (%1 (2))."_s.arg(wren);
    // The first design stored is one the search does not find: every design shows.
    QTest::newRow("skip, replace")
        << QStringList{u"skip"_s, u"replace"_s} << QStringList{wrenNew, mothOld, tern}
        << u"Small Tern"_s << QString() << u"Imported 2 designs (1 replaced, 1 skipped)"_s
        << u"1 design carries items this catalogue does not know: ZZ-9 (%1)."_s.arg(wren);
    QTest::newRow("replace for all")
        << QStringList{u"replace*"_s} << QStringList{wrenNew, mothNew, tern} << moth << moth
        << u"Imported 3 designs (2 replaced)"_s
        << u"1 design carries items this catalogue does not know: ZZ-9 (%1)."_s.arg(wren);
    // The first design stored is now "Ledger Moth (2)". The search for "Ledger Moth" finds it too,
    // so the search text stays while the current design changes.
    QTest::newRow("keep both for all")
        << QStringList{u"keep*"_s}
        << QStringList{wrenOld, wren + u" (2)=40"_s, mothOld, moth + u" (2)=40"_s, tern}
        << moth + u" (2)"_s << moth << u"Imported 3 designs (2 renamed)"_s
        << u"1 design carries items this catalogue does not know: ZZ-9 (%1 (2))."_s.arg(wren);
    // Only Small Tern is stored. The design with ZZ-9 was skipped, so there is no unknown code to
    // report and no message is expected.
    QTest::newRow("skip for all") << QStringList{u"skip*"_s} << QStringList{wrenOld, mothOld, tern}
                                  << u"Small Tern"_s << QString()
                                  << u"Imported 1 design (2 skipped)"_s << QString();
    // Asked no more once the first answer holds for the rest.
    QTest::newRow("cancelled at the second")
        << QStringList{u"replace"_s, u"cancel"_s} << QStringList{wrenOld, mothOld} << moth << moth
        << u"Import cancelled: nothing was stored"_s << QString();
}

// One file meets two conflicts, and the rows differ only in the answers. The cancelled row is the
// one that proves the import is all or nothing: Moth had already been answered with "replace", yet
// keeps its 75 tons.
void tst_DesignTransfer::importSettlesConflictsAsAnswered()
{
    QFETCH(QStringList, answers);
    QFETCH(QStringList, stored);
    QFETCH(QString, current);
    QFETCH(QString, search);
    QFETCH(QString, summary);
    QFETCH(QString, unknown);

    start();
    QAction *importItem = item("ImportDesigns1");
    QVERIFY(importItem && importItem->isEnabled());
    QCOMPARE(importItem->text(), u"&Import Designs..."_s);
    // Two names the table has, one it has not, in the file's order.
    writeFile(u"designs.json"_s,
              u"{\"format\":\"zentrovar-designs\",\"version\":1,\"designs\":[\n"
              "{\"Name\":\"Ledger Moth\",\"MaxTonnage\":40},\n"
              "{\"Name\":\"Small Tern\",\"MaxTonnage\":40},\n"
              "{\"Name\":\"Iron <b>Wren</b>\\tII\",\"MaxTonnage\":40,\"Weapon1\":\"ZZ-9\"}\n"
              "]}\n"_s.toUtf8());
    const int designs = storedCount();
    for (const QString &answer : answers) {
        using A = Prompter::Answer;
        // "replace*" gives the rule "replace" with the tick set. A word that is none of the three
        // rules counts as cancel.
        const QString rule = QString(answer).remove(u'*');
        prompter().scriptConflict(rule == u"replace" ? A::Replace
                                  : rule == u"keep"  ? A::KeepBoth
                                  : rule == u"skip"  ? A::Skip
                                                     : A::Cancel,
                                  answer.endsWith(u'*'));
    }
    prompter().scriptFileName(path(u"designs.json"_s));
    importItem->trigger();

    const QList<ScriptedPrompter::Asked> asked = prompter().asked();
    QCOMPARE(asked.first().kind, u"openFileName"_s);
    // Small Tern is absent because its name is free and raises no question.
    const QStringList names{u"“Ledger Moth”"_s, wrenQuoted};
    int questions = 0;
    for (const ScriptedPrompter::Asked &question : asked) {
        if (question.kind != u"importConflict")
            continue;
        // value() gives an empty string for a question beyond the second, so an extra question
        // fails this check and does not run off the list.
        QVERIFY2(question.text.startsWith(u"A design named %1 is already in the database."_s.arg(
                     names.value(questions))),
                 qPrintable(question.text));
        ++questions;
    }
    // For a ticked answer this expects one question for two conflicts, the proof that the answer
    // held for the second.
    QCOMPARE(questions, answers.size());
    QStringList messages;
    for (const ScriptedPrompter::Asked &question : asked) {
        if (question.kind == u"message")
            messages.append(question.text);
    }
    // A box appears only when there are unknown codes, and it then repeats the summary above them;
    // otherwise the status bar alone reports.
    QCOMPARE(messages,
             unknown.isEmpty() ? QStringList() : QStringList{summary + u".\n\n"_s + unknown});
    QCOMPARE(said(), summary + u'.');

    QSqlQuery query(db());
    // The prefix patterns also catch the renamed copies, so an unexpected "(2)" would turn up in
    // the result.
    QVERIFY(query.exec(u"SELECT Name, MaxTonnage FROM Mechs WHERE Name LIKE 'Ledger Moth%' OR "
                       "Name LIKE 'Iron%' OR Name LIKE 'Small Tern%' ORDER BY Name, MaxTonnage"_s));
    QStringList found;
    while (query.next())
        found.append(query.value(0).toString() + u'=' + query.value(1).toString());
    QCOMPARE(found, stored);
    // Two of the listed designs, Moth and Wren, were there before. Keeping both for all lists
    // five, so three rows are new; cancelling lists two, so none is.
    QCOMPARE(storedCount(), designs + stored.size() - 2);

    // The list shows the designs as stored now, the first imported one current.
    Dataset &designsShown = main().sqlMechs();
    QCOMPARE(designsShown.text(u"Name"_s), current);
    QCOMPARE(main().findChild<QLineEdit *>(u"edSearch"_s)->text(), search);
    // With the search left in place only matching names show: two rows after keeping both for all,
    // one after replacing. With the search emptied the whole table shows.
    QCOMPARE(designsShown.rowCount(),
             search.isEmpty() ? storedCount() : storedCount(u"Name LIKE 'Ledger Moth%'"_s));
    QVERIFY(!designsShown.isEditing());
    // The edit history stays empty: an import does not count as an edit of the current design.
    QCOMPARE(main().editHistory().count(), 0);
}

void tst_DesignTransfer::importSettlesTheUnsavedDesignFirst_data()
{
    QTest::addColumn<Prompter::Answer>("answer");
    QTest::addColumn<bool>("imported");
    QTest::newRow("stored first") << Prompter::Answer::Store << true;
    QTest::newRow("cancelled") << Prompter::Answer::Cancel << false;
}

// The file's one name is free, so the only choice to be made is about the unsaved rename: storing
// lets the import go on, cancelling stops it and leaves the edit open.
void tst_DesignTransfer::importSettlesTheUnsavedDesignFirst()
{
    QFETCH(Prompter::Answer, answer);
    QFETCH(bool, imported);

    start();
    writeFile(u"one.json"_s, "{\"format\":\"zentrovar-designs\",\"version\":1,\"designs\":[\n"
                             "{\"Name\":\"Small Tern\",\"MaxTonnage\":40}\n]}\n");
    m_fixture->clickNav("DBNavigatorSpec1", "nbEdit");
    main().sqlMechs().setText(u"Name"_s, u"Moth, Renamed"_s);
    prompter().script(answer);
    prompter().scriptFileName(path(u"one.json"_s));
    item("ImportDesigns1")->trigger();

    // Question 0 is the file name: the file is chosen before the unsaved design is asked about.
    QCOMPARE(prompter().asked().at(1).kind, u"storeOrDiscard"_s);
    QCOMPARE(storedCount(u"Name = 'Moth, Renamed'"_s), imported ? 1 : 0);
    QCOMPARE(storedCount(u"Name = 'Small Tern'"_s), imported ? 1 : 0);
    QCOMPARE(main().sqlMechs().isEditing(), !imported);
    QCOMPARE(main().sqlMechs().text(u"Name"_s), imported ? u"Small Tern"_s : u"Moth, Renamed"_s);
    // In the cancelled row the edit is still open here; it is ended before cleanup() destroys the
    // window.
    main().sqlMechs().cancel();
}

void tst_DesignTransfer::badFileChangesNothing_data()
{
    // What the file holds (nothing: there is no file), and words of the error.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::newRow("cut short") << QByteArray("{\"format\":\"zentrovar-designs\",\"version\":1,"
                                             "\"designs\":[\n{\"Name\":\"Small Tern\",\"Max")
                               << u"cut short"_s;
    // The first design is valid and the error lies in the second, so an unchanged count also shows
    // that the good one was not stored ahead of it. The message counts designs from 1.
    QTest::newRow("a value of the wrong kind")
        << QByteArray(
               "{\"format\":\"zentrovar-designs\",\"version\":1,\"designs\":[\n"
               "{\"Name\":\"Small Tern\"},\n{\"Name\":\"Vane\",\"MaxTonnage\":\"fifty\"}\n]}\n")
        << u"design 2 \"Vane\": MaxTonnage"_s;
    QTest::newRow("another format")
        << QByteArray("{\"format\":\"travel-plans\",\"version\":1,\"designs\":[]}") << u"format"_s;
    QTest::newRow("no such file") << QByteArray() << u"cannot open the file"_s;
}

void tst_DesignTransfer::badFileChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);

    start();
    // A pending edit is not even asked about: the file is refused before.
    m_fixture->clickNav("DBNavigatorSpec1", "nbEdit");
    main().sqlMechs().setText(u"Name"_s, u"Moth, Unstored"_s);
    // For the row without bytes no file is written, and the path given to the import leads
    // nowhere.
    if (!bytes.isEmpty())
        writeFile(u"bad.json"_s, bytes);
    const int designs = storedCount();
    prompter().scriptFileName(path(u"bad.json"_s));
    item("ImportDesigns1")->trigger();

    const QList<ScriptedPrompter::Asked> asked = prompter().asked();
    // The file name and the error, nothing else; a question about the pending edit would make
    // three.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.last().kind, u"message"_s);
    QCOMPARE(asked.last().icon, Prompter::Icon::Error);
    const QString prefix =
        u"Cannot import %1: "_s.arg(QDir::toNativeSeparators(path(u"bad.json"_s)));
    QVERIFY2(asked.last().text.startsWith(prefix) && asked.last().text.contains(error),
             qPrintable(asked.last().text));
    QCOMPARE(storedCount(), designs);
    // The refused import leaves the edit as it was: still open, with the typed name in the record
    // and the old row in the table.
    QVERIFY(main().sqlMechs().isEditing());
    QCOMPARE(main().sqlMechs().text(u"Name"_s), u"Moth, Unstored"_s);
    QCOMPARE(m_fixture->stored(moth, u"Weapon2"_s), u"NOPE-7"_s);
    main().sqlMechs().cancel();
}

// The real question: the name as typed, whatever it looks like, and the
// check box that makes the answer hold for the rest.
void tst_DesignTransfer::conflictBoxShowsTheNameAsTyped()
{
    useFormFont();
    QWidget parent;
    parent.show();
    // The real prompter, which hides the scripted one of the same name within this test.
    MessageBoxPrompter prompter(&parent);
    const QString text = u"A design named %1 is already in the database."_s.arg(wrenQuoted);
    bool plain = false;
    QString shown;
    // importConflict() blocks until the box is closed, so the answer has to come from inside its
    // event loop. The timer is set beforehand and fires once that loop runs.
    QTimer::singleShot(0, &parent, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        // Copied out while the box exists; the comparisons come after it has closed.
        plain = box->textFormat() == Qt::PlainText;
        shown = box->text();
        QVERIFY(box->checkBox());
        box->checkBox()->setChecked(true);
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == u"&Keep both")
                button->click();
        }
        // Without a matching button nothing would have closed the box and the test would wait for
        // ever; closing it by hand turns that into a failed comparison.
        if (box->isVisible())
            box->done(-1);
    });
    // Starts as false, so the true checked below can only have come from the ticked box.
    bool forAll = false;
    QCOMPARE(prompter.importConflict(u"Zentrovarer"_s, text, forAll), Prompter::Answer::KeepBoth);
    QVERIFY(forAll);
    QVERIFY(plain);
    QCOMPARE(shown, text);
}

QTEST_MAIN(tst_DesignTransfer)
#include "tst_designtransfer.moc"
