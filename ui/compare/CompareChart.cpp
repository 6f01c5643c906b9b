#include "ui/compare/CompareChart.h"

#include "ui/details/DamageChart.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// Dark enough on white to tell apart in grey, and told apart by the dashes
// where colour is lost.
struct LineStyle {
    QColor colour;
    Qt::PenStyle style;
};
const LineStyle lineStyles[] = {
    {QColor(0, 0, 0), Qt::SolidLine},
    {QColor(0, 70, 180), Qt::DashLine},
    {QColor(190, 50, 0), Qt::DotLine},
    {QColor(0, 120, 50), Qt::DashDotLine},
};

} // namespace

CompareChart::CompareChart(QWidget *parent)
    : QWidget(parent), m_view(new QChartView(this)), m_chart(new QChart), m_axisX(new QValueAxis),
      m_axisY(new QValueAxis)
{
    m_chart->setTitle(QStringLiteral("Range/Damage Chart"));
    m_chart->setMargins(QMargins(6, 6, 6, 6));
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->setBackgroundRoundness(0);
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    // A line of the series' own pen beside each name: the dashes, not only
    // the colour, say which line is whose.
    m_chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    for (QValueAxis *axis : {m_axisX, m_axisY}) {
        axis->setLabelFormat(QStringLiteral("%.0f"));
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(0.0);
        axis->setGridLinePen(QPen(QColor(0xc0, 0xc0, 0xc0), 1.0, Qt::DashLine));
    }
    m_axisX->setRange(0.0, 32.0);
    m_axisX->setTickInterval(4.0);
    m_axisX->setTitleText(QStringLiteral("Range"));
    m_axisY->setRange(0.0, 10.0);
    m_axisY->setTickInterval(2.0);
    m_axisY->setTitleText(QStringLiteral("Damage"));
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);
    m_view->setChart(m_chart);
    m_view->setRenderHint(QPainter::Antialiasing);
    // A picture: Tab passes it by, the table holds the same figures.
    m_view->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

QPen CompareChart::penOf(int index)
{
    const LineStyle &line = lineStyles[std::size_t(index) % std::size(lineStyles)];
    QPen pen(line.colour, 2.0, line.style);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void CompareChart::show(const QList<Design> &designs)
{
    m_chart->removeAllSeries();
    int top = 10;
    for (int i = 0; i < designs.size(); ++i) {
        QMap<double, double> points;
        for (int range = 1; range <= ProfileRanges; ++range) {
            const int damage = designs[i].damage[std::size_t(range - 1)];
            points.insert(range, damage);
            top = std::max(top, damage);
        }
        auto *series = new QLineSeries;
        series->setName(designs[i].name);
        series->setPen(penOf(i));
        series->replace(DamageChart::staircaseOf(points));
        m_chart->addSeries(series);
        series->attachAxis(m_axisX);
        series->attachAxis(m_axisY);
    }
    // Five or so labelled steps up the side, whatever the damage.
    double step = 2.0;
    while (top / step > 5.0)
        step *= 2.0;
    m_axisY->setTickInterval(step);
    m_axisY->setRange(0.0, std::ceil(top / step) * step);
}

void CompareChart::render(QPainter &painter, const QRectF &target) const
{
    m_view->scene()->render(&painter, target, m_chart->geometry(), Qt::KeepAspectRatio);
}
