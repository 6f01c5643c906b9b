#include "model/DesignFields.h"
#include "model/DesignRecord.h"
#include "model/EquipmentFields.h"
#include "model/Locations.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

// Field names are formed from location codes everywhere, and stored data comes
// from several programs: the conversions are the contract every rule relies on.
class tst_DesignRecord : public QObject {
    Q_OBJECT

private slots:
    void locationCodes_data();
    void locationCodes();
    void locationLookups_data();
    void locationLookups();
    void internalSuffix_data();
    void internalSuffix();
    void storedValuesRead_data();
    void storedValuesRead();
    void storedRealsBecomeFloat_data();
    void storedRealsBecomeFloat();
    void fieldList();
    void fieldConstants();
};

void tst_DesignRecord::locationCodes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    // The location that holds its rear armour, and the one whose cap it counts against.
    QTest::addColumn<int>("rear");
    QTest::addColumn<int>("front");
    QTest::newRow("none") << 0 << u"???"_s << u"???"_s << 0 << 0;
    QTest::newRow("head") << 1 << u"H"_s << u"Head"_s << 0 << 1;
    QTest::newRow("center torso") << 2 << u"CT"_s << u"Center Torso"_s << 9 << 2;
    QTest::newRow("left torso") << 3 << u"LT"_s << u"Left Torso"_s << 10 << 3;
    QTest::newRow("right torso") << 4 << u"RT"_s << u"Right Torso"_s << 11 << 4;
    QTest::newRow("left leg") << 5 << u"LL"_s << u"Left Leg"_s << 0 << 5;
    QTest::newRow("right arm") << 8 << u"RA"_s << u"Right Arm"_s << 0 << 8;
    QTest::newRow("center rear") << 9 << u"CTr"_s << u"Center Torso (rear)"_s << 0 << 2;
    QTest::newRow("right rear") << 11 << u"RTr"_s << u"Right Torso (rear)"_s << 0 << 4;
    QTest::newRow("past the end") << 12 << u"???"_s << u"???"_s << 0 << 0;
    QTest::newRow("negative") << -1 << u"???"_s << u"???"_s << 0 << 0;
}

void tst_DesignRecord::locationCodes()
{
    QFETCH(int, index);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(int, rear);
    QFETCH(int, front);
    QCOMPARE(LocationCode(index), code);
    QCOMPARE(LocationName(index), name);
    QCOMPARE(rearLocation(index), rear);
    QCOMPARE(frontLocation(index), front);
    QCOMPARE(locationArmorField(index), armorField(code));
    // A rear's armour field is its torso's with an "r", and it shares the
    // torso's structure.
    if (rear != 0) {
        QCOMPARE(armorField(LocationCode(rear)), armorField(code) + u'r');
        // For index 2 this compares the fields for CTr and CT, which both come out as InternalCT.
        QCOMPARE(internalField(LocationCode(rear)), internalField(code));
    }
}

void tst_DesignRecord::locationLookups_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fromCode");
    QTest::addColumn<int>("fromName");
    // The two lookups don't accept each other's text: a code gives 0 from the name lookup, and a
    // name gives 0 from the code lookup.
    QTest::newRow("code") << u"LT"_s << 3 << 0;
    QTest::newRow("rear code") << u"LTr"_s << 10 << 0;
    QTest::newRow("name") << u"Left Leg"_s << 0 << 5;
    QTest::newRow("unknown marker") << u"???"_s << 0 << 0;
    QTest::newRow("never placed") << u"___"_s << 0 << 0;
    QTest::newRow("just freed") << u"---"_s << 0 << 0;
    QTest::newRow("case counts") << u"h"_s << 0 << 0;
    QTest::newRow("blanks count") << u" H"_s << 0 << 0;
}

void tst_DesignRecord::locationLookups()
{
    QFETCH(QString, text);
    QFETCH(int, fromCode);
    QFETCH(int, fromName);
    QCOMPARE(LocationFromCode(text), fromCode);
    QCOMPARE(LocationFromName(text), fromName);
}

