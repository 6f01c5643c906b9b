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
    // The window follows every gesture of an edit, and most leave the
    // staircases as they were: the series stay and only a changed outline is
    // replaced, so the chart is laid out again only when it has to be.
    if (m_chart->series().size() != designs.size()) {
        m_chart->removeAllSeries();
        for (int i = 0; i < designs.size(); ++i) {
            auto *series = new QLineSeries;
            series->setPen(penOf(i));
            m_chart->addSeries(series);
            series->attachAxis(m_axisX);
            series->attachAxis(m_axisY);
        }
    }
    const QList<QAbstractSeries *> series = m_chart->series();
    int top = 10;
    for (int i = 0; i < designs.size(); ++i) {
        QMap<double, double> points;
        for (int range = 1; range <= ProfileRanges; ++range) {
            const int damage = designs[i].damage[std::size_t(range - 1)];
            points.insert(range, damage);
            top = std::max(top, damage);
        }
        auto *line = static_cast<QLineSeries *>(series[i]);
        if (line->name() != designs[i].name)
            line->setName(designs[i].name);
        const QList<QPointF> outline = DamageChart::staircaseOf(points);
        if (line->points() != outline)
            line->replace(outline);
    }
    // Five or so labelled steps up the side, whatever the damage.
    double step = 2.0;
    while (top / step > 5.0)
        step *= 2.0;
    if (m_axisY->tickInterval() != step)
        m_axisY->setTickInterval(step);
    if (const double max = std::ceil(top / step) * step; m_axisY->max() != max)
        m_axisY->setRange(0.0, max);
}

void CompareChart::render(QPainter &painter, const QRectF &target) const
{
    m_view->scene()->render(&painter, target, m_chart->geometry(), Qt::KeepAspectRatio);
}
