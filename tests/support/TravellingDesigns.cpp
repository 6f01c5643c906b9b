#include "support/TravellingDesigns.h"

#include "store/Schema.h"
#include "store/SqlSupport.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// Columns the program never reads, as the simulator adds them.
bool addSimulatorColumns(QSqlDatabase &db)
{
    const bool postgres = db.driverName() == u"QPSQL";
    const QString table = db.driver()->escapeIdentifier(DesignTables::Mechs, QSqlDriver::TableName);
    for (const QString &column :
         {u"\"SimNote\" TEXT"_s,
          postgres ? u"\"SimWeight\" DOUBLE PRECISION"_s : u"\"SimWeight\" REAL"_s}) {
        QSqlQuery query(db);
        if (!query.exec(u"ALTER TABLE %1 ADD COLUMN %2"_s.arg(table, column))) {
            QTest::qFail(qPrintable(engineMessage(query.lastError())), __FILE__, __LINE__);
            return false;
        }
    }
    return true;
}

// Designs that hold what a careless copy would lose: NULL beside the empty
// text, spaces at the ends, codes the catalogue lacks, the slot positions at
// their edges, negative modifiers, a logical stored as neither 0 nor 1, and
// names outside ASCII.
QList<QVariantMap> travellingDesigns()
{
    return {
        {{u"Name"_s, u"Vigil"_s},
         {u"Era"_s, QVariant(QMetaType::fromType<QString>())},
         {u"MaxTonnage"_s, 50},
         {u"EndoSteel"_s, 1},
         {u"XLEngine"_s, 0},
         {u"Description1"_s, u"  two spaces ahead"_s},
         {u"Description2"_s, u""_s},
         {u"Weapon1"_s, u"NOPE-1"_s},
         {u"Weapon1Pos"_s, 0},
         {u"Weapon2"_s, u"ML"_s},
         {u"Weapon2Pos"_s, 9},
         {u"Weapon3"_s, u"ZZ-404"_s},
         {u"Weapon3Pos"_s, 99},
         {u"ModHeat"_s, -2},
         {u"ModToHit"_s, -1},
         {u"SimNote"_s, u"kept \"as is\"\\\n\ttoo"_s},
         {u"SimWeight"_s, 0.1}},
        {{u"Name"_s, u"Sch\u00fcrfer \u00c6gir \U0001F6E1  "_s},
         {u"MaxTonnage"_s, -5},
         {u"DHS"_s, 2},
         {u"Quad"_s, 1},
         {u"Description1"_s, u"\u041a\u0440\u0435\u043f\u043e\u0441\u0442\u044c"_s},
         {u"SimWeight"_s, 1e300}},
        // No name at all: the messages and the writer must not lean on one.
        {{u"Name"_s, QVariant(QMetaType::fromType<QString>())}, {u"MaxTonnage"_s, 100}},
    };
}
