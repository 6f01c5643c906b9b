/*
 * Runs importDesigns against test databases and checks what the table holds afterwards, what the
 * result says and which files are refused. Designs are written in a shorthand that helpers turn
 * into table rows and file bytes, and that the table is read back into, so the lists before and
 * after compare directly. The name rules go through importInto, which does the whole sequence from
 * schema to reading back. The tests for refusals and unknown codes take those steps themselves, as
 * they need an extra index or their own file text. The last test fills an ImportResult by hand and
 * needs no database.
 */
#include "model/EquipmentCatalog.h"
#include "store/DesignFile.h"
#include "store/DesignImport.h"
#include "store/Schema.h"
#include "store/SqlSupport.h"
#include "store/StoreError.h"
#include "support/TestDatabases.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// An import stores a file whole or not at all, and settles each name the
// table already has by the rule asked for, so a design already stored is
// never overwritten unasked and a file's own designs arrive as they are.
class tst_DesignImport : public QObject {
    Q_OBJECT

private slots:
    void settlesNamesTheTableHas_data();
    void settlesNamesTheTableHas();
    void aRefusedDesignStoresNothing_data() { TestDatabase::addEngineRows(); }
    void aRefusedDesignStoresNothing();
    void listsTheCodesTheCatalogueLacks();
    void resultSaysWhatHappened_data();
    void resultSaysWhatHappened();
};

namespace {

// A design as "Name/mark": the mark (Description1) tells two designs of one
// name apart. "-" is a design without a name.
using Designs = QStringList;

// The name ends at the first slash and everything after it is the mark, so a name cannot contain a
// slash. A name of "-" becomes a null of string type, so the design has no name rather than a
// dash.
QVariantMap designOf(const QString &shorthand)
{
    const QString name = shorthand.section(u'/', 0, 0);
    return {{u"Name"_s, name == u"-" ? QVariant(QMetaType::fromType<QString>()) : QVariant(name)},
            {u"Description1"_s, shorthand.section(u'/', 1)},
            {u"MaxTonnage"_s, 50}};
}

// Writes the same designs as JSON: "Vigil/x" becomes an object with Name "Vigil", Description1 "x"
// and MaxTonnage 50, and a null name is written as null. Nothing is escaped, so names and marks
// here must not contain quotes or backslashes.
QByteArray fileOf(const Designs &designs)
{
    QByteArray bytes = R"({"format":"zentrovar-designs","version":1,"designs":[)"_ba;
    for (qsizetype i = 0; i < designs.size(); ++i) {
        const QVariantMap design = designOf(designs[i]);
        const QVariant name = design.value(u"Name"_s);
        bytes += (i ? ",{" : "{") + "\"Name\":"_ba +
                 (name.isNull() ? "null"_ba : '"' + name.toString().toUtf8() + '"') +
                 ",\"Description1\":\"" + design.value(u"Description1"_s).toString().toUtf8() +
                 "\",\"MaxTonnage\":50}";
    }
    return bytes + "]}";
}

// Every design in key order, as "Name/mark".
Designs storedDesigns(const QSqlDatabase &db)
{
    // A null name is read back as "-", the reverse of designOf, so stored rows and expected lists
    // use one notation. If the query fails, the test is marked as failed and the list comes back
    // empty.
    QSqlQuery query(db);
    Designs designs;
    if (!query.exec(uR"(SELECT "Name", "Description1" FROM "Mechs" ORDER BY "MechID")"_s)) {
        QTest::qFail(qPrintable(engineMessage(query.lastError())), __FILE__, __LINE__);
        return designs;
    }
    while (query.next())
        designs.append((query.value(0).isNull() ? u"-"_s : query.value(0).toString()) + u'/' +
                       query.value(1).toString());
    return designs;
}

struct Imported {
    ImportResult result;
    Designs after;
};

// The order of steps is fixed: the tables must exist before designs are stored, and the columns
// are read from the table before the file is parsed against them. Gives nullopt when a design
// could not be stored beforehand, so the caller does not judge an import that started from the
// wrong table.
std::optional<Imported> importInto(TestDatabase &database, const Designs &stored,
                                   const QByteArray &file, const ImportRules &rules,
                                   const EquipmentCatalog &catalog = {})
{
    QSqlDatabase db = database.connection();
    createSchema(db);
    for (const QString &design : stored)
        if (!insertTestRow(db, DesignTables::Mechs, designOf(design)))
            return std::nullopt;
    const DesignFileColumns columns = DesignFileColumns::fromTable(db, DesignTables::Mechs);
    Imported imported;
    imported.result = importDesigns(db, DesignTables::Mechs, parseDesignFile(file, columns),
                                    columns, rules, catalog);
    // Read from the table rather than from the result, so the test sees what was really stored.
    imported.after = storedDesigns(db);
    return imported;
}

} // namespace

