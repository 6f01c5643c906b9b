/*
 * Checks the printed record sheet through the list of SheetItem that RecordSheet::layout()
 * returns, with positions in millimetres, instead of through drawn pixels. fullyArmoured() turns a
 * tonnage and a list of items into a design, sheetOf() passes it through a DesignLoader into a
 * RecordSheet, and small helpers pick items from the page by tag, kind or text. The tests then
 * count, pair and measure those items. The slot table test also saves a PDF and reads it back with
 * the external program pdftotext, which must be installed for it to pass. The fixtures are built
 * once and shared, so they are handed out const.
 */
#include "model/ArmorRules.h"
#include "model/CriticalSlots.h"
#include "model/DesignFields.h"
#include "model/DesignLoad.h"
#include "model/DesignRecord.h"
#include "model/EquipmentCatalog.h"
#include "model/Locations.h"
#include "ui/sheet/RecordSheet.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Invented equipment: a beam weapon, a fed weapon, its ammunition with a
// figure large enough to wrap over several lines and a bin with a figure too
// large for a box a shot, and a piece of equipment.
EquipmentCatalog catalog()
{
    EquipmentCatalog items;
    const auto add = [&items](const char16_t *code, const char16_t *abbrev, const char16_t *name,
                              const char16_t *kind, bool beam, int ammo, int damage, int heat,
                              float weight, int crits, int cost) {
        EquipmentItem item;
        item.code = QString::fromUtf16(code);
        item.abbrev = QString::fromUtf16(abbrev);
        item.name = QString::fromUtf16(name);
        item.kind = QString::fromUtf16(kind);
        item.beamWeapon = beam;
        item.ammo = ammo;
        item.damageToTarget = damage;
        item.heatToUser = heat;
        item.weight = weight;
        item.crits = crits;
        // All items share the ranges 3, 6 and 9; no test here tells items apart by range.
        item.rangeS = 3;
        item.rangeM = 6;
        item.rangeL = 9;
        item.cost = cost;
        items.add(item);
    };
    add(u"GLW", u"Glow Lance", u"Glow Lance, Medium", u"Weapon", true, 0, 5, 3, 1.0f, 1, 40000);
    // The weapon's own damage is 0 because its shells carry it. With a bin aboard the page must
    // show a figure worked out from both, and without one a note in its place.
    add(u"HMR", u"Hammer 15", u"Hammer Cannon, 15 Shells", u"Weapon", false, 15, 0, 4, 9.0f, 6,
        210000);
    // 150 shots get a box each, while the 1000 of the next item are expected as 200 boxes of 5.
    add(u"A-HMR", u"Ammo Hammer", u"Hammer Shells", u"Ammo", false, 150, 2, 0, 1.0f, 1, 9000);
    add(u"A-HMRX", u"Ammo Hammer X", u"Hammer Shells, Crate", u"Ammo", false, 1000, 2, 0, 1.0f, 1,
        50000);
    add(u"BCN", u"Beacon", u"Homing Beacon", u"Equipment", false, 0, 0, 0, 0.5f, 1, 12000);
    return items;
}

struct Fixture {
    MemoryRecord design;
    EquipmentCatalog items = catalog();
};

