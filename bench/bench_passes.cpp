// The whole-database passes against the plain read of the same rows, in the
// same run: `report` and `check` on SQLite (10,000 and 100,000 designs, a
// million with --passes_million) against a prepare-and-step loop over
// `SELECT * FROM Mechs` that reads every column through the system
// libsqlite3, and on PostgreSQL (100,000 designs, when KALVORANDB_TEST_PG
// names a server) against `COPY "Mechs" TO STDOUT` through libpq; the
// passes' reader alone against the same yardsticks.
//
// The same passes as whole processes, as a user runs them, against the
// user's own yardstick: `zentrovar report` / `check --database D --jobs 8`
// (the Release program beside this one, in ../app) against
// `sqlite3 D 'select * from Mechs'`, both writing to /dev/null, their CPU
// time the children's own (wait4).
//
// Each iteration times the pass and its yardstick one after the other, the
// order turning every iteration, so both meet the same state of the machine;
// the counters are the medians of those pairs, wall and CPU time of the whole
// process (the pass's workers included), and their ratios. Goals: SQLite at
// most 2x the read's wall time and 4x its CPU time; PostgreSQL at most 3x
// the COPY's wall time.
#include "audit/DesignCheck.h"
#include "audit/DesignReport.h"
#include "bench/DesignFixtures.h"
#include "bench/DiscardingDevice.h"
#include "model/DesignFields.h"
#include "store/DatabaseConnection.h"
#include "store/DatabaseLocation.h"
#include "store/DesignDatabase.h"
#include "store/Schema.h"
#include "store/SearchText.h"
#include "store/SqlSupport.h"
#include "store/StarterData.h"
#include "store/StoreError.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QIODevice>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The pass's workers: a fixed count, so a run on a bigger machine compares
// with one on a smaller, and the machine stays usable for others.
constexpr int PassJobs = 8;

struct Times {
    double wall = 0;
    double cpu = 0;
};

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

Times timed(const std::function<void()> &work)
{
    const double cpu = processCpuSeconds();
    const auto wall = std::chrono::steady_clock::now();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(),
            processCpuSeconds() - cpu};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs the pass and its yardstick once each per iteration, each timing
// itself, and reports the medians. The benchmark's own time is the pass's.
void compareTimedPairs(benchmark::State &state, const std::function<Times()> &pass,
                       const std::function<Times()> &yardstick)
{
    std::vector<double> passWall, passCpu, readWall, readCpu;
    bool passFirst = false;
    for (auto _ : state) {
        passFirst = !passFirst;
        Times read;
        Times computed;
        if (!passFirst)
            read = yardstick();
        computed = pass();
        if (passFirst)
            read = yardstick();
        state.SetIterationTime(computed.wall);
        passWall.push_back(computed.wall);
        passCpu.push_back(computed.cpu);
        readWall.push_back(read.wall);
        readCpu.push_back(read.cpu);
    }
    if (passWall.empty())
        return;
    const double mpw = median(passWall), mpc = median(passCpu);
    const double mrw = median(readWall), mrc = median(readCpu);
    state.counters["pass_ms"] = mpw * 1e3;
    state.counters["pass_cpu_ms"] = mpc * 1e3;
    state.counters["read_ms"] = mrw * 1e3;
    state.counters["read_cpu_ms"] = mrc * 1e3;
    state.counters["wall_x"] = mpw / mrw;
    state.counters["cpu_x"] = mrc > 0 ? mpc / mrc : 0;
}

// The same for work done in this process.
void comparePairs(benchmark::State &state, const std::function<void()> &pass,
                  const std::function<void()> &yardstick)
{
    compareTimedPairs(
        state, [&] { return timed(pass); }, [&] { return timed(yardstick); });
}

[[noreturn]] void giveUp(const char *what, const QString &why)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(why));
    std::exit(1);
}