void tst_DesignImport::settlesNamesTheTableHas_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<Designs>("stored");
    QTest::addColumn<Designs>("file");
    QTest::addColumn<QString>("asked"); // "Name=rule,…" answered beforehand
    QTest::addColumn<QString>("otherwise");
    QTest::addColumn<Designs>("after");
    QTest::addColumn<QString>("summary");

    struct Row {
        const char *name;
        Designs stored, file;
        QString asked, otherwise;
        Designs after;
        QString summary;
    };
    // In the first row Vigil/x meets a stored Vigil. Vigil (2) is taken in the table and Vigil (3)
    // by the file's own second design, so x becomes Vigil (4) although y comes after it in the
    // file. In the replace rows the new design follows the stored ones that remain, because the
    // lists are in key order. The summary counts designs stored, so a skipped one appears only in
    // the brackets.
    const QList<Row> rows{
        {"rename to the next free name",
         {u"Vigil/a"_s, u"Vigil (2)/b"_s},
         {u"Vigil/x"_s, u"Vigil (3)/y"_s},
         {},
         u"rename"_s,
         {u"Vigil/a"_s, u"Vigil (2)/b"_s, u"Vigil (4)/x"_s, u"Vigil (3)/y"_s},
         u"Imported 2 designs (1 renamed)"_s},
        {"a file's own designs keep the name they share",
         {u"Iron/a"_s},
         {u"Vigil/x"_s, u"Vigil/y"_s},
         {},
         u"rename"_s,
         {u"Iron/a"_s, u"Vigil/x"_s, u"Vigil/y"_s},
         u"Imported 2 designs"_s},
        {"names differing in case or spaces do not meet",
         {u"Vigil/a"_s},
         {u"vigil/x"_s, u"Vigil /y"_s},
         {},
         u"skip"_s,
         {u"Vigil/a"_s, u"vigil/x"_s, u"Vigil /y"_s},
         u"Imported 2 designs"_s},
        {"skip",
         {u"Vigil/a"_s, u"Iron/a"_s},
         {u"Vigil/x"_s, u"Kite/x"_s},
         {},
         u"skip"_s,
         {u"Vigil/a"_s, u"Iron/a"_s, u"Kite/x"_s},
         u"Imported 1 design (1 skipped)"_s},
        {"replace the first stored design of the name, keep the second",
         {u"Vigil/a"_s, u"Iron/a"_s, u"Vigil/b"_s},
         {u"Vigil/x"_s},
         {},
         u"replace"_s,
         {u"Iron/a"_s, u"Vigil/b"_s, u"Vigil/x"_s},
         u"Imported 1 design (1 replaced)"_s},
        {"replace one for one, the rest beside",
         {u"Vigil/a"_s},
         {u"Vigil/x"_s, u"Vigil/y"_s},
         {},
         u"replace"_s,
         {u"Vigil/x"_s, u"Vigil/y"_s},
         u"Imported 2 designs (1 replaced)"_s},
        {"answers by name, the rule for the rest",
         {u"Vigil/a"_s, u"Iron/a"_s, u"Kite/a"_s},
         {u"Vigil/x"_s, u"Iron/x"_s, u"Kite/x"_s},
         u"Vigil=skip,Iron=rename"_s,
         u"replace"_s,
         {u"Vigil/a"_s, u"Iron/a"_s, u"Iron (2)/x"_s, u"Kite/x"_s},
         u"Imported 2 designs (1 renamed, 1 replaced, 1 skipped)"_s},
        {"a design without a name meets none",
         {u"-/a"_s},
         {u"-/x"_s},
         {},
         u"skip"_s,
         {u"-/a"_s, u"-/x"_s},
         u"Imported 1 design"_s},
    };
    for (const QString &engine : TestDatabase::engines())
        for (const Row &row : rows)
            QTest::addRow("%s, %s", qPrintable(engine), row.name)
                << engine << row.stored << row.file << row.asked << row.otherwise << row.after
                << row.summary;
}