// A design of that tonnage with every location's armour at its cap (a
// quarter of a torso's at the back), the items given by code and location.
Fixture fullyArmoured(int tonnage, int sinks, bool doubleSinks,
                      const QList<std::pair<const char16_t *, int>> &mounts,
                      const QList<std::pair<QString, QVariant>> &fields = {})
{
    // The order of the steps counts. Defaults go in first, then the tonnage and sinks, then the
    // caller's fields, which may override either; ApplyTonnage() runs on the result, and the
    // armour caps are read from the design after that.
    Fixture fixture;
    MemoryRecord &design = fixture.design;
    for (const auto &[field, value] : newDesignDefaults())
        design.setValue(field, value);
    design.setText(Field::Name, u"Fixture %1"_s.arg(tonnage));
    design.setInteger(Field::MaxTonnage, tonnage);
    design.setInteger(Field::HS, sinks);
    design.setLogical(Field::DHS, doubleSinks);
    for (const auto &[field, value] : fields)
        design.setValue(field, value);
    ApplyTonnage(design);
    for (int location = FirstSlotLocation; location <= LastSlotLocation; ++location) {
        const QString code = LocationCode(location);
        const int cap = locationArmor(design, location).cap;
        // rearLocation() gives 0 for a location without a back, which then takes the whole cap in
        // front. Otherwise the front gets what the division leaves: a cap of 30 splits into 7
        // behind and 23 in front, so rounding loses no point and the total stays at the maximum.
        const int rear = rearLocation(location) != 0 ? cap / 4 : 0;
        design.setInteger(armorField(code), cap - rear);
        if (rear != 0)
            design.setInteger(armorField(LocationCode(rearLocation(location))), rear);
    }
    // Weapon fields count from 1, so mounts[0] fills the first. The same number returns in the
    // page's tags: the second mount, if it is a bin, is tagged "ammo:2".
    for (qsizetype i = 0; i < mounts.size(); ++i) {
        design.setText(weaponField(int(i) + 1), QString::fromUtf16(mounts[i].first));
        design.setInteger(weaponPosField(int(i) + 1), mounts[i].second);
    }
    return fixture;
}

// Location numbers as the mounts take them. The rows of slotTablesListEveryLineWithABox_data() use
// the same numbering, where 2 is the centre torso and 7 and 8 are the arms.
constexpr int LT = 3, RT = 4, LA = 7, RA = 8, CT = 2;
constexpr int ListLength = 20;

// 20 t: a fed weapon without its ammunition, so it has no damage to show.
const Fixture &light()
{
    // A local static is built on the first call and keeps its address until the program ends. The
    // data tables rely on that, since they store pointers to the fixtures and the tests follow
    // them later.
    static const Fixture fixture = fullyArmoured(20, 10, false, {{u"GLW", RA}, {u"HMR", LT}});
    return fixture;
}

// 100 t: double sinks, two bins of ammunition, a few modifiers and the left
// arm's lower arm and hand.
const Fixture &heavy()
{
    // Several tests depend on these entries and their order. The bins must stay second and third
    // to be "ammo:2" and "ammo:3", the lances in the arms and centre torso are the last lines of
    // those slot tables, and the three modifiers are looked for in the pilot block.
    static const Fixture fixture = fullyArmoured(100, 16, true,
                                                 {{u"HMR", RT},
                                                  {u"A-HMR", RT},
                                                  {u"A-HMRX", LT},
                                                  {u"GLW", LA},
                                                  {u"GLW", RA},
                                                  {u"GLW", CT},
                                                  {u"BCN", LT}},
                                                 {{Field::ModToHit, -1},
                                                  {Field::ModHeat, 2},
                                                  {Field::ModRepairCost, 1},
                                                  {Field::LowerArmLeft, true},
                                                  {Field::HandLeft, true}});
    return fixture;
}

// 100 t with twenty items: at full height their rows would push the slot
// tables off the shorter Letter page, so they must close up.
const Fixture &longList()
{
    static const Fixture fixture = [] {
        QList<std::pair<const char16_t *, int>> mounts;
        // Every fifth item is a beacon, which gives 4 beacons and 16 lances. The location runs
        // from 1 to 8 and starts over, so the first four locations hold three items and the others
        // two.
        for (int i = 0; i < ListLength; ++i)
            mounts.append({i % 5 == 4 ? u"BCN" : u"GLW", 1 + i % 8});
        return fullyArmoured(100, 20, false, mounts);
    }();
    return fixture;
}

// 100 t with the most items a design takes, six of them bins of
// ammunition: no closing up of rows makes that fit, the sheet must shrink.
const Fixture &fullList()
{
    static const Fixture fixture = [] {
        // The six bins come first and so land in locations 1 to 6, one in each. At 150 shots a bin
        // that is 900 shots to tick off beside the rows of the list.
        QList<std::pair<const char16_t *, int>> mounts;
        for (int i = 0; i < WeaponSlotCount; ++i)
            mounts.append({i < 6 ? u"A-HMR" : u"GLW", 1 + i % 8});
        return fullyArmoured(100, 20, false, mounts);
    }();
    return fixture;
}

