/*
 * Runs the sheet command as a separate process and reads the PDF it writes back with pdftotext and
 * pdfinfo. The helpers store designs through short-lived named connections and turn a PDF into
 * text, pages or facts about its paper. initTestCase fills one database that the tests share,
 * while each test writes into a temporary folder of its own, so that leftover files can be seen.
 * The tests cover single sheets, a page per design found, paper size, refused input, and a disk
 * that fills up while an older sheet is in place.
 */
#include "ProgramRun.h"
#include "store/Schema.h"
#include "store/SqlSupport.h"
#include "store/StarterData.h"
#include "store/StoreError.h"
#include "support/TmpfsDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace Qt::StringLiterals;

// `zentrovar sheet` run as over SSH: no display, no platform chosen. The PDF
// is read back with pdftotext, so what is checked is what a printer gets.
class tst_SheetCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void writesTheSheetOfTheFirstDesignOfThatName();
    void writesAPagePerDesignFound_data();
    void writesAPagePerDesignFound();
    void paperFollowsTheOptionOrTheLocale_data();
    void paperFollowsTheOptionOrTheLocale();
    void refusesMoreDesignsThanOneFileHolds();
    void refusesAnOutputNameOutsideUtf8();
    void refusesBadInputAndWritesNothing_data();
    void refusesBadInputAndWritesNothing();
    void fullDiskKeepsTheOldSheet();

private:
    // Holds the shared database and the junk file, and is deleted with its content when the test
    // object goes.
    QTemporaryDir m_folder;
    // Path of the shared database, set once in initTestCase. The tests do not add designs to it,
    // because the page counts and the order of names rely on what is stored there.
    QString m_database;
};

namespace {

// The PDF's text with every run of white space made one blank.
QString pdfText(const QString &path)
{
    QProcess extract;
    // The dash sends the text to standard output, so no text file appears beside the PDF.
    extract.start(u"pdftotext"_s, {path, u"-"_s});
    // False also when the tool could not be started or took over 30 seconds. The empty text then
    // fails the caller's search for a word in it.
    if (!extract.waitForFinished(30000) || extract.exitCode() != 0)
        return QString();
    // A name that the page breaks over two lines, such as Missile Rack, 10 Tubes, can so be found
    // as one text.
    return QString::fromUtf8(extract.readAllStandardOutput()).simplified();
}

// Gives an empty array for a file that cannot be opened as well as for an empty one; callers
// compare with content that is not empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The kind of node at path, a link not followed; -1 when there is none.
int nodeKind(const QString &path)
{
    // The mask keeps the type bits and drops the permissions, so a change of mode alone does not
    // count as another kind of node.
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & S_IFMT)
                                                                      : -1;
}

// Rows of field values into a database's designs, in one transaction.
bool storeRows(const QString &database, const QList<QVariantMap> &rows)
{
    bool stored = true;
    try {
        // The connection and the transaction live inside the try block, so both are gone before
        // removeDatabase below. Qt warns about a connection removed while still in use.
        QSqlDatabase db = openSqliteFile(database, database, u"fill"_s);
        TransactionGuard transaction(db);
        for (const QVariantMap &row : rows)
            insertRow(db, DesignTables::Mechs, row);
        // Reached only when every row went in; a row that fails jumps to the catch and leaves the
        // transaction uncommitted.
        transaction.commit();
    } catch (const DatabaseError &error) {
        // The callers only see false, so the reason has to go into the test log here.
        qWarning() << error.message();
        stored = false;
    }
    // Done after a failure too, so that the next call can use the name fill again.
    QSqlDatabase::removeDatabase(u"fill"_s);
    return stored;
}

