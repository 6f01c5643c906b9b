#pragma once

#include <QString>

// Body locations are numbered 1..11; 0 stands for "no location". The first
// eight are the parts of the body, each with its own structure, slots and
// armour cap. Indexes 9..11 are the rear armour of the torsos 2..4 (index i + 7
// is the rear of i): a rear has no structure or slots of its own, and a
// torso's front and rear share one cap.
inline constexpr int LocationCount = 11;
inline constexpr int HeadLocation = 1;
inline constexpr int FirstSlotLocation = 1;
inline constexpr int LastSlotLocation = 8;

// The rear of a torso, 0 for a location that has none (and for a rear itself).
int rearLocation(int location);
// The location whose cap the armour of location counts against: the torso of
// a rear, the location itself otherwise; 0 outside 1..11.
int frontLocation(int location);

QString LocationCode(int index);
QString LocationName(int index);
int LocationFromCode(const QString &code);
int LocationFromName(const QString &name);
QString InternalSuffix(const QString &code);

// "Armor" + code and "Internal" + InternalSuffix(code).
QString armorField(const QString &code);
QString internalField(const QString &code);
// armorField(LocationCode(location)), without looking the code up.
QString locationArmorField(int location);
