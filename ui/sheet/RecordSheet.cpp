#include "ui/sheet/RecordSheet.h"

#include "model/ArmorRules.h"
#include "model/CombatRules.h"
#include "model/CriticalSlots.h"
#include "model/DesignRecord.h"
#include "model/EquipmentCatalog.h"
#include "model/Locations.h"
#include "model/NumberFormat.h"
#include "model/ProgramIdentity.h"
#include "model/RuleMath.h"
#include "model/Summary.h"
#include "model/WeaponList.h"
#include "store/SafeFile.h"
#include "store/StoreError.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace {

// The armour diagram's boxes, in the order of RecordSheet::m_locations.
constexpr const char16_t *diagramCodes[] = {u"H", u"CT", u"LT", u"RT", u"LA", u"RA", u"LL", u"RL"};

QString text(const char16_t *literal)
{
    return QString::fromUtf16(literal);
}

QString label(const Summary &summary, const char *name)
{
    return summary.label(QString::fromLatin1(name)).trimmed();
}

QString range(const Summary &summary, const char *from, const char *to)
{
    return label(summary, from) + QStringLiteral(" \u2013 ") + label(summary, to);
}

} // namespace

RecordSheet::RecordSheet(const DesignRecord &design, const WeaponList &weapons,
                         const CriticalSlots &criticals, const Summary &summary,
                         const EquipmentCatalog &catalog, const QLocale &locale)
{
    m_name = design.text(Field::Name);
    m_era = design.text(Field::Era);
    m_class = summary.weightClass;
    m_tonnage = design.integer(Field::MaxTonnage);
    m_engine = QString::number(design.integer(Field::Engine));
    if (design.logical(Field::XLEngine))
        m_engine += QStringLiteral(" XL");
    m_walking = design.integer(Field::Walking);
    m_running = summary.running;
    m_jumping = summary.jumping;
    m_heatSinks =
        QString::number(design.integer(Field::HS)) +
        (design.logical(Field::DHS) ? QStringLiteral(" double") : QStringLiteral(" single"));
    m_jumpJets = design.integer(Field::JJ);
    // As the rules count them for the heat per turn (maxHeatBuildup).
    m_sinkCount = std::max(design.integer(Field::HS), 0);
    m_doubleSinks = design.logical(Field::DHS);
    m_dissipation = saturateToInt((m_doubleSinks ? 2 : 1) * qint64(m_sinkCount));

    // The Details window's order and captions.
    const std::pair<const QString *, const char16_t *> modifiers[] = {
        {&Field::ModPilotEject, u"Pilot Eject"},
        {&Field::ModRoughFall, u"Pilot Roll"},
        {&Field::ModDetect, u"To Detect"},
        {&Field::ModDamagePhys, u"Physical"},
        {&Field::ModDamageRamming, u"Ramming"},
        {&Field::ModToHit, u"To Hit"},
        {&Field::ModToHitAir, u"To Hit Air"},
        {&Field::ModToHitPhys, u"To Hit Phys"},
        {&Field::ModHeat, u"Heat"},
        {&Field::ModRepairCost, u"Repair"},
    };
    for (const auto &[field, caption] : modifiers) {
        const int value = design.integer(*field);
        if (value != 0)
            m_modifiers.append({text(caption), value > 0 ? QStringLiteral("+%1").arg(value)
                                                         : QString::number(value)});
    }

    QStringList fitted;
    for (const auto &[field, name] :
         {std::pair{&Field::MASC, u"MASC"}, std::pair{&Field::TSM, u"TSM"},
          std::pair{&Field::Quad, u"four legs"}, std::pair{&Field::HasTurret, u"turret"}}) {
        if (design.logical(*field))
            fitted.append(text(name));
    }
    m_options = QStringLiteral("Internal structure: %1  \u00b7  Armor: %2")
                    .arg(design.logical(Field::EndoSteel) ? QStringLiteral("Endo Steel")
                                                          : QStringLiteral("standard"),
                         design.logical(Field::Ferro) ? QStringLiteral("Ferro-Fibrous")
                                                      : QStringLiteral("standard"));
    if (!fitted.isEmpty())
        m_options += QStringLiteral("  \u00b7  Fitted: ") + fitted.join(QStringLiteral(", "));

    for (std::size_t i = 0; i < m_locations.size(); ++i) {
        Location &location = m_locations[i];
        location.code = text(diagramCodes[i]);
        const int index = LocationFromCode(location.code);
        location.name = LocationName(index);
        location.armor = summary.armorAt(index);
        location.structure = design.integer(internalField(location.code));
    }
    m_armorTotal = QStringLiteral("%1 of %2 armor points, %3 t")
                       .arg(TotalArmor(design))
                       .arg(MaxTotalArmor(design))
                       .arg(label(summary, "lblWeightArmor"));

    // As the window lists them, with the window's captions.
    const std::pair<const char16_t *, const char *> weights[] = {
        {u"Cockpit", "lblWeightCockpit"},
        {u"Internal Structure", "lblWeightIS"},
        {u"Reactor", "lblWeightEngine"},
        {u"Gyroscope", "lblWeightGyro"},
        {u"Jump Jets", "lblWeightJJ"},
        {u"Heat Sinks", "lblWeightHS"},
        {u"Armor", "lblWeightArmor"},
        {u"MASC", "lblWeightMASC"},
        {u"Equipment", "lblWeightEquipment"},
        {u"Total", "lblWeightSum"},
        {u"Still Available", "lblWeightAvailable"},
    };
    for (const auto &[caption, name] : weights)
        m_weights.append({text(caption), label(summary, name) + QStringLiteral(" t")});
    m_combat = {
        {QStringLiteral("Max. heat per turn"), label(summary, "lblMaxHeatBuildup")},
        {QStringLiteral("Max. damage per turn"), label(summary, "lblMaxDamage")},
        {QStringLiteral("Weapon range"), range(summary, "lblMinRange", "lblMaxRange")},
        {QStringLiteral("Optimal range"), range(summary, "lblOptRangeMin", "lblOptRangeMax")},
    };
    // Whole C-Bills with the locale's grouping: the currency is the game's,
    // the same on every machine, unlike the locale's own currency format the
    // Details window shows.
    m_cost = {QStringLiteral("Cost"),
              locale.toString(qint64(std::llround(double(summary.costs.total)))) +
                  QStringLiteral(" C-Bills")};

    // The grid shows the abbreviation, which is also what the slots show; the
    // sheet names the item in full beside it. Tons get two decimals, so the
    // column lines up on the decimal point.
    for (int row = 0; row < weapons.count(); ++row) {
        const auto cell = [&](WeaponList::Column column) {
            return weapons.cell(row, column).trimmed();
        };
        const QString code = cell(WeaponList::Code);
        const EquipmentItem *equipment = catalog.find(code);
        QString name = equipment ? equipment->name : QString();
        if (name.isEmpty())
            name = cell(WeaponList::Name);
        // A fed weapon's own damage is 0; what it does depends on the
        // ammunition, as the rules reckon it.
        QString damage = cell(WeaponList::Damage);
        const bool fed = equipment && equipment->kind == u"Weapon" && !equipment->beamWeapon &&
                         equipment->ammo != 0;
        if (fed) {
            const int rules = ItemDamage(code, weapons, catalog);
            damage = rules > 0 ? QString::number(rules) : QStringLiteral("see ammunition");
        }
        const bool ammunition = equipment && equipment->kind == u"Ammo";
        Item item;
        item.cells = {name,
                      cell(WeaponList::Name),
                      cell(WeaponList::Pos),
                      ammunition ? QString() : cell(WeaponList::Heat),
                      ammunition ? QString() : damage,
                      formatWeight(weapons.cellFloat(row, WeaponList::Tons), weapons.locale()),
                      cell(WeaponList::Mn),
                      cell(WeaponList::S),
                      cell(WeaponList::M),
                      cell(WeaponList::L)};
        if (ammunition) {
            item.ammunition = std::max(equipment->ammo, 0);
            // A box a shot, up to a figure whose boxes still fit a few lines;
            // beyond it a box counts 2, 5, 10, 20, 50 ... shots, so a stored
            // figure in the thousands leaves the page as it is.
            constexpr qint64 mostBoxes = 200;
            const auto boxesFor = [&item](qint64 perBox) {
                return (qint64(item.ammunition) + perBox - 1) / perBox;
            };
            qint64 perBox = 1;
            for (qint64 decade = 1; boxesFor(perBox) > mostBoxes; decade *= 10) {
                for (const qint64 step : {2, 5, 10}) {
                    perBox = step * decade;
                    if (boxesFor(perBox) <= mostBoxes)
                        break;
                }
            }
            item.boxes = int(boxesFor(perBox));
            item.figure = perBox == 1
                              ? QString::number(item.ammunition)
                              : QStringLiteral("%1, %2 a box").arg(item.ammunition).arg(perBox);
        }
        m_items.append(item);
    }

    for (int location = FirstSlotLocation; location <= LastSlotLocation; ++location) {
        SlotBlock &block = m_slots[std::size_t(location - 1)];
        block.code = LocationCode(location);
        block.name = LocationName(location);
        for (const SlotLine &line : SlotLayout(location)) {
            if (line.index == 0) {
                block.entries.append({line.fixed, false, true});
                continue;
            }
            const CriticalSlot &slot = criticals.slot(line.index);
            const bool free = criticals.isFree(line.index);
            block.entries.append({slot.content, free, !free && slot.colour == SlotColour::Blue});
        }
    }
}