// Fields and their values; the items go into Weapon1.. and Weapon1Pos...
bool storeDesign(const QString &database, const QVariantMap &fields,
                 const QList<std::pair<QString, int>> &items)
{
    // A copy, since the caller's fields stay as they are while the weapon columns are added.
    QVariantMap row = fields;
    // The columns count from 1 and the list from 0: the first item, LSR-M at 7, becomes Weapon1
    // and Weapon1Pos.
    for (qsizetype i = 0; i < items.size(); ++i) {
        row.insert(u"Weapon%1"_s.arg(i + 1), items[i].first);
        row.insert(u"Weapon%1Pos"_s.arg(i + 1), items[i].second);
    }
    return storeRows(database, {row});
}

// Every design's Name in key order.
QStringList storedNames(const QString &database)
{
    QStringList names;
    {
        // The inner block ends the life of the query and the handle before the connection is
        // removed by name.
        QSqlDatabase db = openSqliteFile(database, database, u"names"_s);
        QSqlQuery query(db);
        // The rowid grows with each insert here, so this is the order of storing. A failed query
        // leaves the list empty.
        if (query.exec(u"SELECT Name FROM Mechs ORDER BY rowid"_s))
            while (query.next())
                names.append(query.value(0).toString());
    }
    QSqlDatabase::removeDatabase(u"names"_s);
    return names;
}

// The text of each page of the PDF (pdftotext ends each with a form feed).
QStringList pageTexts(const QString &path)
{
    // Keeps the line breaks and the pages apart, which pdfText does not. The longer wait is for
    // PDFs with a page for every stored design.
    QProcess extract;
    extract.start(u"pdftotext"_s, {path, u"-"_s});
    if (!extract.waitForFinished(60000) || extract.exitCode() != 0)
        return {};
    // Two pages come as "a\fb\f" and split into three parts, the last one empty.
    QStringList pages = QString::fromUtf8(extract.readAllStandardOutput()).split(u'\f');
    // Drops only the part after the final form feed. A blank last page still counts: "a\f\f"
    // splits into three parts and two remain.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// pdfinfo's "Page size" in whole points, "595 x 842"; a whole page count as
// "Pages". Empty when pdfinfo fails.
QMap<QString, QString> pdfInfo(const QString &path)
{
    // A line that is not found leaves its key out, and value() then gives an empty text that
    // matches no expected size or count.
    QProcess info;
    info.start(u"pdfinfo"_s, {path});
    if (!info.waitForFinished(30000) || info.exitCode() != 0)
        return {};
    QMap<QString, QString> fields;
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    // The multiline option lets ^ match at the start of each line, not just of the whole output.
    static const QRegularExpression size(u"^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"_s,
                                         QRegularExpression::MultilineOption);
    // Rounding gives a steady text to compare: 595.276 x 841.89 becomes 595 x 842.
    if (const QRegularExpressionMatch match = size.match(text); match.hasMatch())
        fields.insert(u"Page size"_s, u"%1 x %2"_s.arg(qRound(match.captured(1).toDouble()))
                                          .arg(qRound(match.captured(2).toDouble())));
    // The count stays text, so the caller turns its own number into a string to compare.
    static const QRegularExpression pages(u"^Pages:\\s+(\\d+)"_s,
                                          QRegularExpression::MultilineOption);
    if (const QRegularExpressionMatch match = pages.match(text); match.hasMatch())
        fields.insert(u"Pages"_s, match.captured(1));
    return fields;
}

} // namespace

void tst_SheetCommand::initTestCase()
{
    // Without these tools no PDF can be read back. A skip here skips the whole class, which is
    // fine on a developer's machine but would hide the gap on CI, so there it fails.
    for (const QString &tool : {u"pdftotext"_s, u"pdfinfo"_s}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            if (qEnvironmentVariable("CI") == u"true"_s)
                QFAIL(qPrintable(tool + u" (poppler-utils) is missing"_s));
            QSKIP(qPrintable(tool + u" (poppler-utils) is not installed"_s));
        }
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
         {u"HS"_s, 12},
         {u"ArmorLTr"_s, -3}},
        {{u"LSR-M"_s, 7}, {u"MR-10"_s, 3}, {u"A-MR"_s, 3}, {u"SNS"_s, 1}, {u"PCN"_s, 4}}));
    // Its 95 tons and its Coil Gun are what tells it from the 55-ton design of the same name in
    // the tests below.
    QVERIFY(storeDesign(m_database, {{u"Name"_s, u"Brasswing Sentinel"_s}, {u"MaxTonnage"_s, 95}},
                        {{u"CG"_s, 4}}));
    // A lance stored out of alphabetical order: its sheets come in key order.
    for (const QString &name : {u"Slatehorn Warden"_s, u"Copperjay Scout"_s,
                                u"Tumbleroot Striker"_s, u"Ashmane Lancer"_s})
        QVERIFY(storeDesign(m_database,
                            {{u"Name"_s, name}, {u"Era"_s, u"Tern Lance"_s}, {u"MaxTonnage"_s, 40}},
                            {{u"MR-10"_s, 3}}));
}

