// The design database at the sizes a shared installation reaches: opening it
// and showing the first design, a search by name against the same statement
// run directly through Qt SQL, moving to the next design, and the memory the
// result set keeps for a million designs. Everything opens and searches
// through DesignDatabase, the path the window and the report take.
#include "model/DesignFields.h"
#include "store/DatabaseLocation.h"
#include "store/DesignDatabase.h"
#include "store/DesignReport.h"
#include "store/Schema.h"
#include "store/StarterData.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <map>
#include <memory>

namespace {

// One SQLite file per size, made once per run.
class GeneratedDatabase {
public:
    explicit GeneratedDatabase(int designs)
    {
        const QString name = QStringLiteral("bench%1").arg(designs);
        m_path = m_folder.filePath(QStringLiteral("designs.sqlite"));
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        m_db.setDatabaseName(m_path);
        m_db.open();
        createSchema(m_db);
        m_db.transaction();
        QSqlQuery insert(m_db);
        insert.prepare(QStringLiteral(
            "INSERT INTO Mechs (Name, Era, MaxTonnage, Engine, Walking, HS, JJ, ArmorH, ArmorCT, "
            "Weapon1, Weapon1Pos) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const char *eras[] = {"3025", "IS", "Clan", "Varnholt", "NewTech"};
        for (int i = 0; i < designs; ++i) {
            const int tons = 20 + (i % 17) * 5;
            insert.addBindValue(QStringLiteral("Design %1").arg(i, 7, 10, QLatin1Char('0')));
            insert.addBindValue(QString::fromLatin1(eras[i % 5]));
            insert.addBindValue(tons);
            insert.addBindValue(tons * 4);
            insert.addBindValue(4);
            insert.addBindValue(12);
            insert.addBindValue(i % 5);
            insert.addBindValue(9);
            insert.addBindValue(20);
            insert.addBindValue(QStringLiteral("LAS-M"));
            insert.addBindValue(3);
            insert.exec();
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
        designs.searchDesigns(searchText);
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

// The peak resident size of the whole process with a million designs open.
void BM_MillionDesignsMemory(benchmark::State &state)
{
    GeneratedDatabase &generated = database(1000000);
    for (auto _ : state) {
        DesignDatabase designs(QStringLiteral("million"));
        designs.open(generated.location());
        Dataset &dataset = designs.designs();
        dataset.last();
        benchmark::DoNotOptimize(dataset.text(QStringLiteral("Name")));
        state.counters["designs"] = dataset.rowCount();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peakRSS_MB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_MillionDesignsMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

// The headless audit of 10,000 designs, each carrying installed items from the
// starter catalogue, written to memory.
void BM_ReportTenThousandDesigns(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.sqlite"));
    initDatabase(path);
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("grow"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery count(db);
        count.exec(QStringLiteral("SELECT COUNT(*) FROM Mechs"));
        count.next();
        const int samples = count.value(0).toInt();
        // Copies of the sample designs until there are 10,000.
        QSqlQuery grow(db);
        db.transaction();
        for (int copies = samples; copies < 10000; copies += samples)
            grow.exec(
                QStringLiteral("INSERT INTO Mechs (%1) SELECT %1 FROM Mechs WHERE MechID <= %2")
                    .arg(designFieldNames().join(QStringLiteral(", ")))
                    .arg(std::min(samples, 10000 - copies)));
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("grow"));
    const DatabaseLocation location = parseDatabaseValue(path);
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        writeDesignReport(location, QString(), QLocale::c(), out);
        state.counters["MB"] = double(out.size()) / 1e6;
    }
}
BENCHMARK(BM_ReportTenThousandDesigns)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