void tst_DesignRecord::internalSuffix_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("H") << u"H"_s << u"H"_s;
    QTest::newRow("CT") << u"CT"_s << u"CT"_s;
    // The centre torso keeps both letters and loses only the "r". Other two-letter codes drop
    // their side, so LTr gives T and RL gives L, and left and right share one structure field.
    QTest::newRow("CTr") << u"CTr"_s << u"CT"_s;
    QTest::newRow("LTr") << u"LTr"_s << u"T"_s;
    QTest::newRow("RL") << u"RL"_s << u"L"_s;
    QTest::newRow("LA") << u"LA"_s << u"A"_s;
    QTest::newRow("too short") << u"X"_s << QString();
}

void tst_DesignRecord::internalSuffix()
{
    QFETCH(QString, code);
    QFETCH(QString, suffix);
    QCOMPARE(InternalSuffix(code), suffix);
    if (!suffix.isEmpty())
        QCOMPARE(internalField(code), u"Internal"_s + suffix);
}

void tst_DesignRecord::storedValuesRead_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("integer");
    QTest::addColumn<bool>("logical");
    QTest::addColumn<QString>("text");
    // An invalid variant means the field was never set; the next row stores a typed NULL instead.
    // Both must read as 0, false and empty text.
    QTest::newRow("missing") << QVariant() << 0 << false << QString();
    QTest::newRow("NULL") << QVariant(QMetaType::fromType<int>()) << 0 << false << QString();
    QTest::newRow("1") << QVariant(1) << 1 << true << u"1"_s;
    QTest::newRow("0") << QVariant(0) << 0 << false << u"0"_s;
    // The word gives true as a logical but 0 as an integer, so the logical can't be taken from the
    // integer reading alone.
    QTest::newRow("True") << QVariant(u"True"_s) << 0 << true << u"True"_s;
    QTest::newRow("false") << QVariant(u"false"_s) << 0 << false << u"false"_s;
    QTest::newRow("bool") << QVariant(true) << 1 << true << u"True"_s;
    QTest::newRow("text in an integer column") << QVariant(u"abc"_s) << 0 << false << u"abc"_s;
    QTest::newRow("padded number") << QVariant(u" 75 "_s) << 75 << true << u" 75 "_s;
    // Reals round to the nearest integer: cutting off the fraction of 74.6 would give 74.
    QTest::newRow("real") << QVariant(74.6) << 75 << true << u"74.6"_s;
    QTest::newRow("huge") << QVariant(1e300) << INT_MAX << true << u"1e+300"_s;
    // What the engines hand over for an integer column.
    QTest::newRow("stored integer") << QVariant(qint64(75)) << 75 << true << u"75"_s;
    QTest::newRow("stored zero") << QVariant(qint64(0)) << 0 << false << u"0"_s;
    // 2 to the power 40 is above INT_MAX, so the reading stops at that limit. Plain narrowing
    // would keep the low 32 bits, which are all zero here, and give 0.
    QTest::newRow("stored above int")
        << QVariant(qint64(1) << 40) << INT_MAX << true << u"1099511627776"_s;
    QTest::newRow("stored below int")
        << QVariant(-(qint64(1) << 40)) << INT_MIN << true << u"-1099511627776"_s;
    QTest::newRow("stored int minimum")
        << QVariant(qint64(INT_MIN)) << INT_MIN << true << u"-2147483648"_s;
}

void tst_DesignRecord::storedValuesRead()
{
    QFETCH(QVariant, stored);
    QFETCH(int, integer);
    QFETCH(bool, logical);
    QFETCH(QString, text);
    MemoryRecord record;
    if (stored.isValid())
        record.setValue(Field::Engine, stored);
    QCOMPARE(record.integer(Field::Engine), integer);
    QCOMPARE(record.logical(Field::Engine), logical);
    QCOMPARE(record.text(Field::Engine), text);
}

void tst_DesignRecord::storedRealsBecomeFloat_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<float>("expected");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    QTest::newRow("in range") << QVariant(9.2) << 9.2f;
    QTest::newRow("stored integer") << QVariant(qint64(3)) << 3.0f;
    QTest::newRow("largest float") << QVariant(double(FLT_MAX)) << FLT_MAX;
    QTest::newRow("1e308") << QVariant(1e308) << FLT_MAX;
    QTest::newRow("-1e308") << QVariant(-1e308) << -FLT_MAX;
    QTest::newRow("largest double") << QVariant(DBL_MAX) << FLT_MAX;
    QTest::newRow("1e308 as text") << QVariant(u"1e308"_s) << FLT_MAX;
    QTest::newRow("-1e39 as text") << QVariant(u" -1e39 "_s) << -FLT_MAX;
    QTest::newRow("below the smallest float") << QVariant(1e-300) << 0.0f;
    QTest::newRow("NaN") << QVariant(nan) << 0.0f;
    // True infinity is treated like NaN and becomes 0, unlike 1e308, which is finite and becomes
    // FLT_MAX.
    QTest::newRow("infinity") << QVariant(infinity) << 0.0f;
    QTest::newRow("-infinity") << QVariant(-infinity) << 0.0f;
}

