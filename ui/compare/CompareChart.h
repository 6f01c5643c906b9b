#pragma once

#include "model/CombatRules.h"

#include <QList>
#include <QPen>
#include <QString>
#include <QWidget>

#include <array>

class QChart;
class QChartView;
class QPainter;
class QValueAxis;

// The damage staircases of the compared designs, overlaid, as the Details
// window draws one: a series per design, each in its own colour and line
// style, so the chart reads in black and white too, and a legend of the
// designs' names.
class CompareChart : public QWidget {
    Q_OBJECT
public:
    struct Design {
        QString name;
        std::array<int, ProfileRanges> damage{};
    };

    explicit CompareChart(QWidget *parent = nullptr);

    void show(const QList<Design> &designs);
    QChart *chart() const { return m_chart; }
    // The pen of the n-th design; the styles run out after four, the most
    // the window compares.
    static QPen penOf(int index);
    // Draws the chart as it stands into target (a page).
    void render(QPainter &painter, const QRectF &target) const;

private:
    QChartView *m_view;
    QChart *m_chart;
    QValueAxis *m_axisX;
    QValueAxis *m_axisY;
};
