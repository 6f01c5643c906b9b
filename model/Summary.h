#pragma once

#include "model/ArmorRules.h"
#include "model/CombatRules.h"
#include "model/CostRules.h"
#include "model/Locations.h"
#include "model/WeightBudget.h"

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

class DesignRecord;
class EquipmentCatalog;
class FigureTexts;
class NumberFormat;
class WeaponList;

// Everything one recalculation shows: the label texts keyed by the labels'
// object names, the 32 chart points and the state of the turret box, with the
// figures behind them. The windows and the headless report take their texts
// from here, so the report prints exactly what a person sees.
struct Summary {
    // In the order of summaryLabelNames(). A list, not a hash by name: the
    // report makes one for every design, and the names are the same each time.
    QStringList labels;
    // Damage at the ranges 1..32.
    std::array<int, ProfileRanges> damagePoints{};
    // The "Has Turret" box is usable only on a four-legged design.
    bool turretEnabled = false;

    // Too heavy when available is below zero: the window's red mark and
    // check's overweight finding.
    WeightBudget weights;
    // Armour tons of H, CT, LT, RT, LA, RA, LL, RL; a torso adds its rear.
    std::array<float, 8> locationArmor{};
    // The armour and cap of the body locations in index order (H, CT, LT, RT,
    // LL, RL, LA, RA): what the window marks red, check reports and the
    // record sheet prints.
    std::array<LocationArmor, LastSlotLocation> armor{};
    int running = 0;
    int jumping = 0;
    CostBreakdown costs;
    QString weightClass;
    int maxHeat = 0;
    WeaponRange range;
    DamageProfile profile;

    // The empty text for a name no label has.
    QString label(QStringView name) const;
    // The figure behind a label, unformatted (a number; the class is a text),
    // so two designs compare by value and not by their texts; invalid for a
    // name no label has.
    QVariant figure(const QString &name) const;
    // The armour of a body location, 1..8.
    const LocationArmor &armorAt(int location) const
    {
        return armor[std::size_t(location - FirstSlotLocation)];
    }
};

// "Munchkin" above 100 tons, "Assault" from 80, "Heavy" from 60, "Medium" from
// 40, "Light" from 10, "Cheat" below.
QString WeightClassName(int tonnage);

// The names of every label a recalculation writes, in the order it writes them.
const QStringList &summaryLabelNames();
// The place of a label in summaryLabelNames() and Summary::labels, -1 for a
// name no label has.
qsizetype summaryLabelIndex(QStringView name);

// The labels in the notation of format; a caller that recalculates often (the
// window, the report) keeps one format instead of a locale.
Summary computeSummary(const DesignRecord &record, const WeaponList &weapons,
                       const EquipmentCatalog &catalog, const NumberFormat &format);
// For many recalculations on one thread (a pass): the weight and cost texts
// come from texts, which remembers them.
Summary computeSummary(const DesignRecord &record, const WeaponList &weapons,
                       const EquipmentCatalog &catalog, FigureTexts &texts);
// For a single recalculation: looks the locale's notation up first.
Summary computeSummary(const DesignRecord &record, const WeaponList &weapons,
                       const EquipmentCatalog &catalog, const QLocale &locale);