namespace {

// Text is measured at the PDF's resolution, so the extents the layout records
// are the ones the printed page has.
constexpr int MeasureDpi = 1200;
constexpr double MeasureDotsPerMm = MeasureDpi / 25.4;

QPaintDevice &measuringDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        const int dotsPerMetre = qRound(MeasureDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return device;
}

QFont sheetFont(double points, bool bold = false, bool italic = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    // Printed glyphs keep their designed shapes and advances.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QSizeF paperSize(SheetPaper paper)
{
    return paper == SheetPaper::Letter ? QSizeF(215.9, 279.4) : QSizeF(210.0, 297.0);
}

} // namespace

// The page is laid out in millimetres from its top-left corner. The content
// is 186 mm wide, centred, and planned for the shorter Letter page, so both
// papers carry the same sheet; A4 only has more room at the bottom.
class SheetLayout {
public:
    SheetLayout(const RecordSheet &sheet, SheetPaper paper)
        : m_sheet(sheet), m_size(paperSize(paper)), m_left((m_size.width() - Width) / 2),
          m_right(m_left + Width), m_bottom(m_size.height() - 10.0)
    {
    }

    QList<SheetItem> build()
    {
        double y = header(Top);
        y = identity(y);
        const double diagramEnd = armor(m_left, y);
        const double sideX = m_left + DiagramWidth + ColumnGap;
        const double sideWidth = m_right - sideX;
        double side = pilot(sideX, y, sideWidth);
        side = heat(sideX, side + SectionGap, sideWidth);
        side = figures(sideX, side + SectionGap, sideWidth, QStringLiteral("Combat"),
                       m_sheet.m_combat);
        side = cost(sideX, side + 1.5, sideWidth);
        // The weights under the items take two lines.
        y = items(std::max(diagramEnd, side) + SectionGap,
                  m_bottom - 5.0 - CriticalsHeight - SectionGap - 1.2 - 2 * 3.2);
        y = weights(y + 1.2);
        // The slot tables keep to the bottom; the room a short list of
        // items leaves above them is for the player's notes.
        const double slotsTop = std::max(y + SectionGap, m_bottom - 5.0 - CriticalsHeight);
        if (slotsTop - y > 20.0)
            notes(y + SectionGap, slotsTop - SectionGap);
        criticalSlots(slotsTop);
        fitAboveFooter();
        footer();
        return m_items;
    }

private:
    static constexpr double Width = 186.0;
    static constexpr double Top = 10.0;
    static constexpr double SectionGap = 2.8;
    static constexpr double ColumnGap = 4.0;

