#pragma once

#include "model/EquipmentCatalog.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <variant>

// The columns of the Equipment table, each tied to its member of EquipmentItem.
// Reading the table, creating it, filling it with the starter catalogue and
// showing it in the equipment list all go through this one table, so a column
// can never be added to one of them and forgotten in another.
struct EquipmentField {
    enum class Kind { Text, Integer, Logical, Real };
    using Member = std::variant<QString EquipmentItem::*, int EquipmentItem::*,
                                bool EquipmentItem::*, float EquipmentItem::*>;

    QString name;
    Kind kind;
    Member member;

    QVariant get(const EquipmentItem &item) const;
    // Stored values read as the design fields do: NULL or malformed reads as 0, false or "".
    void set(EquipmentItem &item, const QVariant &value) const;
};

// In table order; the first one, Code, is the key.
const QList<EquipmentField> &equipmentFields();
const EquipmentField *findEquipmentField(const QString &name);
QStringList equipmentFieldNames();
