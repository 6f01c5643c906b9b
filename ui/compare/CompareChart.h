#pragma once

#include "model/CombatRules.h"

#include <QList>
#include <QPen>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>

class ComparePlot;
class QChart;
class QPainter;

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
    ~CompareChart() override;

    void show(const QList<Design> &designs);
    QChart *chart() const;
    // The pen of the n-th design; the styles run out after four, the most
    // the window compares.
    static QPen penOf(int index);
    // Draws the chart as it stands into target (a page).
    void render(QPainter &painter, const QRectF &target) const;

private:
    // Qt Charts' drawing, in the late parts.
    std::unique_ptr<ComparePlot> m_plot;
};
