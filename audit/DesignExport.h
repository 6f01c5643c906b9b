#pragma once

#include "audit/DesignSelection.h"

#include <QLocale>

#include <functional>
#include <optional>

class QIODevice;

struct DatabaseLocation;

// The export command's work: every design of the result set, in key order,
// as one design file written to out as the rows are read, so the size of
// the database does not matter. With a locale, each design also carries the
// report's labels as its summary, formatted in it (the designs are then
// loaded as the window loads them); without, the rows alone are written.
// progress, when given, hears the count of designs written so far now and
// then. Returns how many designs were written. Throws DatabaseError when the
// database cannot be opened or read, and StoreError when out refuses a
// write; a file device is flushed before it returns.
qint64 writeDesignExport(const DatabaseLocation &location, const DesignSelection &selection,
                         QIODevice &out, const std::optional<QLocale> &summaryLocale = {},
                         const std::function<void(qint64 written)> &progress = {});
