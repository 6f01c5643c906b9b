#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <iterator>

class Dataset;

// Eight invented designs in a small table Mechs, for the tests of controls
// that work on a dataset. MASC is NULL on the third; Crew is a column that is
// no design field; MaxTonnage above 100 breaks a table rule, so a post can be
// refused by the engine.
struct SampleDesign {
    const char *name;
    const char *era;
    int tons;
    QVariant masc;

    QString nameText() const { return QString::fromLatin1(name); }
};

extern const SampleDesign sampleDesigns[8];
constexpr int SampleDesignCount = int(std::size(sampleDesigns));

// Makes the table with the sample designs in db and opens dataset on it, the
// designs in the order above. False, with the failure recorded, when any of
// it fails: the test must stop before it runs into an exception.
[[nodiscard]] bool openSampleDesigns(const QSqlDatabase &db, Dataset &dataset);

// A field of the stored design of that name, read past the dataset; invalid
// when there is no such design.
QVariant storedValue(const QSqlDatabase &db, const QString &field, const QString &name);
