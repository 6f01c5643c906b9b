#pragma once

#include "store/DesignFilter.h"
#include "ui/sheet/RecordSheet.h"

#include <QList>
#include <QLocale>

#include <functional>

class DesignDatabase;
class StoredRow;

// One PDF holds at most this many record sheets. Every sheet is kept until
// the file is written, and a stack of thousands of pages helps nobody at a
// table: a search that finds more is to be narrowed instead.
inline constexpr qsizetype MaxSheetsInOneFile = 1000;

// The record sheets of stored designs, as `zentrovar sheet` writes them.
struct StoredSheets {
    QList<RecordSheet> sheets;
    // Every design taken, those past the limit too, which are counted only.
    qsizetype taken = 0;
};

// The sheets of the designs `filter` finds (in key order, as forEachDesign and
// `report` visit them) that `wanted` takes, all when it is empty. Each is
// loaded and summed as the window shows it in browse state; its placement
// messages are the window's business, the sheet shows what was placed. Past
// `limit` a design is counted but neither loaded nor kept, so a search that
// finds a million designs costs no memory before it is refused. Throws
// StoreError as the search does.
StoredSheets storedSheets(DesignDatabase &database, const DesignFilter &filter,
                          const QLocale &locale, qsizetype limit,
                          const std::function<bool(const StoredRow &)> &wanted = {});
