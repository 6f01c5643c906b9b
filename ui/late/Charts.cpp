#include "ui/late/LatePartsTable.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLayout>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPalette>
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

QChartView *fillHost(QWidget *host, QChart *chart)
{
    auto *view = new QChartView(host);
    view->setChart(chart);
    view->setRenderHint(QPainter::Antialiasing);
    // A picture to look at: Tab passes it by.
    view->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    return view;
}

class DamagePlotView final : public DamagePlot {
public:
    explicit DamagePlotView(QWidget *host)
        : m_chart(new QChart), m_series(new QLineSeries), m_axisX(new QValueAxis),
          m_axisY(new QValueAxis)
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
        m_host = host;
    }

    void attach(const QPalette &colours, const QColor &line)
    {
        applyPalette(colours, line);
        m_view = fillHost(m_host, m_chart);
    }

    QWidget *view() const override { return m_view; }
    QChart *chart() const override { return m_chart; }
    QLineSeries *series() const override { return m_series; }
    QValueAxis *axisX() const override { return m_axisX; }
    QValueAxis *axisY() const override { return m_axisY; }

    void setLineColour(const QColor &colour) override { m_series->setPen(QPen(colour, 2.0)); }

    void plot(const QList<QPointF> &outline) override
    {
        // Most recalculations leave the profile as it was; the chart then has
        // nothing to lay out again.
        if (outline != m_series->points())
            m_series->replace(outline);
        double top = 10.0;
        for (const QPointF &point : outline)
            top = std::max(top, point.y());
        const double step = yStep(top);
        const double max = std::ceil(top / step) * step;
        if (m_axisY->tickInterval() != step)
            m_axisY->setTickInterval(step);
        if (m_axisY->max() != max)
            m_axisY->setRange(0.0, max);
    }

    void applyPalette(const QPalette &colours, const QColor &line) override
    {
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
            pen.setColor(line);
            m_series->setPen(pen);
        }
    }

private:
    QWidget *m_host;
    QChartView *m_view = nullptr;
    QChart *m_chart;
    QLineSeries *m_series;
    QValueAxis *m_axisX;
    QValueAxis *m_axisY;
};

class ComparePlotView final : public ComparePlot {
public:
    explicit ComparePlotView(QWidget *host)
        : m_chart(new QChart), m_axisX(new QValueAxis), m_axisY(new QValueAxis)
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
            axis->setGridLinePen(QPen(silver, 1.0, Qt::DashLine));
        }
        m_axisX->setRange(0.0, 32.0);
        m_axisX->setTickInterval(4.0);
        m_axisX->setTitleText(QStringLiteral("Range"));
        m_axisY->setRange(0.0, 10.0);
        m_axisY->setTickInterval(2.0);
        m_axisY->setTitleText(QStringLiteral("Damage"));
        m_chart->addAxis(m_axisX, Qt::AlignBottom);
        m_chart->addAxis(m_axisY, Qt::AlignLeft);
        m_view = fillHost(host, m_chart);
        // A picture: Tab passes it by, the table holds the same figures.
    }

    QWidget *view() const override { return m_view; }
    QChart *chart() const override { return m_chart; }

    void show(const QList<Line> &lines, int top) override
    {
        // The window follows every gesture of an edit, and most leave the
        // staircases as they were: the series stay and only a changed outline
        // is replaced, so the chart is laid out again only when it has to be.
        if (m_chart->series().size() != lines.size()) {
            m_chart->removeAllSeries();
            for (const Line &line : lines) {
                auto *series = new QLineSeries;
                series->setPen(line.pen);
                m_chart->addSeries(series);
                series->attachAxis(m_axisX);
                series->attachAxis(m_axisY);
            }
        }
        const QList<QAbstractSeries *> series = m_chart->series();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            auto *line = static_cast<QLineSeries *>(series[i]);
            if (line->name() != lines[i].name)
                line->setName(lines[i].name);
            if (line->points() != lines[i].outline)
                line->replace(lines[i].outline);
        }
        // Five or so labelled steps up the side, whatever the damage.
        top = std::max(top, 10);
        double step = 2.0;
        while (top / step > 5.0)
            step *= 2.0;
        if (m_axisY->tickInterval() != step)
            m_axisY->setTickInterval(step);
        if (const double max = std::ceil(top / step) * step; m_axisY->max() != max)
            m_axisY->setRange(0.0, max);
    }

    void render(QPainter &painter, const QRectF &target) const override
    {
        m_view->scene()->render(&painter, target, m_chart->geometry(), Qt::KeepAspectRatio);
    }

private:
    QChartView *m_view;
    QChart *m_chart;
    QValueAxis *m_axisX;
    QValueAxis *m_axisY;
};

} // namespace

std::unique_ptr<DamagePlot> makeDamagePlotView(QWidget *host)
{
    auto plot = std::make_unique<DamagePlotView>(host);
    plot->attach(host->palette(), host->palette().color(QPalette::ButtonText));
    return plot;
}

std::unique_ptr<ComparePlot> makeComparePlotView(QWidget *host)
{
    return std::make_unique<ComparePlotView>(host);
}
