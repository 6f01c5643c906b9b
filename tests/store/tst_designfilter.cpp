/*
 * Fills a small test database with seven items and seven designs, then checks which designs a
 * filter brings back and which items a search finds, on each engine TestDatabase offers. Each
 * filter row carries a function that sets fields on an empty DesignFilter, together with the names
 * expected. The filter then runs twice, through the result set of a DesignDatabase and through
 * forEachDesign, and both must give the same names in the same order. The rows share constant
 * fixtures, so changing one design can change many expected lists. The weight class test needs no
 * database.
 */
#include "model/Summary.h"
#include "store/DesignDatabase.h"
#include "store/DesignFilter.h"
#include "store/Schema.h"
#include "store/StoreError.h"
#include "support/TestDatabases.h"

#include <QSqlQuery>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

using FilterShape = std::function<void(DesignFilter &)>;
// Test data columns need a metatype for what they hold, so this lets addColumn and QFETCH carry a
// function that shapes a filter.
Q_DECLARE_METATYPE(FilterShape)

// The filters of the design list and the commands against one small
// database, on each engine: the same designs must come back from both, from
// the list's result set and from a whole-database pass alike.
class tst_DesignFilter : public QObject {
    Q_OBJECT

private slots:
    void filtersFindTheirDesigns_data();
    void filtersFindTheirDesigns();
    void equipmentSearchIgnoresCase_data();
    void equipmentSearchIgnoresCase();
    void weightClassesMatchTheSummary();

private:
    bool fill(TestDatabase &database);
};

namespace {

// The search is dereferenced unchecked, so a row may only use input for which fromInput yields
// one.
SearchText text(const QString &value)
{
    return *SearchText::fromInput(value).search;
}

// Codes and names that break a query pasted together: a quote, LIKE's
// wildcards and its escape, a letter beyond ASCII, a code stored padded.
const QList<QVariantMap> items{
    {{u"Code"_s, u"LAS"_s}, {u"Name"_s, u"Laser M"_s}},
    {{u"Code"_s, u"ÄXT"_s}, {u"Name"_s, u"Äxte groß"_s}},
    {{u"Code"_s, u"Q'T"_s}, {u"Name"_s, u"Quoted gun"_s}},
    {{u"Code"_s, u"P%C"_s}, {u"Name"_s, u"Percent"_s}},
    {{u"Code"_s, u"U_S"_s}, {u"Name"_s, u"Under score"_s}},
    {{u"Code"_s, u"B\\S"_s}, {u"Name"_s, u"Back slash"_s}},
    {{u"Code"_s, u"SPC"_s}, {u"Name"_s, u"Spaced"_s}},
};

// The entries of logical stand in the order of logicalFields, and those a design leaves out are 0:
// {1, 1} sets XLEngine and EndoSteel and leaves the other four at 0. The name must end in a null
// character, as fill converts it without a length.
struct Design {
    const char16_t *name;
    QVariant era;
    QVariant tons;
    QVariant walking;
    int jumping;
    // XLEngine, EndoSteel, DHS, Quad, MASC, TSM.
    std::array<int, 6> logical;
    // Keys are column names, merged into the row as they stand, so a design can fill a late slot
    // such as Weapon32 and leave out the ones before it.
    QVariantMap weapons;
};

// The order matters: designs are inserted in it, and the expected lists follow it. Several values
// sit exactly on a limit that a row asks for, such as 40 and 60 tons, 5 walking and 3 jumping, so
// a bound that became exclusive would lose a design.
const QList<Design> designs{
    {u"Laser M Courier", u"3025"_s, 20, 8, 0, {}, {{u"Weapon1"_s, u"LAS"_s}}},
    {u"äxtträger", u"Clan Invasion"_s, 55, 5, 5, {1, 1}, {{u"Weapon32"_s, u"ÄXT"_s}}},
    // A stored 2 reads as yes.
    {u"QUOTE'S END? $1", u"Late Succession"_s, 75, 4, 3, {0, 0, 2}, {{u"Weapon2"_s, u"Q'T"_s}}},
    {u"Hundred%",
     u"3050"_s,
     85,
     3,
     0,
     {0, 0, 0, 1, 1},
     {{u"Weapon1"_s, u"P%C"_s}, {u"Weapon5"_s, u"  SPC \t"_s}}},
    {u"Under_Lord", u"3050"_s, 40, 6, 0, {0, 0, 0, 0, 0, 1}, {{u"Weapon3"_s, u"U_S"_s}}},
    {u"Back\\Bone", QVariant(), QVariant(), QVariant(), 0, {}, {{u"Weapon1"_s, u"B\\S"_s}}},
    {u"Plain", u"Ära 3"_s, 60, 5, 0, {}, {}},
};

// Column i takes logical[i] in fill, so reordering either side moves flags to other columns
// without a compile error.
const QStringList logicalFields{u"XLEngine"_s, u"EndoSteel"_s, u"DHS"_s,
                                u"Quad"_s,     u"MASC"_s,      u"TSM"_s};

} // namespace

