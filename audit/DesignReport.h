#pragma once

#include "audit/DesignSelection.h"

#include <QLocale>
#include <QString>

#include <functional>

class QIODevice;

struct DatabaseLocation;

// The headless audit of a design database: every design of the result set is
// loaded exactly as the main window loads it in browse state (the same slot
// placement and summary code) and written as one JSON document:
// {"designs": [{"Name", "labels", "damageProfile", "weapons", "criticals", "messages"}]}.
// The designs are read in one pass and written as they are computed, a bounded
// batch at a time, so the size of the database does not matter. jobs designs
// are computed at once (0: one per core); the bytes are the same for any
// number. progress, when given, hears the count of designs written so far
// after every batch. Throws DatabaseError when the database cannot be opened or read,
// and StoreError when out takes a write short; a file device is flushed
// before it returns, so its last bytes are checked too.
void writeDesignReport(const DatabaseLocation &location, const DesignSelection &selection,
                       const QLocale &locale, QIODevice &out, int jobs = 0,
                       const std::function<void(qint64 written)> &progress = {});
