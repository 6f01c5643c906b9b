/*
 * Places a stored design's items into a weapon list and a slot table, gathers what the placing
 * reports, and for a loader adds the summary computed from the result.
 */
#include "model/DesignLoad.h"

#include "model/WeaponStorage.h"

void loadDesignItems(const DesignRecord &record, const EquipmentCatalog &catalog,
                     WeaponList &weapons, CriticalSlots &criticals, LoadMessages &messages)
{
    messages.clear();
    // A location runs out of room while its item is the list's last row.
    LoadWeapons(record, catalog, weapons, criticals, [&weapons, &messages](const QString &message) {
        messages.texts.append(message);
        // One item may report several times, yet its row is kept once; an empty list gives row -1,
        // so only the text is kept.
        const int row = weapons.count() - 1;
        if (row >= 0 && !messages.overfilledRows.contains(row))
            messages.overfilledRows.append(row);
    });
}

DesignLoader::DesignLoader(const EquipmentCatalog &catalog, const QLocale &locale)
    : m_catalog(catalog), m_numbers(locale)
{
    m_loaded.weapons.setLocale(locale);
}

const LoadedDesign &DesignLoader::load(const DesignRecord &design)
{
    loadDesignItems(design, m_catalog, m_loaded.weapons, m_loaded.criticals, m_loaded.messages);
    // Needs the list filled by the call above, so the order of the two matters.
    m_loaded.summary = computeSummary(design, m_loaded.weapons, m_catalog, m_figureTexts);
    return m_loaded;
}
