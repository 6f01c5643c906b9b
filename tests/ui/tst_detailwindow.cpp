#include "model/DesignFields.h"
#include "model/NumberFormat.h"
#include "model/Summary.h"
#include "store/Dataset.h"
#include "support/WindowFixture.h"
#include "ui/details/DamageChart.h"
#include "ui/details/TfrmDetail.h"
#include "ui/main/TfrmMain.h"
#include "ui/widgets/DBEdit.h"
#include "ui/widgets/TDBCheckBoxNew.h"

#include <QChart>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPushButton>
#include <QTest>
#include <QValueAxis>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// 50 tons, a 200-rated standard reactor, ten heat sinks, 8 tons (128 points)
// of standard armour, both lower arms and hands: costs that can be worked out by hand.
const QString fifty =
    u"MaxTonnage=50 Engine=200 Walking=4 HS=10 JJ=0 InternalH=3 InternalCT=16 InternalT=12 "
    u"InternalA=8 InternalL=12 ArmorH=9 ArmorCT=20 ArmorCTr=6 ArmorLT=14 ArmorLTr=4 ArmorRT=14 "
    u"ArmorRTr=4 ArmorLA=14 ArmorRA=14 ArmorLL=15 ArmorRL=14 LowerArmLeft=1 LowerArmRight=1 "
    u"HandLeft=1 HandRight=1"_s;

} // namespace