    // Line weights: frames, rules under headings, the lines between cells.
    static constexpr double Frame = 0.35;
    static constexpr double Thin = 0.15;

    // The circles and boxes a player ticks: large enough for a pen.
    static constexpr double Circle = 1.7;
    static constexpr double CirclePitch = 2.05;
    static constexpr double CircleGroupGap = 0.9;
    static constexpr int CirclesPerRow = 10;
    static constexpr double Tick = 1.7;
    static constexpr double TickPitch = 2.1;
    static constexpr double TickGroupGap = 0.7;

    // The body diagram: five columns of location boxes, each wide enough for
    // a row of ten circles in two groups of five.
    static constexpr double BoxPad = 1.0;
    static constexpr double BoxWidth =
        2 * BoxPad + (CirclesPerRow - 1) * CirclePitch + CircleGroupGap + Circle + 0.15;
    static constexpr double BoxGap = 1.6;
    static constexpr double DiagramWidth = 5 * BoxWidth + 4 * BoxGap;

    // The slot tables: eighteen lines and two titles a column.
    static constexpr double SlotRow = 2.9;
    static constexpr double SlotTitle = 3.6;
    static constexpr double CriticalsHeight = 5.3 + 18 * SlotRow + 2 * SlotTitle + 1.6;

    void add(SheetItem item) { m_items.append(std::move(item)); }

    // Text on one line of a box of the given height, its capitals centred
    // upright in it, cut with an ellipsis where it would run out of the box.
    // Returns its width.
    double write(double x, double top, double width, double height, const QString &value,
                 const QFont &font, Qt::Alignment align = Qt::AlignLeft, int grey = 0,
                 const QString &tag = {})
    {
        const QFontMetricsF metrics(font, &measuringDevice());
        const QString shown =
            metrics.elidedText(value, Qt::ElideRight, std::max(width, 0.0) * MeasureDotsPerMm);
        if (shown.isEmpty())
            return 0.0;
        const double advance = metrics.horizontalAdvance(shown) / MeasureDotsPerMm;
        double left = x;
        if (align & Qt::AlignRight)
            left = x + width - advance;
        else if (align & Qt::AlignHCenter)
            left = x + (width - advance) / 2;
        const double baseline = top + (height + metrics.capHeight() / MeasureDotsPerMm) / 2;
        SheetItem item;
        item.kind = SheetItem::Kind::Text;
        item.rect = QRectF(left, baseline - metrics.ascent() / MeasureDotsPerMm, advance,
                           (metrics.ascent() + metrics.descent()) / MeasureDotsPerMm);
        item.tag = tag;
        item.text = shown;
        item.origin = QPointF(left, baseline);
        item.points = font.pointSizeF();
        item.bold = font.bold();
        item.italic = font.italic();
        item.grey = grey;
        add(item);
        return advance;
    }

    static double textWidth(const QString &value, const QFont &font)
    {
        return QFontMetricsF(font, &measuringDevice()).horizontalAdvance(value) / MeasureDotsPerMm;
    }

    void line(double x1, double y1, double x2, double y2, double weight, int grey = 0)
    {
        SheetItem item;
        item.kind = SheetItem::Kind::Line;
        item.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
        item.weight = weight;
        item.grey = grey;
        add(item);
    }