// What `sqlite3 D 'select * from Mechs'` does, in the process: every column
// of every row read in the engine's own form (the CLI turns them into text;
// the pass into Qt's values).
void readRawSqlite(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        giveUp("Cannot open the design file", QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_stmt *rows = nullptr;
    if (sqlite3_prepare_v2(db, "select * from Mechs", -1, &rows, nullptr) != SQLITE_OK)
        giveUp("Cannot read the designs", QString::fromUtf8(sqlite3_errmsg(db)));
    const int columns = sqlite3_column_count(rows);
    std::size_t bytes = 0;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        for (int column = 0; column < columns; ++column) {
            switch (sqlite3_column_type(rows, column)) {
            case SQLITE_INTEGER:
                benchmark::DoNotOptimize(sqlite3_column_int64(rows, column));
                break;
            case SQLITE_FLOAT:
                benchmark::DoNotOptimize(sqlite3_column_double(rows, column));
                break;
            case SQLITE_NULL:
                break;
            default:
                benchmark::DoNotOptimize(sqlite3_column_text(rows, column));
                bytes += std::size_t(sqlite3_column_bytes(rows, column));
                break;
            }
        }
    }
    benchmark::DoNotOptimize(bytes);
    sqlite3_finalize(rows);
    sqlite3_close(db);
}

void writeReport(const DatabaseLocation &location)
{
    DiscardingDevice out;
    writeDesignReport(location, SearchText(), QLocale::c(), out, PassJobs);
    benchmark::DoNotOptimize(out.written());
}

void writeCheck(const DatabaseLocation &location)
{
    DiscardingDevice out;
    benchmark::DoNotOptimize(
        writeDesignCheck(location, SearchText(), CheckFormat::Text, out, PassJobs));
}

const DesignFile &sqliteDesigns(int designs)
{
    switch (designs) {
    case 10000:
        return tenThousandDesigns();
    case 100000:
        return hundredThousandDesigns();
    default:
        return millionDesigns();
    }
}

void BM_ReportSqlite(benchmark::State &state)
{
    const DesignFile &designs = sqliteDesigns(int(state.range(0)));
    comparePairs(
        state, [&] { writeReport(designs.location()); }, [&] { readRawSqlite(designs.path()); });
}

void BM_CheckSqlite(benchmark::State &state)
{
    const DesignFile &designs = sqliteDesigns(int(state.range(0)));
    comparePairs(
        state, [&] { writeCheck(designs.location()); }, [&] { readRawSqlite(designs.path()); });
}

// The pass's reader alone: every design read as a pass reads it and handed
// to nobody, the floor under the report's and the check's wall time.
void BM_PassReadSqlite(benchmark::State &state)
{
    const DesignFile &designs = sqliteDesigns(int(state.range(0)));
    comparePairs(
        state,
        [&] {
            DesignDatabase database(QStringLiteral("pass-read"));
            database.open(designs.location(), DatabaseAccess::ReadOnly, SqlitePassBusyTimeoutMs,
                          DesignDatabase::OpenFor::Passes);
            qint64 keys = 0;
            database.forEachDesign({}, [&](StoredRow &&row) { keys += row.key(); });
            benchmark::DoNotOptimize(keys);
        },
        [&] { readRawSqlite(designs.path()); });
}

// One run of a program, its standard output to /dev/null, timed by the
// wall clock and by its own user and system time. An exit code above
// `highestExit` (check's 1 says it found something) ends the run.
Times runProcess(const std::vector<std::string> &arguments, int highestExit = 0)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto wall = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        giveUp("Cannot start", QString::fromStdString(arguments[0]));
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        giveUp("Cannot wait for", QString::fromStdString(arguments[0]));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) > highestExit)
        giveUp("A timed program failed", QString::fromStdString(arguments[0]));
    const auto cpu = [](const timeval &time) {
        return double(time.tv_sec) + double(time.tv_usec) / 1e6;
    };
    return {seconds, cpu(usage.ru_utime) + cpu(usage.ru_stime)};
}

// The Release program beside this benchmark (build/bench/app), empty when
// it is not built.
std::string programBesideBench()
{
    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../app/zentrovar");
    return QFileInfo(program).isExecutable() ? QFileInfo(program).canonicalFilePath().toStdString()
                                             : std::string();
}

void compareProcesses(benchmark::State &state, const char *command)
{
    const std::string program = programBesideBench();
    const std::string shell =
        QStandardPaths::findExecutable(QStringLiteral("sqlite3")).toStdString();
    if (program.empty() || shell.empty()) {
        state.SkipWithError(program.empty()
                                ? "no zentrovar beside the benchmark (build the bench preset)"
                                : "no sqlite3 on PATH (scripts/setup.sh installs it)");
        return;
    }
    const std::string path = sqliteDesigns(int(state.range(0))).path().toStdString();
    const std::string jobs = std::to_string(PassJobs);
    const bool check = std::string_view(command) == "check";
    compareTimedPairs(
        state,
        [&] {
            return runProcess({program, command, "--database", path, "--jobs", jobs}, check);
        },
        [&] {
            return runProcess({shell, path, "select * from Mechs"});
        });
}

