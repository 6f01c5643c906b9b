/*
 * Turns the compared designs' damage figures into staircase lines and hands them to a plot object,
 * which does the drawing on screen and on a page. Each call of show builds the full set of lines
 * afresh, with pens chosen by a design's place in the list.
 */
#include "ui/compare/CompareChart.h"

#include "ui/details/DamageChart.h"
#include "ui/late/LateParts.h"

#include <QMap>

#include <algorithm>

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
    : QWidget(parent), m_plot(lateParts().makeComparePlot(this))
{
}

// Defaulted here because the header only declares ComparePlot, and unique_ptr needs the whole type
// to delete it.
CompareChart::~CompareChart() = default;

QChart *CompareChart::chart() const
{
    return m_plot->chart();
}

QPen CompareChart::penOf(int index)
{
    // The index wraps round, so a fifth design (index 4) gets the solid black of the first.
    const LineStyle &line = lineStyles[std::size_t(index) % std::size(lineStyles)];
    QPen pen(line.colour, 2.0, line.style);
    // Qt's default square cap would lengthen each dash and eat into the gaps that tell the styles
    // apart.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void CompareChart::show(const QList<Design> &designs)
{
    QList<ComparePlot::Line> lines;
    // The highest damage over all designs and ranges, but at least 10, even with no designs or no
    // damage.
    int top = 10;
    for (qsizetype i = 0; i < designs.size(); ++i) {
        QMap<double, double> points;
        for (int range = 1; range <= ProfileRanges; ++range) {
            const int damage = designs[i].damage[std::size_t(range - 1)];
            points.insert(range, damage);
            top = std::max(top, damage);
        }
        lines.append({designs[i].name, penOf(int(i)), DamageChart::staircaseOf(points)});
    }
    m_plot->show(lines, top);
}

void CompareChart::render(QPainter &painter, const QRectF &target) const
{
    m_plot->render(painter, target);
}
