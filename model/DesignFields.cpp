#include "model/DesignFields.h"

#include <QHash>

namespace {

QList<FieldDef> buildFields()
{
    using K = FieldKind;
    QList<FieldDef> f;
    auto add = [&f](const char16_t *name, K kind) { f.append({QString::fromUtf16(name), kind}); };
    add(u"Name", K::Text);
    add(u"Era", K::Text);
    add(u"MaxTonnage", K::Integer);
    add(u"EndoSteel", K::Logical);
    add(u"Engine", K::Integer);
    add(u"XLEngine", K::Logical);
    add(u"Walking", K::Integer);
    add(u"JJ", K::Integer);
    add(u"HS", K::Integer);
    add(u"DHS", K::Logical);
    add(u"Quad", K::Logical);
    add(u"Description1", K::Text);
    add(u"Description2", K::Text);
    for (const char16_t *n :
         {u"InternalH", u"InternalCT", u"InternalT", u"InternalL", u"InternalA"})
        add(n, K::Integer);
    add(u"Ferro", K::Logical);
    for (const char16_t *n : {u"ArmorH", u"ArmorCT", u"ArmorLT", u"ArmorRT", u"ArmorLL", u"ArmorRL",
                              u"ArmorLA", u"ArmorRA", u"ArmorCTr", u"ArmorLTr", u"ArmorRTr"})
        add(n, K::Integer);
    for (const char16_t *n : {u"LowerArmLeft", u"LowerArmRight", u"HandLeft", u"HandRight"})
        add(n, K::Logical);
    for (int i = 1; i <= WeaponSlotCount; ++i)
        f.append({WeaponField(i), K::Text});
    for (int i = 1; i <= WeaponSlotCount; ++i)
        f.append({WeaponPosField(i), K::Integer});
    for (const char16_t *n :
         {u"ModPilotEject", u"ModDetect", u"ModRoughFall", u"ModToHit", u"ModToHitAir",
          u"ModToHitPhys", u"ModDamagePhys", u"ModDamageRamming", u"ModHeat", u"ModRepairCost"})
        add(n, K::Modifier);
    for (const char16_t *n : {u"CanTwist", u"CanPunch", u"CanKick", u"CanEject"})
        add(n, K::Logical);
    add(u"Icon", K::Integer);
    add(u"MASC", K::Logical);
    add(u"TSM", K::Logical);
    add(u"HasTurret", K::Logical);
    return f;
}

} // namespace

QString WeaponField(int n)
{
    return QStringLiteral("Weapon") + QString::number(n);
}

QString WeaponPosField(int n)
{
    return WeaponField(n) + QStringLiteral("Pos");
}

const QList<FieldDef> &designFields()
{
    static const QList<FieldDef> fields = buildFields();
    return fields;
}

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
    static const QList<FieldDef> fields = designFields().mid(0, designFields().size() - 4);
    return fields;
}

QString designListTitle(const QString &field)
{
    static const QHash<QString, QString> titles{
        {QStringLiteral("MaxTonnage"), QStringLiteral("Tons")},
        {QStringLiteral("XLEngine"), QStringLiteral("XL")},
        {QStringLiteral("Walking"), QStringLiteral("Walk")},
        {QStringLiteral("LowerArmLeft"), QStringLiteral("Left Arm")},
        {QStringLiteral("LowerArmRight"), QStringLiteral("Right Arm")},
        {QStringLiteral("HandLeft"), QStringLiteral("Left Hand")},
        {QStringLiteral("HandRight"), QStringLiteral("Right Hand")},
    };
    return titles.value(field, field);
}

const QList<std::pair<QString, QVariant>> &newDesignDefaults()
{
    static const QList<std::pair<QString, QVariant>> defaults{
        {QStringLiteral("Name"), QStringLiteral("New Mech")},
        {QStringLiteral("Icon"), 0},
        {QStringLiteral("Era"), QStringLiteral("3025")},
        {QStringLiteral("MaxTonnage"), 75},
        {QStringLiteral("Engine"), 300},
        {QStringLiteral("XLEngine"), false},
        {QStringLiteral("Walking"), 4},
        {QStringLiteral("HS"), 16},
        {QStringLiteral("JJ"), 0},
        {QStringLiteral("ArmorH"), 9},
        {QStringLiteral("ArmorCT"), 36},
        {QStringLiteral("ArmorLT"), 21},
        {QStringLiteral("ArmorRT"), 21},
        {QStringLiteral("ArmorLL"), 32},
        {QStringLiteral("ArmorRL"), 32},
        {QStringLiteral("ArmorLA"), 21},
        {QStringLiteral("ArmorRA"), 21},
        {QStringLiteral("ArmorCTr"), 12},
        {QStringLiteral("ArmorLTr"), 10},
        {QStringLiteral("ArmorRTr"), 10},
    };
    return defaults;
}
