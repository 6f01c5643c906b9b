// The design database at the sizes a shared installation reaches: opening it
// and showing the first design, a search by name against the same statement
// run directly through Qt SQL, moving to the next design, the memory the
// result set keeps for a million designs, opening a million against the bare
// key query, the report and the export of design files against reading the
// same rows directly, and the import of a design file.
// Everything opens and searches through DesignDatabase, the path the window
// and the report take.
#include "audit/DesignCheck.h"
#include "audit/DesignExport.h"
#include "audit/DesignReport.h"
#include "bench/DesignFixtures.h"
#include "bench/DiscardingDevice.h"
#include "model/DesignAudit.h"
#include "model/DesignFields.h"
#include "model/EquipmentCatalog.h"
#include "store/DatabaseConnection.h"
#include "store/DatabaseLocation.h"
#include "store/Dataset.h"
#include "store/DesignDatabase.h"
#include "store/DesignFile.h"
#include "store/DesignFilter.h"
#include "store/DesignImport.h"
#include "store/EquipmentTable.h"
#include "store/Schema.h"
#include "store/SearchText.h"
#include "store/SqlSupport.h"
#include "store/StarterData.h"
#include "store/StoreError.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <span>
#include <string_view>

namespace {

// Uniform designs, one SQLite file per size, made once per run: the search
// below counts on their names.
class GeneratedDatabase {
public:
    // withCatalogue: Equipment holds the items the designs carry, and one
    // design in three carries another, for the item filter to find.
    explicit GeneratedDatabase(int designs, bool withCatalogue = false)
    {
        const QString name = QStringLiteral("bench%1%2").arg(designs).arg(withCatalogue ? "c" : "");
        m_path = m_folder.filePath(QStringLiteral("designs.sqlite"));
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        m_db.setDatabaseName(m_path);
        m_db.open();
        createSchema(m_db);
        m_db.transaction();
        RowInserter insert(m_db, DesignTables::Mechs,
                           {QStringLiteral("Name"), QStringLiteral("Era"),
                            QStringLiteral("MaxTonnage"), QStringLiteral("Engine"),
                            QStringLiteral("Walking"), QStringLiteral("HS"), QStringLiteral("JJ"),
                            QStringLiteral("ArmorH"), QStringLiteral("ArmorCT"),
                            QStringLiteral("Weapon1"), QStringLiteral("Weapon1Pos")});
        const char *eras[] = {"3025", "IS", "Clan", "Varnholt", "NewTech"};
        for (int i = 0; i < designs; ++i) {
            const int tons = 20 + (i % 17) * 5;
            const bool other = withCatalogue && i % 3 == 0;
            insert.insert({QStringLiteral("Design %1").arg(i, 7, 10, QLatin1Char('0')),
                           QString::fromLatin1(eras[i % 5]), tons, tons * 4, 4, 12, i % 5, 9, 20,
                           other ? QStringLiteral("AC-5") : QStringLiteral("LAS-M"), 3});
        }
        if (withCatalogue) {
            RowInserter item(m_db, DesignTables::Equipment,
                             {QStringLiteral("Code"), QStringLiteral("Abbrev"),
                              QStringLiteral("Name"), QStringLiteral("Kind")});
            item.insert({QStringLiteral("LAS-M"), QStringLiteral("LAS-M"),
                         QStringLiteral("Laser M"), QStringLiteral("Weapon")});
            item.insert({QStringLiteral("AC-5"), QStringLiteral("AC-5"),
                         QStringLiteral("Autocannon 5"), QStringLiteral("Weapon")});
        }
        m_db.commit();
    }
    // For the direct Qt SQL yardstick.
    QSqlDatabase db() const { return m_db; }
    DatabaseLocation location() const { return parseDatabaseValue(m_path); }

private:
    QTemporaryDir m_folder;
    QString m_path;
    QSqlDatabase m_db;
};

GeneratedDatabase &database(int designs)
{
    static std::map<int, std::unique_ptr<GeneratedDatabase>> made;
    auto &slot = made[designs];
    if (!slot)
        slot = std::make_unique<GeneratedDatabase>(designs);
    return *slot;
}

// A name search that matches about one design in a thousand.
const QString searchText = QStringLiteral("999");

// The 100,000 designs with a catalogue, for the filters.
GeneratedDatabase &filterDatabase()
{
    static GeneratedDatabase made(100000, true);
    return made;
}

// What a filled-in filter bar asks: a tonnage range, speeds, a feature and
// the item filter, which finds its codes in the catalogue (about one design
// in eight passes them all).
DesignFilter combinedFilter()
{
    DesignFilter filter;
    filter.tonnageFrom = 50;
    filter.tonnageTo = 75;
    filter.walkingAtLeast = 4;
    filter.jumpingAtLeast = 2;
    filter.feature(DesignFilter::Feature::XLEngine) = DesignFilter::Choice::No;
    filter.carries = SearchText::fromInput(QStringLiteral("laser")).search.value();
    return filter;
}

void searchAndFilter(benchmark::State &state, const DatabaseLocation &location, bool filtered)
{
    DesignDatabase designs(QStringLiteral("filter"));
    designs.open(location);
    const DesignFilter filter =
        filtered ? combinedFilter()
                 : DesignFilter(SearchText::fromInput(searchText).search.value());
    for (auto _ : state) {
        designs.searchDesigns(filter);
        benchmark::DoNotOptimize(designs.designs().text(QStringLiteral("Name")));
    }
    state.counters["found"] = designs.designs().rowCount();
}

// The filter against the name search, on the same 100,000 designs.
void BM_FilterHundredThousand(benchmark::State &state)
{
    searchAndFilter(state, filterDatabase().location(), true);
}
BENCHMARK(BM_FilterHundredThousand)->Unit(benchmark::kMillisecond);

void BM_SearchByNameHundredThousand(benchmark::State &state)
{
    searchAndFilter(state, filterDatabase().location(), false);
}
BENCHMARK(BM_SearchByNameHundredThousand)->Unit(benchmark::kMillisecond);

// A click on the name column's title, over every design: the keys read
// again in the order of the folded names. Each iteration turns the order
// round, as a second click does.
void sortByName(benchmark::State &state, const DatabaseLocation &location)
{
    DesignDatabase designs(QStringLiteral("sort"));
    designs.open(location);
    designs.searchDesigns(DesignFilter(SearchText()));
    bool descending = false;
    for (auto _ : state) {
        designs.designs().setOrder({QStringLiteral("Name"), descending, true});
        descending = !descending;
        benchmark::DoNotOptimize(designs.designs().currentRow());
    }
    state.counters["designs"] = designs.designs().rowCount();
}

void BM_SortByNameHundredThousand(benchmark::State &state)
{
    sortByName(state, filterDatabase().location());
}
BENCHMARK(BM_SortByNameHundredThousand)->Unit(benchmark::kMillisecond);

// The filter bar's rules filter over every design: the rows a page of keys
// at a time, each audited. The yardstick is `check` on the same rows.
void BM_RulesFilterHundredThousand(benchmark::State &state)
{
    DesignDatabase designs(QStringLiteral("rules"));
    designs.open(filterDatabase().location());
    designs.searchDesigns(DesignFilter(SearchText()));
    Dataset &result = designs.designs();
    std::vector<qint64> keys;
    for (int row = 0; row < result.rowCount(); ++row)
        keys.push_back(*result.keyAt(row));
    qint64 obeying = 0;
    for (auto _ : state) {
        DesignAuditor auditor(designs.catalog());
        obeying = 0;
        for (std::size_t first = 0; first < keys.size(); first += 64) {
            const std::span<const qint64> page(keys.data() + first,
                                               std::min<std::size_t>(64, keys.size() - first));
            for (const StoredRow &row : result.storedRows(page))
                obeying += auditor.audit(row).isEmpty() ? 1 : 0;
        }
    }
    state.counters["obeying"] = double(obeying);
    state.SetItemsProcessed(qint64(state.iterations()) * qint64(keys.size()));
}
BENCHMARK(BM_RulesFilterHundredThousand)->Unit(benchmark::kMillisecond)->Iterations(2);

// One worker, as the rules filter has one thread.
void BM_CheckHundredThousand(benchmark::State &state)
{
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        benchmark::DoNotOptimize(
            writeDesignCheck(filterDatabase().location(), SearchText(), CheckFormat::Text, out, 1));
    }
    state.SetItemsProcessed(qint64(state.iterations()) * 100000);
}
BENCHMARK(BM_CheckHundredThousand)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_OpenAndShowFirst(benchmark::State &state)
{
    GeneratedDatabase &generated = database(int(state.range(0)));
    for (auto _ : state) {
        DesignDatabase designs(QStringLiteral("open"));
        designs.open(generated.location());
        designs.designs().first();
        benchmark::DoNotOptimize(designs.designs().text(QStringLiteral("Name")));
    }
}
BENCHMARK(BM_OpenAndShowFirst)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SearchByName(benchmark::State &state)
{
    GeneratedDatabase &generated = database(100000);
    DesignDatabase designs(QStringLiteral("search"));
    designs.open(generated.location());
    for (auto _ : state) {
        designs.searchDesigns(SearchText::fromInput(searchText).search.value());
        benchmark::DoNotOptimize(designs.designs().text(QStringLiteral("Name")));
    }
    state.counters["found"] = designs.designs().rowCount();
}
BENCHMARK(BM_SearchByName)->Unit(benchmark::kMillisecond);