void tst_DesignImport::settlesNamesTheTableHas()
{
    QFETCH(QString, engine);
    QFETCH(Designs, stored);
    QFETCH(Designs, file);
    QFETCH(QString, asked);
    QFETCH(QString, otherwise);
    QFETCH(Designs, after);
    QFETCH(QString, summary);

    // Any word other than skip or replace means Rename, so a misspelt rule in a row would quietly
    // test renaming.
    const auto rule = [](const QString &name) {
        return name == u"skip"      ? ImportConflict::Skip
               : name == u"replace" ? ImportConflict::Replace
                                    : ImportConflict::Rename;
    };
    ImportRules rules;
    rules.otherwise = rule(otherwise);
    // "Vigil=skip,Iron=rename" gives two answers by name; Kite, which has none, falls to the rule
    // in otherwise. An empty text gives no answers, as empty parts are skipped.
    for (const QString &answer : asked.split(u',', Qt::SkipEmptyParts))
        rules.byName.insert(answer.section(u'=', 0, 0), rule(answer.section(u'=', 1)));

    const auto database = TestDatabase::create(engine);
    QVERIFY(database);
    const std::optional<Imported> imported = importInto(*database, stored, fileOf(file), rules);
    QVERIFY(imported);
    QCOMPARE(imported->after, after);
    QCOMPARE(imported->result.summaryText(), summary);
    // The first design the file stored is the one a window shows next.
    QVERIFY(imported->result.firstKey);
    QSqlQuery query(database->connection());
    QVERIFY(query.exec(
        uR"(SELECT "Name" FROM "Mechs" WHERE "MechID" = %1)"_s.arg(*imported->result.firstKey)));
    // The key must lead to a row that is in the table once the import has ended.
    QVERIFY(query.next());
}

void tst_DesignImport::aRefusedDesignStoresNothing()
{
    // The engine refuses the third design (a rule of this table the file
    // cannot know): the two before it must go as well, and the message must
    // say which design it was.
    QFETCH(QString, engine);
    const auto database = TestDatabase::create(engine);
    QVERIFY(database);
    QSqlDatabase db = database->connection();
    createSchema(db);
    QVERIFY(insertTestRow(db, DesignTables::Mechs, designOf(u"Vigil/a"_s)));
    // The index allows each mark once. Vigil/a already holds the mark a, so Kite/x and Iron/y can
    // go in and Hull/a is refused, though its name meets no other.
    QSqlQuery unique(db);
    QVERIFY2(unique.exec(uR"(CREATE UNIQUE INDEX "OneMark" ON "Mechs" ("Description1"))"_s),
             qPrintable(engineMessage(unique.lastError())));

    const DesignFileColumns columns = DesignFileColumns::fromTable(db, DesignTables::Mechs);
    const QVector<ReadDesign> designs =
        parseDesignFile(fileOf({u"Kite/x"_s, u"Iron/y"_s, u"Hull/a"_s}), columns);
    try {
        // Parsing is done outside the try block, so the DatabaseError caught below comes from the
        // import itself.
        importDesigns(db, DesignTables::Mechs, designs, columns, {}, {});
        QFAIL("the import passed");
    } catch (const DatabaseError &error) {
        // Designs are counted from 1 in messages, and only the start is compared because the rest
        // is the engine's own wording, which differs between engines.
        QVERIFY2(error.message().startsWith(u"design 3 \"Hull\": "_s), qPrintable(error.message()));
    }
    QCOMPARE(storedDesigns(db), Designs{u"Vigil/a"_s});

    // A member the table has no column for would be lost on the way in.
    const QByteArray extra =
        R"({"format":"zentrovar-designs","version":1,"designs":[{"Name":"Kite"},{"Name":"Iron","Turrets":2}]})";
    // Parsing and importing share this block, so the refusal may come from either. Kite has no
    // fault of its own, yet it must not be stored, because Iron in the same file is refused.
    try {
        importDesigns(db, DesignTables::Mechs, parseDesignFile(extra, columns), columns, {}, {});
        QFAIL("the import passed");
    } catch (const DesignFileError &error) {
        QCOMPARE(error.message(),
                 u"design 2 \"Iron\": this database's Mechs table has no column Turrets"_s);
    }
    QCOMPARE(storedDesigns(db), Designs{u"Vigil/a"_s});
}