// The default C locale writes numbers without a grouping separator, and the ammunition test counts
// on it when it expects "1000, 5 a box". The loader ends with this function, so the returned sheet
// must not depend on it.
RecordSheet sheetOf(const Fixture &fixture, const QLocale &locale = QLocale::c())
{
    DesignLoader loader(fixture.items, locale);
    const LoadedDesign &loaded = loader.load(fixture.design);
    return RecordSheet(fixture.design, loaded.weapons, loaded.criticals, loaded.summary,
                       fixture.items, locale);
}

// Keeps the order of the page. Callers depend on this when they compare a table line by line, pair
// numbers with boxes by index, or take the first and last box of a bin.
QList<SheetItem> itemsTagged(const QList<SheetItem> &page, const QString &tag, SheetItem::Kind kind)
{
    QList<SheetItem> found;
    for (const SheetItem &item : page)
        if (item.tag == tag && item.kind == kind)
            found.append(item);
    return found;
}

QStringList textsTagged(const QList<SheetItem> &page, const QString &tag)
{
    QStringList texts;
    for (const SheetItem &item : itemsTagged(page, tag, SheetItem::Kind::Text))
        texts.append(item.text);
    return texts;
}

// A text of the page that is no tick mark's number (the heat scale has a "30").
bool pageHasText(const QList<SheetItem> &page, const QString &text)
{
    return std::any_of(page.begin(), page.end(), [&text](const SheetItem &item) {
        return item.kind == SheetItem::Kind::Text && item.tag.isEmpty() && item.text == text;
    });
}

// The texts on the baseline of every text reading label, to its right.
QStringList besides(const QList<SheetItem> &page, const QString &label)
{
    // A label that occurs several times adds the texts to the right of each occurrence, so the
    // result can hold more than the value sought. Callers should look with contains() instead of
    // expecting a single entry.
    QStringList found;
    for (const SheetItem &item : page) {
        if (item.kind != SheetItem::Kind::Text || item.text != label)
            continue;
        for (const SheetItem &other : page)
            if (other.kind == SheetItem::Kind::Text && &other != &item &&
                std::abs(other.origin.y() - item.origin.y()) < 0.01 &&
                other.origin.x() > item.origin.x())
                found.append(other.text);
    }
    return found;
}

// Overlapping by more than a hair: marks that touch at an edge are apart.
bool overlap(const QRectF &a, const QRectF &b)
{
    // normalized() turns a rectangle with a negative width or height the right way round, without
    // which the intersection would mislead. Both sides of the common area must exceed 0.02 mm: a
    // shared strip 0.01 wide and 5 high still counts as apart.
    const QRectF common = a.normalized().intersected(b.normalized());
    return common.width() > 0.02 && common.height() > 0.02;
}

QString describe(const SheetItem &item)
{
    return u"%1 '%2' at %3,%4 %5x%6"_s.arg(item.tag, item.text)
        .arg(item.rect.x(), 0, 'f', 1)
        .arg(item.rect.y(), 0, 'f', 1)
        .arg(item.rect.width(), 0, 'f', 1)
        .arg(item.rect.height(), 0, 'f', 1);
}

// The text of the PDF as a printer gets it, every run of white space one blank.
QString pdfText(const RecordSheet &sheet, SheetPaper paper)
{
    // The folder and the PDF in it are removed when this goes out of scope, so the text has to be
    // extracted before the function returns.
    QTemporaryDir folder;
    const QString path = folder.filePath(u"sheet.pdf"_s);
    sheet.save(path, paper);
    QProcess extract;
    // "-layout" keeps texts that stand side by side on one line, and the final "-" sends the
    // result to standard output, where it is read below.
    extract.start(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
    // If the program cannot be started, waitForFinished() returns false as well. The caller then
    // gets an empty string, and its search for a line fails rather than being skipped.
    if (!extract.waitForFinished(30000) || extract.exitCode() != 0)
        return QString();
    return QString::fromUtf8(extract.readAllStandardOutput()).simplified();
}

} // namespace