// The yardstick for the search: the same condition run directly, reading the
// rows it finds.
void BM_SearchDirectSql(benchmark::State &state)
{
    GeneratedDatabase &generated = database(100000);
    int found = 0;
    for (auto _ : state) {
        QSqlQuery query(generated.db());
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT * FROM Mechs WHERE (Name LIKE ? OR Era LIKE ?)"));
        query.addBindValue(QLatin1Char('%') + searchText + QLatin1Char('%'));
        query.addBindValue(QLatin1Char('%') + searchText + QLatin1Char('%'));
        query.exec();
        found = 0;
        while (query.next()) {
            benchmark::DoNotOptimize(query.value(0));
            ++found;
        }
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_SearchDirectSql)->Unit(benchmark::kMillisecond);

void BM_NextDesign(benchmark::State &state)
{
    GeneratedDatabase &generated = database(100000);
    DesignDatabase designs(QStringLiteral("next"));
    designs.open(generated.location());
    Dataset &dataset = designs.designs();
    for (auto _ : state) {
        if (dataset.atLast())
            dataset.first();
        dataset.next();
        benchmark::DoNotOptimize(dataset.integer(QStringLiteral("MaxTonnage")));
    }
}
BENCHMARK(BM_NextDesign)->Unit(benchmark::kMicrosecond);

// Peak resident sizes are the kernel's high-water mark of this process,
// reset just before the measured work, so whatever earlier benchmarks left
// behind is not counted as a peak of this one. Without the reset (a kernel
// that refuses it) the figure is the peak of the whole run so far: run the
// benchmark alone then.
void resetPeakResident()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double peakResidentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The peak resident size of the whole process with a million designs open.
void BM_MillionDesignsMemory(benchmark::State &state)
{
    const DesignFile &generated = millionDesigns();
    resetPeakResident();
    for (auto _ : state) {
        DesignDatabase designs(QStringLiteral("million"));
        designs.open(generated.location());
        Dataset &dataset = designs.designs();
        dataset.last();
        benchmark::DoNotOptimize(dataset.text(QStringLiteral("Name")));
        state.counters["designs"] = dataset.rowCount();
    }
    state.counters["peakRSS_MB"] = peakResidentMB();
}
BENCHMARK(BM_MillionDesignsMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

// Opening a million designs and showing the first, against its yardstick below.
void BM_OpenMillion(benchmark::State &state)
{
    const DesignFile &generated = millionDesigns();
    for (auto _ : state) {
        DesignDatabase designs(QStringLiteral("open-million"));
        designs.open(generated.location());
        designs.designs().first();
        benchmark::DoNotOptimize(designs.designs().text(QStringLiteral("Name")));
    }
}
BENCHMARK(BM_OpenMillion)->Unit(benchmark::kMillisecond);

// The least an open can do: the key query run directly, each key read.
void BM_RawKeyQueryMillion(benchmark::State &state)
{
    const DesignFile &generated = millionDesigns();
    qint64 keys = 0;
    for (auto _ : state) {
        QSqlQuery query(generated.connection());
        query.setForwardOnly(true);
        query.exec(QStringLiteral("SELECT MechID FROM Mechs ORDER BY MechID"));
        keys = 0;
        while (query.next()) {
            benchmark::DoNotOptimize(query.value(0).toLongLong());
            ++keys;
        }
    }
    state.counters["keys"] = double(keys);
}
BENCHMARK(BM_RawKeyQueryMillion)->Unit(benchmark::kMillisecond);

// The headless audit of 10,000 varied designs, written to memory.
void BM_ReportTenThousandDesigns(benchmark::State &state)
{
    const DesignFile &generated = tenThousandDesigns();
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        writeDesignReport(generated.location(), SearchText(), QLocale::c(), out);
        state.counters["MB"] = double(out.size()) / 1e6;
    }
}
BENCHMARK(BM_ReportTenThousandDesigns)->Unit(benchmark::kMillisecond)->Iterations(3);

// The check over the same designs: the same pass and load as the report, the
// summary only audited, findings written as text. Target: at most 1 s.
void BM_CheckTenThousandDesigns(benchmark::State &state)
{
    const DesignFile &generated = tenThousandDesigns();
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const CheckCounts counts =
            writeDesignCheck(generated.location(), SearchText(), CheckFormat::Text, out);
        state.counters["designs"] = double(counts.designs);
        state.counters["findings"] = double(counts.findings);
    }
}
BENCHMARK(BM_CheckTenThousandDesigns)->Unit(benchmark::kMillisecond)->Iterations(3);