// Creates the tables first, then inserts items and designs in list order. A DatabaseError becomes
// a failure of the running test, and false tells the caller to stop before it compares against a
// half-filled database.
bool tst_DesignFilter::fill(TestDatabase &database)
{
    QSqlDatabase db = database.connection();
    try {
        createSchema(db);
    } catch (const DatabaseError &error) {
        QTest::qFail(qPrintable(error.message()), __FILE__, __LINE__);
        return false;
    }
    // Copied because the shared list is const and the row gains two columns: LAS also gets LAS as
    // its Abbrev and Weapon as its Kind.
    for (QVariantMap item : items) {
        item.insert({{u"Abbrev"_s, item.value(u"Code"_s)}, {u"Kind"_s, u"Weapon"_s}});
        if (!insertTestRow(db, u"Equipment"_s, item))
            return false;
    }
    for (const Design &design : designs) {
        QVariantMap row{{u"Name"_s, QString::fromUtf16(design.name)},
                        {u"Era"_s, design.era},
                        {u"MaxTonnage"_s, design.tons},
                        {u"Walking"_s, design.walking},
                        {u"JJ"_s, design.jumping}};
        for (int i = 0; i < 6; ++i)
            row.insert(logicalFields[i], design.logical[std::size_t(i)]);
        row.insert(design.weapons);
        if (!insertTestRow(db, u"Mechs"_s, row))
            return false;
    }
    return true;
}