// The Details window on the real windows offscreen: its cost labels, the
// staircase of the range/damage chart, its quirk boxes and modifier boxes;
// and that every control bound by its dataField names a design field, since a
// misspelt one shows 0 and stores nothing.
class tst_DetailWindow : public QObject {
    Q_OBJECT

private slots:
    void init() { m_fixture = std::make_unique<WindowFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void costsOfAKnownDesign();
    void madeDuringAnEditShowsTheEdit_data();
    void madeDuringAnEditShowsTheEdit();
    void chartIsTheStaircaseOfTheProfile();
    void turretFollowsQuadOnceItReachesTheRecord();
    void modifiersTakeWholeNumbersWhileEditing();
    void boundControlsNameDesignFields_data();
    void boundControlsNameDesignFields();

private:
    QString label(const char *name)
    {
        return m_fixture->detail().findChild<QLabel *>(QString::fromLatin1(name))->text();
    }

    std::unique_ptr<WindowFixture> m_fixture;
};

void tst_DetailWindow::boundControlsNameDesignFields_data()
{
    QTest::addColumn<bool>("main");
    QTest::newRow("main") << true;
    QTest::newRow("detail") << false;
}

void tst_DetailWindow::boundControlsNameDesignFields()
{
    QFETCH(bool, main);
    m_fixture->start();
    QWidget &window = main ? static_cast<QWidget &>(m_fixture->main())
                           : static_cast<QWidget &>(m_fixture->detail());
    int bound = 0;
    for (const QWidget *control : window.findChildren<QWidget *>()) {
        const QString field = control->property("dataField").toString();
        if (field.isEmpty())
            continue;
        ++bound;
        QVERIFY2(findDesignField(field),
                 qPrintable(control->objectName() + u" is bound to "_s + field));
    }
    QVERIFY(bound > 0);
}

void tst_DetailWindow::costsOfAKnownDesign()
{
    m_fixture->addDesign(u"Fifty"_s, fifty);
    m_fixture->start();
    // Right after start the window shows the first design, never the placeholders.
    QVERIFY(label("lblCostTotal") != u"-.--"_s);

    m_fixture->showDesign(u"Fifty"_s);
    const QLocale locale = m_fixture->main().locale();
    QCOMPARE(label("lblCostCockpit"), formatCurrency(200000.0f, locale));
    QCOMPARE(label("lblCostLifeSupport"), formatCurrency(50000.0f, locale));
    QCOMPARE(label("lblCostSensors"), formatCurrency(100000.0f, locale));
    QCOMPARE(label("lblCostArmsLower"), formatCurrency(5000.0f, locale));
    QCOMPARE(label("lblCostFeet"), formatCurrency(12000.0f, locale));
    QCOMPARE(label("lblCostGyro"), formatCurrency(600000.0f, locale));
    QCOMPARE(label("lblCostArmor"), formatCurrency(80000.0f, locale));
    QCOMPARE(label("lblCostEquipment"), formatCurrency(0.0f, locale));
    QCOMPARE(m_fixture->detail().findChild<QLabel *>(u"lblCostTotal"_s)->toolTip(),
             u"You sure you can afford that?"_s);
}

// The window is made when first opened, which may be long after the start:
// it shows the design as it stands then, unsaved changes included, exactly
// as a window made at the start and told of every change.
void tst_DetailWindow::madeDuringAnEditShowsTheEdit_data()
{
    QTest::addColumn<bool>("madeAtStart");
    QTest::newRow("made at the start") << true;
    QTest::newRow("made during the edit") << false;
}

void tst_DetailWindow::madeDuringAnEditShowsTheEdit()
{
    QFETCH(bool, madeAtStart);
    m_fixture->addDesign(u"Gunline"_s, fifty + u" Weapon1Pos=8 Weapon2Pos=7"_s,
                         u"Weapon1=LSR-L Weapon2=LSR-M"_s);
    m_fixture->start();
    if (madeAtStart)
        m_fixture->detail();
    m_fixture->showDesign(u"Gunline"_s);
    m_fixture->clickNav("DBNavigatorSpec1", "nbEdit");
    Dataset &design = m_fixture->main().sqlMechs();
    design.setValue(u"ArmorH"_s, 3);
    design.setValue(u"Quad"_s, true);

    TfrmDetail &detail = m_fixture->detail();
    const Summary summary = computeSummary(design, m_fixture->main().weapons(),
                                           m_fixture->main().catalog(), m_fixture->main().locale());
    int labels = 0;
    for (const QString &name : summaryLabelNames()) {
        if (const auto *shown = detail.findChild<QLabel *>(name)) {
            ++labels;
            QCOMPARE(shown->text(), summary.label(name));
        }
    }
    QVERIFY(labels >= 8);
    QVERIFY(label("lblCostArmor") != u"-.--"_s);
    QList<QPointF> staircase{{0.5, 0.0}};
    for (int range = 1; range <= 32; ++range) {
        const double damage = summary.damagePoints[std::size_t(range - 1)];
        staircase.append({range - 0.5, damage});
        staircase.append({range + 0.5, damage});
    }
    staircase.append({32.5, 0.0});
    QCOMPARE(detail.RDGraph()->staircase(), staircase);
    QCOMPARE(detail.findChild<QWidget *>(u"chkHasTurret"_s)->isEnabled(), summary.turretEnabled);
    QVERIFY(summary.turretEnabled);
    // The window's own controls show the edit buffer.
    QVERIFY(detail.findChild<TDBCheckBoxNew *>(u"chkQuad"_s)->isChecked());
}

void tst_DetailWindow::chartIsTheStaircaseOfTheProfile()
{
    m_fixture->addDesign(u"Gunline"_s, fifty + u" Weapon1Pos=8 Weapon2Pos=7 Weapon3Pos=2"_s,
                         u"Weapon1=LSR-L Weapon2=LSR-M Weapon3=LSR-S"_s);
    m_fixture->start();
    m_fixture->showDesign(u"Gunline"_s);
    const Summary summary =
        computeSummary(m_fixture->main().sqlMechs(), m_fixture->main().weapons(),
                       m_fixture->main().catalog(), m_fixture->main().locale());
    QVERIFY(QSet<int>(summary.damagePoints.begin(), summary.damagePoints.end()).size() >= 3);

    // From 0 at 0.5, a step per range 1..32 meeting its neighbours halfway,
    // back to 0 at 32.5.
    QList<QPointF> expected{{0.5, 0.0}};
    for (int range = 1; range <= 32; ++range) {
        const double damage = summary.damagePoints[std::size_t(range - 1)];
        expected.append({range - 0.5, damage});
        expected.append({range + 0.5, damage});
    }
    expected.append({32.5, 0.0});

    // The window is hidden: the chart has its points and draws them once shown.
    DamageChart *chart = m_fixture->detail().RDGraph();
    QVERIFY(chart->isPlotting());
    QCOMPARE(chart->staircase(), expected);
    m_fixture->detail().show();
    const auto *series = qobject_cast<QLineSeries *>(chart->chart()->series().value(0));
    QVERIFY(series);
    QCOMPARE(series->points(), expected);
    QCOMPARE(chart->axisX()->min(), 0.0);
    QCOMPARE(chart->axisX()->max(), 32.0);
    QCOMPARE(chart->axisY()->min(), 0.0);
    QVERIFY(chart->axisY()->max() >= std::max(10, summary.profile.maxDamage));
    QVERIFY(!chart->chart()->legend()->isVisible());
    QCOMPARE(chart->chart()->title(), u"Range/Damage Chart"_s);
}

void tst_DetailWindow::turretFollowsQuadOnceItReachesTheRecord()
{
    m_fixture->addDesign(u"Walker"_s, fifty + u" Quad=0 HasTurret=1"_s);
    m_fixture->start();
    m_fixture->showDesign(u"Walker"_s);
    TfrmDetail &detail = m_fixture->detail();
    detail.show();
    // Focus moves only inside the active window.
    detail.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&detail));
    auto *quad = detail.findChild<TDBCheckBoxNew *>(u"chkQuad"_s);
    auto *turret = detail.findChild<TDBCheckBoxNew *>(u"chkHasTurret"_s);
    QVERIFY(!turret->isEnabled());

    m_fixture->clickNav("DBNavigatorSpec1", "nbEdit");
    quad->setFocus();
    quad->click();
    // The box has no handler of its own: the value reaches the record when the
    // focus leaves it, and the recalculation that follows enables the turret.
    QVERIFY(!turret->isEnabled());
    detail.findChild<QPushButton *>(u"cmdOK"_s)->setFocus();
    QVERIFY(m_fixture->main().sqlMechs().logical(u"Quad"_s));
    QVERIFY(turret->isEnabled());

    quad->setFocus();
    quad->click();
    detail.findChild<QPushButton *>(u"cmdOK"_s)->setFocus();
    QVERIFY(!turret->isEnabled());
    QVERIFY(m_fixture->main().sqlMechs().logical(u"HasTurret"_s));
}