// The report's yardstick: every column of every row of the same database
// read directly through Qt SQL, in the order the report takes.
// The yardstick of a whole-table pass: every value of every row through
// Qt SQL, read forward only, and nothing done with it.
void readEveryRow(benchmark::State &state, const QSqlDatabase &db, const QString &sql)
{
    int rows = 0;
    for (auto _ : state) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.exec(sql);
        const int columns = query.record().count();
        rows = 0;
        while (query.next()) {
            for (int column = 0; column < columns; ++column)
                benchmark::DoNotOptimize(query.value(column));
            ++rows;
        }
    }
    state.counters["designs"] = rows;
}

void BM_ReadTenThousandDesignsRaw(benchmark::State &state)
{
    readEveryRow(state, tenThousandDesigns().connection(),
                 QStringLiteral("SELECT * FROM Mechs ORDER BY MechID"));
}
BENCHMARK(BM_ReadTenThousandDesignsRaw)->Unit(benchmark::kMillisecond);

// The export of 100,000 varied designs, rows only, into a device that keeps
// nothing, against the raw read of the same rows below. Target: at most three
// times the raw read.
void BM_ExportHundredThousandDesigns(benchmark::State &state)
{
    const DesignFile &generated = hundredThousandDesigns();
    for (auto _ : state) {
        DiscardingDevice out;
        try {
            const qint64 designs = writeDesignExport(generated.location(), SearchText(), out);
            state.counters["designs"] = double(designs);
            state.counters["MB"] = double(out.written()) / 1e6;
        } catch (const StoreError &error) {
            state.SkipWithError(qPrintable(error.message()));
        }
    }
}
BENCHMARK(BM_ExportHundredThousandDesigns)->Unit(benchmark::kMillisecond);

