/*
 * Holds the fixed table of rows for comparing designs and decides which columns of a row to mark
 * as best. A row pairs a key with its label and says whether a higher figure, a lower one or
 * neither is better. That direction goes into bestColumns together with the row's figures, one per
 * design, and the indexes of the winners come back. figuresDiffer is the test for a row whose
 * designs are not all alike, and bestColumns relies on it too. Apart from the constant table
 * nothing is kept between calls.
 */
#include "ui/compare/CompareRows.h"

#include "model/Summary.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Speeds, armour, reach, damage and the tons left are better high; the total
// cost, heat and the shortest reach (a minimum range is a penalty zone) low.
// What a part weighs or costs follows from a choice of the design, not a
// merit: a design without hands is not the best for its hands' cost.
// clang-format off
const QList<CompareRow> rows = {
    {u"lblWeightIS"_s, u"Internal structure (t)"_s, Better::None},
    {u"lblWeightCockpit"_s, u"Cockpit (t)"_s, Better::None},
    {u"lblWeightEngine"_s, u"Engine (t)"_s, Better::None},
    {u"lblWeightGyro"_s, u"Gyro (t)"_s, Better::None},
    {u"lblWeightJJ"_s, u"Jump jets (t)"_s, Better::None},
    {u"lblWeightHS"_s, u"Heat sinks (t)"_s, Better::None},
    {u"lblWeightArmor"_s, u"Armor (t)"_s, Better::None},
    {u"lblWeightMASC"_s, u"MASC (t)"_s, Better::None},
    {u"lblWeightEquipment"_s, u"Equipment (t)"_s, Better::None},
    {u"lblWeightSum"_s, u"Total weight (t)"_s, Better::None},
    {u"lblWeightAvailable"_s, u"Still available (t)"_s, Better::More},
    {u"lblAWH"_s, u"Armor head (t)"_s, Better::More},
    {u"lblAWCT"_s, u"Armor centre torso (t)"_s, Better::More},
    {u"lblAWLT"_s, u"Armor left torso (t)"_s, Better::More},
    {u"lblAWRT"_s, u"Armor right torso (t)"_s, Better::More},
    {u"lblAWLA"_s, u"Armor left arm (t)"_s, Better::More},
    {u"lblAWRA"_s, u"Armor right arm (t)"_s, Better::More},
    {u"lblAWLL"_s, u"Armor left leg (t)"_s, Better::More},
    {u"lblAWRL"_s, u"Armor right leg (t)"_s, Better::More},
    {u"lblRunning"_s, u"Running"_s, Better::More},
    {u"lblJumping"_s, u"Jumping"_s, Better::More},
    {u"lblCostCockpit"_s, u"Cost cockpit"_s, Better::None},
    {u"lblCostLifeSupport"_s, u"Cost life support"_s, Better::None},
    {u"lblCostSensors"_s, u"Cost sensors"_s, Better::None},
    {u"lblCostIS"_s, u"Cost internal structure"_s, Better::None},
    {u"lblCostArmsUpper"_s, u"Cost upper arms"_s, Better::None},
    {u"lblCostArmsLower"_s, u"Cost lower arms"_s, Better::None},
    {u"lblCostHands"_s, u"Cost hands"_s, Better::None},
    {u"lblCostLegsUpper"_s, u"Cost upper legs"_s, Better::None},
    {u"lblCostLegsLower"_s, u"Cost lower legs"_s, Better::None},
    {u"lblCostFeet"_s, u"Cost feet"_s, Better::None},
    {u"lblCostEngine"_s, u"Cost engine"_s, Better::None},
    {u"lblCostGyro"_s, u"Cost gyro"_s, Better::None},
    {u"lblCostJJ"_s, u"Cost jump jets"_s, Better::None},
    {u"lblCostHS"_s, u"Cost heat sinks"_s, Better::None},
    {u"lblCostArmor"_s, u"Cost armor"_s, Better::None},
    {u"lblCostMusculature"_s, u"Cost musculature"_s, Better::None},
    {u"lblCostEquipment"_s, u"Cost equipment"_s, Better::None},
    {u"lblCostAssembly"_s, u"Cost assembly"_s, Better::None},
    {u"lblCostTotal"_s, u"Total cost"_s, Better::Less},
    {u"lblClass"_s, u"Class"_s, Better::None},
    {u"lblMaxHeatBuildup"_s, u"Max heat build-up"_s, Better::Less},
    {u"lblMinRange"_s, u"Min range"_s, Better::Less},
    {u"lblMaxRange"_s, u"Max range"_s, Better::More},
    {u"lblMaxDamage"_s, u"Max damage"_s, Better::More},
    {u"lblOptRangeMin"_s, u"Optimal range from"_s, Better::None},
    {u"lblOptRangeMax"_s, u"Optimal range to"_s, Better::None},
};
// clang-format on

bool numeric(const QVariant &value)
{
    bool ok = false;
    value.toDouble(&ok);
    return ok && value.typeId() != QMetaType::QString;
}

} // namespace

const QList<CompareRow> &compareRows()
{
    // The reference is to the one table above, which lives as long as the program, so callers may
    // keep it.
    return rows;
}

bool figuresDiffer(const QList<QVariant> &figures)
{
    // Comparing neighbours is enough: if no neighbouring pair differs, all are equal. 4, 4, 6
    // differ at the second pair. An empty list or a single figure has no pair and gives false.
    return std::adjacent_find(figures.cbegin(), figures.cend(), std::not_equal_to<>()) !=
           figures.cend();
}

// Returns the indexes of all columns that share the best figure, in rising order, or an empty list
// where there is no winner to name.
QList<int> bestColumns(Better better, const QList<QVariant> &figures)
{
    QList<int> best;
    // A row where all designs tie has no best, and one figure that isn't a number rules out the
    // whole row. The figuresDiffer test also turns away an empty list, which first() below must
    // not be called on.
    if (better == Better::None || !figuresDiffer(figures) ||
        !std::all_of(figures.cbegin(), figures.cend(), numeric))
        return best;
    const auto beats = [better](double a, double b) {
        return better == Better::More ? a > b : a < b;
    };
    // Starting from a real figure and not from 0 keeps the search right for Less and for negative
    // figures.
    double top = figures.first().toDouble();
    for (const QVariant &figure : figures) {
        if (beats(figure.toDouble(), top))
            top = figure.toDouble();
    }
    // A second pass, since the best is known only once all figures are seen. For 3, 5, 5 More
    // gives columns 1 and 2, Less gives column 0.
    for (int i = 0; i < figures.size(); ++i) {
        // Exact comparison works here because top is itself one of these converted figures, not a
        // computed value.
        if (figures[i].toDouble() == top)
            best.append(i);
    }
    return best;
}
