#pragma once

#include "model/EquipmentCatalog.h"
#include "store/SearchText.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The read-only Equipment table. The catalogue behind every look-up by Code is
// read once when the database opens; the equipment list is a separate query
// that the equipment search re-runs.
namespace EquipmentTable {

// Throws DatabaseError when the table is missing, lacks a column or cannot be read.
void loadCatalog(const QSqlDatabase &db, EquipmentCatalog &catalog);

// The equipment search: an empty text lists every item in the table's own
// order; otherwise the items whose Name or Abbrev contains the text (the
// pattern bound, never pasted), ordered by Abbrev.
QList<EquipmentItem> search(const QSqlDatabase &db, const SearchText &text);

// The list as it opens at start-up: every item ordered by Abbrev.
QList<EquipmentItem> startupList(const QSqlDatabase &db);

} // namespace EquipmentTable
