#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// Which way a figure of the comparison is better. None for the figures that
// are a choice rather than a merit (what a part weighs, the optimal band)
// and for the texts.
enum class Better { More, Less, None };

// One row of the compare window: a summary label, the caption it goes by
// there, and which way it is better.
struct CompareRow {
    QString label;
    QString caption;
    Better better = Better::None;
};

// Every label of the summary, in the order a recalculation writes them: the
// one table that says which way each figure is better.
const QList<CompareRow> &compareRows();

// The columns holding the best of the figures, a tie marking all it holds;
// none when the row has no better way or every figure is the same, since a
// mark on every column would tell nothing.
QList<int> bestColumns(Better better, const QList<QVariant> &figures);

// Whether the figures are not all the same.
bool figuresDiffer(const QList<QVariant> &figures);
