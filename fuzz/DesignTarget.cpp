// A design as another program may have stored it: every field, the 32 slots
// included, any value of any type. Loading it, summarising it and applying
// the tonnage and "Max Armor" rules to a copy must never crash, and must keep
// the promises the windows rely on.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "model/ArmorRules.h"
#include "model/DesignFields.h"
#include "model/DesignLoad.h"
#include "model/DesignRecord.h"
#include "model/EquipmentCatalog.h"
#include "model/Locations.h"
#include "model/Summary.h"
#include "model/WeaponList.h"
#include "model/WeaponStorage.h"

#include <QLocale>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

EquipmentItem item(const QString &code, const QString &abbrev, const QString &kind, int crits,
                   float weight, int damage, bool beam, int ammo, int rangeMin, int rangeL)
{
    EquipmentItem e;
    e.code = code;
    e.abbrev = abbrev;
    e.name = abbrev + u" (invented)"_s;
    e.kind = kind;
    e.crits = crits;
    e.weight = weight;
    e.damageToTarget = damage;
    e.beamWeapon = beam;
    e.ammo = ammo;
    e.heatToUser = damage / 2;
    e.rangeMin = rangeMin;
    e.rangeS = int(qint64(rangeL) / 3);
    e.rangeM = int(2 * qint64(rangeL) / 3);
    e.rangeL = rangeL;
    e.cv = weight * 1.5f;
    e.cost = 1000 * crits;
    return e;
}

constexpr int FillBudget = 120;
constexpr int IntMax = std::numeric_limits<int>::max();
constexpr int IntMin = std::numeric_limits<int>::min();

// Invented rows, ordinary ones and the odd ones another program may have
// left: no slots, more slots than any location has, extreme figures, a code
// that differs from another only in case, no abbreviation.
const EquipmentCatalog &catalog()
{
    static const EquipmentCatalog rows = [] {
        EquipmentCatalog c;
        c.add(item(u"BLZ"_s, u"Blazer"_s, u"Weapon"_s, 2, 5.0f, 8, true, 0, 0, 15));
        c.add(item(u"SPK"_s, u"Spiker"_s, u"Weapon"_s, 1, 0.5f, 3, true, 0, 0, 3));
        c.add(item(u"TMP"_s, u"Thumper"_s, u"Weapon"_s, 3, 7.0f, 0, false, 10, 3, 18));
        c.add(item(u"tmp"_s, u"Small Thumper"_s, u"Weapon"_s, 1, 2.0f, 0, false, 5, 0, 9));
        c.add(item(u"SHL"_s, u"Shells"_s, u"Ammo"_s, 1, 1.0f, 2, false, 0, 0, 0));
        c.add(item(u"HUGE"_s, u"Huge Shells"_s, u"Ammo"_s, 1, 1.0f, IntMax, false, 0, 0, 0));
        c.add(item(u"FIN"_s, u"Cooling Fins"_s, u"Equipment"_s, 2, 1.5f, 0, false, 0, 0, 0));
        c.add(item(u"TAG"_s, u"Tag"_s, u"Equipment"_s, 0, 0.0f, 0, false, 0, 0, 0));
        c.add(item(u"RAM"_s, u"Battering Ram"_s, u"Weapon"_s, 13, 30.0f, 40, true, 0, 0, 40));
        c.add(item(u"NOA"_s, QString(), u"Equipment"_s, 1, 1.0f, 0, false, 0, 0, 0));
        c.add(item(u"ODD"_s, u"Odd"_s, u"Weapon"_s, -3, -2.0f, IntMin, false, IntMax, IntMax,
                   IntMin));
        c.add(item(u"NAN"_s, u"Not a Number"_s, u"Weapon"_s, 1, std::nanf(""), 5, true, 0, -5,
                   IntMax));
        return c;
    }();
    return rows;
}

const QList<QLocale> &locales()
{
    static const QList<QLocale> all{QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                    QLocale(QLocale::Arabic, QLocale::Egypt)};
    return all;
}

// A value a design field plausibly holds, so that the rules get past their
// first checks and reach the interesting cases often.
QVariant plausible(FuzzInput &in, const FieldDef &field)
{
    if (field.name.startsWith(u"Weapon") && field.name.endsWith(u"Pos"))
        return int(in.byte() % 14) - 1;
    if (field.name.startsWith(u"Weapon")) {
        const auto &items = catalog().items();
        const quint8 pick = in.byte();
        return pick < items.size() ? items[pick].code : u" BLZ "_s;
    }
    if (field.name == u"Era")
        return in.byte() % 2 ? u"IS"_s : u"Clan"_s;
    switch (field.kind) {
    case FieldKind::Integer:
        return 5 * int(in.byte() % 25);
    case FieldKind::Logical:
        return bool(in.byte() & 1);
    case FieldKind::Modifier:
        return int(in.byte() % 7) - 3;
    case FieldKind::Text:
        break;
    }
    return QString::fromLatin1(in.bytes(12));
}

