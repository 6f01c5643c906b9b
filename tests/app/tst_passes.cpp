#include "ProgramRun.h"
#include "model/DesignFields.h"
#include "store/StarterData.h"
#include "support/TestDatabases.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// The whole-database passes as the program runs them: the bytes must not
// depend on how many workers compute the designs, on either engine.
class tst_Passes : public QObject {
    Q_OBJECT

private slots:
    void outputIsTheSameForAnyJobs_data();
    void outputIsTheSameForAnyJobs();
    void jobsValueIsChecked_data();
    void jobsValueIsChecked();
};

namespace {

// Copies of the starter designs, each named apart and walking at its own
// speed, so that a design out of place changes the bytes and the check has
// findings all through the table, not only at its start.
constexpr int Copies = 300;

bool fillWithCopies(QSqlDatabase db)
{
    return appendDesignCopies(
        db, Copies, {{Field::Name, u"\"Name\" || ' #' || n"_s}, {Field::Walking, u"1 + n % 9"_s}});
}

// The names of the designs in key order, as the passes must visit them.
QStringList namesInKeyOrder(QSqlDatabase db)
{
    QSqlQuery sql(db);
    QStringList names;
    if (sql.exec(u"SELECT \"Name\" FROM \"Mechs\" ORDER BY \"MechID\""_s))
        while (sql.next())
            names.append(sql.value(0).toString());
    return names;
}

} // namespace

void tst_Passes::outputIsTheSameForAnyJobs_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("arguments");
    // Whether every design comes out, named as stored: the report's.
    QTest::addColumn<bool>("everyDesign");
    QTest::addColumn<int>("exitCode");
    for (const QString &engine : TestDatabase::engines()) {
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", qPrintable(engine), name) << engine;
        };
        row("report") << QStringList{u"report"_s} << true << 0;
        row("report, rules") << QStringList{u"report"_s, u"--valid"_s, u"no"_s} << false << 0;
        row("check") << QStringList{u"check"_s} << false << 1;
        row("check as JSON") << QStringList{u"check"_s, u"--format"_s, u"json"_s} << false << 1;
    }
}

// Thousands of designs, so that many batches are in flight at once and the
// workers finish them out of turn.
void tst_Passes::outputIsTheSameForAnyJobs()
{
    QFETCH(QString, engine);
    QFETCH(QStringList, arguments);
    QFETCH(bool, everyDesign);
    QFETCH(int, exitCode);
    const auto database = TestDatabase::create(engine);
    QVERIFY(database);
    QSqlDatabase db = database->connection();
    initDatabase(db);
    QVERIFY(fillWithCopies(database->connection()));
    const QStringList names = namesInKeyOrder(database->connection());
    QCOMPARE(names.size(), 10 * (Copies + 1));

    arguments << u"--database"_s << database->location().displayName();
    if (arguments.constFirst() == u"report")
        arguments << u"--locale"_s << u"C"_s;
    QString first;
    for (const int jobs : {1, 3, 8}) {
        const ProgramRun run =
            runProgram(arguments + QStringList{u"--jobs"_s, QString::number(jobs)});
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
        QVERIFY(!run.out.isEmpty());
        if (jobs == 1) {
            first = run.out;
            continue;
        }
        QVERIFY2(run.out == first, qPrintable(u"--jobs %1 differs from --jobs 1"_s.arg(jobs)));
    }
    if (everyDesign) {
        static const QRegularExpression name(u"^\\{\"Name\":\"([^\"]*)\""_s,
                                             QRegularExpression::MultilineOption);
        QStringList written;
        for (auto match = name.globalMatch(first); match.hasNext();)
            written.append(match.next().captured(1));
        QCOMPARE(written, names);
    }
}

void tst_Passes::jobsValueIsChecked_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("jobs");
    for (const char *command : {"report", "check"}) {
        for (const char *jobs : {"0", "257", "two", "1.5"})
            QTest::addRow("%s --jobs %s", command, jobs)
                << QString::fromLatin1(command) << QString::fromLatin1(jobs);
    }
}

// Refused before anything is opened, so the database need not exist.
void tst_Passes::jobsValueIsChecked()
{
    QFETCH(QString, command);
    QFETCH(QString, jobs);
    const ProgramRun run =
        runProgram({command, u"--database"_s, u"/nonexistent/designs.sqlite"_s, u"--jobs"_s, jobs});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(u"The --jobs value must be a whole number from 1 to 256"_s),
             qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
}

QTEST_GUILESS_MAIN(tst_Passes)
#include "tst_passes.moc"
