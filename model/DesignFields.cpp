/*
 * Holds the ordered table of a design's fields and answers the questions asked of it: lookup by
 * name, the plain list of names, the shorter set of columns for the design list and their titles.
 * It also forms the names of the numbered weapon slots and supplies the starting values of a new
 * design. Each table is a function-local static, built on the first call that needs it and only
 * read afterwards. The field table takes its slot names from weaponField and weaponPosField, so it
 * shares their texts.
 */
#include "model/DesignFields.h"

#include <QHash>

#include <array>

namespace {

// The order of the add calls is the order of the table, and designListFields cuts the table by
// position, so a new field must go before Icon to show in the design list.
QList<FieldDef> buildFields()
{
    using K = FieldKind;
    using namespace Field;
    QList<FieldDef> f;
    const auto add = [&f](K kind, std::initializer_list<QString> names) {
        for (const QString &name : names)
            f.append({name, kind});
    };
    add(K::Text, {Name, Era});
    add(K::Integer, {MaxTonnage});
    add(K::Logical, {EndoSteel});
    add(K::Integer, {Engine});
    add(K::Logical, {XLEngine});
    add(K::Integer, {Walking, JJ, HS});
    add(K::Logical, {DHS, Quad});
    add(K::Text, {Description1, Description2});
    add(K::Integer, {InternalH, InternalCT, InternalT, InternalL, InternalA});
    add(K::Logical, {Ferro});
    add(K::Integer, {ArmorH, ArmorCT, ArmorLT, ArmorRT, ArmorLL, ArmorRL, ArmorLA, ArmorRA,
                     ArmorCTr, ArmorLTr, ArmorRTr});
    add(K::Logical, {LowerArmLeft, LowerArmRight, HandLeft, HandRight});
    // All 32 codes come first, then all 32 positions: Weapon32 is followed by Weapon1Pos, not by
    // Weapon32Pos.
    for (int i = 1; i <= WeaponSlotCount; ++i)
        f.append({weaponField(i), K::Text});
    for (int i = 1; i <= WeaponSlotCount; ++i)
        f.append({weaponPosField(i), K::Integer});
    add(K::Modifier, {ModPilotEject, ModDetect, ModRoughFall, ModToHit, ModToHitAir, ModToHitPhys,
                      ModDamagePhys, ModDamageRamming, ModHeat, ModRepairCost});
    add(K::Logical, {CanTwist, CanPunch, CanKick, CanEject});
    add(K::Integer, {Icon});
    add(K::Logical, {MASC, TSM, HasTurret});
    return f;
}

} // namespace

namespace {

struct SlotFieldNames {
    QString code;
    QString position;
};

// Built once and handed out as copies, so every reader of a slot field
// shares one text: a table finds such a name by its text's address
// (TableInfo::columnIndex), and a load reads all 64 of them.
const std::array<SlotFieldNames, WeaponSlotCount + 1> &slotFieldNames()
{
    // Entry 0 stays empty so that a slot number indexes the array directly.
    static const std::array<SlotFieldNames, WeaponSlotCount + 1> names = [] {
        std::array<SlotFieldNames, WeaponSlotCount + 1> built;
        for (int n = 1; n <= WeaponSlotCount; ++n) {
            built[std::size_t(n)].code = QStringLiteral("Weapon") + QString::number(n);
            built[std::size_t(n)].position = built[std::size_t(n)].code + QStringLiteral("Pos");
        }
        return built;
    }();
    return names;
}

} // namespace

QString weaponField(int n)
{
    if (n >= 1 && n <= WeaponSlotCount)
        return slotFieldNames()[std::size_t(n)].code;
    // Outside 1..32 a new text is built on each call; 33 gives "Weapon33", which findDesignField
    // does not know.
    return QStringLiteral("Weapon") + QString::number(n);
}

QString weaponPosField(int n)
{
    if (n >= 1 && n <= WeaponSlotCount)
        return slotFieldNames()[std::size_t(n)].position;
    return weaponField(n) + QStringLiteral("Pos");
}

const QList<FieldDef> &designFields()
{
    static const QList<FieldDef> fields = buildFields();
    return fields;
}

// Null for an unknown name; the match is case-sensitive. The pointer leads into the static table,
// so it stays valid and the caller must not delete it.
const FieldDef *findDesignField(const QString &name)
{
    static const QHash<QString, qsizetype> index = [] {
        QHash<QString, qsizetype> h;
        const auto &f = designFields();
        for (qsizetype i = 0; i < f.size(); ++i)
            h.insert(f[i].name, i);
        return h;
    }();
    const auto it = index.constFind(name);
    return it == index.constEnd() ? nullptr : &designFields()[*it];
}

QStringList designFieldNames()
{
    QStringList names;
    names.reserve(designFields().size());
    for (const FieldDef &field : designFields())
        names.append(field.name);
    return names;
}

const QList<FieldDef> &designListFields()
{
    // Drops the last four by count, not by name: 116 fields leave 112 columns.
    static const QList<FieldDef> fields = designFields().mid(0, designFields().size() - 4);
    return fields;
}

QString designListTitle(const QString &field)
{
    static const QHash<QString, QString> titles{
        {Field::MaxTonnage, QStringLiteral("Tons")},
        {Field::XLEngine, QStringLiteral("XL")},
        {Field::Walking, QStringLiteral("Walk")},
        {Field::LowerArmLeft, QStringLiteral("Left Arm")},
        {Field::LowerArmRight, QStringLiteral("Right Arm")},
        {Field::HandLeft, QStringLiteral("Left Hand")},
        {Field::HandRight, QStringLiteral("Right Hand")},
    };
    // A field without an entry is its own title, so "Weapon5" comes back unchanged.
    return titles.value(field, field);
}

const QList<std::pair<QString, QVariant>> &newDesignDefaults()
{
    // Fields left out here, such as EndoSteel, get no value from this list. The engine figure
    // equals walking times tonnage, 4 x 75 = 300, so changing one of the three alone breaks that
    // match.
    static const QList<std::pair<QString, QVariant>> defaults{
        {Field::Name, QStringLiteral("New Mech")},
        {Field::Icon, 0},
        {Field::Era, QStringLiteral("3025")},
        {Field::MaxTonnage, 75},
        {Field::Engine, 300},
        {Field::XLEngine, false},
        {Field::Walking, 4},
        {Field::HS, 16},
        {Field::JJ, 0},
        {Field::ArmorH, 9},
        {Field::ArmorCT, 36},
        {Field::ArmorLT, 21},
        {Field::ArmorRT, 21},
        {Field::ArmorLL, 32},
        {Field::ArmorRL, 32},
        {Field::ArmorLA, 21},
        {Field::ArmorRA, 21},
        {Field::ArmorCTr, 12},
        {Field::ArmorLTr, 10},
        {Field::ArmorRTr, 10},
    };
    return defaults;
}