QVariant fieldValue(FuzzInput &in, const FieldDef &field)
{
    switch (in.byte() % 16) {
    case 0:
        return QVariant();
    case 1:
        return int(in.byte()) - 64;
    case 2:
        return in.number<qint32>();
    case 3:
        return in.number<quint32>();
    case 4:
        return in.number<qint64>();
    case 5:
        return in.number<double>();
    case 6:
        return in.number<float>();
    case 7:
        return bool(in.byte() & 1);
    case 8:
        return QString::fromLatin1(in.bytes(12));
    case 9:
        return QString::fromUtf8(in.bytes(12));
    case 10:
        return u" %1 "_s.arg(int(in.byte()) - 64);
    default:
        return plausible(in, field);
    }
}

QList<std::pair<QString, QString>> listed(const WeaponList &weapons)
{
    QList<std::pair<QString, QString>> rows;
    for (int row = 0; row < weapons.count(); ++row)
        rows.append({weapons.cell(row, WeaponList::Code), weapons.cell(row, WeaponList::Pos)});
    return rows;
}

void checkSummary(const Summary &summary)
{
    if (summary.labels.size() != summaryLabelNames().size())
        qFatal("the summary misses labels");
    const DamageProfile &profile = summary.profile;
    int highest = 0;
    for (const int damage : summary.damagePoints) {
        if (damage < 0)
            qFatal("a damage point is negative");
        highest = std::max(highest, damage);
    }
    if (highest != profile.maxDamage)
        qFatal("the maximum damage is not the highest point");
    if (profile.optimalMin < 0 || profile.optimalMin > profile.optimalMax ||
        profile.optimalMax > ProfileRanges)
        qFatal("the optimal range lies outside the chart");
}

// After ApplyTonnage and the fill no location is above its cap, however far
// above it the stored armour was; the head is only ever raised to its cap.
void checkArmorCaps(const DesignRecord &record, int headBefore)
{
    for (int location = HeadLocation + 1; location <= LastSlotLocation; ++location) {
        if (locationArmor(record, location).overCap)
            qFatal("%s is above its cap", qPrintable(LocationName(location)));
    }
    if (locationArmor(record, HeadLocation).front > std::max(headBefore, HeadArmorCap))
        qFatal("the head went above its cap");
}

} // namespace

int fuzzDesign(const std::uint8_t *data, std::size_t size)
{
    FuzzInput in(data, size);
    const QLocale &locale = locales()[in.byte() % locales().size()];
    MemoryRecord record;
    for (const FieldDef &field : designFields())
        record.setValue(field.name, fieldValue(in, field));

    const EquipmentCatalog &equipment = catalog();
    DesignLoader loader(equipment, locale);
    const LoadedDesign &loaded = loader.load(record);
    const WeaponList &weapons = loaded.weapons;
    if (weapons.count() > WeaponSlotCount)
        qFatal("more items than slots");
    for (int row = 0; row < weapons.count(); ++row) {
        if (!equipment.find(weapons.cell(row, WeaponList::Code)))
            qFatal("an unknown code was listed");
    }
    // The check names the items of these rows.
    if (loaded.messages.texts.isEmpty() != loaded.messages.overfilledRows.isEmpty())
        qFatal("a message of the load names no item");
    for (const int row : loaded.messages.overfilledRows) {
        if (row < 0 || row >= weapons.count())
            qFatal("an overfilled row is not listed");
    }
    checkSummary(loaded.summary);

    // The rules write to a copy, as the window writes to the design being
    // edited.
    MemoryRecord edited = record;
    const int headBefore = edited.integer(u"ArmorH"_s);
    ApplyTonnage(edited);
    // Stored structure near INT_MAX runs the fill to its 10,000-point limit,
    // half a second per input even without sanitizers, which would starve
    // the fuzzer; that limit is a unit test's business. The fill is left
    // through its callback after FillBudget points, enough for the head and a
    // dozen passes over the other locations, and the points added so far must
    // obey the caps all the same.
    struct BudgetSpent {};
    int points = 0;
    try {
        const int added = FillMaxArmor(edited, [&points] {
            if (++points == FillBudget)
                throw BudgetSpent();
        });
        if (added != points)
            qFatal("the fill miscounted its points");
    } catch (const BudgetSpent &) {
    }
    checkArmorCaps(edited, headBefore);

    // Storing what was loaded and loading it again lists the same items.
    StoreWeapons(weapons, edited);
    DesignLoader reloader(equipment, locale);
    const LoadedDesign &reloaded = reloader.load(edited);
    if (listed(reloaded.weapons) != listed(weapons))
        qFatal("storing and loading changed the items");
    checkSummary(reloaded.summary);
    return 0;
}
