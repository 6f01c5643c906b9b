#include "model/DesignAudit.h"
#include "model/Locations.h"
#include "store/Dataset.h"
#include "support/WindowFixture.h"
#include "ui/main/TfrmMain.h"

#include <QLabel>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// 75 tons with its structure and armour that keeps every cap: H 9, CT 46,
// side torsos 32, arms 24, legs 32.
const QString base = u"MaxTonnage=75 InternalH=3 InternalCT=23 InternalT=16 InternalA=12 "
                     u"InternalL=16 Walking=4 Engine=300 HS=10 JJ=0 ArmorH=9 ArmorCT=30 "
                     u"ArmorCTr=10 ArmorLT=20 ArmorLTr=8 ArmorRT=20 ArmorRTr=8 ArmorLA=20 "
                     u"ArmorRA=20 ArmorLL=24 ArmorRL=24"_s;

// The armour labels of each location, as the window lays them out.
const std::pair<const char16_t *, QStringList> armorLabels[] = {
    {u"H", {u"lblArmorH"_s}},
    {u"CT", {u"lblArmorCT"_s, u"lblArmorCTr"_s}},
    {u"LT", {u"lblArmorLT"_s, u"lblArmorLTr"_s}},
    {u"RT", {u"lblArmorRT"_s, u"lblArmorRTr"_s}},
    {u"LL", {u"lblArmorLL"_s}},
    {u"RL", {u"lblArmorRL"_s}},
    {u"LA", {u"lblArmorLA"_s}},
    {u"RA", {u"lblArmorRA"_s}},
};

} // namespace

// The window's red armour marks and check's location-armor findings say the
// same about a design: both read the summary's over-cap flags. Each row's
// design is shown after one with every location above its cap and after a
// clean one, so a mark left over from the previous design shows too.
class tst_ArmorMarks : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void redMarksAreCheckFindings_data();
    void redMarksAreCheckFindings();

private:
    QStringList redLabels();
    QStringList reportedLocations();

    std::unique_ptr<WindowFixture> m_fixture;
};

void tst_ArmorMarks::init()
{
    m_fixture = std::make_unique<WindowFixture>();
}

void tst_ArmorMarks::cleanup()
{
    m_fixture.reset();
}

QStringList tst_ArmorMarks::redLabels()
{
    QStringList red;
    for (const auto &[code, labels] : armorLabels) {
        for (const QString &name : labels) {
            auto *label = m_fixture->main().findChild<QLabel *>(name);
            if (!label) {
                red.append(u"(missing) "_s + name);
                continue;
            }
            if (label->property("broken").toBool())
                red.append(name);
        }
    }
    return red;
}

// The locations check names for the current design, as location codes.
QStringList tst_ArmorMarks::reportedLocations()
{
    TfrmMain &window = m_fixture->main();
    QStringList codes;
    for (const Finding &finding : auditDesign(window.sqlMechs(), window.catalog())) {
        if (finding.kind != FindingKind::LocationArmor)
            continue;
        QString code = u"(unknown) "_s + finding.reason;
        for (int location = FirstSlotLocation; location <= LastSlotLocation; ++location) {
            if (finding.reason.startsWith(LocationName(location) + u" armour "_s))
                code = LocationCode(location);
        }
        codes.append(code);
    }
    return codes;
}

void tst_ArmorMarks::redMarksAreCheckFindings_data()
{
    QTest::addColumn<QString>("fields");
    // The locations above their cap, in location order.
    QTest::addColumn<QStringList>("over");

    QTest::newRow("every cap kept") << QString() << QStringList();
    QTest::newRow("at every cap exactly")
        << u"ArmorCT=36 ArmorCTr=10 ArmorLT=22 ArmorLTr=10 ArmorRA=24 ArmorLL=32"_s
        << QStringList();
    QTest::newRow("arm front above") << u"ArmorLA=25"_s << QStringList{u"LA"_s};
    QTest::newRow("torso front and rear above together")
        << u"ArmorLT=20 ArmorLTr=13"_s << QStringList{u"LT"_s};
    QTest::newRow("torso rear alone above") << u"ArmorRT=0 ArmorRTr=33"_s << QStringList{u"RT"_s};
    QTest::newRow("head above") << u"ArmorH=10"_s << QStringList{u"H"_s};
    QTest::newRow("several, negative structure")
        << u"ArmorH=12 ArmorCT=40 ArmorCTr=7 InternalL=-1 ArmorLL=0 ArmorRL=1"_s
        << QStringList{u"H"_s, u"CT"_s, u"RL"_s};
}

void tst_ArmorMarks::redMarksAreCheckFindings()
{
    QFETCH(QString, fields);
    QFETCH(QStringList, over);
    m_fixture->addDesign(u"All over"_s, base + u" ArmorH=10 ArmorCT=47 ArmorLT=33 ArmorRT=33 "
                                               u"ArmorLA=25 ArmorRA=25 ArmorLL=33 ArmorRL=33"_s);
    m_fixture->addDesign(u"Clean"_s, base);
    m_fixture->addDesign(u"Shown"_s, base + u' ' + fields);
    m_fixture->start();

    QStringList expectedRed;
    for (const auto &[code, labels] : armorLabels) {
        if (over.contains(QString::fromUtf16(code)))
            expectedRed += labels;
    }
    for (const QString &before : {u"All over"_s, u"Clean"_s}) {
        m_fixture->showDesign(before);
        m_fixture->showDesign(u"Shown"_s);
        const QStringList reported = reportedLocations();
        QCOMPARE(reported, over);
        QCOMPARE(redLabels(), expectedRed);
    }
}

QTEST_MAIN(tst_ArmorMarks)
#include "tst_armormarks.moc"