void BM_ReportProcess(benchmark::State &state)
{
    compareProcesses(state, "report");
}

void BM_CheckProcess(benchmark::State &state)
{
    compareProcesses(state, "check");
}

// The 10,000 designs copied into a database of the run's own on the server
// KALVORANDB_TEST_PG names, ten times over (the copies differ by name),
// dropped again when the run ends.
class PostgresDesigns {
public:
    explicit PostgresDesigns(const QString &url)
    {
        m_location = parseDatabaseValue(url);
        m_admin = openDatabase(m_location, QStringLiteral("passes-pg-admin"));
        m_location.databaseName =
            QStringLiteral("zentrovar_passes_%1").arg(QCoreApplication::applicationPid());
        exec(m_admin, QStringLiteral("CREATE DATABASE ") + m_location.databaseName);
        {
            QSqlDatabase db = openDatabase(m_location, QStringLiteral("passes-pg"));
            initDatabase(db);
            exec(db, QStringLiteral("DELETE FROM \"Mechs\""));
            const QStringList columns = designFieldNames();
            db.transaction();
            copy(tenThousandDesigns().connection(), db, columns);
            QStringList quoted;
            for (const QString &column : columns)
                quoted.append(QLatin1Char('"') + column + QLatin1Char('"'));
            QStringList renamed = quoted;
            renamed[columns.indexOf(Field::Name)] = QStringLiteral("\"Name\" || ' #' || copy");
            exec(db, QStringLiteral("INSERT INTO \"Mechs\" (%1) SELECT %2 FROM \"Mechs\", "
                                    "generate_series(2, 10) AS copy ORDER BY copy, \"MechID\"")
                         .arg(quoted.join(u", "), renamed.join(u", ")));
            db.commit();
            exec(db, QStringLiteral("VACUUM ANALYZE"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("passes-pg"));
    }
    ~PostgresDesigns()
    {
        exec(m_admin, QStringLiteral("DROP DATABASE ") + m_location.databaseName);
        m_admin.close();
        m_admin = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("passes-pg-admin"));
    }
    PostgresDesigns(const PostgresDesigns &) = delete;
    PostgresDesigns &operator=(const PostgresDesigns &) = delete;

    const DatabaseLocation &location() const { return m_location; }
    // The same database as a libpq connection string.
    QByteArray conninfo(const QString &url) const
    {
        QByteArray info = url.toUtf8();
        const qsizetype path = info.indexOf('/', info.indexOf("//") + 2);
        const qsizetype query = info.indexOf('?');
        info.replace(path + 1, (query < 0 ? info.size() : query) - path - 1,
                     m_location.databaseName.toUtf8());
        return info;
    }

private:
    static void copy(const QSqlDatabase &source, QSqlDatabase &target, const QStringList &columns)
    {
        QSqlQuery read(source);
        read.setForwardOnly(true);
        if (!read.exec(
                QStringLiteral("SELECT %1 FROM Mechs ORDER BY MechID").arg(columns.join(u", "))))
            giveUp("Cannot copy the designs", read.lastError().text());
        try {
            RowInserter insert(target, DesignTables::Mechs, columns);
            QVariantList row;
            while (read.next()) {
                row.clear();
                for (int i = 0; i < columns.size(); ++i)
                    row.append(read.value(i));
                insert.insert(row);
            }
        } catch (const DatabaseError &error) {
            giveUp("Cannot copy the designs", error.message());
        }
    }
    static void exec(const QSqlDatabase &db, const QString &sql)
    {
        QSqlQuery query(db);
        if (!query.exec(sql))
            giveUp("Cannot prepare the PostgreSQL designs", query.lastError().text());
    }

    DatabaseLocation m_location;
    QSqlDatabase m_admin;
};

QString postgresServer()
{
    return qEnvironmentVariable("KALVORANDB_TEST_PG").trimmed();
}

// Made on first use; main drops it before the application goes.
std::unique_ptr<PostgresDesigns> postgresDesigns;

const PostgresDesigns &postgresHundredThousand()
{
    if (!postgresDesigns)
        postgresDesigns = std::make_unique<PostgresDesigns>(postgresServer());
    return *postgresDesigns;
}

// Every row as the server sends it, nothing done with it.
void copyOut(const QByteArray &conninfo)
{
    PGconn *connection = PQconnectdb(conninfo.constData());
    if (PQstatus(connection) != CONNECTION_OK)
        giveUp("Cannot connect for COPY", QString::fromUtf8(PQerrorMessage(connection)));
    PGresult *started = PQexec(connection, "COPY \"Mechs\" TO STDOUT");
    if (PQresultStatus(started) != PGRES_COPY_OUT)
        giveUp("Cannot COPY", QString::fromUtf8(PQerrorMessage(connection)));
    PQclear(started);
    std::size_t bytes = 0;
    char *line = nullptr;
    int length = 0;
    while ((length = PQgetCopyData(connection, &line, 0)) > 0) {
        bytes += std::size_t(length);
        PQfreemem(line);
    }
    while (PGresult *end = PQgetResult(connection))
        PQclear(end);
    benchmark::DoNotOptimize(bytes);
    PQfinish(connection);
}

// The pass's reader alone on PostgreSQL, against the same COPY.
void BM_PassReadPostgres(benchmark::State &state)
{
    const PostgresDesigns &designs = postgresHundredThousand();
    const QByteArray conninfo = designs.conninfo(postgresServer());
    comparePairs(
        state,
        [&] {
            DesignDatabase database(QStringLiteral("pass-read-pg"));
            database.open(designs.location(), DatabaseAccess::ReadOnly, SqlitePassBusyTimeoutMs,
                          DesignDatabase::OpenFor::Passes);
            qint64 keys = 0;
            database.forEachDesign({}, [&](StoredRow &&row) { keys += row.key(); });
            benchmark::DoNotOptimize(keys);
        },
        [&] { copyOut(conninfo); });
}

void BM_ReportPostgres(benchmark::State &state)
{
    const PostgresDesigns &designs = postgresHundredThousand();
    const QByteArray conninfo = designs.conninfo(postgresServer());
    comparePairs(
        state, [&] { writeReport(designs.location()); }, [&] { copyOut(conninfo); });
}

void BM_CheckPostgres(benchmark::State &state)
{
    const PostgresDesigns &designs = postgresHundredThousand();
    const QByteArray conninfo = designs.conninfo(postgresServer());
    comparePairs(
        state, [&] { writeCheck(designs.location()); }, [&] { copyOut(conninfo); });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A million designs take a minute to make and half a minute a pass: only
    // when asked for.
    const bool million = std::any_of(argv + 1, argv + argc, [](const char *argument) {
        return std::string_view(argument) == "--passes_million";
    });
    argc = int(std::remove_if(argv + 1, argv + argc,
                              [](const char *argument) {
                                  return std::string_view(argument) == "--passes_million";
                              }) -
               argv);
    for (const auto &[name, function] : {std::pair{"BM_ReportSqlite", &BM_ReportSqlite},
                                         std::pair{"BM_CheckSqlite", &BM_CheckSqlite},
                                         std::pair{"BM_PassReadSqlite", &BM_PassReadSqlite},
                                         std::pair{"BM_ReportProcess", &BM_ReportProcess},
                                         std::pair{"BM_CheckProcess", &BM_CheckProcess}}) {
        benchmark::RegisterBenchmark(name, function)
            ->Arg(10000)
            ->Iterations(9)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(name, function)
            ->Arg(100000)
            ->Iterations(5)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        if (million)
            benchmark::RegisterBenchmark(name, function)
                ->Arg(1000000)
                ->Iterations(3)
                ->UseManualTime()
                ->Unit(benchmark::kSecond);
    }
    if (!postgresServer().isEmpty()) {
        for (const auto &[name, function] :
             {std::pair{"BM_ReportPostgres", &BM_ReportPostgres},
              std::pair{"BM_CheckPostgres", &BM_CheckPostgres},
              std::pair{"BM_PassReadPostgres", &BM_PassReadPostgres}})
            benchmark::RegisterBenchmark(name, function)
                ->Iterations(5)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    postgresDesigns.reset();
    return 0;
}