// The tables carry a pointer, so the rows share one fixture instead of copying a design and its
// catalogue.
Q_DECLARE_METATYPE(const Fixture *)
Q_DECLARE_METATYPE(SheetPaper)

class tst_RecordSheet : public QObject {
    Q_OBJECT

private slots:
    void armorAndStructureAreACirclePerPoint_data();
    void armorAndStructureAreACirclePerPoint();
    void slotTablesListEveryLineWithABox_data();
    void slotTablesListEveryLineWithABox();
    void costIsInCBillsWithTheLocalesGrouping_data();
    void costIsInCBillsWithTheLocalesGrouping();
    void pageKeepsItsMarginsAndNothingOverlaps_data();
    void pageKeepsItsMarginsAndNothingOverlaps();
    void heatScaleAndABoxPerHeatSink_data();
    void heatScaleAndABoxPerHeatSink();
    void ammunitionIsTickedOffAndFedWeaponsSaySo();
    void pilotHasNameHitsAndTheModifiersThatAreSet();
};

void tst_RecordSheet::armorAndStructureAreACirclePerPoint_data()
{
    QTest::addColumn<const Fixture *>("fixture");
    QTest::newRow("20 t") << &light();
    QTest::newRow("100 t") << &heavy();
}

void tst_RecordSheet::armorAndStructureAreACirclePerPoint()
{
    QFETCH(const Fixture *, fixture);
    const QList<SheetItem> page = sheetOf(*fixture).layout();
    qsizetype expected = 0;
    for (int location = FirstSlotLocation; location <= LastSlotLocation; ++location) {
        const QString code = LocationCode(location);
        const LocationArmor armor = locationArmor(fixture->design, location);
        const int structure = fixture->design.integer(internalField(code));
        // Without this, a design whose structure was never filled in would pass, as zero circles
        // would match zero points.
        QVERIFY(structure > 0);
        QCOMPARE(itemsTagged(page, u"armor:"_s + code, SheetItem::Kind::Circle).size(),
                 armor.front);
        // Rear armour is tagged with the code of the front location, not with that of
        // rearLocation().
        QCOMPARE(itemsTagged(page, u"rear:"_s + code, SheetItem::Kind::Circle).size(), armor.rear);
        QCOMPARE(itemsTagged(page, u"structure:"_s + code, SheetItem::Kind::Circle).size(),
                 structure);
        expected += armor.points() + structure;
    }
    // Confirms that the fixture carries the most armour its tonnage allows, so the counts above
    // were made on the fullest diagram for that weight.
    QCOMPARE(TotalArmor(fixture->design), MaxTotalArmor(fixture->design));
    // No other circles, and every one big enough to tick with a pen.
    qsizetype circles = 0;
    for (const SheetItem &item : page) {
        if (item.kind != SheetItem::Kind::Circle)
            continue;
        ++circles;
        QVERIFY2(item.rect.width() >= 1.6 && item.rect.height() >= 1.6, qPrintable(describe(item)));
    }
    QCOMPARE(circles, expected);
}

void tst_RecordSheet::slotTablesListEveryLineWithABox_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<QStringList>("lines");
    // As the heavy fixture fills them.
    QTest::newRow("head") << 1 << QStringList{u"Life Support"_s, u"Sensors"_s, u"Cockpit"_s,
                                              u"(free)"_s,       u"Sensors"_s, u"Life Support"_s};
    QTest::newRow("centre torso") << 2 << QStringList{u"Engine"_s, u"Engine"_s, u"Engine"_s,
                                                      u"Gyro"_s,   u"Gyro"_s,   u"Gyro"_s,
                                                      u"Gyro"_s,   u"Engine"_s, u"Engine"_s,
                                                      u"Engine"_s, u"(free)"_s, u"Glow Lance"_s};
    QTest::newRow("left leg") << 5 << QStringList{u"Hip"_s,  u"Upper Leg"_s, u"Lower Leg"_s,
                                                  u"Foot"_s, u"(free)"_s,    u"(free)"_s};
    // An arm has 12 lines: four for the actuators, seven free and the lance in the last one. The
    // right arm reuses the list with entries 2 and 3 freed, because the heavy fixture sets the
    // lower arm and hand for the left side only.
    QStringList arm{u"Shoulder"_s, u"Upper Arm"_s, u"Lower Arm"_s, u"Hand"_s};
    for (int i = 0; i < 7; ++i)
        arm.append(u"(free)"_s);
    arm.append(u"Glow Lance"_s);
    QTest::newRow("left arm, actuators fitted") << 7 << arm;
    arm[2] = arm[3] = u"(free)"_s;
    QTest::newRow("right arm, none fitted") << 8 << arm;
}

