#include "store/DesignDatabase.h"

#include "model/DesignFields.h"
#include "store/DatabaseConnection.h"
#include "store/EquipmentTable.h"
#include "store/Schema.h"
#include "store/SqlSupport.h"
#include "store/StoreError.h"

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

Dataset::Filter designFilter(const SearchText &text)
{
    return text.isEmpty() ? Dataset::Filter{}
                          : Dataset::Filter{{Field::Name, Field::Era}, text.text()};
}

} // namespace

void DesignDatabase::searchDesigns(const SearchText &text)
{
    m_designs.close();
    m_designs.setFilter(designFilter(text));
    m_designs.open();
}

void DesignDatabase::forEachDesign(const SearchText &text,
                                   const std::function<void(StoredRow &&)> &visit)
{
    m_designs.forEachRow(designFilter(text), visit);
}

QList<EquipmentItem> DesignDatabase::searchEquipment(const SearchText &text)
{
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
