/*
 * Holds the one function table both entry points return, filled by position in LateParts' field
 * order.
 */
#include "ui/late/LatePartsTable.h"

#include "loadout/LoadoutSearch.h"

const LateParts *latePartsTable()
{
    static const LateParts table{LateParts::Version, makeDamagePlotView, makeComparePlotView,
                                 printPageWithPreview, searchLoadouts};
    return &table;
}