void tst_SheetCommand::writesTheSheetOfTheFirstDesignOfThatName()
{
    QTemporaryDir out;
    // The folder is new, so whatever it holds after the run came from the run.
    const QString path = out.filePath(u"sentinel.pdf"_s);
    const ProgramRun run = runProgram({u"sheet"_s, u"--design"_s, u"Brasswing Sentinel"_s,
                                       u"--database"_s, m_database, u"--output"_s, path},
                                      out.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, QString());
    // The sheet must be the only plain file left in the folder.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{u"sentinel.pdf"_s});

    // The design stores only codes such as MR-10 and PCN; the sheet has to print the full names of
    // the items.
    const QString text = pdfText(path);
    for (const QString &part :
         {u"Brasswing Sentinel"_s, u"55 t"_s, u"Medium Laser"_s, u"Missile Rack, 10 Tubes"_s,
          u"Missile Rack Reloads"_s, u"Sensor Mast"_s, u"Particle Projection Cannon"_s})
        QVERIFY2(text.contains(part), qPrintable(part + u" not in:\n"_s + text));
    // Each torso has its rear row, a negative stored rear too.
    QCOMPARE(text.count(u"Rear"_s), 3);
    // Nothing of the later design of the same name.
    QVERIFY2(!text.contains(u"95 t"_s), qPrintable(text));
    QVERIFY2(!text.contains(u"Coil Gun"_s), qPrintable(text));
}

// The search goes through the era as well as the name: Tern Lance is in no design's name. Part of
// a name is enough.
void tst_SheetCommand::writesAPagePerDesignFound_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("names"); // one per page; none: every stored design

    QTest::newRow("a lance by its era")
        << u"Tern Lance"_s
        << QStringList{u"Slatehorn Warden"_s, u"Copperjay Scout"_s, u"Tumbleroot Striker"_s,
                       u"Ashmane Lancer"_s};
    // Unlike --design, every design of the name.
    QTest::newRow("two of one name")
        << u"Brasswing"_s << QStringList{u"Brasswing Sentinel"_s, u"Brasswing Sentinel"_s};
    QTest::newRow("spaces at the ends dropped, as report does")
        << u"  copperjay "_s << QStringList{u"Copperjay Scout"_s};
    // The empty list is a mark for the test to read the expected names from the database, as they
    // are not only the ones stored above.
    QTest::newRow("an empty text finds all, as report does") << QString() << QStringList();
}

