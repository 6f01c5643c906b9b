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

inline constexpr int WeaponSlotCount = 32;

// "Weapon" + n and "Weapon" + n + "Pos", n = 1..32.
QString WeaponField(int n);
QString WeaponPosField(int n);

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
