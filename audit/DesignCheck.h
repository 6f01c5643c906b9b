#pragma once

#include "audit/DesignSelection.h"

#include <QString>
#include <QtGlobal>

#include <functional>

class QIODevice;

struct DatabaseLocation;

// The check of a design database: every design of the result set is audited
// with the window's own load and rules (DesignAuditor) and each finding is
// written as it is found, in key order.
//
// Text: one line per finding, "NAME: REASON", NAME being the design's Name
// (control characters shown as blanks) or "(unnamed design KEY)" when it is
// blank. JSON: an array with one object per finding and line,
// {"key": KEY, "name": NAME, "kind": KIND, "reason": REASON}, KIND being one of
// findingKindName()'s stable names; "[]" when nothing is found.
enum class CheckFormat { Text, Json };

struct CheckCounts {
    qint64 designs = 0;
    qint64 findings = 0;
};

// The database is opened read-only: the check cannot change it. The designs
// are read in one pass and audited a bounded batch at a time on `jobs`
// workers (0: one per core but one); the output is the same for any number.
// progress, when given, hears the count of designs checked so far after
// every batch. Throws DatabaseError when the database cannot be opened or
// read (nothing is written then), and StoreError when out takes a write
// short; a file device is flushed before it returns, so its last bytes are
// checked too.
CheckCounts writeDesignCheck(const DatabaseLocation &location, const DesignSelection &selection,
                             CheckFormat format, QIODevice &out, int jobs = 0,
                             const std::function<void(qint64 checked)> &progress = {});