void tst_RecordSheet::slotTablesListEveryLineWithABox()
{
    QFETCH(int, location);
    QFETCH(QStringList, lines);
    const RecordSheet sheet = sheetOf(heavy());
    const QList<SheetItem> page = sheet.layout();
    const QString tag = u"crit:"_s + LocationCode(location);
    // Compares content and order together; a free line counts too, and needs its box like the
    // others.
    QCOMPARE(textsTagged(page, tag), lines);
    QCOMPARE(itemsTagged(page, tag, SheetItem::Kind::Box).size(), lines.size());
    // What a printer gets carries them as text, a table's lines side by side.
    const QString printed = pdfText(sheet, SheetPaper::A4);
    // This shows only that each text is somewhere in the PDF. Its place in the table was settled
    // by the comparison with the layout above.
    for (const QString &line : lines)
        QVERIFY2(printed.contains(line), qPrintable(line));
}

void tst_RecordSheet::costIsInCBillsWithTheLocalesGrouping_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("separator");
    QTest::newRow("en_US") << u"en_US"_s << u","_s;
    QTest::newRow("de_DE") << u"de_DE"_s << u"."_s;
    QTest::newRow("C") << u"C"_s << QString();
}

void tst_RecordSheet::costIsInCBillsWithTheLocalesGrouping()
{
    QFETCH(QString, locale);
    QFETCH(QString, separator);
    const QLocale numbers(locale);
    DesignLoader loader(heavy().items, numbers);
    const qint64 total = std::llround(double(loader.load(heavy().design).summary.costs.total));
    // Above a million the figure has at least seven digits, which the check for three or more
    // groups below needs.
    QVERIFY(total > 1000000);
    const QStringList costs = [&] {
        QStringList found;
        for (const SheetItem &item : sheetOf(heavy(), numbers).layout())
            if (item.kind == SheetItem::Kind::Text && item.text.endsWith(u" C-Bills"))
                found.append(item.text);
        return found;
    }();
    QCOMPARE(costs.size(), 1);
    // " C-Bills" with its leading blank is 8 characters long.
    QString digits = costs.first().chopped(8);
    // Whole, grouped in threes from the right by the locale's separator.
    if (!separator.isEmpty()) {
        const QStringList groups = digits.split(separator);
        QVERIFY2(groups.size() >= 3, qPrintable(digits));
        // Starts at 1 because the leading group may be shorter. For example, "12,345,678" splits
        // into 12, 345 and 678, and joining them gives 12345678 to compare with the total.
        for (qsizetype i = 1; i < groups.size(); ++i)
            QCOMPARE(groups[i].size(), 3);
        digits = groups.join(QString());
    }
    QCOMPARE(digits, QString::number(total));
}

void tst_RecordSheet::pageKeepsItsMarginsAndNothingOverlaps_data()
{
    QTest::addColumn<const Fixture *>("fixture");
    QTest::addColumn<SheetPaper>("paper");
    QTest::addColumn<QSizeF>("size");
    // The sizes are in millimetres and stated apart from the enum, so the page is measured against
    // them and not against the sheet's own figures. Letter is 5.9 wider than A4 but 17.6 shorter,
    // which makes it the tighter page for a long list.
    QTest::newRow("20 t, A4") << &light() << SheetPaper::A4 << QSizeF(210.0, 297.0);
    QTest::newRow("20 t, Letter") << &light() << SheetPaper::Letter << QSizeF(215.9, 279.4);
    QTest::newRow("100 t, A4") << &heavy() << SheetPaper::A4 << QSizeF(210.0, 297.0);
    QTest::newRow("100 t, Letter") << &heavy() << SheetPaper::Letter << QSizeF(215.9, 279.4);
    QTest::newRow("100 t, long list, Letter")
        << &longList() << SheetPaper::Letter << QSizeF(215.9, 279.4);
    QTest::newRow("100 t, 32 items, Letter")
        << &fullList() << SheetPaper::Letter << QSizeF(215.9, 279.4);
    QTest::newRow("100 t, 32 items, A4") << &fullList() << SheetPaper::A4 << QSizeF(210.0, 297.0);
}

