#include "ui/sheet/RecordSheet.h"

#include "model/ArmorRules.h"
#include "model/CriticalSlots.h"
#include "model/DesignRecord.h"
#include "model/EquipmentCatalog.h"
#include "model/Locations.h"
#include "model/NumberFormat.h"
#include "model/ProgramIdentity.h"
#include "model/Summary.h"
#include "model/WeaponList.h"
#include "store/SafeFile.h"
#include "store/StoreError.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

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
                         const EquipmentCatalog &catalog)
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
    m_cost = {QStringLiteral("Cost total"), label(summary, "lblCostTotal")};

    // The grid shows the abbreviation, which is also what the slots show; the
    // sheet names the item in full beside it. Tons get two decimals, so the
    // column lines up on the decimal point.
    for (int row = 0; row < weapons.count(); ++row) {
        const auto cell = [&](WeaponList::Column column) {
            return weapons.cell(row, column).trimmed();
        };
        QString name = catalog.EquipmentName(cell(WeaponList::Code));
        if (name.isEmpty())
            name = cell(WeaponList::Name);
        m_items.append({name, cell(WeaponList::Name), cell(WeaponList::Pos), cell(WeaponList::Heat),
                        cell(WeaponList::Damage),
                        formatWeight(weapons.cellFloat(row, WeaponList::Tons), weapons.locale()),
                        cell(WeaponList::Mn), cell(WeaponList::S), cell(WeaponList::M),
                        cell(WeaponList::L)});
    }

    for (int location = FirstSlotLocation; location <= LastSlotLocation; ++location) {
        SlotBlock &block = m_slots[std::size_t(location - 1)];
        block.code = LocationCode(location);
        block.name = LocationName(location);
        const SlotSpan span = SlotRange(location);
        for (int index = span.first; index <= span.last; ++index)
            block.entries.append({criticals.slot(index).content, criticals.isFree(index)});
    }
}

// The page is laid out in millimetres from its top-left corner; the painter's
// device says how many dots a millimetre is, so the same drawing serves the
// PDF and any preview.
class SheetPainter {
public:
    SheetPainter(const RecordSheet &sheet, QPainter &painter, SheetPaper paper)
        : m_sheet(sheet), m_painter(painter), m_paper(paper),
          m_dotsPerMm(painter.device()->logicalDpiX() / 25.4)
    {
    }

    void paint()
    {
        m_painter.save();
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setRenderHint(QPainter::TextAntialiasing);
        double y = header(Top);
        y = identity(y);
        const double armorEnd = armor(Left, y);
        const double weightsEnd = figures(Left + DiagramWidth + ColumnGap, y, WeightsWidth,
                                          QStringLiteral("Weight"), m_sheet.m_weights, 2);
        const double combatEnd = figures(Right - CombatWidth, y, CombatWidth,
                                         QStringLiteral("Combat and cost"), m_sheet.m_combat, 0);
        const double costEnd = cost(Right - CombatWidth, combatEnd + 1.5, CombatWidth);
        y = items(std::max({armorEnd, weightsEnd, costEnd}) + SectionGap);
        criticalSlots(y + SectionGap);
        footer();
        m_painter.restore();
    }

private:
    // A4 with 12 mm at the sides and 10 mm at the top and bottom.
    static constexpr double PageHeight = 297.0;
    static constexpr double Left = 12.0;
    static constexpr double Right = 198.0;
    static constexpr double Width = Right - Left;
    static constexpr double Top = 10.0;
    static constexpr double Bottom = PageHeight - 10.0;
    static constexpr double SectionGap = 2.8;
    static constexpr double ColumnGap = 4.0;
    static constexpr double DiagramWidth = 97.0;
    static constexpr double WeightsWidth = 41.0;
    static constexpr double CombatWidth = Width - DiagramWidth - WeightsWidth - 2 * ColumnGap;

    // Line weights: frames, rules under headings, the lines between cells.
    static constexpr double Frame = 0.35;
    static constexpr double Thin = 0.15;

    static QFont font(double points, bool bold = false, bool italic = false)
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

    double dots(double mm) const { return mm * m_dotsPerMm; }
    QRectF rect(double x, double y, double w, double h) const
    {
        return {dots(x), dots(y), dots(w), dots(h)};
    }