void tst_SheetCommand::writesAPagePerDesignFound()
{
    QFETCH(QString, search);
    QFETCH(QStringList, names);
    // Must come before the page count is compared, since every expectation below uses this list.
    if (names.isEmpty())
        names = storedNames(m_database);
    QTemporaryDir out;
    // The paper is fixed with --page-size in this run, so the locale of the machine has no say in
    // how the pages come out.
    const QString path = out.filePath(u"lance.pdf"_s);
    const ProgramRun run = runProgram({u"sheet"_s, u"--search"_s, search, u"--database"_s,
                                       m_database, u"--output"_s, path, u"--page-size"_s, u"a4"_s},
                                      out.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, QString());
    // Counted by pdfinfo, apart from the text: a wrong number of pages shows even if pdftotext
    // splits them in some other way.
    QCOMPARE(pdfInfo(path).value(u"Pages"_s), QString::number(names.size()));
    const QStringList pages = pageTexts(path);
    // Also guards the loop below, which uses the index of a page to look up its name.
    QCOMPARE(pages.size(), names.size());
    // Page by page, so that the right designs in the wrong order fail too.
    for (qsizetype i = 0; i < pages.size(); ++i)
        QVERIFY2(pages[i].simplified().contains(names[i]),
                 qPrintable(u"page %1 is not of %2:\n"_s.arg(i + 1).arg(names[i]) + pages[i]));
    // Each design's own page: the second Sentinel is the heavy one.
    if (search == u"Brasswing") {
        QVERIFY2(pages[0].contains(u"55 t"_s) && !pages[0].contains(u"95 t"_s),
                 qPrintable(pages[0]));
        QVERIFY2(pages[1].contains(u"95 t"_s) && pages[1].contains(u"Coil Gun"_s),
                 qPrintable(pages[1]));
    }
}

void tst_SheetCommand::paperFollowsTheOptionOrTheLocale_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("locale"); // LC_ALL and LANG
    QTest::addColumn<QString>("size");   // pdfinfo's, in points

    // Points are 1/72 inch: 8.5 x 11 inches give 612 x 792.
    const QString letter = u"612 x 792"_s;
    // 210 x 297 mm are 595.28 x 841.89 points, rounded as pdfInfo does.
    const QString a4 = u"595 x 842"_s;
    // Both ways to choose designs take part in the rows, as the paper must not depend on which one
    // is used.
    const QStringList lance{u"--search"_s, u"Tern Lance"_s};
    const QStringList one{u"--design"_s, u"Copperjay Scout"_s};
    QTest::newRow("US locale: letter") << one << u"en_US.UTF-8"_s << letter;
    QTest::newRow("German locale: A4") << lance << u"de_DE.UTF-8"_s << a4;
    QTest::newRow("C locale: A4") << one << u"C.UTF-8"_s << a4;
    // The option goes before the locale; this row and the next set the two against each other.
    QTest::newRow("letter on a German locale")
        << lance + QStringList{u"--page-size"_s, u"letter"_s} << u"de_DE.UTF-8"_s << letter;
    // Written in capitals here and small in the other tests, so both spellings have to be taken.
    QTest::newRow("A4 on a US locale")
        << one + QStringList{u"--page-size"_s, u"A4"_s} << u"en_US.UTF-8"_s << a4;
}

// The locales need not be installed: Qt reads the measurement system from the
// locale's name in LC_ALL or LANG, as a desktop session sets them.
void tst_SheetCommand::paperFollowsTheOptionOrTheLocale()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, locale);
    QFETCH(QString, size);
    QTemporaryDir out;
    const QString path = out.filePath(u"sheet.pdf"_s);
    // Both variables are set because LC_ALL goes before LANG: one left over from the machine would
    // otherwise decide the paper.
    const ProgramRun run = runProgram(
        QStringList{u"sheet"_s, u"--database"_s, m_database, u"--output"_s, path} + arguments,
        out.path(), {{u"LC_ALL"_s, locale}, {u"LANG"_s, locale}});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QCOMPARE(pdfInfo(path).value(u"Page size"_s), size);
}

// A search that finds more than a thousand designs is refused before a page
// is written, however many it finds.
void tst_SheetCommand::refusesMoreDesignsThanOneFileHolds()
{
    // A database of its own, since a thousand more designs in the shared one would make the empty
    // search print them all.
    QTemporaryDir out;
    const QString database = out.filePath(u"swarm.sqlite"_s);
    initDatabase(database);
    QList<QVariantMap> swarm;
    // One more than the limit of 1000, the smallest number that must be refused. Only the era
    // holds the word Swarm, so the search finds them by it.
    for (int i = 1; i <= 1001; ++i)
        swarm.append({{u"Name"_s, u"Gnatwing %1"_s.arg(i)}, {u"Era"_s, u"Swarm"_s}});
    // All rows go in one transaction; a commit for each of the 1001 would be much slower.
    QVERIFY(storeRows(database, swarm));
    const QString path = out.filePath(u"swarm.pdf"_s);
    const ProgramRun run = runProgram(
        {u"sheet"_s, u"--search"_s, u"Swarm"_s, u"--database"_s, database, u"--output"_s, path},
        out.path());
    // Exit code 1, not 2: the arguments are in order, and it is what they find that cannot be
    // done.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, u"zentrovar: The search finds 1001 designs and one PDF holds at most 1000 "
                      "record sheets; narrow it with --search\n"_s);
    QVERIFY(!QFile::exists(path));
}