// The export's yardstick.
void BM_ReadHundredThousandDesignsRaw(benchmark::State &state)
{
    readEveryRow(state, hundredThousandDesigns().connection(),
                 QStringLiteral("SELECT * FROM Mechs ORDER BY MechID"));
}
BENCHMARK(BM_ReadHundredThousandDesignsRaw)->Unit(benchmark::kMillisecond);

// An export of the 10,000 varied designs, written once to a file of the run's own.
const QString &tenThousandDesignFile()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("designs.json"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) ||
            writeDesignExport(tenThousandDesigns().location(), SearchText(), out) != 10000) {
            std::fprintf(stderr, "Cannot write the design file %s\n", qPrintable(file));
            std::exit(1);
        }
        return file;
    }();
    return path;
}

// Importing that file into a new, empty database with the program's tables:
// reading and checking the file, then storing every design in one
// transaction, timed together as the import command runs them. Making the
// empty database and removing it again are left out. Target: under 2 s.
void BM_ImportTenThousandDesigns(benchmark::State &state)
{
    const QString &file = tenThousandDesignFile();
    EquipmentCatalog catalog;
    EquipmentTable::loadCatalog(tenThousandDesigns().connection(), catalog);
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            QTemporaryDir folder;
            const QString connection = QStringLiteral("bench-import-%1").arg(++run);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
                db.setDatabaseName(folder.filePath(QStringLiteral("empty.sqlite")));
                if (!db.open()) {
                    state.SkipWithError(qPrintable(db.lastError().text()));
                    break;
                }
                createSchema(db);
                state.ResumeTiming();
                try {
                    const DesignFileColumns columns =
                        DesignFileColumns::fromTable(db, DesignTables::Mechs);
                    const QVector<ReadDesign> designs = readDesignFile(file, columns);
                    const ImportResult result = importDesigns(db, DesignTables::Mechs, designs,
                                                              columns, ImportRules{}, catalog);
                    state.counters["designs"] = result.imported;
                } catch (const StoreError &error) {
                    state.SkipWithError(qPrintable(error.message()));
                }
                state.PauseTiming();
                db.close();
            }
            QSqlDatabase::removeDatabase(connection);
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportTenThousandDesigns)->Unit(benchmark::kMillisecond);

