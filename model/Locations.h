#pragma once

#include <QString>

// Body locations are numbered 1..11; 0 stands for "no location". Indexes 9..11
// are the rear armour of the torsos 2..4 (index i + 7 is the rear of i).
inline constexpr int LocationCount = 11;
inline constexpr int FirstSlotLocation = 1;
inline constexpr int LastSlotLocation = 8;

QString LocationCode(int index);
QString LocationName(int index);
int LocationFromCode(const QString &code);
int LocationFromName(const QString &name);
QString InternalSuffix(const QString &code);

// "Armor" + code and "Internal" + InternalSuffix(code).
QString ArmorField(const QString &code);
QString InternalField(const QString &code);