// The PDF would be written under the other name Qt makes of it.
void tst_SheetCommand::refusesAnOutputNameOutsideUtf8()
{
    // The byte 0xFF occurs in no valid UTF-8 text and a QString cannot carry it to the program
    // unchanged, so the name is handed over as raw bytes. As the last argument it becomes the
    // value of --output.
    QTemporaryDir out;
    const ProgramRun run =
        runProgramWithName({u"sheet"_s, u"--design"_s, u"Brasswing Sentinel"_s, u"--database"_s,
                            m_database, u"--output"_s},
                           QByteArray("sheet\xff.pdf"), NameGoes::LastArgument, out.path());
    QCOMPARE(run.exitCode, 1);
    // The message writes the byte as \xFF, so it stays readable on a terminal.
    QVERIFY2(run.err.contains(u"sheet\\xFF.pdf is not UTF-8"_s), qPrintable(run.err));
    QCOMPARE(run.err.count(u'\n'), 1);
    // Lists hidden entries and folders too: neither a file under a changed name nor a temporary
    // one may be there.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void tst_SheetCommand::refusesBadInputAndWritesNothing_data()
{
    // The rows are built before the test makes its folder, so paths are written as marks that the
    // test replaces.
    QTest::addColumn<QStringList>("arguments");
    // 1 for a run that fails on what it meets, 2 for arguments that are wrong in themselves.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    QTest::addColumn<QString>("node"); // made at %out first: "pipe", "device" or none

    // %db is the test's database, %out a file in an empty folder, %dir that folder.
    const QStringList design{u"--design"_s, u"Brasswing Sentinel"_s};
    const QStringList database{u"--database"_s, u"%db"_s};
    const QStringList output{u"--output"_s, u"%out"_s};
    // Only part of a stored name. --search would find two designs by it, but --design wants the
    // whole name.
    QTest::newRow("unknown design")
        << QStringList{u"--design"_s, u"Brasswing"_s} + database + output << 1
        << u"No design named 'Brasswing'"_s << QString();
    QTest::newRow("output folder missing")
        << design + database + QStringList{u"--output"_s, u"%dir/missing/sheet.pdf"_s} << 1
        << u"Cannot write the record sheet"_s << QString();
    QTest::newRow("output is a folder") << design + database + QStringList{u"--output"_s, u"%dir"_s}
                                        << 1 << u"Cannot write the record sheet"_s << QString();
    QTest::newRow("database missing")
        << design + QStringList{u"--database"_s, u"%dir/none.sqlite"_s} + output << 1
        << u"does not exist"_s << QString();
    QTest::newRow("database is no database")
        << design + QStringList{u"--database"_s, u"%junk"_s} + output << 1 << u"junk"_s
        << QString();
    QTest::newRow("no design") << database + output << 2 << u"--design"_s << QString();
    QTest::newRow("both design and search")
        << design + QStringList{u"--search"_s, u"Brasswing"_s} + database + output << 2
        << u"not both"_s << QString();
    // An empty search is still a search that was given, so it clashes with --design just like one
    // with text.
    QTest::newRow("an empty search with a design")
        << design + QStringList{u"--search"_s, QString()} + database + output << 2 << u"not both"_s
        << QString();
    QTest::newRow("a search that finds nothing")
        << QStringList{u"--search"_s, u"Nowhere"_s} + database + output << 1
        << u"No design matches 'Nowhere'"_s << QString();
    // The tab inside the text is the control character, and it is refused before any search is
    // made.
    QTest::newRow("a search with a control character")
        << QStringList{u"--search"_s, u"Tern\tLance"_s} + database + output << 2 << u"control"_s
        << QString();
    QTest::newRow("page size of no paper")
        << design + database + output + QStringList{u"--page-size"_s, u"a3"_s} << 2
        << u"--page-size takes a4 or letter, not 'a3'"_s << QString();
    QTest::newRow("empty page size")
        << design + database + output + QStringList{u"--page-size"_s, QString()} << 2
        << u"--page-size"_s << QString();
    QTest::newRow("no output") << design + database << 2 << u"--output"_s << QString();
    // A usage error, not a design that is not found: the exit code is 2.
    QTest::newRow("empty design name") << QStringList{u"--design"_s, QString()} + database + output
                                       << 2 << u"--design"_s << QString();
    // A node in the sheet's place stays: renaming over it would put a plain
    // file there, and as root over /dev/null too.
    QTest::newRow("output is a pipe")
        << design + database + output << 1 << u"is not a regular file"_s << u"pipe"_s;
    // Needs root to be made, so the test skips this row for other users.
    QTest::newRow("output is a device node")
        << design + database + output << 1 << u"is not a regular file"_s << u"device"_s;
}

void tst_SheetCommand::refusesBadInputAndWritesNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QFETCH(QString, node);
    QTemporaryDir out;
    const QString sheet = out.filePath(u"sheet.pdf"_s);
    // The system calls take bytes, so the name is encoded the way QFile does it for the file
    // system.
    const QByteArray sheetName = QFile::encodeName(sheet);
    // Made before the run in the place of the sheet. Major 1, minor 3 is the null device on Linux;
    // mknod gives a value other than 0 when it fails, and the row is then skipped.
    if (node == u"pipe")
        QVERIFY(::mkfifo(sheetName.constData(), 0600) == 0);
    else if (node == u"device" && ::mknod(sheetName.constData(), S_IFCHR | 0600, makedev(1, 3)))
        QSKIP("making a device node needs root");
    // -1 in the rows that make no node, so the comparison at the end also shows that no sheet has
    // appeared.
    const int kindBefore = nodeKind(sheet);
    // Kept outside the output folder, which has to be empty after the run.
    const QString junk = m_folder.filePath(u"junk.sqlite"_s);
    {
        // The block closes the file, so its words are on the disk before the program opens it.
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a database at all, just words\n");
    }
    // Turns %dir/missing/sheet.pdf into a path below this run's own folder; arguments without a
    // mark pass through unchanged.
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
    // A failure is one line; a usage error adds where the help is.
    QVERIFY2(run.err.startsWith(u"zentrovar: "_s) && run.err.endsWith(u'\n') &&
                 run.err.count(u'\n') == (exitCode == 1 ? 1 : 2),
             qPrintable(run.err));
    if (exitCode == 2)
        QVERIFY2(run.err.endsWith(u"\nTry 'zentrovar sheet --help'.\n"_s), qPrintable(run.err));
    // Not the sheet, nor a temporary file left behind; a node as it was.
    QCOMPARE(QDir(out.path())
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             node.isEmpty() ? QStringList() : QStringList{u"sheet.pdf"_s});
    // The listing above shows only that something of that name is there. This shows that it is
    // still the pipe or the device and not a plain file.
    QCOMPARE(nodeKind(sheet), kindBefore);
}

