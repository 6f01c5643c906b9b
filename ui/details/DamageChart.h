#pragma once

#include <QList>
#include <QMap>
#include <QPointF>
#include <QWidget>

#include <memory>

class DamagePlot;
class QChart;
class QLineSeries;
class QValueAxis;

// The range/damage chart: one series of damage by range, drawn as a
// staircase. Points are kept sorted by x; a point at an x already present
// replaces it; at most 600 are kept. Between begin() and finish() plotting is
// off: points are collected and nothing is redrawn, so the 32 points of a
// recalculation cost one redraw. A hidden chart draws its last points when it
// is shown. The drawing itself is Qt Charts', in the late parts.
class DamageChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxPoints = 600;

    explicit DamageChart(QWidget *parent = nullptr);
    ~DamageChart() override;

    void begin();
    // False when the series is full and the point was refused.
    bool addPoint(double x, double y);
    void finish();

    // The outline as drawn: each point a step centred on its x reaching halfway
    // to its neighbours, risers between them, down to 0 half a step before the
    // first point and after the last.
    QList<QPointF> staircase() const;
    // The same outline for any points keyed by x (the compare window draws
    // several).
    static QList<QPointF> staircaseOf(const QMap<double, double> &points);
    QValueAxis *axisX() const;
    QValueAxis *axisY() const;
    QChart *chart() const;
    bool isPlotting() const { return m_plotting; }
    QLineSeries *series() const;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void plot();
    QColor lineColour() const;

    std::unique_ptr<DamagePlot> m_plot;
    QMap<double, double> m_points;
    QList<QPointF> m_outline;
    bool m_plotting = true;
    bool m_plotPending = false;
};