    // Text on one line of a box of the given height, its capitals centred
    // upright in it, cut with an ellipsis where it would run out of the box.
    void write(double x, double top, double width, double height, const QString &value,
               const QFont &font, Qt::Alignment align = Qt::AlignLeft,
               const QColor &colour = Qt::black)
    {
        m_painter.setFont(font);
        m_painter.setPen(colour);
        const QFontMetricsF metrics(font, m_painter.device());
        const QString shown = metrics.elidedText(value, Qt::ElideRight, dots(width));
        const double advance = metrics.horizontalAdvance(shown);
        double left = dots(x);
        if (align & Qt::AlignRight)
            left = dots(x + width) - advance;
        else if (align & Qt::AlignHCenter)
            left = dots(x) + (dots(width) - advance) / 2;
        const double baseline = dots(top) + (dots(height) + metrics.capHeight()) / 2;
        m_painter.drawText(QPointF(left, baseline), shown);
    }

    void line(double x1, double y1, double x2, double y2, double weight,
              const QColor &colour = Qt::black)
    {
        m_painter.setPen(QPen(colour, dots(weight), Qt::SolidLine, Qt::FlatCap));
        m_painter.drawLine(QPointF(dots(x1), dots(y1)), QPointF(dots(x2), dots(y2)));
    }

    void frame(double x, double y, double w, double h, double weight = Frame)
    {
        m_painter.setPen(
            QPen(Qt::black, dots(weight), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(rect(x, y, w, h));
    }

    void shade(double x, double y, double w, double h, int grey)
    {
        m_painter.fillRect(rect(x, y, w, h), QColor(grey, grey, grey));
    }

    // A section's title over a rule; returns where its content starts.
    double heading(double x, double y, double width, const QString &title,
                   const QString &aside = {})
    {
        write(x, y, width, 3.6, title.toUpper(), font(8.0, true));
        if (!aside.isEmpty())
            write(x, y, width, 3.6, aside, font(7.0), Qt::AlignRight);
        line(x, y + 4.2, x + width, y + 4.2, Frame);
        return y + 5.3;
    }

    double header(double y)
    {
        write(Left, y, Width, 3.5, QStringLiteral("RECORD SHEET"), font(7.0, true));
        write(Left, y, Width, 3.5, applicationTitle(), font(7.0), Qt::AlignRight);
        write(Left, y + 3.8, Width, 8.5, m_sheet.m_name, font(18.0, true));
        line(Left, y + 13.6, Right, y + 13.6, 0.6);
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
        double x = Left;
        for (const auto &cell : cells) {
            if (x > Left)
                line(x, y, x, y + height, Thin);
            write(x + 1.5, y + 1.0, cell.width - 3.0, 3.2, text(cell.caption).toUpper(), font(6.0));
            write(x + 1.5, y + 4.4, cell.width - 3.0, 5.6, cell.value, font(10.0, true));
            x += cell.width;
        }
        frame(Left, y, Width, height);
        write(Left, y + height + 0.8, Width, 3.6, m_sheet.m_options, font(7.0));
        return y + height + 5.6;
    }

    // A location's box: its name over label and value rows.
    void locationBox(double x, double y, const RecordSheet::Location &location)
    {
        constexpr double width = BoxWidth;
        constexpr double title = 4.2;
        constexpr double row = 4.3;
        QList<std::pair<QString, int>> rows{{QStringLiteral("Armor"), location.armor.front}};
        if (location.armor.hasRear)
            rows.append({QStringLiteral("Rear"), location.armor.rear});
        rows.append({QStringLiteral("Internal"), location.structure});
        const double height = title + row * double(rows.size()) + 0.6;
        shade(x, y, width, title, 225);
        write(x + 0.8, y, width - 1.6, title, location.name, font(6.5, true), Qt::AlignHCenter);
        line(x, y + title, x + width, y + title, Thin);
        double top = y + title + 0.3;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // Structure is what is left when the armour is gone: set apart by a rule.
            if (i == rows.size() - 1)
                line(x + 1.0, top, x + width - 1.0, top, Thin);
            write(x + 1.2, top, width - 2.4, row, rows[i].first, font(6.5));
            write(x + 1.2, top, width - 2.4, row, QString::number(rows[i].second),
                  font(9.0, i < rows.size() - 1), Qt::AlignRight);
            top += row;
        }
        frame(x, y, width, height);
    }

    static constexpr double BoxWidth = 18.6;
    static constexpr double BoxStep = (DiagramWidth - BoxWidth) / 4;

    // The locations where they sit on the body, seen from the front: the left
    // arm and torso on the sheet's left, as the Criticals window draws the body.
    double armor(double x, double y)
    {
        const double top = heading(x, y, DiagramWidth, QStringLiteral("Armor and structure"));
        const auto column = [x](int index) { return x + BoxStep * index; };
        const auto &at = m_sheet.m_locations;
        locationBox(column(2), top, at[0]); // head
        const double torso = top + 15.0;
        locationBox(column(2), torso, at[1]);       // centre torso
        locationBox(column(1), torso, at[2]);       // left torso
        locationBox(column(3), torso, at[3]);       // right torso
        locationBox(column(0), torso + 2.5, at[4]); // left arm
        locationBox(column(4), torso + 2.5, at[5]); // right arm
        const double legs = torso + 19.6;
        locationBox(column(1), legs, at[6]);
        locationBox(column(3), legs, at[7]);
        const double end = legs + 14.6;
        write(x, end + 1.0, DiagramWidth, 3.6, m_sheet.m_armorTotal, font(7.5), Qt::AlignHCenter);
        return end + 4.6;
    }

    // Label and value rows; the last `totals` of them are set in bold under a rule.
    double figures(double x, double y, double width, const QString &title,
                   const QList<RecordSheet::Row> &rows, qsizetype totals)
    {
        const qsizetype ruledBefore = totals > 0 ? rows.size() - totals : -1;
        constexpr double row = 4.0;
        double top = heading(x, y, width, title);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const bool total = ruledBefore >= 0 && i >= ruledBefore;
            if (i == ruledBefore)
                line(x, top, x + width, top, Frame);
            else if (i > 0)
                line(x, top, x + width, top, Thin, QColor(150, 150, 150));
            const QFont face = font(7.5, total);
            const QFontMetricsF metrics(face, m_painter.device());
            const double valueWidth = metrics.horizontalAdvance(rows[i].value) / m_dotsPerMm;
            write(x, top, width - valueWidth - 1.5, row, rows[i].label, face);
            write(x, top, width, row, rows[i].value, face, Qt::AlignRight);
            top += row;
        }
        return top;
    }

