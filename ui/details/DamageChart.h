#pragma once

#include <QList>
#include <QMap>
#include <QPointF>
#include <QWidget>

class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

// The range/damage chart: one series of damage by range, drawn as a
// staircase. Points are kept sorted by x; a point at an x already present
// replaces it; at most 600 are kept. Between begin() and finish() plotting is
// off: points are collected and nothing is redrawn, so the 32 points of a
// recalculation cost one redraw. A hidden chart draws its last points when it
// is shown.
class DamageChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxPoints = 600;

    explicit DamageChart(QWidget *parent = nullptr);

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
    QValueAxis *axisX() const { return m_axisX; }
    QValueAxis *axisY() const { return m_axisY; }
    QChart *chart() const { return m_chart; }
    bool isPlotting() const { return m_plotting; }
    QLineSeries *series() const { return m_series; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void plot();
    void applyPalette();
    QColor lineColour() const;

    QChartView *m_view;
    QChart *m_chart;
    QLineSeries *m_series;
    QValueAxis *m_axisX;
    QValueAxis *m_axisY;
    QMap<double, double> m_points;
    QList<QPointF> m_outline;
    bool m_plotting = true;
    bool m_plotPending = false;
};