    void box(double x, double y, double w, double h, double weight, const QString &tag = {},
             int fill = -1)
    {
        SheetItem item;
        item.kind = SheetItem::Kind::Box;
        item.rect = QRectF(x, y, w, h);
        item.weight = weight;
        item.fill = fill;
        item.tag = tag;
        add(item);
    }

    void frame(double x, double y, double w, double h, double weight = Frame)
    {
        box(x, y, w, h, weight);
    }

    void shade(double x, double y, double w, double h, int grey) { box(x, y, w, h, 0.0, {}, grey); }

    void circle(double x, double y, const QString &tag)
    {
        SheetItem item;
        item.kind = SheetItem::Kind::Circle;
        item.rect = QRectF(x, y, Circle, Circle);
        item.weight = Thin;
        item.tag = tag;
        add(item);
    }

    // Count circles in rows of ten, in groups of five; returns the bottom.
    double circles(double x, double y, int count, const QString &tag)
    {
        for (int i = 0; i < count; ++i) {
            const int column = i % CirclesPerRow;
            const double left = x + column * CirclePitch + (column >= 5 ? CircleGroupGap : 0.0);
            circle(left, y + (i / CirclesPerRow) * CirclePitch, tag);
        }
        const int rows = (count + CirclesPerRow - 1) / CirclesPerRow;
        return y + rows * CirclePitch;
    }

    // Count tick boxes of the given size wrapped in width, in groups of
    // `group`; returns the bottom.
    double ticks(double x, double y, double width, int count, int group, double size, double pitch,
                 double groupGap, const QString &tag)
    {
        const double groupWidth = group * pitch + groupGap;
        const int groups = std::max(1, int((width + groupGap - (pitch - size)) / groupWidth));
        const int perRow = groups * group;
        for (int i = 0; i < count; ++i) {
            const int column = i % perRow;
            const double left = x + column * pitch + (column / group) * groupGap;
            box(left, y + (i / perRow) * pitch, size, size, Thin, tag);
        }
        const int rows = (count + perRow - 1) / perRow;
        return y + rows * pitch - (rows > 0 ? pitch - size : 0.0);
    }

    // A section's title over a rule; returns where its content starts.
    double heading(double x, double y, double width, const QString &title,
                   const QString &aside = {})
    {
        const double titleWidth = write(x, y, width, 3.6, title.toUpper(), sheetFont(8.0, true));
        if (!aside.isEmpty())
            write(x + titleWidth + 2.0, y, width - titleWidth - 2.0, 3.6, aside, sheetFont(7.0),
                  Qt::AlignRight);
        line(x, y + 4.2, x + width, y + 4.2, Frame);
        return y + 5.3;
    }

    double header(double y)
    {
        const double title =
            write(m_left, y, Width, 3.5, QStringLiteral("RECORD SHEET"), sheetFont(7.0, true));
        write(m_left + title + 3.0, y, Width - title - 3.0, 3.5, applicationTitle(), sheetFont(7.0),
              Qt::AlignRight);
        write(m_left, y + 3.8, Width, 8.5, m_sheet.m_name, sheetFont(18.0, true));
        line(m_left, y + 13.6, m_right, y + 13.6, 0.6);
        return y + 15.6;
    }

    double identity(double y)
    {
        const struct {
            const char16_t *caption;
            QString value;
            double width;
        } cells[] = {
            {u"Era", m_sheet.m_era, 19.0},
            {u"Class", m_sheet.m_class, 22.0},
            {u"Tonnage", QString::number(m_sheet.m_tonnage) + QStringLiteral(" t"), 20.0},
            {u"Engine", m_sheet.m_engine, 21.0},
            {u"Walk", QString::number(m_sheet.m_walking), 16.0},
            {u"Run", QString::number(m_sheet.m_running), 16.0},
            {u"Jump", QString::number(m_sheet.m_jumping), 16.0},
            {u"Heat sinks", m_sheet.m_heatSinks, 33.0},
            {u"Jump jets", QString::number(m_sheet.m_jumpJets), 23.0},
        };
        constexpr double height = 11.0;
        double x = m_left;
        for (const auto &cell : cells) {
            if (x > m_left)
                line(x, y, x, y + height, Thin);
            write(x + 1.5, y + 1.0, cell.width - 3.0, 3.2, text(cell.caption).toUpper(),
                  sheetFont(6.0));
            write(x + 1.5, y + 4.4, cell.width - 3.0, 5.6, cell.value, sheetFont(10.0, true));
            x += cell.width;
        }
        frame(m_left, y, Width, height);
        write(m_left, y + height + 0.8, Width, 3.6, m_sheet.m_options, sheetFont(7.0));
        return y + height + 5.6;
    }