void tst_DesignImport::listsTheCodesTheCatalogueLacks()
{
    const auto database = TestDatabase::create(u"sqlite"_s);
    QVERIFY(database);
    QSqlDatabase db = database->connection();
    createSchema(db);
    QVERIFY(insertTestRow(db, DesignTables::Mechs, designOf(u"Vigil/a"_s)));
    const DesignFileColumns columns = DesignFileColumns::fromTable(db, DesignTables::Mechs);
    // The catalogue knows ML alone, so NOPE-1 and ZZ-9 are the codes that must be reported.
    EquipmentCatalog catalog;
    EquipmentItem laser;
    laser.code = u"ML"_s;
    catalog.add(laser);
    // Codes are read as a load reads them: spaces at the ends do not count,
    // an empty slot is no code.
    const QByteArray file = R"({"format":"zentrovar-designs","version":1,"designs":[
        {"Name":"Vigil","Weapon1":"NOPE-1","Weapon2":" ML ","Weapon3":"NOPE-1"},
        {"Name":"Kite","Weapon1":"ML","Weapon2":"","Weapon3":null},
        {"Name":"Iron Hull","Weapon1":"ZZ-9 ","Weapon5":"NOPE-1"}]})";
    const ImportResult result = importDesigns(db, DesignTables::Mechs,
                                              parseDesignFile(file, columns), columns, {}, catalog);
    // The rules are left at their defaults, and the stored Vigil makes the file's Vigil arrive as
    // Vigil (2): without other instructions a name that is taken leads to a rename.
    QCOMPARE(result.summaryText(), u"Imported 3 designs (1 renamed)"_s);
    // The report uses the name a design was stored under, hence Vigil (2). NOPE-1 stands in two
    // slots of that design but names it once. Iron Hull appears under both codes yet counts once,
    // which gives 2 designs, and Kite adds nothing with its known, empty and null slots.
    QCOMPARE(result.unknownCodesText(),
             u"2 designs carry items this catalogue does not know: NOPE-1 (Vigil (2), "
             "Iron Hull), ZZ-9 (Iron Hull)"_s);
    // Stored as they came: a catalogue that learns the code later shows them.
    QSqlQuery query(db);
    QVERIFY(query.exec(uR"(SELECT "Weapon1" FROM "Mechs" WHERE "Name" = 'Iron Hull')"_s));
    QVERIFY(query.next());
    // The space at the end survives: trimming serves the comparison with the catalogue and does
    // not change what is stored.
    QCOMPARE(query.value(0).toString(), u"ZZ-9 "_s);
}

void tst_DesignImport::resultSaysWhatHappened_data()
{
    QTest::addColumn<int>("codes");
    QTest::addColumn<int>("designsPerCode");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << 1 << QString();
    QTest::newRow("one") << 1 << 1
                         << u"1 design carries items this catalogue does not know: C1 (D1)"_s;
    // Two limits show here. Of 5 designs per code 3 are named, leaving "2 more" in the brackets,
    // and of 12 codes 10 are listed, leaving "and 2 more" at the end.
    QTest::newRow("a long list is cut")
        << 12 << 5
        << u"5 designs carry items this catalogue does not know: C1 (D1, D2, D3, 2 more), "
           "C2 (D1, D2, D3, 2 more), C3 (D1, D2, D3, 2 more), C4 (D1, D2, D3, 2 more), "
           "C5 (D1, D2, D3, 2 more), C6 (D1, D2, D3, 2 more), C7 (D1, D2, D3, 2 more), "
           "C8 (D1, D2, D3, 2 more), C9 (D1, D2, D3, 2 more), C10 (D1, D2, D3, 2 more), "
           "and 2 more"_s;
}

void tst_DesignImport::resultSaysWhatHappened()
{
    QFETCH(int, codes);
    QFETCH(int, designsPerCode);
    QFETCH(QString, text);
    ImportResult result;
    // Builds codes C1, C2 and so on, each carried by the same designs D1, D2 and so on.
    for (int c = 1; c <= codes; ++c) {
        ImportResult::UnknownCode code{u"C%1"_s.arg(c), {}};
        for (int d = 1; d <= designsPerCode; ++d)
            code.designs.append(u"D%1"_s.arg(d));
        result.unknownCodes.append(code);
    }
    // Set apart from the lists because it counts different designs: 12 codes on the same 5 designs
    // make 5, not 60. With no codes it is 0 and the text must be empty.
    result.designsWithUnknownCodes = codes ? designsPerCode : 0;
    QCOMPARE(result.unknownCodesText(), text);
}

QTEST_GUILESS_MAIN(tst_DesignImport)
#include "tst_designimport.moc"
