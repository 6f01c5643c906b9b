#include "model/Summary.h"

#include "model/ArmorRules.h"
#include "model/DesignRecord.h"
#include "model/MovementRules.h"
#include "model/NumberFormat.h"
#include "model/RuleMath.h"

namespace {

struct PairedArmorLabel {
    const char16_t *label;
    const char16_t *front;
    const char16_t *rear;
};

// The torso labels add the rear to the front.
constexpr PairedArmorLabel armorLabels[] = {
    {u"lblAWH", u"H", nullptr},   {u"lblAWCT", u"CT", u"CTr"},  {u"lblAWLT", u"LT", u"LTr"},
    {u"lblAWRT", u"RT", u"RTr"},  {u"lblAWLA", u"LA", nullptr}, {u"lblAWRA", u"RA", nullptr},
    {u"lblAWLL", u"LL", nullptr}, {u"lblAWRL", u"RL", nullptr},
};

QString str(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

QString WeightClassName(int tonnage)
{
    QString name = QStringLiteral("Munchkin");
    if (tonnage <= 100)
        name = QStringLiteral("Assault");
    if (tonnage < 80)
        name = QStringLiteral("Heavy");
    if (tonnage < 60)
        name = QStringLiteral("Medium");
    if (tonnage < 40)
        name = QStringLiteral("Light");
    if (tonnage < 10)
        name = QStringLiteral("Cheat");
    return name;
}

const QStringList &summaryLabelNames()
{
    static const QStringList names = {
        QStringLiteral("lblWeightIS"),
        QStringLiteral("lblWeightCockpit"),
        QStringLiteral("lblWeightEngine"),
        QStringLiteral("lblWeightGyro"),
        QStringLiteral("lblWeightJJ"),
        QStringLiteral("lblWeightHS"),
        QStringLiteral("lblWeightArmor"),
        QStringLiteral("lblWeightMASC"),
        QStringLiteral("lblWeightEquipment"),
        QStringLiteral("lblWeightSum"),
        QStringLiteral("lblWeightAvailable"),
        QStringLiteral("lblAWH"),
        QStringLiteral("lblAWCT"),
        QStringLiteral("lblAWLT"),
        QStringLiteral("lblAWRT"),
        QStringLiteral("lblAWLA"),
        QStringLiteral("lblAWRA"),
        QStringLiteral("lblAWLL"),
        QStringLiteral("lblAWRL"),
        QStringLiteral("lblRunning"),
        QStringLiteral("lblJumping"),
        QStringLiteral("lblCostCockpit"),
        QStringLiteral("lblCostLifeSupport"),
        QStringLiteral("lblCostSensors"),
        QStringLiteral("lblCostIS"),
        QStringLiteral("lblCostArmsUpper"),
        QStringLiteral("lblCostArmsLower"),
        QStringLiteral("lblCostHands"),
        QStringLiteral("lblCostLegsUpper"),
        QStringLiteral("lblCostLegsLower"),
        QStringLiteral("lblCostFeet"),
        QStringLiteral("lblCostEngine"),
        QStringLiteral("lblCostGyro"),
        QStringLiteral("lblCostJJ"),
        QStringLiteral("lblCostHS"),
        QStringLiteral("lblCostArmor"),
        QStringLiteral("lblCostMusculature"),
        QStringLiteral("lblCostEquipment"),
        QStringLiteral("lblCostAssembly"),
        QStringLiteral("lblCostTotal"),
        QStringLiteral("lblClass"),
        QStringLiteral("lblMaxHeatBuildup"),
        QStringLiteral("lblMinRange"),
        QStringLiteral("lblMaxRange"),
        QStringLiteral("lblMaxDamage"),
        QStringLiteral("lblOptRangeMin"),
        QStringLiteral("lblOptRangeMax"),
    };
    return names;
}

Summary computeSummary(const DesignRecord &record, const WeaponList &weapons,
                       const EquipmentCatalog &catalog, const QLocale &locale)
{
    Summary s;
    QHash<QString, QString> &out = s.labels;
    out.reserve(summaryLabelNames().size());
    const auto weight = [&](const QString &name, float value) {
        out.insert(name, formatWeight(value, locale));
    };
    const auto money = [&](const QString &name, float value) {
        out.insert(name, formatCurrency(value, locale));
    };
    const auto whole = [&](const QString &name, int value) {
        out.insert(name, QString::number(value));
    };

    s.turretEnabled = record.logical(QStringLiteral("Quad"));

    const WeightBudget &w = s.weights = computeWeightBudget(record, weapons);
    weight(QStringLiteral("lblWeightIS"), w.structure);
    weight(QStringLiteral("lblWeightCockpit"), w.cockpit);
    weight(QStringLiteral("lblWeightEngine"), w.engine);
    weight(QStringLiteral("lblWeightGyro"), w.gyro);
    weight(QStringLiteral("lblWeightJJ"), w.jumpJets);
    weight(QStringLiteral("lblWeightHS"), w.heatSinks);
    weight(QStringLiteral("lblWeightArmor"), w.armor);
    weight(QStringLiteral("lblWeightMASC"), w.masc);
    weight(QStringLiteral("lblWeightEquipment"), w.equipment);
    weight(QStringLiteral("lblWeightSum"), w.total);
    weight(QStringLiteral("lblWeightAvailable"), w.available);

    for (const PairedArmorLabel &a : armorLabels) {
        double tons = LocationArmorWeight(record, str(a.front));
        if (a.rear)
            tons += LocationArmorWeight(record, str(a.rear));
        weight(str(a.label), toSingle(tons));
    }

    const int walking = record.integer(QStringLiteral("Walking"));
    whole(QStringLiteral("lblRunning"), RunningSpeed(walking));
    whole(QStringLiteral("lblJumping"),
          JumpingCapacity(walking, record.integer(QStringLiteral("JJ"))));

    const CostBreakdown &c = s.costs = ComputeCost(record, weapons);
    money(QStringLiteral("lblCostCockpit"), c.cockpit);
    money(QStringLiteral("lblCostLifeSupport"), c.lifeSupport);
    money(QStringLiteral("lblCostSensors"), c.sensors);
    money(QStringLiteral("lblCostIS"), c.internalStructure);
    money(QStringLiteral("lblCostArmsUpper"), c.armsUpper);
    money(QStringLiteral("lblCostArmsLower"), c.armsLower);
    money(QStringLiteral("lblCostHands"), c.hands);
    money(QStringLiteral("lblCostLegsUpper"), c.legsUpper);
    money(QStringLiteral("lblCostLegsLower"), c.legsLower);
    money(QStringLiteral("lblCostFeet"), c.feet);
    money(QStringLiteral("lblCostEngine"), c.engine);
    money(QStringLiteral("lblCostGyro"), c.gyro);
    money(QStringLiteral("lblCostJJ"), c.jumpJets);
    money(QStringLiteral("lblCostHS"), c.heatSinks);
    money(QStringLiteral("lblCostArmor"), c.armor);
    money(QStringLiteral("lblCostMusculature"), c.musculature);
    money(QStringLiteral("lblCostEquipment"), c.equipment);
    money(QStringLiteral("lblCostAssembly"), c.assembly);
    money(QStringLiteral("lblCostTotal"), c.total);

    out.insert(QStringLiteral("lblClass"),
               WeightClassName(record.integer(QStringLiteral("MaxTonnage"))) +
                   QStringLiteral(" Mech"));

    s.maxHeat = MaxHeatBuildup(record, weapons);
    whole(QStringLiteral("lblMaxHeatBuildup"), s.maxHeat);

    s.range = ComputeWeaponRange(weapons);
    whole(QStringLiteral("lblMinRange"), s.range.minimum);
    whole(QStringLiteral("lblMaxRange"), s.range.maximum);

    s.profile = ComputeDamageProfile(weapons, catalog);
    whole(QStringLiteral("lblMaxDamage"), s.profile.maxDamage);
    whole(QStringLiteral("lblOptRangeMin"), s.profile.optimalMin);
    whole(QStringLiteral("lblOptRangeMax"), s.profile.optimalMax);
    for (int r = 1; r <= ProfileRanges; ++r)
        s.damagePoints[std::size_t(r - 1)] = s.profile.entries[std::size_t(r)];
    return s;
}
