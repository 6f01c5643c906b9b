#include "ui/details/DamageChart.h"

#include "ui/late/LateParts.h"

#include <QEvent>

DamageChart::DamageChart(QWidget *parent)
    : QWidget(parent), m_plot(lateParts().makeDamagePlot(this))
{
}

DamageChart::~DamageChart() = default;

QChart *DamageChart::chart() const
{
    return m_plot->chart();
}

QLineSeries *DamageChart::series() const
{
    return m_plot->series();
}

QValueAxis *DamageChart::axisX() const
{
    return m_plot->axisX();
}

QValueAxis *DamageChart::axisY() const
{
    return m_plot->axisY();
}

void DamageChart::begin()
{
    m_plotting = false;
    m_plot->setLineColour(lineColour());
    m_points.clear();
}

bool DamageChart::addPoint(double x, double y)
{
    if (!m_points.contains(x) && m_points.size() >= MaxPoints)
        return false;
    m_points.insert(x, y);
    return true;
}

QList<QPointF> DamageChart::staircase() const
{
    return staircaseOf(m_points);
}

QList<QPointF> DamageChart::staircaseOf(const QMap<double, double> &points)
{
    QList<QPointF> outline;
    if (points.isEmpty())
        return outline;
    const QList<double> xs = points.keys();
    const auto halfStep = [&xs](qsizetype i) {
        // Halfway to the neighbour; a lone point gets a step of width 1.
        if (xs.size() == 1)
            return 0.5;
        return i + 1 < xs.size() ? (xs[i + 1] - xs[i]) / 2.0 : (xs[i] - xs[i - 1]) / 2.0;
    };
    const double left = xs.first() - halfStep(0);
    outline.append({left, 0.0});
    for (qsizetype i = 0; i < xs.size(); ++i) {
        const double y = points.value(xs[i]);
        const double stepLeft = i == 0 ? left : (xs[i - 1] + xs[i]) / 2.0;
        const double stepRight =
            i + 1 < xs.size() ? (xs[i] + xs[i + 1]) / 2.0 : xs[i] + halfStep(i);
        outline.append({stepLeft, y});
        outline.append({stepRight, y});
    }
    outline.append({outline.last().x(), 0.0});
    return outline;
}

void DamageChart::finish()
{
    m_outline = staircase();
    m_plotting = true;
    // Laying out the axes again costs milliseconds, and a hidden chart is
    // recalculated with every field write: it catches up when it is shown.
    if (isVisible())
        plot();
    else
        m_plotPending = true;
}

void DamageChart::plot()
{
    m_plotPending = false;
    m_plot->plot(m_outline);
}

QColor DamageChart::lineColour() const
{
    // The staircase is drawn in the plot's text colour: black on a light
    // plot, as always, and light on a dark one.
    return palette().color(QPalette::ButtonText);
}

void DamageChart::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // m_plot is null while it is being made.
    if (event->type() == QEvent::PaletteChange && m_plot)
        m_plot->applyPalette(palette(), lineColour());
}

void DamageChart::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_plotPending)
        plot();
}
