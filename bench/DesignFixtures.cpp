/*
 * Builds the SQLite files the benchmarks read, in one of two ways. The first constructor fills a
 * starter database row by row from a seeded generator; the second copies such a file and
 * multiplies its rows inside SQLite. Both set the path, open a connection under its own name and
 * turn journalling off before they write in one transaction. The functions at the end each hold a
 * DesignFile in a local static, so a file is made on first use and the larger ones grow from the
 * ten thousand.
 */
#include "bench/DesignFixtures.h"

#include "model/ArmorRules.h"
#include "model/DesignFields.h"
#include "model/Locations.h"
#include "model/StructureRules.h"
#include "store/Schema.h"
#include "store/SqlSupport.h"
#include "store/StarterData.h"
#include "store/StoreError.h"

#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <tuple>

namespace {

// A fixture that cannot be made would only produce meaningless figures.
[[noreturn]] void giveUp(const QString &what, const QSqlError &error)
{
    std::fprintf(stderr, "Cannot make the benchmark database: %s: %s\n", qPrintable(what),
                 qPrintable(error.text()));
    std::exit(1);
}

void run(QSqlQuery &query, const QString &sql)
{
    // The message takes only 80 characters, as the INSERT that multiplies the rows names the
    // design fields twice.
    if (!query.exec(sql))
        giveUp(sql.left(80), query.lastError());
}

// std::mt19937 is specified to the bit, unlike the standard distributions, so
// the designs are the same with every compiler.
class Dice {
public:
    explicit Dice(unsigned seed) : m_engine(seed) {}
    // Gives 0 to n - 1; n must be positive, because it is the divisor of the remainder.
    int below(int n) { return int(m_engine() % unsigned(n)); }
    // Both ends are included: between(3, 6) is 3 + below(4), so 3 to 6.
    int between(int low, int high) { return low + below(high - low + 1); }
    bool oneIn(int n) { return below(n) == 0; }

private:
    std::mt19937 m_engine;
};

const std::array<const char *, 12> namePrefixes{"Vortan", "Kestrel", "Ardent",  "Talon",
                                                "Mirrow", "Zekhar",  "Halberd", "Oskar",
                                                "Brannt", "Quell",   "Sable",   "Tarrow"};
const std::array<const char *, 5> eras{"3025", "IS", "Clan", "Varnholt", "NewTech"};

// One varied design: its value for every design field, NULL where a field is
// left out (as the simulator leaves the descriptions of most designs).
QHash<QString, QVariant> variedDesign(Dice &dice, int number, const QStringList &codes)
{
    // The order of the draws is part of the result: adding, removing or moving one changes the
    // values drawn after it, in this design and the later ones.
    QHash<QString, QVariant> v;
    // Drawn in steps of 5. The structure lookup below dereferences its result, so every step
    // between the two limits needs an entry in the table.
    const int tons = 5 * dice.between(MinTableTonnage / 5, MaxTableTonnage / 5);
    // Keeps tons * walking, stored as Engine, at 400 or less: 75 tons allow 400 / 75 = 5, so at
    // most 375. The limit of 8 takes over at 50 tons and below.
    const int walking = dice.between(1, std::max(1, std::min(8, 400 / tons)));
    // The number at the end keeps the generated names distinct, as the prefixes repeat every 12
    // designs: number 25 at 55 tons is "Kestrel 55-25".
    v[QStringLiteral("Name")] = QStringLiteral("%1 %2-%3")
                                    .arg(QLatin1String(namePrefixes[number % namePrefixes.size()]))
                                    .arg(tons)
                                    .arg(number);
    v[QStringLiteral("Era")] = QString::fromLatin1(eras[dice.below(int(eras.size()))]);
    v[QStringLiteral("MaxTonnage")] = tons;
    v[QStringLiteral("Engine")] = tons * walking;
    v[QStringLiteral("Walking")] = walking;
    v[QStringLiteral("JJ")] = dice.oneIn(3) ? dice.between(1, walking) : 0;
    v[QStringLiteral("HS")] = dice.between(10, 24);
    for (const char *flag : {"XLEngine", "EndoSteel", "DHS", "Ferro"})
        v[QString::fromLatin1(flag)] = dice.oneIn(4) ? 1 : 0;
    v[QStringLiteral("Quad")] = dice.oneIn(20) ? 1 : 0;
    // One draw serves both fields, so no design gets MASC and TSM together; ten of the twelve
    // results give neither.
    const int boost = dice.below(12);
    v[QStringLiteral("MASC")] = boost == 0 ? 1 : 0;
    v[QStringLiteral("TSM")] = boost == 1 ? 1 : 0;
    // Quad must be set by now. Without it, && skips the draw and HasTurret is 0.
    v[QStringLiteral("HasTurret")] = v[QStringLiteral("Quad")].toInt() && dice.oneIn(3) ? 1 : 0;
    v[QStringLiteral("Icon")] = dice.below(6);
    if (dice.oneIn(5))
        v[QStringLiteral("Description1")] = QStringLiteral("Line unit, refit %1").arg(number % 97);

    const InternalStructure structure = *LookupInternalStructure(tons);
    v[QStringLiteral("InternalH")] = HeadStructure;
    v[QStringLiteral("InternalCT")] = structure.centerTorso;
    v[QStringLiteral("InternalT")] = structure.sideTorso;
    v[QStringLiteral("InternalA")] = structure.arm;
    v[QStringLiteral("InternalL")] = structure.leg;
    // Most designs are armoured close to the caps, some far below them.
    const auto armour = [&dice](int cap) {
        // With a cap of 40, one call in four gives 0 to 40 and the others 30 to 40.
        return dice.oneIn(4) ? dice.below(cap + 1) : cap - dice.below(cap / 4 + 1);
    };
    v[QStringLiteral("ArmorH")] = armour(HeadArmorCap);
    for (const auto &[front, rear, points] :
         {std::tuple{"ArmorCT", "ArmorCTr", structure.centerTorso},
          std::tuple{"ArmorLT", "ArmorLTr", structure.sideTorso},
          std::tuple{"ArmorRT", "ArmorRTr", structure.sideTorso}}) {
        const int total = armour(2 * points);
        // The rear is taken out of the total, so the two sides together stay within twice the
        // structure points: a total of 62 divided by 4 puts 15 behind and 47 in front.
        const int back = total / dice.between(3, 6);
        v[QString::fromLatin1(front)] = total - back;
        v[QString::fromLatin1(rear)] = back;
    }
    for (const char *arm : {"ArmorLA", "ArmorRA"})
        v[QString::fromLatin1(arm)] = armour(2 * structure.arm);
    for (const char *leg : {"ArmorLL", "ArmorRL"})
        v[QString::fromLatin1(leg)] = armour(2 * structure.leg);
    for (const char *actuator : {"LowerArmLeft", "LowerArmRight", "HandLeft", "HandRight"})
        v[QString::fromLatin1(actuator)] = dice.oneIn(5) ? 0 : 1;
    for (const char *ability : {"CanTwist", "CanPunch", "CanKick", "CanEject"})
        v[QString::fromLatin1(ability)] = dice.oneIn(8) ? 0 : 1;
    for (const char *modifier :
         {"ModPilotEject", "ModDetect", "ModRoughFall", "ModToHit", "ModToHitAir", "ModToHitPhys",
          "ModDamagePhys", "ModDamageRamming", "ModHeat", "ModRepairCost"})
        v[QString::fromLatin1(modifier)] = dice.oneIn(6) ? dice.between(-2, 2) : 0;

    // A few items on a light design, up to all 32 slots on a heavy one. An
    // audit also meets what the editor never writes: a rear torso, or a code
    // the catalogue has since lost.
    const int items = std::min(WeaponSlotCount, dice.below(tons / 3 + 2));
    // At 20 tons the draw gives 0 to 7 items, at 100 tons 0 to 34 before the slot limit. Slots
    // fill from 1 without gaps, and the rest get no value.
    for (int n = 1; n <= items; ++n) {
        // About one item in 200 is odd: it lies past the last slot location, and half of these
        // also carry the code OBSOLETE.
        const bool odd = dice.oneIn(200);
        v[weaponField(n)] = odd && dice.oneIn(2) ? QStringLiteral("OBSOLETE")
                                                 : codes[dice.below(int(codes.size()))];
        v[weaponPosField(n)] = odd ? dice.between(LastSlotLocation + 1, LocationCount)
                                   : dice.between(FirstSlotLocation, LastSlotLocation);
    }
    return v;
}

int rowCount(QSqlDatabase db)
{
    QSqlQuery count(db);
    run(count, QStringLiteral("SELECT COUNT(*) FROM Mechs"));
    // A query stands before its first row until next() is called.
    count.next();
    return count.value(0).toInt();
}

// Only a benchmark's database may lose its last writes in a crash.
void writeWithoutJournal(QSqlDatabase db)
{
    // Call this before a transaction begins, as SQLite does not change either setting inside one.
    QSqlQuery pragma(db);
    run(pragma, QStringLiteral("PRAGMA journal_mode = OFF"));
    run(pragma, QStringLiteral("PRAGMA synchronous = OFF"));
}

// Gives each DesignFile its own connection name; addDatabase with a name in use would replace the
// earlier connection.
int fixtureNumber = 0;

} // namespace