    // A location's box: its name over the armour, rear and structure, each a
    // caption with its points and a circle per point.
    double locationBox(double x, double y, const RecordSheet::Location &location)
    {
        constexpr double title = 3.6;
        constexpr double caption = 2.8;
        struct Layer {
            const char16_t *caption;
            const char16_t *tag;
            int points;
        };
        QList<Layer> layers{{u"Armor", u"armor", location.armor.front}};
        if (location.armor.hasRear)
            layers.append({u"Rear", u"rear", location.armor.rear});
        layers.append({u"Internal", u"structure", location.structure});
        shade(x, y, BoxWidth, title, 225);
        write(x + 0.8, y, BoxWidth - 1.6, title, location.name, sheetFont(6.5, true),
              Qt::AlignHCenter);
        line(x, y + title, x + BoxWidth, y + title, Thin);
        double top = y + title + 0.2;
        for (qsizetype i = 0; i < layers.size(); ++i) {
            const Layer &layer = layers[i];
            // Structure is what is left when the armour is gone: set apart by a rule.
            if (i == layers.size() - 1) {
                line(x + 1.0, top + 0.3, x + BoxWidth - 1.0, top + 0.3, Thin);
                top += 0.5;
            }
            const QString tag = text(layer.tag) + u':' + location.code;
            write(x + BoxPad, top, BoxWidth - 2 * BoxPad, caption, text(layer.caption),
                  sheetFont(5.5));
            write(x + BoxPad, top, BoxWidth - 2 * BoxPad, caption, QString::number(layer.points),
                  sheetFont(6.5, i < layers.size() - 1), Qt::AlignRight);
            top = circles(x + BoxPad, top + caption, std::max(layer.points, 0), tag) + 0.3;
        }
        const double height = top + 0.5 - y;
        frame(x, y, BoxWidth, height);
        return y + height;
    }

    // The locations where they sit on the body, seen from the front: the left
    // arm and torso on the sheet's left, as the Criticals window draws the body.
    double armor(double x, double y)
    {
        const double top = heading(x, y, DiagramWidth, QStringLiteral("Armor and structure"));
        const auto column = [x](int index) { return x + (BoxWidth + BoxGap) * index; };
        const auto &at = m_sheet.m_locations;
        const double head = locationBox(column(2), top, at[0]);
        double end = locationBox(column(2), head + 1.5, at[1]); // centre torso
        const double leftTorso = locationBox(column(1), top + 6.0, at[2]);
        const double rightTorso = locationBox(column(3), top + 6.0, at[3]);
        end = std::max(end, locationBox(column(0), top + 10.0, at[4])); // left arm
        end = std::max(end, locationBox(column(4), top + 10.0, at[5])); // right arm
        end = std::max(end, locationBox(column(1), leftTorso + 1.5, at[6]));
        end = std::max(end, locationBox(column(3), rightTorso + 1.5, at[7]));
        write(x, end + 1.0, DiagramWidth, 3.6, m_sheet.m_armorTotal, sheetFont(7.5),
              Qt::AlignHCenter);
        return end + 4.6;
    }

    // The pilot's name to write in, the six hits a pilot takes, and the
    // design's modifiers that are not 0, two to a line.
    double pilot(double x, double y, double width)
    {
        double top = heading(x, y, width, QStringLiteral("Pilot"));
        const QString tag = QStringLiteral("pilot");
        const double nameCaption =
            write(x, top, width, 5.0, QStringLiteral("NAME"), sheetFont(6.0));
        box(x + nameCaption + 1.5, top, width - nameCaption - 1.5, 5.0, Thin, tag);
        top += 6.2;
        const double hitsCaption =
            write(x, top, width, 3.2, QStringLiteral("HITS TAKEN"), sheetFont(6.0));
        for (int hit = 0; hit < 6; ++hit)
            box(x + hitsCaption + 1.5 + hit * 4.2, top, 3.2, 3.2, Thin, tag);
        top += 4.2;
        const double half = (width - 2.0) / 2;
        for (qsizetype i = 0; i < m_sheet.m_modifiers.size(); ++i) {
            const RecordSheet::Row &modifier = m_sheet.m_modifiers[i];
            const double left = x + (i % 2) * (half + 2.0);
            const QFont face = sheetFont(7.0);
            const double value = textWidth(modifier.value, face);
            write(left, top, half - value - 1.5, 3.2, modifier.label, face);
            write(left, top, half, 3.2, modifier.value, sheetFont(7.0, true), Qt::AlignRight);
            if (i % 2 == 1 || i == m_sheet.m_modifiers.size() - 1)
                top += 3.2;
        }
        return top;
    }

    // The heat scale 0..30 to mark the level on, and a box per heat sink to
    // tick off as sinks are lost.
    double heat(double x, double y, double width)
    {
        const QString dissipation =
            QStringLiteral("%1 %2 sinks dissipate %3 a turn")
                .arg(m_sheet.m_sinkCount)
                .arg(m_sheet.m_doubleSinks ? QStringLiteral("double") : QStringLiteral("single"))
                .arg(m_sheet.m_dissipation);
        double top = heading(x, y, width, QStringLiteral("Heat"));
        constexpr int levels = 31;
        constexpr int perRow = 16;
        const double pitch = width / perRow;
        const QString tag = QStringLiteral("heat");
        for (int level = 0; level < levels; ++level) {
            const double left = x + (level % perRow) * pitch;
            const double rowTop = top + (level / perRow) * 5.9;
            write(left, rowTop, pitch - 0.6, 2.3, QString::number(level), sheetFont(5.5),
                  Qt::AlignHCenter, 0, tag);
            box(left + (pitch - 0.6 - 3.0) / 2, rowTop + 2.5, 3.0, 3.0, Thin, tag);
        }
        top += 2 * 5.9 + 0.2;
        write(x, top, width, 3.4, dissipation, sheetFont(7.0));
        top += 3.6;
        return ticks(x, top, width, m_sheet.m_sinkCount, 5, 2.4, 2.85, 0.9,
                     QStringLiteral("heatsink"));
    }