void tst_RecordSheet::pageKeepsItsMarginsAndNothingOverlaps()
{
    QFETCH(const Fixture *, fixture);
    QFETCH(SheetPaper, paper);
    QFETCH(QSizeF, size);
    const QList<SheetItem> page = sheetOf(*fixture).layout(paper);
    // A margin of 10 on every side: on A4 the marks must lie between 10 and 200 across and between
    // 10 and 287 down. Touching the limit is allowed.
    const QRectF printable(10.0, 10.0, size.width() - 20.0, size.height() - 20.0);
    QList<SheetItem> texts;
    // The marks a player ticks: circles and the boxes that carry a tag.
    QList<SheetItem> marks;
    for (const SheetItem &item : page) {
        // By the edges: QRectF::contains() refuses a line's empty rect.
        const QRectF mark = item.rect.normalized();
        if (mark.left() < printable.left() || mark.right() > printable.right() ||
            mark.top() < printable.top() || mark.bottom() > printable.bottom())
            QFAIL(qPrintable(u"outside the margins: "_s + describe(item)));
        if (item.kind == SheetItem::Kind::Text)
            texts.append(item);
        else if (item.kind == SheetItem::Kind::Circle ||
                 (item.kind == SheetItem::Kind::Box && !item.tag.isEmpty()))
            marks.append(item);
    }
    // A page holds thousands of marks: the words of a failure are made only
    // for the pair that fails.
    const auto apart = [](const SheetItem &a, const SheetItem &b) {
        // Returns the words instead of failing on the spot, because QFAIL leaves only the function
        // it stands in and would not end the test from inside the lambda.
        return overlap(a.rect, b.rect) ? describe(a) + u" / "_s + describe(b) : QString();
    };
    for (qsizetype i = 0; i < texts.size(); ++i) {
        for (qsizetype j = i + 1; j < texts.size(); ++j)
            if (const QString clash = apart(texts[i], texts[j]); !clash.isEmpty())
                QFAIL(qPrintable(clash));
        for (const SheetItem &mark : marks)
            if (const QString clash = apart(texts[i], mark); !clash.isEmpty())
                QFAIL(qPrintable(clash));
    }
    // Starting at i + 1 takes each pair once and never a mark with itself. The work still grows
    // with the square of the count: 2000 marks make 1,999,000 pairs.
    for (qsizetype i = 0; i < marks.size(); ++i)
        for (qsizetype j = i + 1; j < marks.size(); ++j)
            if (const QString clash = apart(marks[i], marks[j]); !clash.isEmpty())
                QFAIL(qPrintable(clash));
}

void tst_RecordSheet::heatScaleAndABoxPerHeatSink_data()
{
    QTest::addColumn<const Fixture *>("fixture");
    QTest::addColumn<int>("sinks");
    QTest::addColumn<QString>("dissipation");
    // The boxes count sinks, not the heat they remove: the heavy design gets 16 boxes although its
    // double sinks dissipate 32.
    QTest::newRow("single") << &light() << 10 << u"10 single sinks dissipate 10 a turn"_s;
    QTest::newRow("double") << &heavy() << 16 << u"16 double sinks dissipate 32 a turn"_s;
}