void tst_DesignFilter::filtersFindTheirDesigns_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<FilterShape>("shape");
    QTest::addColumn<QStringList>("found");

    using C = DesignFilter::Choice;
    using F = DesignFilter::Feature;
    const QString courier = u"Laser M Courier"_s, axe = u"äxtträger"_s,
                  quote = u"QUOTE'S END? $1"_s, hundred = u"Hundred%"_s, under = u"Under_Lord"_s,
                  back = u"Back\\Bone"_s, plain = u"Plain"_s;
    struct Row {
        const char *tag;
        FilterShape shape;
        QStringList found;
    };
    // The text d%d finds Hundred% and Under_Lord, where some run lies between two letters d. The
    // text n_e needs exactly one character between: Under_Lord has nde, while Back\Bone has n and
    // e side by side and stays out. The name search reads the era too, as ä finds Plain only
    // through its era Ära 3.
    const QList<Row> rows{
        {"nothing asked",
         [](DesignFilter &) {},
         {courier, axe, quote, hundred, under, back, plain}},
        {"name, ASCII case", [](DesignFilter &f) { f.name = text(u"laser m"_s); }, {courier}},
        {"name, case beyond ASCII", [](DesignFilter &f) { f.name = text(u"ÄXTTRÄ"_s); }, {axe}},
        {"name or era, ä", [](DesignFilter &f) { f.name = text(u"ä"_s); }, {axe, plain}},
        {"name, % any run", [](DesignFilter &f) { f.name = text(u"d%d"_s); }, {hundred, under}},
        {"name, _ one character", [](DesignFilter &f) { f.name = text(u"n_e"_s); }, {under}},
        {"name, backslash itself", [](DesignFilter &f) { f.name = text(u"K\\b"_s); }, {back}},
        {"name, quote", [](DesignFilter &f) { f.name = text(u"e's"_s); }, {quote}},
        // PostgreSQL numbers a statement's parameters $1, $2, ...
        {"name, placeholders", [](DesignFilter &f) { f.name = text(u"d? $1"_s); }, {quote}},
        {"tonnage range",
         [](DesignFilter &f) {
             // Both ends belong to the range: Under_Lord at 40 and Plain at 60 are found, with
             // äxtträger at 55 between them.
             f.tonnageFrom = 40;
             f.tonnageTo = 60;
         },
         {axe, under, plain}},
        {"tonnage up to, none stored counts 0",
         [](DesignFilter &f) { f.tonnageTo = 20; },
         {courier, back}},
        {"class heavy", [](DesignFilter &f) { f.weightClass = u"heavy"_s; }, {quote, plain}},
        {"class and range together",
         [](DesignFilter &f) {
             // Both conditions must hold: the limit of 50 keeps out äxtträger at 55 tons, while
             // Under_Lord at 40 stays. The capital letter, against lower case in other rows, shows
             // that the class name is matched without regard to case.
             f.weightClass = u"Medium"_s;
             f.tonnageTo = 50;
         },
         {under}},
        {"walking at least",
         [](DesignFilter &f) { f.walkingAtLeast = 5; },
         {courier, axe, under, plain}},
        {"jumping at least", [](DesignFilter &f) { f.jumpingAtLeast = 3; }, {axe, quote}},
        {"era contains", [](DesignFilter &f) { f.era = text(u"3050"_s); }, {hundred, under}},
        {"era, case beyond ASCII", [](DesignFilter &f) { f.era = text(u"ära"_s); }, {plain}},
        {"xl yes", [](DesignFilter &f) { f.feature(F::XLEngine) = C::Yes; }, {axe}},
        {"xl no, NULL and 0 alike",
         [](DesignFilter &f) { f.feature(F::XLEngine) = C::No; },
         {courier, quote, hundred, under, back, plain}},
        {"dhs stored 2 is yes",
         [](DesignFilter &f) { f.feature(F::DoubleHeatSinks) = C::Yes; },
         {quote}},
        {"quad and masc",
         [](DesignFilter &f) {
             f.feature(F::Quad) = C::Yes;
             f.feature(F::Masc) = C::Yes;
         },
         {hundred}},
        {"endo yes, tsm no",
         [](DesignFilter &f) {
             f.feature(F::EndoSteel) = C::Yes;
             f.feature(F::Tsm) = C::No;
         },
         {axe}},
        {"carries by name", [](DesignFilter &f) { f.carries = text(u"laser"_s); }, {courier}},
        {"carries by code beyond ASCII, slot 32",
         [](DesignFilter &f) { f.carries = text(u"äxt"_s); },
         {axe}},
        {"carries, quote", [](DesignFilter &f) { f.carries = text(u"'"_s); }, {quote}},
        {"carries, % is every item, no item never",
         [](DesignFilter &f) { f.carries = text(u"%"_s); },
         {courier, axe, quote, hundred, under, back}},
        {"carries, backslash", [](DesignFilter &f) { f.carries = text(u"\\"_s); }, {back}},
        {"carries, stored code padded",
         [](DesignFilter &f) { f.carries = text(u"spc"_s); },
         {hundred}},
        {"carries, injection finds nothing",
         [](DesignFilter &f) { f.carries = text(u"'); DROP TABLE Mechs; --"_s); },
         {}},
        {"everything combined",
         [](DesignFilter &f) {
             // QUOTE'S END? $1 meets every condition: an E in its name, 75 tons, DHS stored as 2,
             // 3 jumping and the item Q'T.
             f.name = text(u"e"_s);
             f.weightClass = u"heavy"_s;
             f.feature(F::DoubleHeatSinks) = C::Yes;
             f.jumpingAtLeast = 3;
             f.carries = text(u"q'"_s);
         },
         {quote}},
        {"combined, each true alone but not together",
         [](DesignFilter &f) {
             // Hundred% at 85 tons meets the first condition and Laser M Courier the second, so a
             // query that joined them by "or" would return both.
             f.weightClass = u"assault"_s;
             f.carries = text(u"laser"_s);
         },
         {}},
    };
    // The engine goes into the tag as well as the data, so tags stay distinct and a failure names
    // the engine it came from.
    for (const QString &engine : TestDatabase::engines())
        for (const Row &row : rows)
            QTest::addRow("%s: %s", qPrintable(engine), row.tag)
                << engine << row.shape << row.found;
}