    // Label and value rows.
    double figures(double x, double y, double width, const QString &title,
                   const QList<RecordSheet::Row> &rows)
    {
        constexpr double row = 3.6;
        double top = heading(x, y, width, title);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (i > 0)
                line(x, top, x + width, top, Thin, 150);
            const QFont face = sheetFont(7.0);
            const double valueWidth = textWidth(rows[i].value, face);
            write(x, top, width - valueWidth - 1.5, row, rows[i].label, face);
            write(x, top, width, row, rows[i].value, face, Qt::AlignRight);
            top += row;
        }
        return top;
    }

    double cost(double x, double y, double width)
    {
        const RecordSheet::Row &total = m_sheet.m_cost;
        constexpr double height = 10.0;
        frame(x, y, width, height);
        write(x + 1.5, y + 0.8, width - 3.0, 3.4, total.label.toUpper(), sheetFont(6.0));
        write(x + 1.5, y + 4.0, width - 3.0, 5.4, total.value, sheetFont(10.0, true),
              Qt::AlignRight);
        return y + height;
    }

    // The rows close up, down to a size still easily read, when the list
    // would run into the slot tables below `limit`.
    double items(double y, double limit)
    {
        const qsizetype count = m_sheet.m_items.size();
        double top =
            heading(m_left, y, Width, QStringLiteral("Installed items"),
                    count == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(count));
        struct Column {
            const char16_t *caption;
            double width;
            Qt::Alignment align;
        };
        // "#" first, then the cells of RecordSheet::Item.
        constexpr Column columns[] = {
            {u"#", 6.0, Qt::AlignRight},
            {u"Item", 46.0, Qt::AlignLeft},
            {u"Abbreviation", 28.0, Qt::AlignLeft},
            {u"Loc.", 9.0, Qt::AlignLeft},
            {u"Heat", 10.0, Qt::AlignRight},
            {u"Damage", 23.0, Qt::AlignRight},
            {u"Tons", 13.0, Qt::AlignRight},
            {u"Min", 11.0, Qt::AlignRight},
            {u"Short", 13.0, Qt::AlignRight},
            {u"Medium", 15.0, Qt::AlignRight},
            {u"Long", 12.0, Qt::AlignRight},
        };
        static_assert(std::size(columns) == RecordSheet::ItemColumns + 1);
        constexpr double pad = 1.2;
        constexpr std::size_t firstFigure = 4; // ammunition's boxes start under "Heat"
        constexpr double head = 4.0;
        constexpr double fullRow = 3.3;
        constexpr double closestRow = 2.7;

        double x = m_left;
        for (const Column &column : columns) {
            write(x + pad, top, column.width - 2 * pad, head, text(column.caption),
                  sheetFont(7.0, true), column.align);
            x += column.width;
        }
        top += head;
        line(m_left, top, m_right, top, Frame);

        double figureX = m_left;
        for (std::size_t c = 0; c < firstFigure; ++c)
            figureX += columns[c].width;
        // Ammunition's rows are as tall as their lines of boxes, which keep
        // their size; the plain rows share what is left.
        QList<double> ammunitionHeights(count, 0.0);
        double ammunitionHeight = 0.0;
        qsizetype plain = 0;
        for (qsizetype r = 0; r < count; ++r) {
            const RecordSheet::Item &item = m_sheet.m_items[r];
            if (item.ammunition < 0) {
                ++plain;
                continue;
            }
            const double boxesX = ammunitionBoxesX(figureX + pad, item.figure);
            const int perRow = tickRow(m_right - pad - boxesX);
            const int lines = std::max(1, (item.boxes + perRow - 1) / perRow);
            ammunitionHeights[r] = std::max(fullRow, lines * TickPitch + 1.2);
            ammunitionHeight += ammunitionHeights[r];
        }
        double row = fullRow;
        if (plain > 0)
            row = std::clamp((limit - top - ammunitionHeight) / double(plain), closestRow, fullRow);
        const double points = 6.0 + (row - closestRow) / (fullRow - closestRow);

        if (count == 0) {
            write(m_left + pad, top, Width, row, QStringLiteral("No items installed."),
                  sheetFont(7.0, false, true));
            top += row;
        }
        for (qsizetype r = 0; r < count; ++r) {
            const RecordSheet::Item &item = m_sheet.m_items[r];
            const QString tag = QStringLiteral("ammo:%1").arg(r + 1);
            // The ammunition's figure before its boxes; the lines of boxes
            // below the first make the row taller.
            const bool ammunition = item.ammunition >= 0;
            const double height = ammunition ? ammunitionHeights[r] : row;
            const double boxesX = ammunition ? ammunitionBoxesX(figureX + pad, item.figure) : 0;
            // Every other row is shaded so a line can be followed across.
            if (r % 2 == 1)
                shade(m_left, top, Width, height, 232);
            x = m_left;
            for (std::size_t c = 0; c < std::size(columns); ++c) {
                if (ammunition && c >= firstFigure)
                    break;
                const QString cell = c == 0 ? QString::number(r + 1) : item.cells[c - 1];
                write(x + pad, top, columns[c].width - 2 * pad, ammunition ? fullRow : row, cell,
                      sheetFont(points), columns[c].align);
                x += columns[c].width;
            }
            if (ammunition) {
                write(figureX + pad, top, boxesX - figureX - pad, fullRow, item.figure,
                      sheetFont(AmmunitionPoints, true), Qt::AlignLeft, 0, tag);
                ticks(boxesX, top + (fullRow - Tick) / 2, m_right - pad - boxesX, item.boxes, 10,
                      Tick, TickPitch, TickGroupGap, tag);
            }
            top += height;
        }
        line(m_left, top, m_right, top, Frame);
        return top;
    }