void tst_RecordSheet::heatScaleAndABoxPerHeatSink()
{
    QFETCH(const Fixture *, fixture);
    QFETCH(int, sinks);
    QFETCH(QString, dissipation);
    const QList<SheetItem> page = sheetOf(*fixture).layout();
    QStringList levels;
    // Both ends belong to the scale, so there are 31 levels, and the 0 has a box as well.
    for (int level = 0; level <= 30; ++level)
        levels.append(QString::number(level));
    QCOMPARE(textsTagged(page, u"heat"_s), levels);
    const QList<SheetItem> boxes = itemsTagged(page, u"heat"_s, SheetItem::Kind::Box);
    QCOMPARE(boxes.size(), levels.size());
    // Each level's number stands over its own box.
    const QList<SheetItem> numbers = itemsTagged(page, u"heat"_s, SheetItem::Kind::Text);
    // Pairing by index is valid because both lists were just found to have as many entries as
    // levels. The number may reach 0.3 mm into its box, and their centres may differ by less than
    // 0.5 mm across.
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        QVERIFY(numbers[i].rect.bottom() <= boxes[i].rect.top() + 0.3);
        QVERIFY(std::abs(numbers[i].rect.center().x() - boxes[i].rect.center().x()) < 0.5);
    }
    QCOMPARE(itemsTagged(page, u"heatsink"_s, SheetItem::Kind::Box).size(), sinks);
    QVERIFY(pageHasText(page, dissipation));
}

void tst_RecordSheet::ammunitionIsTickedOffAndFedWeaponsSaySo()
{
    // Heavy: rows 2 and 3 are the bins; the fed weapon takes its damage from them.
    const QList<SheetItem> heavyPage = sheetOf(heavy()).layout();
    const struct {
        QString tag;
        QString figure;
        qsizetype boxes;
    } bins[] = {{u"ammo:2"_s, u"150"_s, 150}, {u"ammo:3"_s, u"1000, 5 a box"_s, 200}};
    for (const auto &bin : bins) {
        const QList<SheetItem> boxes = itemsTagged(heavyPage, bin.tag, SheetItem::Kind::Box);
        QCOMPARE(boxes.size(), bin.boxes);
        QCOMPARE(textsTagged(heavyPage, bin.tag), QStringList{bin.figure});
        // Wrapped onto lines of their own, not one row running off the page.
        QVERIFY(boxes.last().rect.top() > boxes.first().rect.bottom());
    }
    // Row 1 is the fed weapon. Its own figure of 15 shells must not be drawn as boxes, since only
    // bins are ticked off.
    QVERIFY(itemsTagged(heavyPage, u"ammo:1"_s, SheetItem::Kind::Box).isEmpty());
    QVERIFY(pageHasText(heavyPage, u"30"_s)); // 15 shells of 2 each
    QVERIFY(!pageHasText(heavyPage, u"see ammunition"_s));
    // Light: the fed weapon has nothing to fire, which "0" would hide.
    const QList<SheetItem> lightPage = sheetOf(light()).layout();
    QVERIFY(pageHasText(lightPage, u"see ammunition"_s));
}

void tst_RecordSheet::pilotHasNameHitsAndTheModifiersThatAreSet()
{
    const QList<SheetItem> page = sheetOf(heavy()).layout();
    const QList<SheetItem> boxes = itemsTagged(page, u"pilot"_s, SheetItem::Kind::Box);
    // The name's box, then six hits.
    QCOMPARE(boxes.size(), 7);
    // The width tells the two uses of the tag apart: the name needs a long box, a hit only one
    // large enough to tick.
    QVERIFY(boxes.first().rect.width() > 30.0);
    for (qsizetype i = 1; i < boxes.size(); ++i)
        QVERIFY(boxes[i].rect.width() >= 3.0);
    // A positive modifier is expected with its plus sign, so a bare "2" beside Heat would not
    // pass.
    for (const auto &[label, value] :
         {std::pair{u"To Hit"_s, u"-1"_s}, std::pair{u"Heat"_s, u"+2"_s},
          std::pair{u"Repair"_s, u"+1"_s}})
        QVERIFY2(besides(page, label).contains(value), qPrintable(label));
    // The heavy fixture leaves these modifiers at their defaults, and the page must then omit the
    // label itself, not print it with a zero.
    for (const QString &unset : {u"Pilot Eject"_s, u"Ramming"_s, u"To Hit Air"_s})
        QVERIFY2(!pageHasText(page, unset), qPrintable(unset));
}

QTEST_MAIN(tst_RecordSheet)
#include "tst_recordsheet.moc"
