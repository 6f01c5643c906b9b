/*
 * Turns the designs a filter finds into record sheets in one pass over the database, with one
 * loader serving every row, and goes on counting matches beyond the limit.
 */
#include "ui/main/StoredSheets.h"

#include "model/DesignLoad.h"
#include "store/DesignDatabase.h"

StoredSheets storedSheets(DesignDatabase &database, const DesignFilter &filter,
                          const QLocale &locale, qsizetype limit,
                          const std::function<bool(const StoredRow &)> &wanted)
{
    StoredSheets result;
    DesignLoader loader(database.catalog(), locale);
    database.forEachDesign(filter, [&](StoredRow &&row) {
        if (wanted && !wanted(row))
            return;
        // With a limit of 2, the third match raises taken to 3 and is skipped.
        if (++result.taken > limit)
            return;
        const LoadedDesign &loaded = loader.load(row);
        result.sheets.append(
            RecordSheet(row, loaded.weapons, loaded.criticals, loaded.summary, database.catalog()));
    });
    return result;
}
