#pragma once

#include "model/CriticalSlots.h"
#include "model/NumberFormat.h"
#include "model/Summary.h"
#include "model/WeaponList.h"

#include <QList>
#include <QLocale>
#include <QStringList>

class DesignRecord;
class EquipmentCatalog;

// What placing a design's stored items said. The only thing a load can say is
// that a location ran out of room, so the rows whose item did not fit whole
// are kept beside the texts: the check names those items.
struct LoadMessages {
    QStringList texts;
    // Ascending, each row once.
    QList<int> overfilledRows;

    void clear()
    {
        texts.clear();
        overfilledRows.clear();
    }
};

// The one way a stored design becomes what the window shows: the installed
// items from Weapon1..32 / Weapon1Pos..32Pos, placed into the slot table (see
// LoadWeapons). The window fills the list and the table its grids show, the
// report, the check and the sheet fill a DesignLoader's; the messages are
// emptied first.
void loadDesignItems(const DesignRecord &record, const EquipmentCatalog &catalog,
                     WeaponList &weapons, CriticalSlots &criticals, LoadMessages &messages);

// A stored design loaded and summarised as the window shows it in browse
// state. The parts are the loader's and stay until its next load.
struct LoadedDesign {
    WeaponList weapons;
    CriticalSlots criticals;
    LoadMessages messages;
    Summary summary;
};

// Loads designs one after another in one notation. A whole-database pass
// keeps one per thread: the list, the slot table and the looked-up notation
// are reused by every load, so a design costs no allocations of its own for
// them, and the texts of the weights and costs it met before are copied. The
// catalogue is shared read-only.
class DesignLoader {
public:
    explicit DesignLoader(const EquipmentCatalog &catalog, const QLocale &locale = QLocale::c());
    // The remembered texts refer to the loader's own notation.
    DesignLoader(const DesignLoader &) = delete;
    DesignLoader &operator=(const DesignLoader &) = delete;

    const LoadedDesign &load(const DesignRecord &design);

    const NumberFormat &numbers() const { return m_numbers; }

private:
    const EquipmentCatalog &m_catalog;
    NumberFormat m_numbers;
    FigureTexts m_figureTexts{m_numbers};
    LoadedDesign m_loaded;
};