    // The figure keeps its size with the boxes it counts.
    static constexpr double AmmunitionPoints = 7.0;
    static double ammunitionBoxesX(double x, const QString &figure)
    {
        return x + textWidth(figure, sheetFont(AmmunitionPoints, true)) + 1.5;
    }

    // How many ammunition boxes a line of that width takes.
    static int tickRow(double width)
    {
        const double groupWidth = 10 * TickPitch + TickGroupGap;
        return 10 * std::max(1, int((width + TickGroupGap - (TickPitch - Tick)) / groupWidth));
    }

    // The weights as the window lists them, set as running text under the
    // items: they are the design's, not the game's.
    double weights(double y)
    {
        constexpr double row = 3.2;
        const QFont caption = sheetFont(6.5, true);
        const QFont face = sheetFont(6.5);
        double x = m_left + write(m_left, y, Width, row, QStringLiteral("Weights"), caption) + 2.5;
        for (const RecordSheet::Row &weight : m_sheet.m_weights) {
            const QString entry = weight.label + QStringLiteral(" ") + weight.value;
            const double width = textWidth(entry, face);
            if (x + width > m_right && x > m_left) {
                x = m_left + 12.0;
                y += row;
            }
            x += write(x, y, m_right - x, row, entry, face) + 3.0;
        }
        return y + row;
    }

    void notes(double y, double bottom)
    {
        const double top = heading(m_left, y, Width, QStringLiteral("Notes"));
        frame(m_left, top, Width, bottom - top, Thin);
    }

    // One location's lines, numbered within the location, each with a box to
    // tick when the slot is hit.
    double slotBlock(double x, double y, double width, const RecordSheet::SlotBlock &block)
    {
        constexpr double number = 4.0;
        const QString tag = QStringLiteral("crit:") + block.code;
        const double height = SlotTitle + SlotRow * double(block.entries.size());
        shade(x, y, width, SlotTitle, 225);
        write(x + 1.2, y, width - 2.4, SlotTitle,
              QStringLiteral("%1 (%2)").arg(block.name, block.code), sheetFont(6.5, true));
        double top = y + SlotTitle;
        line(x, top, x + width, top, Thin);
        const double textX = x + number + 1.0 + Tick + 1.0;
        for (qsizetype i = 0; i < block.entries.size(); ++i) {
            if (i > 0)
                line(x, top, x + width, top, Thin, 150);
            const RecordSheet::Slot &slot = block.entries[i];
            write(x, top, number - 0.6, SlotRow, QString::number(i + 1), sheetFont(5.5),
                  Qt::AlignRight);
            box(x + number + 0.6, top + (SlotRow - Tick) / 2, Tick, Tick, Thin, tag);
            const double room = x + width - 1.0 - textX;
            if (slot.free)
                write(textX, top, room, SlotRow, QStringLiteral("(free)"),
                      sheetFont(6.0, false, true), Qt::AlignLeft, 90, tag);
            else
                write(textX, top, room, SlotRow, slot.content, sheetFont(6.0, !slot.fixed),
                      Qt::AlignLeft, 0, tag);
            top += SlotRow;
        }
        line(x + number, y + SlotTitle, x + number, top, Thin);
        frame(x, y, width, height);
        return top;
    }

    void criticalSlots(double y)
    {
        const double top = heading(m_left, y, Width, QStringLiteral("Critical slots"),
                                   QStringLiteral("fixed components in plain, items in bold"));
        constexpr double gap = 2.5;
        constexpr double width = (Width - 4 * gap) / 5;
        // Body order across the page, the legs under the torsos they hang from.
        const QList<int> stacks[] = {{7}, {3, 5}, {1, 2}, {4, 6}, {8}};
        double x = m_left;
        for (const auto &stack : stacks) {
            double below = top;
            for (const int location : stack)
                below =
                    slotBlock(x, below, width, m_sheet.m_slots[std::size_t(location - 1)]) + 1.6;
            x += width + gap;
        }
    }

