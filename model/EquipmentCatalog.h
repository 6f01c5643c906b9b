#pragma once

#include <QHash>
#include <QList>
#include <QString>

// One row of the read-only Equipment table.
struct EquipmentItem {
    QString code;
    QString abbrev;
    QString name;
    QString kind;
    bool beamWeapon = false;
    int ammo = 0;
    int damageToTarget = 0;
    int heatToUser = 0;
    float weight = 0.0f;
    int crits = 0;
    int rangeMin = 0;
    int rangeS = 0;
    int rangeM = 0;
    int rangeL = 0;
    float cv = 0.0f;
    int cost = 0;
    QString era;
    QString description1;
    QString description2;
};

// The equipment table never changes while the program runs, so it is read once
// when the database opens and looked up by exact Code from memory.
class EquipmentCatalog {
public:
    void clear();
    // A second row with a code already present is ignored: the key is unique.
    void add(const EquipmentItem &item);

    const EquipmentItem *find(const QString &code) const;
    const QList<EquipmentItem> &items() const { return m_items; }
    qsizetype size() const { return m_items.size(); }

    // Crits of the item, or -1 when no row has the code.
    int FindEquipment(const QString &code) const;
    QString EquipmentAbbrev(const QString &code) const;
    QString EquipmentName(const QString &code) const;

    // The same items, sharing no text with this catalogue, for a thread of
    // its own: every copy of a shared text counts its references on one
    // cache line, which the workers of a pass, copying item names and
    // abbreviations for every design, took from one another's caches.
    EquipmentCatalog ownCopy() const;

private:
    QList<EquipmentItem> m_items;
    QHash<QString, qsizetype> m_byCode;
};

// The same characters in a text of its own, null staying null: a copy of a
// shared text counts a reference on its one cache line, which threads
// working at once would pass between them.
QString unsharedText(const QString &text);
