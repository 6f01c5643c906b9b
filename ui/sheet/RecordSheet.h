#pragma once

#include "model/ArmorRules.h"

#include <QList>
#include <QLocale>
#include <QPageSize>
#include <QString>

#include <array>

class CriticalSlots;
class DesignRecord;
class EquipmentCatalog;
class QIODevice;
class QPainter;
class WeaponList;
struct Summary;

// The paper a sheet is laid out for.
enum class SheetPaper { A4, Letter };
// The paper a locale's printers take: US Letter where the locale measures
// in the US system, A4 elsewhere.
SheetPaper defaultSheetPaper(const QLocale &locale);
QPageSize sheetPageSize(SheetPaper paper);

// The printable record sheet of one design: a single A4 page with the design's
// identity, movement, weights, armour, installed items, critical slots and
// cost. It is made from the same figures the main window shows (the design
// record, its installed-items list and slot table, and the summary computed
// from them; the catalogue names the items), so the window's export and
// `zentrovar sheet` print the same page. The figures are copied at construction; nothing is read
// later.
//
// The page is meant for a black-and-white printer: every distinction is made
// by text, weight or position, never by colour alone.
class RecordSheet {
public:
    RecordSheet(const DesignRecord &design, const WeaponList &weapons,
                const CriticalSlots &criticals, const Summary &summary,
                const EquipmentCatalog &catalog);

    // Draws the page on painter, whose device is a page of that paper (its
    // logical DPI gives the scale; the origin is the page's top-left corner).
    void paint(QPainter &painter, SheetPaper paper = SheetPaper::A4) const;
    // Writes the sheets as a PDF to device, open for writing, one page each
    // in order. Throws StoreError when the PDF cannot be started on it.
    static void writePdf(QIODevice &device, const QList<RecordSheet> &sheets,
                         SheetPaper paper = SheetPaper::A4);
    // Writes the PDF to path with writeFileSafely (store/SafeFile.h): a
    // failure, a full disk included, leaves no partial file and an existing
    // file as it was, and a path that is a folder, device, pipe or socket is
    // refused. Throws StoreError naming the path.
    static void save(const QString &path, const QList<RecordSheet> &sheets,
                     SheetPaper paper = SheetPaper::A4);
    // The same for this sheet alone.
    void writePdf(QIODevice &device, SheetPaper paper = SheetPaper::A4) const
    {
        writePdf(device, {*this}, paper);
    }
    void save(const QString &path, SheetPaper paper = SheetPaper::A4) const
    {
        save(path, {*this}, paper);
    }

private:
    struct Location {
        QString code;
        QString name;
        LocationArmor armor;
        int structure = 0;
    };
    struct Slot {
        QString content;
        bool free = true;
    };
    struct SlotBlock {
        QString code;
        QString name;
        QList<Slot> entries;
    };
    struct Row {
        QString label;
        QString value;
    };
    // Name, abbreviation, location, heat, damage, tons and the four ranges.
    static constexpr int ItemColumns = 10;
    // Lays the page out (RecordSheet.cpp).
    friend class SheetPainter;

    QString m_name;
    QString m_era;
    QString m_class;
    int m_tonnage = 0;
    QString m_engine;
    int m_walking = 0;
    int m_running = 0;
    int m_jumping = 0;
    QString m_heatSinks;
    int m_jumpJets = 0;
    QString m_options;
    std::array<Location, 8> m_locations;
    QString m_armorTotal;
    QList<Row> m_weights;
    QList<Row> m_combat;
    Row m_cost;
    QList<std::array<QString, ItemColumns>> m_items;
    std::array<SlotBlock, 8> m_slots;
};
