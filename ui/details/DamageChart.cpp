#include "ui/details/DamageChart.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

const QColor silver(0xc0, 0xc0, 0xc0);

// Major steps of 2 while the small plot has room for their labels; more damage
// gets a coarser step (5, 10, 20, 50, ...), as an automatic stepping chooses.
double yStep(double top)
{
    double step = 2.0;
    while (top / step > 5.0) {
        const double leading = step / std::pow(10.0, std::floor(std::log10(step)));
        step *= leading == 2.0 ? 2.5 : 2.0;
    }
    return step;
}

void styleAxis(QValueAxis *axis)
{
    // The chart is small: labels in the window's small font keep every tick labelled.
    QFont labels = axis->labelsFont();
    labels.setPixelSize(9);
    axis->setLabelsFont(labels);
    axis->setLabelFormat(QStringLiteral("%.0f"));
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0.0);
    axis->setMinorTickCount(1);
    axis->setGridLinePen(QPen(silver, 1.0, Qt::DashLine));
    axis->setMinorGridLinePen(QPen(silver, 1.0, Qt::DotLine));
    axis->setTitleVisible(false);
}

} // namespace

DamageChart::DamageChart(QWidget *parent)
    : QWidget(parent), m_view(new QChartView(this)), m_chart(new QChart), m_series(new QLineSeries),
      m_axisX(new QValueAxis), m_axisY(new QValueAxis)
{
    m_chart->setTitle(QStringLiteral("Range/Damage Chart"));
    QFont titleFont = m_chart->titleFont();
    titleFont.setPixelSize(11);
    titleFont.setBold(true);
    m_chart->setTitleFont(titleFont);
    m_chart->legend()->hide();
    m_chart->setMargins(QMargins(10, 10, 10, 10));
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->setBackgroundRoundness(0);
    m_chart->setPlotAreaBackgroundVisible(true);

    m_series->setName(QStringLiteral("Damage"));
    m_series->setPen(QPen(QColor(0, 0, 255), 2.0));
    m_chart->addSeries(m_series);

    styleAxis(m_axisX);
    m_axisX->setRange(0.0, 32.0);
    m_axisX->setTickInterval(10.0);
    styleAxis(m_axisY);
    m_axisY->setRange(0.0, 10.0);
    m_axisY->setTickInterval(2.0);
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);
    m_series->attachAxis(m_axisX);
    m_series->attachAxis(m_axisY);

    applyPalette();
    m_view->setChart(m_chart);
    m_view->setRenderHint(QPainter::Antialiasing);
    // A picture to look at: Tab passes it by.
    m_view->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

void DamageChart::begin()
{
    m_plotting = false;
    m_series->setPen(QPen(lineColour(), 2.0));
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
    // Most recalculations leave the profile as it was; the chart then has
    // nothing to lay out again.
    if (m_outline != m_series->points())
        m_series->replace(m_outline);
    double top = 10.0;
    for (const QPointF &point : std::as_const(m_outline))
        top = std::max(top, point.y());
    const double step = yStep(top);
    const double max = std::ceil(top / step) * step;
    if (m_axisY->tickInterval() != step)
        m_axisY->setTickInterval(step);
    if (m_axisY->max() != max)
        m_axisY->setRange(0.0, max);
}

QColor DamageChart::lineColour() const
{
    // The staircase is drawn in the plot's text colour: black on a light
    // plot, as always, and light on a dark one.
    return palette().color(QPalette::ButtonText);
}

void DamageChart::applyPalette()
{
    const QPalette &colours = palette();
    m_chart->setBackgroundBrush(colours.window());
    m_chart->setBackgroundPen(Qt::NoPen);
    m_chart->setTitleBrush(colours.windowText());
    m_chart->setPlotAreaBackgroundBrush(colours.button());
    m_chart->setPlotAreaBackgroundPen(QPen(colours.color(QPalette::Dark)));
    for (QValueAxis *axis : {m_axisX, m_axisY}) {
        axis->setLabelsColor(colours.color(QPalette::WindowText));
        axis->setLinePenColor(colours.color(QPalette::WindowText));
    }
    // Until the first recalculation the series keeps the blue it was defined with.
    if (m_series->pen().color() != QColor(0, 0, 255)) {
        QPen pen = m_series->pen();
        pen.setColor(lineColour());
        m_series->setPen(pen);
    }
}

void DamageChart::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyPalette();
}

void DamageChart::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_plotPending)
        plot();
}
