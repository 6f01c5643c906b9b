/*
 * Turns a design and its weapon list into one Summary: first the figures, then a finished text for
 * each label. The computeSummary overloads end in summarise and differ only in what formats the
 * numbers. The table summaryLabels ties the rest together, since its order is at once the order of
 * Summary::labels, of summaryLabelNames and of the positions summaryLabelIndex returns.
 * Summary::label looks up a stored text by that position, while Summary::figure calls the table's
 * function again for the unformatted value.
 */
#include "model/Summary.h"

#include "model/ArmorRules.h"
#include "model/DesignRecord.h"
#include "model/MovementRules.h"
#include "model/NumberFormat.h"
#include "model/RuleMath.h"

#include <QHash>
#include <QVariant>

#include <array>
#include <iterator>
#include <string>

namespace {

// The locations of the armour labels lblAWH..lblAWRL, in the order of
// Summary::locationArmor.
constexpr const char16_t *armorLabelCodes[] = {u"H",  u"CT", u"LT", u"RT",
                                               u"LA", u"RA", u"LL", u"RL"};

QString str(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// An armour code of the table as a QString without copying it: static text
// needs no allocation, and the codes are asked for on every recalculation.
QString armorCode(const char16_t *code)
{
    // The QString only borrows the characters, so the code must outlive it and its copies, as the
    // literals of armorLabelCodes do.
    return QString::fromRawData(reinterpret_cast<const QChar *>(code),
                                std::char_traits<char16_t>::length(code));
}

} // namespace

QString WeightClassName(int tonnage)
{
    // The limits run downwards and each later match overwrites the name, so their order matters:
    // 55 becomes Assault, then Heavy, then Medium, and stays there because it is not below 40. The
    // limits are exclusive, so 80 is still Assault and 40 still Medium. Above 100 the first name
    // stands; 0 and negative tonnages end as Cheat.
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

namespace {

// Picks the branch of labelText, and with it the type the label's function should hand over: float
// for Weight and Currency, int for Whole.
enum class Format { Weight, Currency, Whole, Text };

// One row of the label table. The name points to a literal, so views of it stay valid for the
// whole run, and value is a plain function pointer, so its lambda cannot capture anything and must
// take what it needs from the Summary.
struct SummaryLabel {
    const char16_t *name;
    Format format;
    QVariant (*value)(const Summary &);
};

// Every label a recalculation writes, in the order it writes them, with its
// format and the figure behind it.
// clang-format off
const SummaryLabel summaryLabels[] = {
    {u"lblWeightIS", Format::Weight, [](const Summary &s) { return QVariant(s.weights.structure); }},
    {u"lblWeightCockpit", Format::Weight, [](const Summary &s) { return QVariant(s.weights.cockpit); }},
    {u"lblWeightEngine", Format::Weight, [](const Summary &s) { return QVariant(s.weights.engine); }},
    {u"lblWeightGyro", Format::Weight, [](const Summary &s) { return QVariant(s.weights.gyro); }},
    {u"lblWeightJJ", Format::Weight, [](const Summary &s) { return QVariant(s.weights.jumpJets); }},
    {u"lblWeightHS", Format::Weight, [](const Summary &s) { return QVariant(s.weights.heatSinks); }},
    {u"lblWeightArmor", Format::Weight, [](const Summary &s) { return QVariant(s.weights.armor); }},
    {u"lblWeightMASC", Format::Weight, [](const Summary &s) { return QVariant(s.weights.masc); }},
    {u"lblWeightEquipment", Format::Weight, [](const Summary &s) { return QVariant(s.weights.equipment); }},
    {u"lblWeightSum", Format::Weight, [](const Summary &s) { return QVariant(s.weights.total); }},
    {u"lblWeightAvailable", Format::Weight, [](const Summary &s) { return QVariant(s.weights.available); }},
    {u"lblAWH", Format::Weight, [](const Summary &s) { return QVariant(s.locationArmor[0]); }},
    {u"lblAWCT", Format::Weight, [](const Summary &s) { return QVariant(s.locationArmor[1]); }},
    {u"lblAWLT", Format::Weight, [](const Summary &s) { return QVariant(s.locationArmor[2]); }},
    {u"lblAWRT", Format::Weight, [](const Summary &s) { return QVariant(s.locationArmor[3]); }},
    {u"lblAWLA", Format::Weight, [](const Summary &s) { return QVariant(s.locationArmor[4]); }},
    {u"lblAWRA", Format::Weight, [](const Summary &s) { return QVariant(s.locationArmor[5]); }},
    {u"lblAWLL", Format::Weight, [](const Summary &s) { return QVariant(s.locationArmor[6]); }},
    {u"lblAWRL", Format::Weight, [](const Summary &s) { return QVariant(s.locationArmor[7]); }},
    {u"lblRunning", Format::Whole, [](const Summary &s) { return QVariant(s.running); }},
    {u"lblJumping", Format::Whole, [](const Summary &s) { return QVariant(s.jumping); }},
    {u"lblCostCockpit", Format::Currency, [](const Summary &s) { return QVariant(s.costs.cockpit); }},
    {u"lblCostLifeSupport", Format::Currency, [](const Summary &s) { return QVariant(s.costs.lifeSupport); }},
    {u"lblCostSensors", Format::Currency, [](const Summary &s) { return QVariant(s.costs.sensors); }},
    {u"lblCostIS", Format::Currency, [](const Summary &s) { return QVariant(s.costs.internalStructure); }},
    {u"lblCostArmsUpper", Format::Currency, [](const Summary &s) { return QVariant(s.costs.armsUpper); }},
    {u"lblCostArmsLower", Format::Currency, [](const Summary &s) { return QVariant(s.costs.armsLower); }},
    {u"lblCostHands", Format::Currency, [](const Summary &s) { return QVariant(s.costs.hands); }},
    {u"lblCostLegsUpper", Format::Currency, [](const Summary &s) { return QVariant(s.costs.legsUpper); }},
    {u"lblCostLegsLower", Format::Currency, [](const Summary &s) { return QVariant(s.costs.legsLower); }},
    {u"lblCostFeet", Format::Currency, [](const Summary &s) { return QVariant(s.costs.feet); }},
    {u"lblCostEngine", Format::Currency, [](const Summary &s) { return QVariant(s.costs.engine); }},
    {u"lblCostGyro", Format::Currency, [](const Summary &s) { return QVariant(s.costs.gyro); }},
    {u"lblCostJJ", Format::Currency, [](const Summary &s) { return QVariant(s.costs.jumpJets); }},
    {u"lblCostHS", Format::Currency, [](const Summary &s) { return QVariant(s.costs.heatSinks); }},
    {u"lblCostArmor", Format::Currency, [](const Summary &s) { return QVariant(s.costs.armor); }},
    {u"lblCostMusculature", Format::Currency, [](const Summary &s) { return QVariant(s.costs.musculature); }},
    {u"lblCostEquipment", Format::Currency, [](const Summary &s) { return QVariant(s.costs.equipment); }},
    {u"lblCostAssembly", Format::Currency, [](const Summary &s) { return QVariant(s.costs.assembly); }},
    {u"lblCostTotal", Format::Currency, [](const Summary &s) { return QVariant(s.costs.total); }},
    {u"lblClass", Format::Text, [](const Summary &s) { return QVariant(s.weightClass + QStringLiteral(" Mech")); }},
    {u"lblMaxHeatBuildup", Format::Whole, [](const Summary &s) { return QVariant(s.maxHeat); }},
    {u"lblMinRange", Format::Whole, [](const Summary &s) { return QVariant(s.range.minimum); }},
    {u"lblMaxRange", Format::Whole, [](const Summary &s) { return QVariant(s.range.maximum); }},
    {u"lblMaxDamage", Format::Whole, [](const Summary &s) { return QVariant(s.profile.maxDamage); }},
    {u"lblOptRangeMin", Format::Whole, [](const Summary &s) { return QVariant(s.profile.optimalMin); }},
    {u"lblOptRangeMax", Format::Whole, [](const Summary &s) { return QVariant(s.profile.optimalMax); }},
};
// clang-format on

// The figures are the table's own: floats for weights and costs, ints for
// the whole numbers, read as they are held rather than converted.
float heldFloat(const QVariant &value)
{
    // The stored bytes may be read as a float only when the type is exactly that; anything else,
    // such as a double, takes the converting path.
    return value.typeId() == QMetaType::Float ? *static_cast<const float *>(value.constData())
                                              : value.toFloat();
}

int heldInt(const QVariant &value)
{
    return value.typeId() == QMetaType::Int ? *static_cast<const int *>(value.constData())
                                            : value.toInt();
}

// Numbers is a NumberFormat or a FigureTexts.
template <typename Numbers>
QString labelText(Format format, const QVariant &value, Numbers &numbers)
{
    // Whole numbers bypass the locale and print as plain digits. Text leaves the switch and is
    // returned as it stands.
    switch (format) {
    case Format::Weight:
        return numbers.weight(heldFloat(value));
    case Format::Currency:
        return numbers.currency(heldFloat(value));
    case Format::Whole:
        return QString::number(heldInt(value));
    case Format::Text:
        break;
    }
    return value.toString();
}

} // namespace

QVariant Summary::figure(const QString &name) const
{
    // Compares the names one by one and computes the value from the current fields, not from the
    // stored texts. An unknown name gives an invalid QVariant.
    for (const SummaryLabel &label : summaryLabels) {
        if (name == QStringView(label.name))
            return label.value(*this);
    }
    return QVariant();
}

QString Summary::label(QStringView name) const
{
    // A known name is not enough: labels is empty until summarise has filled it, so the position
    // is checked against its size as well. Either miss gives an empty string.
    const qsizetype index = summaryLabelIndex(name);
    return index >= 0 && index < labels.size() ? labels[index] : QString();
}

qsizetype summaryLabelIndex(QStringView name)
{
    // The window asks for every label on every recalculation.
    static const QHash<QStringView, qsizetype> indices = [] {
        // The keys are views of the table's own literals, so nothing is copied and they cannot
        // dangle. The table is built once, on the first call, and a name it lacks reads as -1.
        QHash<QStringView, qsizetype> built;
        for (qsizetype index = 0; index < qsizetype(std::size(summaryLabels)); ++index)
            built.insert(QStringView(summaryLabels[index].name), index);
        return built;
    }();
    return indices.value(name, -1);
}

const QStringList &summaryLabelNames()
{
    // Built once in table order, so the name at a position belongs to the text at the same
    // position in Summary::labels.
    static const QStringList names = [] {
        QStringList list;
        for (const SummaryLabel &label : summaryLabels)
            list.append(str(label.name));
        return list;
    }();
    return names;
}

Summary computeSummary(const DesignRecord &record, const WeaponList &weapons,
                       const EquipmentCatalog &catalog, const QLocale &locale)
{
    // Builds the whole notation for this one call, currency probes included; a caller that
    // computes many summaries saves that by keeping a NumberFormat and passing it in.
    return computeSummary(record, weapons, catalog, NumberFormat(locale));
}

namespace {

// The shared body of the overloads. Numbers is deduced as a const NumberFormat or as a
// FigureTexts, which has to stay modifiable because it stores the texts it forms. Labels are
// formatted last, since their functions read the fields filled before.
template <typename Numbers>
Summary summarise(const DesignRecord &record, const WeaponList &weapons,
                  const EquipmentCatalog &catalog, Numbers &format)
{
    Summary s;
    s.turretEnabled = record.logical(Field::Quad);
    s.weights = computeWeightBudget(record, weapons);
    // This array follows the location numbers, with the head at 0, whereas locationArmor below
    // follows armorLabelCodes; an index of one must not be used for the other.
    for (int location = FirstSlotLocation; location <= LastSlotLocation; ++location)
        s.armor[std::size_t(location - FirstSlotLocation)] = locationArmor(record, location);
    // LocationArmorWeight of each location, its points factor asked once.
    const double pointsFactor = double(ArmorPointsFactor(record));
    const auto armorTons = [&record, pointsFactor](int location) {
        // Sixteen points weigh a ton at a factor of 1, so 24 points give 1.5 tons; a larger factor
        // makes the same points lighter.
        return toSingle(double(record.integer(locationArmorField(location))) * 0.0625 /
                        pointsFactor);
    };
    // The codes are constant, so their locations are looked up once and kept for later summaries.
    static const std::array<int, std::size(armorLabelCodes)> armorLabelLocations = [] {
        std::array<int, std::size(armorLabelCodes)> found{};
        for (std::size_t i = 0; i < std::size(armorLabelCodes); ++i)
            found[i] = LocationFromCode(armorCode(armorLabelCodes[i]));
        return found;
    }();
    for (std::size_t i = 0; i < std::size(armorLabelCodes); ++i) {
        const int location = armorLabelLocations[i];
        double tons = armorTons(location);
        // Front and rear are each rounded to single, added in double and rounded once more. The
        // test matters because rearLocation returns 0, which is no location, where there is no
        // rear.
        if (s.armorAt(location).hasRear)
            tons += armorTons(rearLocation(location));
        s.locationArmor[i] = toSingle(tons);
    }
    const int walking = record.integer(Field::Walking);
    s.running = RunningSpeed(walking);
    // Jets beyond the walking speed add nothing: walking 4 with 6 jets shows 4.
    s.jumping = jumpingCapacity(walking, record.integer(Field::JJ));
    s.costs = computeCost(record, weapons);
    s.weightClass = WeightClassName(record.integer(Field::MaxTonnage));
    s.maxHeat = maxHeatBuildup(record, weapons);
    s.range = computeWeaponRange(weapons);
    s.profile = computeDamageProfile(weapons, catalog);
    // The profile's entries are indexed by the range itself, the points from 0, so range 1 lands
    // in damagePoints[0] and entries[0] is left out.
    for (int r = 1; r <= ProfileRanges; ++r)
        s.damagePoints[std::size_t(r - 1)] = s.profile.entries[std::size_t(r)];

    s.labels.reserve(qsizetype(std::size(summaryLabels)));
    // Appending in table order is what lets Summary::label find a text by the position from
    // summaryLabelIndex.
    for (const SummaryLabel &label : summaryLabels)
        s.labels.append(labelText(label.format, label.value(s), format));
    return s;
}

} // namespace

Summary computeSummary(const DesignRecord &record, const WeaponList &weapons,
                       const EquipmentCatalog &catalog, const NumberFormat &format)
{
    return summarise(record, weapons, catalog, format);
}

// Gives the same texts as the NumberFormat overload, but weights and costs still held in the
// FigureTexts are copied instead of formatted again. The call changes that object, so each thread
// needs its own.
Summary computeSummary(const DesignRecord &record, const WeaponList &weapons,
                       const EquipmentCatalog &catalog, FigureTexts &texts)
{
    return summarise(record, weapons, catalog, texts);
}
