#include "model/Locations.h"

#include <array>

namespace {

struct Location {
    QStringView code;
    QStringView name;
};

constexpr std::array<Location, LocationCount> locations{{
    {u"H", u"Head"},
    {u"CT", u"Center Torso"},
    {u"LT", u"Left Torso"},
    {u"RT", u"Right Torso"},
    {u"LL", u"Left Leg"},
    {u"RL", u"Right Leg"},
    {u"LA", u"Left Arm"},
    {u"RA", u"Right Arm"},
    {u"CTr", u"Center Torso (rear)"},
    {u"LTr", u"Left Torso (rear)"},
    {u"RTr", u"Right Torso (rear)"},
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
    return QStringLiteral("Armor") + code;
}

QString InternalField(const QString &code)
{
    return QStringLiteral("Internal") + InternalSuffix(code);
}
