#include "model/Locations.h"

#include "model/DesignFields.h"

#include <array>

namespace {

struct Location {
    QStringView code;
    QStringView name;
    const QString *armorField;
    // The index of this location's rear armour, 0 for none.
    int rear;
};

constexpr std::array<Location, LocationCount> locations{{
    {u"H", u"Head", &Field::ArmorH, 0},
    {u"CT", u"Center Torso", &Field::ArmorCT, 9},
    {u"LT", u"Left Torso", &Field::ArmorLT, 10},
    {u"RT", u"Right Torso", &Field::ArmorRT, 11},
    {u"LL", u"Left Leg", &Field::ArmorLL, 0},
    {u"RL", u"Right Leg", &Field::ArmorRL, 0},
    {u"LA", u"Left Arm", &Field::ArmorLA, 0},
    {u"RA", u"Right Arm", &Field::ArmorRA, 0},
    {u"CTr", u"Center Torso (rear)", &Field::ArmorCTr, 0},
    {u"LTr", u"Left Torso (rear)", &Field::ArmorLTr, 0},
    {u"RTr", u"Right Torso (rear)", &Field::ArmorRTr, 0},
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

int rearLocation(int location)
{
    if (location < 1 || location > LocationCount)
        return 0;
    return locations[std::size_t(location - 1)].rear;
}

int frontLocation(int location)
{
    if (location < 1 || location > LocationCount)
        return 0;
    for (std::size_t i = 0; i < locations.size(); ++i)
        if (locations[i].rear == location)
            return int(i) + 1;
    return location;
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

QString armorField(const QString &code)
{
    // A recalculation asks for the eleven armour fields a few dozen times.
    if (const int index = LocationFromCode(code))
        return *locations[std::size_t(index - 1)].armorField;
    return QStringLiteral("Armor") + code;
}

QString locationArmorField(int location)
{
    if (location < 1 || location > LocationCount)
        return armorField(LocationCode(location));
    return *locations[std::size_t(location - 1)].armorField;
}

QString internalField(const QString &code)
{
    // The constants themselves, as armorField gives them: a recalculation
    // reads the structure fields for every location's cap.
    // InternalSuffix, without a text of its own.
    const QStringView suffix = code == u"H"                      ? QStringView(u"H")
                               : code == u"CT" || code == u"CTr" ? QStringView(u"CT")
                               : code.size() < 2                 ? QStringView()
                                                                 : QStringView(code).sliced(1, 1);
    for (const QString *field : {&Field::InternalH, &Field::InternalCT, &Field::InternalT,
                                 &Field::InternalL, &Field::InternalA}) {
        if (QStringView(*field).sliced(8) == suffix)
            return *field;
    }
    return QStringLiteral("Internal") + suffix.toString();
}