    // A design may carry 32 items, and a long list with several bins of
    // ammunition outgrows the page even with its rows closed up. The sheet
    // is then drawn smaller as a whole, centred, so that it still keeps to
    // its margins and every design keeps one page.
    void fitAboveFooter()
    {
        const double limit = m_bottom - 5.0;
        double bottom = Top;
        for (const SheetItem &item : std::as_const(m_items))
            bottom = std::max(bottom, item.rect.normalized().bottom());
        if (bottom <= limit)
            return;
        const double scale = (limit - Top) / (bottom - Top);
        const double left = m_left + Width * (1.0 - scale) / 2.0;
        const auto map = [&](const QPointF &mm) {
            return QPointF(left + (mm.x() - m_left) * scale, Top + (mm.y() - Top) * scale);
        };
        for (SheetItem &item : m_items) {
            item.rect = QRectF(map(item.rect.topLeft()), map(item.rect.bottomRight()));
            item.origin = map(item.origin);
            item.points *= scale;
            item.weight *= scale;
        }
    }

    void footer()
    {
        line(m_left, m_bottom - 4.0, m_right, m_bottom - 4.0, Thin);
        const QString note = QStringLiteral(
            "Armor and internal structure in points, one circle each; weights in tons.");
        const double noteWidth = write(m_left, m_bottom - 3.6, Width, 3.6, note, sheetFont(6.5));
        write(m_left + noteWidth + 3.0, m_bottom - 3.6, Width - noteWidth - 3.0, 3.6,
              m_sheet.m_name, sheetFont(6.5), Qt::AlignRight);
    }

    const RecordSheet &m_sheet;
    const QSizeF m_size;
    const double m_left;
    const double m_right;
    const double m_bottom;
    QList<SheetItem> m_items;
};

SheetPaper defaultSheetPaper(const QLocale &locale)
{
    return locale.measurementSystem() == QLocale::ImperialUSSystem ? SheetPaper::Letter
                                                                   : SheetPaper::A4;
}

QPageSize sheetPageSize(SheetPaper paper)
{
    return QPageSize(paper == SheetPaper::Letter ? QPageSize::Letter : QPageSize::A4);
}

QList<SheetItem> RecordSheet::layout(SheetPaper paper) const
{
    return SheetLayout(*this, paper).build();
}

void RecordSheet::paint(QPainter &painter, SheetPaper paper) const
{
    // The painter's device says how many dots a millimetre is, so the same
    // list serves the PDF and any preview.
    const double dotsPerMm = painter.device()->logicalDpiX() / 25.4;
    const auto dots = [dotsPerMm](const QPointF &mm) { return mm * dotsPerMm; };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const SheetItem &item : layout(paper)) {
        const QColor grey(item.grey, item.grey, item.grey);
        const QRectF rect(dots(item.rect.topLeft()), dots(item.rect.bottomRight()));
        switch (item.kind) {
        case SheetItem::Kind::Text:
            painter.setFont(sheetFont(item.points, item.bold, item.italic));
            painter.setPen(grey);
            painter.drawText(dots(item.origin), item.text);
            break;
        case SheetItem::Kind::Line:
            painter.setPen(QPen(grey, item.weight * dotsPerMm, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(rect.topLeft(), rect.bottomRight());
            break;
        case SheetItem::Kind::Box:
        case SheetItem::Kind::Circle:
            if (item.weight > 0)
                painter.setPen(QPen(grey, item.weight * dotsPerMm, Qt::SolidLine, Qt::SquareCap,
                                    Qt::MiterJoin));
            else
                painter.setPen(Qt::NoPen);
            painter.setBrush(item.fill >= 0 ? QBrush(QColor(item.fill, item.fill, item.fill))
                                            : QBrush(Qt::NoBrush));
            if (item.kind == SheetItem::Kind::Circle)
                painter.drawEllipse(rect);
            else
                painter.drawRect(rect);
            break;
        }
    }
    painter.restore();
}

void RecordSheet::writePdf(QIODevice &device, const QList<RecordSheet> &sheets, SheetPaper paper)
{
    QPdfWriter writer(&device);
    writer.setPageSize(sheetPageSize(paper));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(1200);
    writer.setTitle(sheets.size() == 1 ? sheets.first().m_name : QStringLiteral("Record sheets"));
    writer.setCreator(applicationTitle());
    QPainter painter;
    if (!painter.begin(&writer))
        throw StoreError(QStringLiteral("Cannot start the record sheet's PDF"));
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        if (i > 0)
            writer.newPage();
        sheets[i].paint(painter, paper);
    }
    painter.end();
}

void RecordSheet::save(const QString &path, const QList<RecordSheet> &sheets, SheetPaper paper)
{
    const auto failure = [&path](const QString &reason) {
        return StoreError(QStringLiteral("Cannot write the record sheet %1: %2").arg(path, reason));
    };
    if (const QString refused = fileWriteRefusal(path); !refused.isNull())
        throw failure(refused);
    // The pages are made in memory and written in one checked write:
    // QPdfWriter ignores what its device's write() returns, so a short write
    // straight into the file would go unnoticed.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    writePdf(pdf, sheets, paper);
    QString reason;
    if (!writeFileSafely(path, pdf.data(), &reason))
        throw failure(reason);
}