// The audit of a million designs into a device that keeps nothing: memory
// must stay flat however many designs there are. It takes minutes, so it is
// registered in main only for a run that names its benchmarks.
void BM_ReportMillionDesigns(benchmark::State &state)
{
    const DesignFile &generated = millionDesigns();
    resetPeakResident();
    for (auto _ : state) {
        DiscardingDevice out;
        writeDesignReport(generated.location(), SearchText(), QLocale::c(), out);
        state.counters["MB"] = double(out.written()) / 1e6;
    }
    state.counters["peakRSS_MB"] = peakResidentMB();
}

// The 10,000 designs copied into a database of the run's own on the server
// KALVORANDB_TEST_PG names (as for the tests), dropped again when the run ends.
class PostgresDesigns {
public:
    // source: an SQLite database whose designs (and, with withCatalogue, its
    // equipment in place of the starter catalogue) are copied.
    explicit PostgresDesigns(const QString &url, const QSqlDatabase &source,
                             const QString &suffix = {}, bool withCatalogue = false)
        : m_suffix(suffix)
    {
        m_location = parseDatabaseValue(url);
        m_admin = openDatabase(m_location, QStringLiteral("bench-pg-admin") + m_suffix);
        m_location.databaseName = QStringLiteral("zentrovar_bench_%1%2")
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(m_suffix);
        exec(m_admin, QStringLiteral("CREATE DATABASE ") + m_location.databaseName);
        m_db = openDatabase(m_location, QStringLiteral("bench-pg") + m_suffix);
        initDatabase(m_db);
        exec(m_db, QStringLiteral("DELETE FROM \"Mechs\""));

        QStringList columns = designFieldNames();
        columns.prepend(QStringLiteral("MechID"));
        m_db.transaction();
        copy(source, DesignTables::Mechs, columns);
        if (withCatalogue) {
            exec(m_db, QStringLiteral("DELETE FROM \"Equipment\""));
            copy(source, DesignTables::Equipment,
                 {QStringLiteral("Code"), QStringLiteral("Abbrev"), QStringLiteral("Name"),
                  QStringLiteral("Kind")});
        }
        m_db.commit();
        exec(m_db, QStringLiteral("ANALYZE"));
    }
    ~PostgresDesigns()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench-pg") + m_suffix);
        exec(m_admin, QStringLiteral("DROP DATABASE ") + m_location.databaseName);
        m_admin.close();
        m_admin = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench-pg-admin") + m_suffix);
    }
    PostgresDesigns(const PostgresDesigns &) = delete;
    PostgresDesigns &operator=(const PostgresDesigns &) = delete;

    const DatabaseLocation &location() const { return m_location; }
    QSqlDatabase connection() const { return m_db; }

private:
    void copy(const QSqlDatabase &source, const QString &table, const QStringList &columns)
    {
        QSqlQuery read(source);
        read.setForwardOnly(true);
        if (!read.exec(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(u", "), table)))
            giveUp(read.lastError());
        try {
            RowInserter insert(m_db, table, columns);
            QVariantList row;
            while (read.next()) {
                row.clear();
                for (int i = 0; i < columns.size(); ++i)
                    row.append(read.value(i));
                insert.insert(row);
            }
        } catch (const DatabaseError &error) {
            giveUp(QSqlError(error.message()));
        }
    }

    [[noreturn]] static void giveUp(const QSqlError &error)
    {
        std::fprintf(stderr, "Cannot copy the designs to PostgreSQL: %s\n",
                     qPrintable(error.text()));
        std::exit(1);
    }
    static void exec(const QSqlDatabase &db, const QString &sql)
    {
        QSqlQuery query(db);
        if (!query.exec(sql))
            giveUp(query.lastError());
    }

    QString m_suffix;
    DatabaseLocation m_location;
    QSqlDatabase m_admin;
    QSqlDatabase m_db;
};

