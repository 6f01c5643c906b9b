/*
 * Ties the columns of the Equipment table to members of EquipmentItem and converts between a
 * member and a QVariant. One static table lists the columns, and both the lookup by name and the
 * list of names walk it. Reading and writing visit the member pointer held in a variant, so the
 * member's type alone picks the conversion; the column's Kind is not consulted.
 */
#include "model/EquipmentFields.h"

#include "model/DesignRecord.h"
#include "model/RuleMath.h"

#include <charconv>

namespace {

// Merges several lambdas into one callable, from whose overloads std::visit picks by the member
// pointer's type. The guide below lets the template arguments be deduced from the lambdas.
template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// The decimal a single-precision figure stands for: 9.2f is stored as 9.2,
// not as 9.19999980926514, so the stored tables read the same to any program.
double storedNumber(float value)
{
    // to_chars and from_chars ignore the C locale, which a German desktop sets.
    char text[32];
    // Without a precision to_chars writes the shortest text that reads back as the same float,
    // "9.2" for 9.2f; parsing that gives the double nearest to 9.2.
    const char *end = std::to_chars(text, text + sizeof text, value).ptr;
    double stored = 0.0;
    std::from_chars(text, end, stored);
    return stored;
}

} // namespace

// The bool and float cases match exactly and win over the generic one, which passes text and
// integers on as they are. A true flag therefore comes out as the integer 1.
QVariant EquipmentField::get(const EquipmentItem &item) const
{
    // Logical values are stored as 0/1, as the design fields are.
    return std::visit(Overloaded{
                          [&](bool EquipmentItem::*m) { return QVariant(int(item.*m)); },
                          [&](float EquipmentItem::*m) { return QVariant(storedNumber(item.*m)); },
                          [&](auto m) { return QVariant(item.*m); },
                      },
                      member);
}

void EquipmentField::set(EquipmentItem &item, const QVariant &value) const
{
    // There is no generic case here, so a new member type in the variant needs a conversion of its
    // own before this compiles.
    std::visit(Overloaded{
                   [&](QString EquipmentItem::*m) { item.*m = fieldToText(value); },
                   [&](int EquipmentItem::*m) { item.*m = fieldToInteger(value); },
                   [&](bool EquipmentItem::*m) { item.*m = fieldToLogical(value); },
                   [&](float EquipmentItem::*m) { item.*m = toSingle(fieldToNumber(value)); },
               },
               member);
    // Codes are compared exactly, but a padded CHAR column must not hide a match.
    if (name == u"Code")
        item.code = item.code.trimmed();
}

const QList<EquipmentField> &equipmentFields()
{
    using K = EquipmentField::Kind;
    using I = EquipmentItem;
    // Built on the first call and kept until the program ends, so pointers to its entries stay
    // valid between calls.
    static const QList<EquipmentField> fields{
        {QStringLiteral("Code"), K::Text, &I::code},
        {QStringLiteral("Abbrev"), K::Text, &I::abbrev},
        {QStringLiteral("Name"), K::Text, &I::name},
        {QStringLiteral("Kind"), K::Text, &I::kind},
        {QStringLiteral("BeamWeapon"), K::Logical, &I::beamWeapon},
        {QStringLiteral("Ammo"), K::Integer, &I::ammo},
        {QStringLiteral("DamageToTarget"), K::Integer, &I::damageToTarget},
        {QStringLiteral("HeatToUser"), K::Integer, &I::heatToUser},
        {QStringLiteral("Weight"), K::Real, &I::weight},
        {QStringLiteral("Crits"), K::Integer, &I::crits},
        {QStringLiteral("RangeMin"), K::Integer, &I::rangeMin},
        {QStringLiteral("RangeS"), K::Integer, &I::rangeS},
        {QStringLiteral("RangeM"), K::Integer, &I::rangeM},
        {QStringLiteral("RangeL"), K::Integer, &I::rangeL},
        {QStringLiteral("CV"), K::Real, &I::cv},
        {QStringLiteral("Cost"), K::Integer, &I::cost},
        {QStringLiteral("Era"), K::Text, &I::era},
        {QStringLiteral("Description1"), K::Text, &I::description1},
        {QStringLiteral("Description2"), K::Text, &I::description2},
    };
    return fields;
}

const EquipmentField *findEquipmentField(const QString &name)
{
    for (const EquipmentField &field : equipmentFields()) {
        // Names match exactly, letter case included; an unknown name gives null, which the caller
        // has to test.
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

QStringList equipmentFieldNames()
{
    QStringList names;
    for (const EquipmentField &field : equipmentFields())
        names.append(field.name);
    return names;
}