void DesignFile::openConnection()
{
    m_connection = QStringLiteral("bench-fixture-%1").arg(++fixtureNumber);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    if (!db.open())
        giveUp(m_path, db.lastError());
}

DesignFile::DesignFile(int designs)
{
    m_path = m_folder.filePath(QStringLiteral("designs.sqlite"));
    initDatabase(m_path);
    openConnection();
    QSqlDatabase db = connection();
    writeWithoutJournal(db);

    QStringList codes;
    QSqlQuery catalogue(db);
    // Designs pick codes by index, so a fixed order is needed for the same draw to mean the same
    // code. The list must not be empty, as its size is the divisor in below().
    run(catalogue, QStringLiteral("SELECT Code FROM Equipment ORDER BY Code"));
    while (catalogue.next())
        codes.append(catalogue.value(0).toString());

    const QStringList columns = designFieldNames();
    Dice dice(20250611);
    // Without a transaction around the loop, SQLite would commit each row separately.
    db.transaction();
    try {
        RowInserter insert(db, DesignTables::Mechs, columns);
        QVariantList row;
        // Rows already in the starter database count towards the total: with 20 there, numbers 20
        // to designs - 1 are added.
        for (int number = rowCount(db); number < designs; ++number) {
            const QHash<QString, QVariant> design = variedDesign(dice, number, codes);
            // Values are matched to columns by position. A field missing from the hash yields an
            // invalid QVariant, which stands for NULL.
            row.clear();
            for (const QString &column : columns)
                row.append(design.value(column));
            insert.insert(row);
        }
    } catch (const DatabaseError &error) {
        giveUp(QStringLiteral("INSERT"), QSqlError(error.message()));
    }
    db.commit();
}