    // The cost total on a line of its own: currency texts can be long.
    double cost(double x, double y, double width)
    {
        const RecordSheet::Row &total = m_sheet.m_cost;
        constexpr double height = 10.0;
        frame(x, y, width, height);
        write(x + 1.5, y + 0.8, width - 3.0, 3.4, total.label.toUpper(), font(6.0));
        write(x + 1.5, y + 4.0, width - 3.0, 5.4, total.value, font(10.0, true), Qt::AlignRight);
        return y + height;
    }

    // Room is planned for 32 rows, the most a design stores (and the window
    // lets the list grow to).
    double items(double y)
    {
        const qsizetype count = m_sheet.m_items.size();
        double top =
            heading(Left, y, Width, QStringLiteral("Installed items"),
                    count == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(count));
        struct Column {
            const char16_t *caption;
            double width;
            Qt::Alignment align;
        };
        // "#" first, then the cells of RecordSheet::m_items.
        constexpr Column columns[] = {
            {u"#", 7.0, Qt::AlignRight},
            {u"Item", 49.0, Qt::AlignLeft},
            {u"Abbreviation", 29.0, Qt::AlignLeft},
            {u"Loc.", 10.0, Qt::AlignLeft},
            {u"Heat", 10.0, Qt::AlignRight},
            {u"Damage", 16.0, Qt::AlignRight},
            {u"Tons", 13.0, Qt::AlignRight},
            {u"Min", 11.0, Qt::AlignRight},
            {u"Short", 13.0, Qt::AlignRight},
            {u"Medium", 16.0, Qt::AlignRight},
            {u"Long", 12.0, Qt::AlignRight},
        };
        static_assert(std::size(columns) == RecordSheet::ItemColumns + 1);
        constexpr double pad = 1.5;
        constexpr std::size_t firstRange = 7;
        constexpr double group = 3.4;
        constexpr double head = 4.4;
        constexpr double row = 3.4;

        // The four ranges under one caption.
        double rangeX = Left;
        for (std::size_t c = 0; c < firstRange; ++c)
            rangeX += columns[c].width;
        write(rangeX, top, Right - rangeX, group, QStringLiteral("Range"), font(7.0, true),
              Qt::AlignHCenter);
        line(rangeX + pad, top + group, Right - 0.5, top + group, Thin);
        top += group;

        double x = Left;
        for (const Column &column : columns) {
            write(x + pad, top, column.width - 2 * pad, head, text(column.caption), font(7.0, true),
                  column.align);
            x += column.width;
        }
        top += head;
        line(Left, top, Right, top, Frame);

        if (count == 0) {
            write(Left + pad, top, Width, row, QStringLiteral("No items installed."),
                  font(7.5, false, true));
            top += row;
        }
        for (qsizetype r = 0; r < count; ++r) {
            // Every other row is shaded so a line can be followed across.
            if (r % 2 == 1)
                shade(Left, top, Width, row, 232);
            x = Left;
            for (std::size_t c = 0; c < std::size(columns); ++c) {
                const QString cell = c == 0 ? QString::number(r + 1) : m_sheet.m_items[r][c - 1];
                write(x + pad, top, columns[c].width - 2 * pad, row, cell, font(7.5),
                      columns[c].align);
                x += columns[c].width;
            }
            top += row;
        }
        line(Left, top, Right, top, Frame);
        return top;
    }