void tst_DesignFilter::filtersFindTheirDesigns()
{
    QFETCH(QString, engine);
    QFETCH(FilterShape, shape);
    QFETCH(QStringList, found);
    // Declared before the DesignDatabase that opens its location, so it is destroyed after it.
    auto database = TestDatabase::create(engine);
    QVERIFY(database);
    QVERIFY(fill(*database));

    DesignFilter filter;
    shape(filter);
    DesignDatabase opened(u"filtered"_s);
    opened.open(database->location());
    opened.searchDesigns(filter);
    QStringList listed;
    for (int row = 0; row < opened.designs().rowCount(); ++row)
        listed.append(opened.designs().rowValue(row, u"Name"_s).toString());
    QCOMPARE(listed, found);

    // The second path hands over one row at a time through a callback. Comparing it with the same
    // expected list covers order as well as content.
    QStringList passed;
    opened.forEachDesign(filter, [&](StoredRow &&row) { passed.append(row.text(u"Name"_s)); });
    QCOMPARE(passed, found);
    // Every design is still there: nothing of a text reached the SQL.
    opened.searchDesigns(DesignFilter());
    QCOMPARE(opened.designs().rowCount(), int(designs.size()));
}

void tst_DesignFilter::equipmentSearchIgnoresCase_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("codes");
    struct Row {
        const char *tag;
        QString search;
        QStringList codes;
    };
    // Upper-casing ß can give SS, yet GROSS must not find groß: only the spelling that keeps ß
    // matches. LASER m finds LAS through the item's name, as the code does not contain that text.
    const QList<Row> rows{
        {"ASCII", u"LASER m"_s, {u"LAS"_s}},
        {"beyond ASCII", u"äXTE GROSS"_s, {}},
        {"beyond ASCII, same letters", u"äXTE GROß"_s, {u"ÄXT"_s}},
        {"wildcard stays", u"u_s"_s, {u"U_S"_s}},
        {"backslash itself", u"b\\s"_s, {u"B\\S"_s}},
    };
    for (const QString &engine : TestDatabase::engines())
        for (const Row &row : rows)
            QTest::addRow("%s: %s", qPrintable(engine), row.tag)
                << engine << row.search << row.codes;
}

void tst_DesignFilter::equipmentSearchIgnoresCase()
{
    QFETCH(QString, engine);
    QFETCH(QString, search);
    QFETCH(QStringList, codes);
    auto database = TestDatabase::create(engine);
    QVERIFY(database);
    QVERIFY(fill(*database));
    DesignDatabase opened(u"equipment"_s);
    opened.open(database->location());
    QStringList found;
    for (const EquipmentItem &item : opened.searchEquipment(text(search)))
        found.append(item.code);
    QCOMPARE(found, codes);
}

void tst_DesignFilter::weightClassesMatchTheSummary()
{
    // Each tonnage is turned into a class name and back into a range, which must hold that
    // tonnage. Upper-casing the name in between shows that the lookup ignores case.
    for (int tons = 0; tons <= 150; ++tons) {
        const QString name = WeightClassName(tons);
        const std::optional<TonnageRange> range = weightClassTonnage(name.toUpper());
        QVERIFY2(range, qPrintable(name));
        // A range may lack either bound. A missing lower one counts as 0, and a missing upper one
        // is replaced by the tonnage itself, so that side of the check then holds for any value.
        QVERIFY2(range->from.value_or(0) <= tons && tons <= range->to.value_or(tons),
                 qPrintable(u"%1 tons, %2"_s.arg(tons).arg(name)));
    }
    // An unknown name must give no range at all, which keeps it apart from a class whose range is
    // merely open at one end.
    QVERIFY(!weightClassTonnage(u"Feather"_s));
}

QTEST_GUILESS_MAIN(tst_DesignFilter)
#include "tst_designfilter.moc"
