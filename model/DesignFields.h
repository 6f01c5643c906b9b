#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

enum class FieldKind { Integer, Text, Logical, Modifier };

struct FieldDef {
    QString name;
    FieldKind kind;
};

// The names of the design fields, for code that reads or writes one: a
// misspelt name is a compile error here, where a misspelt text would read 0.
// designFields() is built from these, and a test reads this list back to
// check that each is there once, named as it reads.
namespace Field {
inline const QString Name = QStringLiteral("Name");
inline const QString Era = QStringLiteral("Era");
inline const QString MaxTonnage = QStringLiteral("MaxTonnage");
inline const QString EndoSteel = QStringLiteral("EndoSteel");
inline const QString Engine = QStringLiteral("Engine");
inline const QString XLEngine = QStringLiteral("XLEngine");
inline const QString Walking = QStringLiteral("Walking");
inline const QString JJ = QStringLiteral("JJ");
inline const QString HS = QStringLiteral("HS");
inline const QString DHS = QStringLiteral("DHS");
inline const QString Quad = QStringLiteral("Quad");
inline const QString Description1 = QStringLiteral("Description1");
inline const QString Description2 = QStringLiteral("Description2");
inline const QString InternalH = QStringLiteral("InternalH");
inline const QString InternalCT = QStringLiteral("InternalCT");
inline const QString InternalT = QStringLiteral("InternalT");
inline const QString InternalL = QStringLiteral("InternalL");
inline const QString InternalA = QStringLiteral("InternalA");
inline const QString Ferro = QStringLiteral("Ferro");
inline const QString ArmorH = QStringLiteral("ArmorH");
inline const QString ArmorCT = QStringLiteral("ArmorCT");
inline const QString ArmorLT = QStringLiteral("ArmorLT");
inline const QString ArmorRT = QStringLiteral("ArmorRT");
inline const QString ArmorLL = QStringLiteral("ArmorLL");
inline const QString ArmorRL = QStringLiteral("ArmorRL");
inline const QString ArmorLA = QStringLiteral("ArmorLA");
inline const QString ArmorRA = QStringLiteral("ArmorRA");
inline const QString ArmorCTr = QStringLiteral("ArmorCTr");
inline const QString ArmorLTr = QStringLiteral("ArmorLTr");
inline const QString ArmorRTr = QStringLiteral("ArmorRTr");
inline const QString LowerArmLeft = QStringLiteral("LowerArmLeft");
inline const QString LowerArmRight = QStringLiteral("LowerArmRight");
inline const QString HandLeft = QStringLiteral("HandLeft");
inline const QString HandRight = QStringLiteral("HandRight");
inline const QString ModPilotEject = QStringLiteral("ModPilotEject");
inline const QString ModDetect = QStringLiteral("ModDetect");
inline const QString ModRoughFall = QStringLiteral("ModRoughFall");
inline const QString ModToHit = QStringLiteral("ModToHit");
inline const QString ModToHitAir = QStringLiteral("ModToHitAir");
inline const QString ModToHitPhys = QStringLiteral("ModToHitPhys");
inline const QString ModDamagePhys = QStringLiteral("ModDamagePhys");
inline const QString ModDamageRamming = QStringLiteral("ModDamageRamming");
inline const QString ModHeat = QStringLiteral("ModHeat");
inline const QString ModRepairCost = QStringLiteral("ModRepairCost");
inline const QString CanTwist = QStringLiteral("CanTwist");
inline const QString CanPunch = QStringLiteral("CanPunch");
inline const QString CanKick = QStringLiteral("CanKick");
inline const QString CanEject = QStringLiteral("CanEject");
inline const QString Icon = QStringLiteral("Icon");
inline const QString MASC = QStringLiteral("MASC");
inline const QString TSM = QStringLiteral("TSM");
inline const QString HasTurret = QStringLiteral("HasTurret");
} // namespace Field

inline constexpr int WeaponSlotCount = 32;

// "Weapon" + n and "Weapon" + n + "Pos", n = 1..32.
QString weaponField(int n);
QString weaponPosField(int n);

// Every field of a design, in the order of the design list; the last four
// (Icon, MASC, TSM, HasTurret) are not shown there.
const QList<FieldDef> &designFields();
const FieldDef *findDesignField(const QString &name);
// The names of designFields(): the columns a design table must have.
QStringList designFieldNames();

// The columns of the design list and their titles.
const QList<FieldDef> &designListFields();
QString designListTitle(const QString &field);

// Values a freshly inserted design starts with, in the order they are written.
const QList<std::pair<QString, QVariant>> &newDesignDefaults();
