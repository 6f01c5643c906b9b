/*
 * Tells whether a filter narrows anything, and keeps one table of weight classes that both the
 * range lookup and the list of names read, so the two cannot disagree.
 */
#include "store/DesignFilter.h"

#include <QStringList>

#include <algorithm>

bool DesignFilter::isEmpty() const
{
    // An empty features passes too, since all_of is true for an empty range.
    return name.isEmpty() && !tonnageFrom && !tonnageTo && !weightClass && !walkingAtLeast &&
           !jumpingAtLeast && era.isEmpty() && carries.isEmpty() &&
           std::all_of(features.begin(), features.end(),
                       [](Choice choice) { return choice == Choice::Any; });
}

namespace {

struct WeightClass {
    QString name;
    TonnageRange range;
};

const QList<WeightClass> &weightClasses()
{
    // Lightest first, an order weightClassNames() keeps. A nullopt leaves that end open.
    static const QList<WeightClass> classes{
        {QStringLiteral("Cheat"), {std::nullopt, 9}},
        {QStringLiteral("Light"), {10, 39}},
        {QStringLiteral("Medium"), {40, 59}},
        {QStringLiteral("Heavy"), {60, 79}},
        {QStringLiteral("Assault"), {80, 100}},
        {QStringLiteral("Munchkin"), {101, std::nullopt}},
    };
    return classes;
}

} // namespace

// Case is ignored, so "heavy" gives 60 to 79; an unknown name gives nullopt.
std::optional<TonnageRange> weightClassTonnage(const QString &name)
{
    for (const WeightClass &weightClass : weightClasses())
        if (weightClass.name.compare(name, Qt::CaseInsensitive) == 0)
            return weightClass.range;
    return std::nullopt;
}

const QStringList &weightClassNames()
{
    // Filled once, on the first call, so the returned reference stays valid afterwards.
    static const QStringList names = [] {
        QStringList list;
        for (const WeightClass &weightClass : weightClasses())
            list.append(weightClass.name);
        return list;
    }();
    return names;
}