// Weight and CV are single precision; a stored double beyond the float range
// must not turn into infinity, which every figure formed from it would carry.
void tst_DesignRecord::storedRealsBecomeFloat()
{
    QFETCH(QVariant, stored);
    QFETCH(float, expected);
    // Pointers to members let one loop check both fields: the name finds the setter, the pointer
    // reads back what it wrote.
    const std::pair<QString, float EquipmentItem::*> members[] = {
        {u"Weight"_s, &EquipmentItem::weight}, {u"CV"_s, &EquipmentItem::cv}};
    for (const auto &[name, member] : members) {
        const EquipmentField *field = findEquipmentField(name);
        QVERIFY(field);
        EquipmentItem item;
        field->set(item, stored);
        QVERIFY2(std::isfinite(item.*member), qPrintable(name));
        QCOMPARE(item.*member, expected);
    }
}

void tst_DesignRecord::fieldList()
{
    const QList<FieldDef> &fields = designFields();
    // Each weapon slot adds two fields, its code and its position, to the 52 others. A new field
    // changes this number, and one added at the end also shifts the four that the design list
    // leaves out.
    QCOMPARE(fields.size(), 52 + 2 * WeaponSlotCount);
    QCOMPARE(weaponField(7), u"Weapon7"_s);
    QCOMPARE(weaponPosField(32), u"Weapon32Pos"_s);
    // The design list leaves out the last four fields.
    QCOMPARE(designListFields().size(), fields.size() - 4);
    QCOMPARE(designListFields().last().name, u"CanEject"_s);
    QCOMPARE(designListTitle(u"MaxTonnage"_s), u"Tons"_s);
    QCOMPARE(designListTitle(u"ModRoughFall"_s), u"ModRoughFall"_s);
    QCOMPARE(findDesignField(u"HasTurret"_s)->kind, FieldKind::Logical);
    QVERIFY(!findDesignField(u"Nope"_s));
}

void tst_DesignRecord::fieldConstants()
{
    // The macro must hold the path of the header, which is read as plain text at run time, since a
    // compiled constant no longer knows its own name.
    QFile header(QStringLiteral(DESIGN_FIELDS_HEADER));
    QVERIFY2(header.open(QIODevice::ReadOnly), qPrintable(header.fileName()));
    const QString source = QString::fromUtf8(header.readAll());
    // Only a constant written in exactly this form, on one line, is found. One laid out
    // differently is missing from the set, and the last comparison then fails for its column.
    static const QRegularExpression constant(
        uR"re(inline const QString (\w+) = QStringLiteral\("([^"]*)"\);)re"_s);
    QSet<QString> named;
    for (const QRegularExpressionMatch &m : constant.globalMatch(source)) {
        // The variable and the column it names must be spelt alike, so either capture can stand
        // for the column afterwards.
        QCOMPARE(m.captured(2), m.captured(1));
        QVERIFY2(!named.contains(m.captured(1)), qPrintable(m.captured(1)));
        named.insert(m.captured(1));
    }
    // Every other column has its constant; the numbered slots have functions.
    static const QRegularExpression slot(uR"re(^Weapon\d+(Pos)?$)re"_s);
    QSet<QString> columns;
    for (const FieldDef &field : designFields())
        if (!slot.match(field.name).hasMatch())
            columns.insert(field.name);
    // Equal sets catch both mismatches: a column without a constant and a constant whose column is
    // gone.
    QCOMPARE(named, columns);
    QCOMPARE(Field::MaxTonnage, u"MaxTonnage"_s);
}

QTEST_APPLESS_MAIN(tst_DesignRecord)
#include "tst_designrecord.moc"
