/*
 * Writes four equipment rows and two designs through one connection, then has writeDesignReport
 * open the same database by its location and checks the JSON it produces. The test runs once for
 * each row addEngineRows supplies. Striker carries the figures that are checked number by number,
 * while Crammed exists for its placement message. A second report, with a search text and a German
 * locale, covers filtering and number format. QVERIFY and QCOMPARE leave the test at the first
 * mismatch, so the size checks also guard the indexing after them.
 */
#include "store/DesignReport.h"
#include "store/Schema.h"
#include "support/TestDatabases.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// The report loads each design the way the window does; a small database with
// hand-computed figures checks it end to end: weapon rows, slot placement, the
// placement error of an overfilled location, the summary texts and the chart.
class tst_DesignReport : public QObject {
    Q_OBJECT

private slots:
    void reportsEveryDesignAsTheWindowShowsIt_data() { TestDatabase::addEngineRows(); }
    void reportsEveryDesignAsTheWindowShowsIt();

private:
    void insert(QSqlDatabase &db, const QString &table, const QVariantMap &values);
};

// Names and values come from walking the same map, which iterates in key order, so the n-th
// question mark receives the n-th column's value. The driver quotes the identifiers because
// PostgreSQL would fold an unquoted MaxTonnage to lower case. Columns missing from the map are
// left to the table's defaults.
void tst_DesignReport::insert(QSqlDatabase &db, const QString &table, const QVariantMap &values)
{
    QStringList columns;
    QStringList marks;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns.append(db.driver()->escapeIdentifier(it.key(), QSqlDriver::FieldName));
        marks.append(u"?"_s);
    }
    QSqlQuery query(db);
    QVERIFY(query.prepare(u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(
        db.driver()->escapeIdentifier(table, QSqlDriver::TableName), columns.join(u", "_s),
        marks.join(u", "_s))));
    for (const QVariant &value : values)
        query.addBindValue(value);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
}

