// Arbitrary bytes as a design file, checked against two tables: the one the
// program creates, and one another program made on SQLite (other letter case,
// the key in the middle, logicals of the BOOLEAN type, and columns the program
// never reads, real numbers among them, which the program's own table has
// none of). PostgreSQL's limits (32-bit integers, varchar(n)) come only from
// a server, which a fuzz target does not have; tst_designfile holds them.
// Reading must refuse the bytes with a DesignFileError or take them; what it
// takes, written back with DesignFileWriter and read again, must give every
// column the same value of the same kind (NULL kept apart from the empty
// text), and writing that again must give the same bytes, as an export of an
// import of an export must.
#include "FuzzTargets.h"

#include "store/DesignFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

DesignFileColumns foreignTable()
{
    // Qt SQL loads its drivers only with an application object, which the
    // libFuzzer program has no other use for; it lives as long as the process.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "fuzz_designfile";
        static char *argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
    const QString connection = u"fuzz-designfile"_s;
    DesignFileColumns columns;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
        db.setDatabaseName(u":memory:"_s);
        if (!db.open())
            qFatal("cannot open an SQLite database: %s", qPrintable(db.lastError().text()));
        QSqlQuery create(db);
        if (!create.exec(u"CREATE TABLE mechs (name TEXT, \"Speed\" REAL, maxtonnage INTEGER, "
                         u"mechid INTEGER PRIMARY KEY, endosteel BOOLEAN, \"Stealth\" BOOLEAN, "
                         u"weapon1 TEXT, \"Notes\" VARCHAR(12), \"Kills\" INTEGER, "
                         u"weapon1pos INTEGER, \"Ratio\" DOUBLE)"_s))
            qFatal("cannot make the foreign table: %s", qPrintable(create.lastError().text()));
        columns = DesignFileColumns::fromTable(db, u"Mechs"_s);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return columns;
}

QByteArray written(const QVector<ReadDesign> &designs, const DesignFileColumns &columns)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    try {
        DesignFileWriter writer(out, columns);
        QVector<QVariant> row(columns.tableColumnCount());
        for (const ReadDesign &design : designs) {
            for (int i = 0; i < columns.columns().size(); ++i)
                row[columns.columns()[i].tableIndex] = design.values[i];
            writer.write(row);
        }
        writer.finish();
    } catch (const DesignFileError &error) {
        qFatal("the writer refused what the reader took: %s", qPrintable(error.message()));
    }
    return out.data();
}

// Exactly equal, a double too: one that reads back only nearly is another
// value stored. JSON has no NaN, so == is the whole test; -0 and 0 count as
// one, as a REAL column of SQLite stores them.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.metaType() != b.metaType() || a.isNull() != b.isNull())
        return false;
    if (a.isNull())
        return true;
    switch (a.typeId()) {
    case QMetaType::Double:
        return a.toDouble() == b.toDouble();
    case QMetaType::LongLong:
        return a.toLongLong() == b.toLongLong();
    case QMetaType::Bool:
        return a.toBool() == b.toBool();
    case QMetaType::QString:
        return a.toString() == b.toString();
    default:
        qFatal("the reader gave a value of type %s", a.metaType().name());
    }
}

void checkRoundTrip(QByteArrayView file, const DesignFileColumns &columns)
{
    QVector<ReadDesign> first;
    try {
        first = parseDesignFile(file, columns);
    } catch (const DesignFileError &error) {
        if (error.message().isEmpty())
            qFatal("a file was refused without a word");
        return;
    }
    const qsizetype count = columns.columns().size();
    for (const ReadDesign &design : first) {
        if (design.values.size() != count || design.present.size() != count)
            qFatal("a design read has not one value per column");
        for (qsizetype i = 0; i < count; ++i) {
            if (!design.present.testBit(i) && !design.values[i].isNull())
                qFatal("a column the file did not give is not NULL");
        }
    }

    const QByteArray bytes = written(first, columns);
    QVector<ReadDesign> second;
    try {
        second = parseDesignFile(bytes, columns);
    } catch (const DesignFileError &error) {
        qFatal("the reader refused what the writer wrote: %s", qPrintable(error.message()));
    }
    if (second.size() != first.size())
        qFatal("writing and reading changed the number of designs");
    for (qsizetype d = 0; d < first.size(); ++d) {
        for (qsizetype i = 0; i < count; ++i) {
            if (!sameValue(first[d].values[i], second[d].values[i]))
                qFatal("design %lld: %s changed from %s to %s", qlonglong(d + 1),
                       qPrintable(columns.columns()[i].name),
                       qPrintable(first[d].values[i].toString()),
                       qPrintable(second[d].values[i].toString()));
        }
    }
    if (written(second, columns) != bytes)
        qFatal("the same designs were written as other bytes");
}

} // namespace

int fuzzDesignFile(const std::uint8_t *data, std::size_t size)
{
    static const DesignFileColumns program = DesignFileColumns::programTable();
    static const DesignFileColumns foreign = foreignTable();
    const QByteArrayView file(reinterpret_cast<const char *>(data), qsizetype(size));
    checkRoundTrip(file, program);
    checkRoundTrip(file, foreign);
    return 0;
}
