#include "store/DesignDatabase.h"

#include "model/DesignFields.h"
#include "store/DatabaseConnection.h"
#include "store/EquipmentTable.h"
#include "store/Schema.h"
#include "store/SqlSupport.h"
#include "store/StoreError.h"
#include "store/TableInfo.h"

#include <utility>

DesignDatabase::DesignDatabase(QString connectionName) : m_connectionName(std::move(connectionName))
{
}

DesignDatabase::~DesignDatabase()
{
    close();
}

void DesignDatabase::open(const DatabaseLocation &location, DatabaseAccess access,
                          int sqliteBusyTimeoutMs)
{
    close();
    m_db = openDatabase(location, m_connectionName, access, sqliteBusyTimeoutMs);
    try {
        EquipmentTable::loadCatalog(m_db, m_catalog);
        m_designs.setTable(m_db, DesignTables::Mechs, designFieldNames());
        m_designs.setFilter({});
        m_designs.setReadOnly(access == DatabaseAccess::ReadOnly);
        m_designs.open();
    } catch (...) {
        close();
        throw;
    }
}

void DesignDatabase::close()
{
    m_designs.close();
    // The dataset's prepared statements hold the connection: they go first.
    m_designs.setTable(QSqlDatabase(), QString());
    m_catalog.clear();
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

namespace {

void requireUsableSearchText(const QString &text)
{
    if (const QString problem = searchTextProblem(text); !problem.isEmpty())
        throw DatabaseError(problem);
}

Dataset::Filter designFilter(const QString &text)
{
    return text.isEmpty() ? Dataset::Filter{}
                          : Dataset::Filter{{QStringLiteral("Name"), QStringLiteral("Era")}, text};
}

} // namespace

void DesignDatabase::searchDesigns(const QString &text)
{
    // Refused before the designs close, so the result set stays as it was.
    requireUsableSearchText(text);
    m_designs.close();
    m_designs.setFilter(designFilter(text));
    m_designs.open();
}

void DesignDatabase::forEachDesign(const QString &text,
                                   const std::function<void(StoredRow &&)> &visit)
{
    requireUsableSearchText(text);
    m_designs.forEachRow(designFilter(text), visit);
}

QList<EquipmentItem> DesignDatabase::searchEquipment(const QString &text)
{
    requireUsableSearchText(text);
    const QString operation = QStringLiteral("Cannot search the equipment");
    // The connection is the dataset's too: it reconnects, so that its
    // statements are prepared again on the new connection.
    m_designs.reconnectIfLost(operation);
    try {
        return EquipmentTable::search(m_db, text);
    } catch (const DatabaseError &) {
        if (!m_db.isOpen())
            throw DatabaseError(connectionLostMessage(operation));
        throw;
    }
}

QList<EquipmentItem> DesignDatabase::equipmentList() const
{
    return EquipmentTable::startupList(m_db);
}