void tst_DetailWindow::modifiersTakeWholeNumbersWhileEditing()
{
    m_fixture->addDesign(u"Pilot"_s, fifty + u" ModToHit=1"_s);
    m_fixture->start();
    m_fixture->showDesign(u"Pilot"_s);
    TfrmDetail &detail = m_fixture->detail();
    detail.show();
    auto *toHit = detail.findChild<DBEdit *>(u"edModToHit"_s);
    QCOMPARE(toHit->text(), u"1"_s);

    // Browsing: typing changes nothing.
    toHit->setFocus();
    QTest::keyClicks(toHit, u"7"_s);
    QCOMPARE(toHit->text(), u"1"_s);
    QCOMPARE(m_fixture->main().sqlMechs().integer(u"ModToHit"_s), 1);

    m_fixture->clickNav("DBNavigatorSpec1", "nbEdit");
    toHit->setFocus();
    toHit->selectAll();
    QTest::keyClicks(toHit, u"x"_s);
    QCOMPARE(toHit->text(), u"1"_s);
    QTest::keyClick(toHit, Qt::Key_Backspace);
    QTest::keyClicks(toHit, u"-3"_s);
    QCOMPARE(m_fixture->main().sqlMechs().integer(u"ModToHit"_s), -3);
    m_fixture->clickNav("DBNavigatorSpec3", "nbPost");
    QCOMPARE(m_fixture->stored(u"Pilot"_s, u"ModToHit"_s), u"-3"_s);
}

QTEST_MAIN(tst_DetailWindow)
#include "tst_detailwindow.moc"
