#include "model/Locations.h"

#include <array>

namespace {

struct Location {
    QStringView code;
    QStringView name;
    QStringView armorField;
};

constexpr std::array<Location, LocationCount> locations{{
    {u"H", u"Head", u"ArmorH"},
    {u"CT", u"Center Torso", u"ArmorCT"},
    {u"LT", u"Left Torso", u"ArmorLT"},
    {u"RT", u"Right Torso", u"ArmorRT"},
    {u"LL", u"Left Leg", u"ArmorLL"},
    {u"RL", u"Right Leg", u"ArmorRL"},
    {u"LA", u"Left Arm", u"ArmorLA"},
    {u"RA", u"Right Arm", u"ArmorRA"},
    {u"CTr", u"Center Torso (rear)", u"ArmorCTr"},
    {u"LTr", u"Left Torso (rear)", u"ArmorLTr"},
    {u"RTr", u"Right Torso (rear)", u"ArmorRTr"},
}};

const QString unknownLocation = QStringLiteral("???");

// The table's text as a QString without copying it: static text needs no
// allocation, and copies of it count no references. Every load and every
// recalculation asks for codes dozens of times.
QString staticText(QStringView text)
{
    return QString::fromRawData(reinterpret_cast<const QChar *>(text.data()), text.size());
}

} // namespace

QString LocationCode(int index)
{
    if (index < 1 || index > LocationCount)
        return unknownLocation;
    return staticText(locations[index - 1].code);
}

QString LocationName(int index)
{
    if (index < 1 || index > LocationCount)
        return unknownLocation;
    return staticText(locations[index - 1].name);
}

int LocationFromCode(const QString &code)
{
    for (int i = 0; i < LocationCount; ++i)
        if (locations[i].code == code)
            return i + 1;
    return 0;
}

int LocationFromName(const QString &name)
{
    for (int i = 0; i < LocationCount; ++i)
        if (locations[i].name == name)
            return i + 1;
    return 0;
}

QString InternalSuffix(const QString &code)
{
    if (code == u"H")
        return QStringLiteral("H");
    if (code == u"CT" || code == u"CTr")
        return QStringLiteral("CT");
    if (code.size() < 2)
        return QString();
    return code.mid(1, 1);
}

QString ArmorField(const QString &code)
{
    // A recalculation asks for the eleven armour fields a few dozen times.
    if (const int index = LocationFromCode(code))
        return staticText(locations[std::size_t(index - 1)].armorField);
    return QStringLiteral("Armor") + code;
}

QString InternalField(const QString &code)
{
    return QStringLiteral("Internal") + InternalSuffix(code);
}