    // One location's slots, numbered within the location.
    double slotBlock(double x, double y, double width, const RecordSheet::SlotBlock &block)
    {
        constexpr double title = 3.8;
        constexpr double row = 3.4;
        constexpr double number = 4.6;
        const double height = title + row * double(block.entries.size());
        shade(x, y, width, title, 225);
        write(x + 1.2, y, width - 2.4, title, QStringLiteral("%1 (%2)").arg(block.name, block.code),
              font(7.0, true));
        double top = y + title;
        line(x, top, x + width, top, Thin);
        for (qsizetype i = 0; i < block.entries.size(); ++i) {
            if (i > 0)
                line(x, top, x + width, top, Thin, QColor(150, 150, 150));
            const RecordSheet::Slot &slot = block.entries[i];
            write(x, top, number - 0.8, row, QString::number(i + 1), font(6.5), Qt::AlignRight);
            if (slot.free)
                write(x + number + 1.0, top, width - number - 2.0, row, QStringLiteral("(free)"),
                      font(7.0, false, true), Qt::AlignLeft, QColor(70, 70, 70));
            else
                write(x + number + 1.0, top, width - number - 2.0, row, slot.content, font(7.0));
            top += row;
        }
        line(x + number, y + title, x + number, top, Thin);
        frame(x, y, width, height);
        return top;
    }

    double criticalSlots(double y)
    {
        const double top = heading(Left, y, Width, QStringLiteral("Critical slots"));
        constexpr double gap = 3.0;
        constexpr double width = (Width - 4 * gap) / 5;
        // Body order across the page; the small locations share the middle column.
        const QList<int> stacks[] = {{7}, {3}, {1, 2, 5, 6}, {4}, {8}};
        double end = top;
        double x = Left;
        for (const auto &stack : stacks) {
            double below = top;
            for (const int location : stack)
                below =
                    slotBlock(x, below, width, m_sheet.m_slots[std::size_t(location - 1)]) + 1.6;
            end = std::max(end, below);
            x += width + gap;
        }
        return end;
    }

    void footer()
    {
        line(Left, Bottom - 4.0, Right, Bottom - 4.0, Thin);
        write(Left, Bottom - 3.6, Width, 3.6,
              QStringLiteral("Armor and internal structure in points, weights in tons."),
              font(6.5));
        write(Left, Bottom - 3.6, Width, 3.6, m_sheet.m_name, font(6.5), Qt::AlignRight);
    }

    const RecordSheet &m_sheet;
    QPainter &m_painter;
    SheetPaper m_paper;
    double m_dotsPerMm;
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

void RecordSheet::paint(QPainter &painter, SheetPaper paper) const
{
    SheetPainter(*this, painter, paper).paint();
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