void tst_DesignReport::reportsEveryDesignAsTheWindowShowsIt()
{
    QFETCH(QString, engine);
    auto database = TestDatabase::create(engine);
    QVERIFY(database);
    QSqlDatabase db = database->connection();
    createSchema(db);

    // RangeS repeats rmin and RangeM repeats rl, so two numbers describe a reach: LAS covers 0 to
    // 9, AC covers 2 to 18. Abbrev is the code in lower case, which lets the checks tell an
    // abbreviation from a code.
    auto item = [](const char *code, const char *kind, bool beam, int ammo, int damage, int heat,
                   double weight, int crits, int rmin, int rl) {
        return QVariantMap{{u"Code"_s, QString::fromLatin1(code)},
                           {u"Abbrev"_s, QString::fromLatin1(code).toLower()},
                           {u"Name"_s, QString::fromLatin1(code) + u" long name"_s},
                           {u"Kind"_s, QString::fromLatin1(kind)},
                           {u"BeamWeapon"_s, beam ? 1 : 0},
                           {u"Ammo"_s, ammo},
                           {u"DamageToTarget"_s, damage},
                           {u"HeatToUser"_s, heat},
                           {u"Weight"_s, weight},
                           {u"Crits"_s, crits},
                           {u"RangeMin"_s, rmin},
                           {u"RangeS"_s, rmin},
                           {u"RangeM"_s, rl},
                           {u"RangeL"_s, rl},
                           {u"CV"_s, 1.5},
                           {u"Cost"_s, 1000}};
    };
    insert(db, u"Equipment"_s, item("LAS", "Weapon", true, 0, 5, 3, 1.0, 1, 0, 9));
    insert(db, u"Equipment"_s, item("AC", "Weapon", false, 10, 0, 1, 6.0, 4, 2, 18));
    insert(db, u"Equipment"_s, item("AMMO", "Ammo", false, 0, 2, 0, 1.0, 1, 0, 0));
    insert(db, u"Equipment"_s, item("BIG", "Equipment", false, 0, 0, 0, 0.5, 3, 0, 0));

    const QVariantMap base{{u"MaxTonnage"_s, 20}, {u"Engine"_s, 80}, {u"Walking"_s, 4},
                           {u"HS"_s, 10},         {u"ArmorH"_s, 9},  {u"Era"_s, u"3025"_s}};
    QVariantMap striker = base;
    // The awkward entries are here: a code with blanks around it, a gap where Weapon3 would be,
    // ammunition at position 0 and a code that no equipment row has. Working on a copy keeps base
    // unchanged for Crammed.
    striker.insert({{u"Name"_s, u"Striker"_s},
                    {u"Weapon1"_s, u"LAS"_s},
                    {u"Weapon1Pos"_s, 3},
                    {u"Weapon2"_s, u" AC "_s},
                    {u"Weapon2Pos"_s, 3},
                    {u"Weapon4"_s, u"AMMO"_s},
                    {u"Weapon4Pos"_s, 0},
                    {u"Weapon5"_s, u"GONE"_s},
                    {u"Weapon5Pos"_s, 4}});
    insert(db, u"Mechs"_s, striker);
    QVariantMap crammed = base;
    crammed.insert({{u"Name"_s, u"Crammed"_s}, {u"Weapon1"_s, u"BIG"_s}, {u"Weapon1Pos"_s, 1}});
    insert(db, u"Mechs"_s, crammed);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The empty search asks for both designs, and the C locale fixes the decimal point so that the
    // texts can be compared literally. The buffer has to be open for writing before this call;
    // data() then reads its bytes without rewinding.
    writeDesignReport(database->location(), QString(), QLocale::c(), buffer);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(buffer.data(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray designs = document.object().value(u"designs"_s).toArray();
    QCOMPARE(designs.size(), 2);

    // The designs are expected in the order they were inserted; sorted by name, Crammed would come
    // first.
    const QJsonObject first = designs[0].toObject();
    QCOMPARE(first.value(u"Name"_s).toString(), u"Striker"_s);
    const QJsonObject labels = first.value(u"labels"_s).toObject();
    // 2 structure + 3 cockpit + 2.5 reactor + 1 gyro + 9/16 armour + 8 equipment
    QCOMPARE(labels.value(u"lblWeightSum"_s).toString(), u"17.06"_s);
    // 20 - 17.0625 = 2.9375, shown with two decimals.
    QCOMPARE(labels.value(u"lblWeightAvailable"_s).toString(), u"2.94"_s);
    QCOMPARE(labels.value(u"lblClass"_s).toString(), u"Light Mech"_s);
    QCOMPARE(labels.value(u"lblMaxHeatBuildup"_s).toString(), u"0"_s);
    QCOMPARE(labels.value(u"lblMinRange"_s).toString(), u"0"_s);
    QCOMPARE(labels.value(u"lblMaxRange"_s).toString(), u"18"_s);
    // The autocannon takes the best ammunition installed: 10 x 2.
    QCOMPARE(labels.value(u"lblMaxDamage"_s).toString(), u"25"_s);
    // The optimum is the overlap of both weapons: the larger minimum, 2, to the smaller maximum,
    // 9. The two range labels above span the union instead, 0 to 18.
    QCOMPARE(labels.value(u"lblOptRangeMin"_s).toString(), u"2"_s);
    QCOMPARE(labels.value(u"lblOptRangeMax"_s).toString(), u"9"_s);
    QVERIFY(labels.value(u"lblCostTotal"_s).toString().contains(u'.'));

    QJsonArray profile = first.value(u"damageProfile"_s).toArray();
    // Index n stands for range n + 1. At range 1 only LAS reaches, at 9 both do (5 + 20), at 10
    // only AC, and 32 lies beyond its 18.
    QCOMPARE(profile.size(), 32);
    QCOMPARE(profile[0].toInt(), 5);  // range 1
    QCOMPARE(profile[8].toInt(), 25); // range 9
    QCOMPARE(profile[9].toInt(), 20); // range 10
    QCOMPARE(profile[31].toInt(), 0);

    const QJsonArray weapons = first.value(u"weapons"_s).toArray();
    QCOMPARE(weapons.size(), 3); // the unknown code is dropped
    QCOMPARE(weapons[0].toArray()[0].toString(), u"las"_s);
    QCOMPARE(weapons[0].toArray()[1].toString(), u"LT"_s);
    // The code comes back without the blanks it was stored with, so the padded entry still found
    // its equipment row.
    QCOMPARE(weapons[1].toArray()[11].toString(), u"AC"_s);
    QCOMPARE(weapons[1].toArray()[4].toString(), u"6"_s);
    QCOMPARE(weapons[2].toArray()[1].toString(), u"???"_s);

    const QJsonObject slotTexts = first.value(u"criticals"_s).toObject();
    QCOMPARE(slotTexts.size(), 51);
    // Slots fill downwards from lblC15: LAS takes that one, the four of AC end at lblC11, and
    // lblC10 stays free.
    QCOMPARE(slotTexts.value(u"lblC15"_s).toString(), u"las"_s);
    QCOMPARE(slotTexts.value(u"lblC11"_s).toString(), u"ac"_s);
    QCOMPARE(slotTexts.value(u"lblC10"_s).toString(), u"---------------"_s);
    QVERIFY(first.value(u"messages"_s).toArray().isEmpty());

    const QJsonObject second = designs[1].toObject();
    // BIG needs three slots. Its text still appears in the first one although the location runs
    // out, so the shortage is reported as a message and does not suppress the placement.
    QCOMPARE(second.value(u"criticals"_s).toObject().value(u"lblC1"_s).toString(), u"big"_s);
    QCOMPARE(second.value(u"messages"_s).toArray(),
             QJsonArray{u"BUG: Location should have enough slots left but hasn't"_s});

    // A search and another locale: only the matching design, with its decimal comma.
    QBuffer german;
    german.open(QIODevice::WriteOnly);
    // The blanks around the search text must not count, and part of a name is enough: Strik finds
    // Striker but not Crammed.
    writeDesignReport(database->location(), u" Strik "_s,
                      QLocale(QLocale::German, QLocale::Germany), german);
    const QJsonArray found =
        QJsonDocument::fromJson(german.data()).object().value(u"designs"_s).toArray();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].toObject().value(u"labels"_s).toObject().value(u"lblWeightSum"_s).toString(),
             u"17,06"_s);
}

QTEST_GUILESS_MAIN(tst_DesignReport)
#include "tst_designreport.moc"