// The disk is filled to leave each number of free pages from none to a little
// more than the sheet needs: a run then either writes a whole sheet or fails
// in one line and leaves the old sheet byte for byte as it was.
void tst_SheetCommand::fullDiskKeepsTheOldSheet()
{
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QStringList arguments{u"sheet"_s,      u"--design"_s, u"Brasswing Sentinel"_s,
                                u"--database"_s, m_database,    u"--output"_s};
    // A run with plenty of room measures how large the sheet is; the fill levels below are worked
    // out from it.
    const ProgramRun roomy = runProgram(arguments + QStringList{out.filePath(u"roomy.pdf"_s)});
    QCOMPARE(roomy.exitCode, 0);
    const qint64 size = QFileInfo(out.filePath(u"roomy.pdf"_s)).size();

    // The step of the loop: the disk is given out in pages, so smaller steps would mostly repeat
    // the same state.
    constexpr qint64 Page = 4096;
    // Larger than the most room asked for, so there is always something left to fill. For a sheet
    // of 10000 bytes the disk has 85536 and the loop asks for 16384 at most. Declared after out,
    // it is destroyed first, while its folder still exists.
    const TmpfsDisk disk(out.filePath(u"disk"_s), 2 * size + 16 * Page);
    if (!disk.mounted())
        QSKIP(disk.skipReason().constData());
    const QString path = disk.filePath(u"sheet.pdf"_s);
    // Shorter than a page and unlike any new sheet, so a single changed byte shows.
    const QByteArray oldSheet = "%PDF-1.4\n% the sheet of an earlier design\n%%EOF\n";
    // What the disk holds at every level, after success and failure alike: a temporary file left
    // behind would be a third entry.
    const QStringList expectedEntries{u"filler"_s, u"sheet.pdf"_s};
    int succeeded = 0;
    int failed = 0;
    // For a sheet of 10000 bytes the levels are 0, 4096, 8192, 12288 and 16384.
    for (qint64 room = 0; room <= size + 2 * Page; room += Page) {
        const QByteArray where = "room " + QByteArray::number(room) + " bytes";
        // The filler of the last round has to go first, or there might be no room to write the old
        // sheet again.
        QFile::remove(path);
        QFile::remove(disk.filePath(u"filler"_s));
        {
            // The block closes the file and so writes it out before the free space is set.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(oldSheet) == oldSheet.size());
        }
        // Comes after the old sheet, which takes up space itself; the room left is then what the
        // new one can use.
        QVERIFY2(disk.leaveFree(room), where);

        // The folder handed to the run is on the ordinary disk, so only the output meets the full
        // one.
        const ProgramRun run = runProgram(arguments + QStringList{path}, out.path());
        const QByteArray bytes = readFile(path);
        if (run.exitCode == 0) {
            ++succeeded;
            QVERIFY2(run.err.isEmpty(), where + ": " + run.err.toUtf8());
            // A sheet cut short would lack the end mark.
            QVERIFY2(bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF"), where);
            // The old sheet begins and ends the same way, so only the text proves that a new one
            // took its place.
            const QString text = pdfText(path);
            QVERIFY2(text.contains(u"Brasswing Sentinel"_s) &&
                         text.contains(u"Particle Projection Cannon"_s),
                     where + ": " + text.toUtf8());
        } else {
            ++failed;
            QVERIFY2(run.exitCode == 1, where + ": " + QByteArray::number(run.exitCode));
            // The message must give the system's reason, and at its end, so a write that failed is
            // not reported as something else.
            QVERIFY2(run.err.startsWith(u"zentrovar: Cannot write the record sheet "_s) &&
                         run.err.endsWith(u": No space left on device\n"_s),
                     where + ": " + run.err.toUtf8());
            // Compared as bytes: a sheet that was emptied or partly written over would fail here.
            QVERIFY2(bytes == oldSheet, where);
        }
        QCOMPARE(disk.entries(), expectedEntries);
    }
    // Each outcome must occur at least once, or the levels missed the point where the sheet begins
    // to fit and the loop has shown only half of the rule.
    QVERIFY2(succeeded > 0 && failed > 0,
             qPrintable(u"%1 succeeded, %2 failed"_s.arg(succeeded).arg(failed)));
    qInfo("%d fill levels: %d whole sheets, %d runs kept the old sheet", succeeded + failed,
          succeeded, failed);
}

QTEST_GUILESS_MAIN(tst_SheetCommand)
#include "tst_sheetcommand.moc"
