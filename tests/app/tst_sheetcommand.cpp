#include "ProgramRun.h"
#include "store/StarterData.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// `zentrovar sheet` run as over SSH: no display, no platform chosen. The PDF
// is read back with pdftotext, so what is checked is what a printer gets.
class tst_SheetCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void writesTheSheetOfTheFirstDesignOfThatName();
    void refusesAnOutputNameOutsideUtf8();
    void refusesBadInputAndWritesNothing_data();
    void refusesBadInputAndWritesNothing();

private:
    QTemporaryDir m_folder;
    QString m_database;
};

namespace {

// The PDF's text with every run of white space made one blank.
QString pdfText(const QString &path)
{
    QProcess extract;
    extract.start(u"pdftotext"_s, {path, u"-"_s});
    if (!extract.waitForFinished(30000) || extract.exitCode() != 0)
        return QString();
    return QString::fromUtf8(extract.readAllStandardOutput()).simplified();
}

// Fields and their values; the items go into Weapon1.. and Weapon1Pos...
bool storeDesign(const QString &database, const QVariantMap &fields,
                 const QList<std::pair<QString, int>> &items)
{
    QVariantMap row = fields;
    for (qsizetype i = 0; i < items.size(); ++i) {
        row.insert(u"Weapon%1"_s.arg(i + 1), items[i].first);
        row.insert(u"Weapon%1Pos"_s.arg(i + 1), items[i].second);
    }
    bool stored = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"fill"_s);
        db.setDatabaseName(database);
        QSqlQuery insert(db);
        stored = db.open() &&
                 insert.prepare(u"INSERT INTO Mechs (%1) VALUES (%2)"_s.arg(
                     row.keys().join(u", "_s), QStringList(row.size(), u"?"_s).join(u", "_s)));
        for (const QVariant &value : std::as_const(row))
            insert.addBindValue(value);
        stored = stored && insert.exec();
        if (!stored)
            qWarning() << insert.lastError().text();
    }
    QSqlDatabase::removeDatabase(u"fill"_s);
    return stored;
}

} // namespace

void tst_SheetCommand::initTestCase()
{
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()) {
        if (qEnvironmentVariable("CI") == u"true"_s)
            QFAIL("pdftotext (poppler-utils) is missing");
        QSKIP("pdftotext (poppler-utils) is not installed");
    }
    QVERIFY(m_folder.isValid());
    m_database = m_folder.filePath(u"designs.sqlite"_s);
    initDatabase(m_database);
    // Two designs share a name: the sheet is of the one stored first.
    QVERIFY(storeDesign(
        m_database,
        {{u"Name"_s, u"Brasswing Sentinel"_s},
         {u"Era"_s, u"3025"_s},
         {u"MaxTonnage"_s, 55},
         {u"Engine"_s, 220},
         {u"Walking"_s, 4},
         {u"HS"_s, 12}},
        {{u"LSR-M"_s, 7}, {u"MR-10"_s, 3}, {u"A-MR"_s, 3}, {u"SNS"_s, 1}, {u"PCN"_s, 4}}));
    QVERIFY(storeDesign(m_database, {{u"Name"_s, u"Brasswing Sentinel"_s}, {u"MaxTonnage"_s, 95}},
                        {{u"CG"_s, 4}}));
}

void tst_SheetCommand::writesTheSheetOfTheFirstDesignOfThatName()
{
    QTemporaryDir out;
    const QString path = out.filePath(u"sentinel.pdf"_s);
    const ProgramRun run = runProgram({u"sheet"_s, u"--design"_s, u"Brasswing Sentinel"_s,
                                       u"--database"_s, m_database, u"--output"_s, path},
                                      out.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, QString());
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{u"sentinel.pdf"_s});

    const QString text = pdfText(path);
    for (const QString &part :
         {u"Brasswing Sentinel"_s, u"55 t"_s, u"Medium Laser"_s, u"Missile Rack, 10 Tubes"_s,
          u"Missile Rack Reloads"_s, u"Sensor Mast"_s, u"Particle Projection Cannon"_s})
        QVERIFY2(text.contains(part), qPrintable(part + u" not in:\n"_s + text));
    // Nothing of the later design of the same name.
    QVERIFY2(!text.contains(u"95 t"_s), qPrintable(text));
    QVERIFY2(!text.contains(u"Coil Gun"_s), qPrintable(text));
}

// The PDF would be written under the other name Qt makes of it.
void tst_SheetCommand::refusesAnOutputNameOutsideUtf8()
{
    QTemporaryDir out;
    const ProgramRun run =
        runProgramWithName({u"sheet"_s, u"--design"_s, u"Brasswing Sentinel"_s, u"--database"_s,
                            m_database, u"--output"_s},
                           QByteArray("sheet\xff.pdf"), NameGoes::LastArgument, out.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"sheet\\xFF.pdf is not UTF-8"_s), qPrintable(run.err));
    QCOMPARE(run.err.count(u'\n'), 1);
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void tst_SheetCommand::refusesBadInputAndWritesNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");

    // %db is the test's database, %out a file in an empty folder, %dir that folder.
    const QStringList design{u"--design"_s, u"Brasswing Sentinel"_s};
    const QStringList database{u"--database"_s, u"%db"_s};
    const QStringList output{u"--output"_s, u"%out"_s};
    QTest::newRow("unknown design")
        << QStringList{u"--design"_s, u"Brasswing"_s} + database + output << 1
        << u"No design named 'Brasswing'"_s;
    QTest::newRow("output folder missing")
        << design + database + QStringList{u"--output"_s, u"%dir/missing/sheet.pdf"_s} << 1
        << u"Cannot write the record sheet"_s;
    QTest::newRow("output is a folder") << design + database + QStringList{u"--output"_s, u"%dir"_s}
                                        << 1 << u"Cannot write the record sheet"_s;
    QTest::newRow("database missing")
        << design + QStringList{u"--database"_s, u"%dir/none.sqlite"_s} + output << 1
        << u"does not exist"_s;
    QTest::newRow("database is no database")
        << design + QStringList{u"--database"_s, u"%junk"_s} + output << 1 << u"junk"_s;
    QTest::newRow("no design") << database + output << 2 << u"--design"_s;
    QTest::newRow("no output") << design + database << 2 << u"--output"_s;
    QTest::newRow("empty design name")
        << QStringList{u"--design"_s, QString()} + database + output << 2 << u"--design"_s;
}

void tst_SheetCommand::refusesBadInputAndWritesNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QTemporaryDir out;
    const QString junk = m_folder.filePath(u"junk.sqlite"_s);
    {
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a database at all, just words\n");
    }
    for (QString &argument : arguments) {
        argument.replace(u"%db"_s, m_database);
        argument.replace(u"%out"_s, out.filePath(u"sheet.pdf"_s));
        argument.replace(u"%dir"_s, out.path());
        argument.replace(u"%junk"_s, junk);
    }
    const ProgramRun run = runProgram(QStringList{u"sheet"_s} + arguments, out.path());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    // A failure is one line; a usage error adds the usage after it.
    if (exitCode == 1)
        QVERIFY2(run.err.endsWith(u'\n') && run.err.count(u'\n') == 1, qPrintable(run.err));
    // Not the sheet, nor a temporary file left behind.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

QTEST_GUILESS_MAIN(tst_SheetCommand)
#include "tst_sheetcommand.moc"
