#pragma once

#include "model/ArmorRules.h"

#include <QList>
#include <QLocale>
#include <QPageSize>
#include <QPointF>
#include <QRectF>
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

// One mark on the page. The page is built as a list of these and then drawn,
// so what is drawn can be checked without reading pixels: where every text,
// circle and box lies and what it stands for.
struct SheetItem {
    enum class Kind { Text, Circle, Box, Line };
    Kind kind = Kind::Text;
    // Millimetres from the page's top-left corner: a text's extent from its
    // ascent to its descent, a circle's or box's bounds, and a line from the
    // top-left corner to the bottom-right one as given (a rect of height 0 or
    // width 0).
    QRectF rect;
    // What the mark records, for the marks a player ticks and their numbers:
    // "armor:LT", "rear:LT", "structure:LT", "heat", "heatsink", "crit:LA",
    // "ammo:3" (the item's row number), "pilot"; empty elsewhere.
    QString tag;
    QString text;
    // A text's baseline start, size in points and face.
    QPointF origin;
    double points = 0.0;
    bool bold = false;
    bool italic = false;
    // The outline's (or line's) weight in mm, 0 for none; a box's fill as a
    // grey level, -1 for none; the grey of text and outline.
    double weight = 0.0;
    int fill = -1;
    int grey = 0;
};

// The printable record sheet of one design: a single page, A4 or US Letter,
// to play on: the design's identity and movement, armour and structure as
// circles to tick on the body, the heat scale and heat sinks, the pilot, the
// installed items with their ammunition to tick, every critical slot with the
// fixed components, the weights and the cost. It is made from the same figures the main window
// shows (the design record, its installed-items list and slot table, and the summary computed from
// them; the catalogue names the items), so the window's export and `zentrovar sheet` print the same
// page. The figures are copied at construction; nothing is read later.
//
// The page is meant for a black-and-white printer: every distinction is made
// by text, weight or position, never by colour alone.
class RecordSheet {
public:
    RecordSheet(const DesignRecord &design, const WeaponList &weapons,
                const CriticalSlots &criticals, const Summary &summary,
                const EquipmentCatalog &catalog, const QLocale &locale = QLocale::system());

    // Draws the page on painter, whose device is a page of that paper (its
    // logical DPI gives the scale; the origin is the page's top-left corner).
    void paint(QPainter &painter, SheetPaper paper = SheetPaper::A4) const;
    // The page as it is drawn on that paper, in drawing order. Text is
    // measured as the PDF sets it, so this needs a QGuiApplication.
    QList<SheetItem> layout(SheetPaper paper = SheetPaper::A4) const;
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
        // A fixed component or a fitted actuator: the walker's own, not an item.
        bool fixed = false;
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
    struct Item {
        std::array<QString, ItemColumns> cells;
        // Ammunition: the figure to tick off, -1 for anything else; the
        // boxes it gets and the text before them.
        int ammunition = -1;
        int boxes = 0;
        QString figure;
    };
    // Lays the page out (RecordSheet.cpp).
    friend class SheetLayout;

    QString m_name;
    QString m_era;
    QString m_class;
    int m_tonnage = 0;
    QString m_engine;
    int m_walking = 0;
    int m_running = 0;
    int m_jumping = 0;
    QString m_heatSinks;
    int m_sinkCount = 0;
    bool m_doubleSinks = false;
    int m_dissipation = 0;
    // The modifiers that are not 0, with the Details window's captions.
    QList<Row> m_modifiers;
    int m_jumpJets = 0;
    QString m_options;
    std::array<Location, 8> m_locations;
    QString m_armorTotal;
    QList<Row> m_weights;
    QList<Row> m_combat;
    Row m_cost;
    QList<Item> m_items;
    std::array<SlotBlock, 8> m_slots;
};