QString postgresServer()
{
    return qEnvironmentVariable("KALVORANDB_TEST_PG").trimmed();
}

// Made on first use; main drops it before the application goes.
std::unique_ptr<PostgresDesigns> postgresDesigns;

const PostgresDesigns &postgresTenThousand()
{
    if (!postgresDesigns)
        postgresDesigns =
            std::make_unique<PostgresDesigns>(postgresServer(), tenThousandDesigns().connection());
    return *postgresDesigns;
}

std::unique_ptr<PostgresDesigns> postgresFilterDesigns;

const PostgresDesigns &postgresFilterDatabase()
{
    if (!postgresFilterDesigns)
        postgresFilterDesigns = std::make_unique<PostgresDesigns>(
            postgresServer(), filterDatabase().db(), QStringLiteral("_filter"), true);
    return *postgresFilterDesigns;
}

void BM_FilterHundredThousandPostgres(benchmark::State &state)
{
    searchAndFilter(state, postgresFilterDatabase().location(), true);
}

void BM_SearchByNameHundredThousandPostgres(benchmark::State &state)
{
    searchAndFilter(state, postgresFilterDatabase().location(), false);
}

// Opening 100,000 designs on the server and showing the first, against the
// key query over all of them, sent as plain text as a person would type it.
void BM_OpenHundredThousandPostgres(benchmark::State &state)
{
    const PostgresDesigns &server = postgresFilterDatabase();
    for (auto _ : state) {
        DesignDatabase designs(QStringLiteral("open-postgres"));
        designs.open(server.location());
        benchmark::DoNotOptimize(designs.designs().text(QStringLiteral("Name")));
    }
}

void BM_RawKeyQueryHundredThousandPostgres(benchmark::State &state)
{
    const PostgresDesigns &server = postgresFilterDatabase();
    qint64 keys = 0;
    for (auto _ : state) {
        QSqlQuery query(server.connection());
        query.setForwardOnly(true);
        query.exec(QStringLiteral("SELECT \"MechID\" FROM \"Mechs\" ORDER BY \"MechID\""));
        keys = 0;
        while (query.next()) {
            benchmark::DoNotOptimize(query.value(0).toLongLong());
            ++keys;
        }
    }
    state.counters["keys"] = double(keys);
}

void BM_SortByNameHundredThousandPostgres(benchmark::State &state)
{
    sortByName(state, postgresFilterDatabase().location());
}

void BM_ReportTenThousandDesignsPostgres(benchmark::State &state)
{
    const PostgresDesigns &designs = postgresTenThousand();
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        writeDesignReport(designs.location(), SearchText(), QLocale::c(), out);
        state.counters["MB"] = double(out.size()) / 1e6;
    }
}

void BM_ReadTenThousandDesignsRawPostgres(benchmark::State &state)
{
    readEveryRow(state, postgresTenThousand().connection(),
                 QStringLiteral("SELECT * FROM \"Mechs\" ORDER BY \"MechID\""));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A run of everything leaves the million-design report out; any
    // --benchmark_filter that matches it (".", "Report", "Million") runs it.
    const bool filtered = std::any_of(argv + 1, argv + argc, [](const char *argument) {
        return std::string_view(argument).starts_with("--benchmark_filter");
    });
    if (filtered)
        benchmark::RegisterBenchmark("BM_ReportMillionDesigns", BM_ReportMillionDesigns)
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    // The PostgreSQL pair runs only where there is a server to run it on.
    if (!postgresServer().isEmpty()) {
        benchmark::RegisterBenchmark("BM_ReportTenThousandDesignsPostgres",
                                     BM_ReportTenThousandDesignsPostgres)
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_ReadTenThousandDesignsRawPostgres",
                                     BM_ReadTenThousandDesignsRawPostgres)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_FilterHundredThousandPostgres",
                                     BM_FilterHundredThousandPostgres)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_SearchByNameHundredThousandPostgres",
                                     BM_SearchByNameHundredThousandPostgres)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_OpenHundredThousandPostgres",
                                     BM_OpenHundredThousandPostgres)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_RawKeyQueryHundredThousandPostgres",
                                     BM_RawKeyQueryHundredThousandPostgres)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_SortByNameHundredThousandPostgres",
                                     BM_SortByNameHundredThousandPostgres)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    postgresDesigns.reset();
    postgresFilterDesigns.reset();
    return 0;
}