DesignFile::DesignFile(const DesignFile &base, int designs)
{
    m_path = m_folder.filePath(QStringLiteral("designs.sqlite"));
    // The file holds all of base's rows, since its constructor commits before it returns.
    if (!QFile::copy(base.path(), m_path))
        giveUp(m_path, QSqlError(QStringLiteral("cannot copy ") + base.path()));
    openConnection();
    QSqlDatabase db = connection();
    writeWithoutJournal(db);
    const int baseRows = rowCount(db);

    QStringList columns = designFieldNames();
    QStringList values = columns;
    // Only the select list changes, at the same position, so it still lines up with the column
    // list. Copy 2 of "Kestrel 55-25" becomes "Kestrel 55-25 #2".
    values[columns.indexOf(QStringLiteral("Name"))] = QStringLiteral("Name || ' #' || copy.n");
    // From the attached original, so SQLite does not first copy the rows it
    // reads into a temporary table, as it would reading the table it fills.
    // CROSS JOIN keeps the copies in blocks of the original's order.
    QSqlQuery grow(db);
    run(grow, QStringLiteral("ATTACH DATABASE '%1' AS base").arg(base.path()));
    db.transaction();
    // The copied file already holds the first set, so n starts at 2: 100000 / 10000 = 10 gives
    // nine more sets. The 2 is produced before any test of n, so designs must be at least twice
    // baseRows.
    run(grow, QStringLiteral("WITH RECURSIVE copy(n) AS (SELECT 2 UNION ALL SELECT n + 1 FROM "
                             "copy WHERE n < %1) "
                             "INSERT INTO Mechs (%2) SELECT %3 FROM copy CROSS JOIN base.Mechs")
                  .arg(designs / baseRows)
                  .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    db.commit();
    // Follows the commit, because a database still in use by a transaction cannot be detached.
    run(grow, QStringLiteral("DETACH DATABASE base"));
}

DesignFile::~DesignFile()
{
    // The temporary handle is gone when this statement ends, so none made here is left for
    // removeDatabase to warn about. The folder is deleted after this body, when the file is
    // closed.
    QSqlDatabase::database(m_connection).close();
    QSqlDatabase::removeDatabase(m_connection);
}

const DesignFile &tenThousandDesigns()
{
    static const DesignFile designs(10000);
    return designs;
}

const DesignFile &hundredThousandDesigns()
{
    // The ten thousand are completed first, and so are destroyed after this object.
    static const DesignFile designs(tenThousandDesigns(), 100000);
    return designs;
}

const DesignFile &millionDesigns()
{
    static const DesignFile designs(tenThousandDesigns(), 1000000);
    return designs;
}
