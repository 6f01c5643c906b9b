#pragma once

#include <QList>
#include <QPen>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>

class QChart;
class QLineSeries;
class QPageSize;
class QPainter;
class QPalette;
class QRectF;
class QValueAxis;
class QWidget;
struct LoadoutProblem;
struct LoadoutResult;

// The parts only a window opened later needs: the charts (Qt Charts, which
// brings OpenGL), the print dialog (Qt Print Support) and the loadout search
// (GLPK and its libraries). Linked into the program they cost every start
// several milliseconds before main, so the program opens them as a library
// of its own (zentrovar-late.so) the first time one is asked for; the tests
// and benchmarks link them in. Only Qt's types cross, so the library holds
// no copy of a window's state.

// The Details window's chart: one staircase, drawn by the caller's outline.
class DamagePlot {
public:
    virtual ~DamagePlot() = default;
    // The chart's view, a child of the host given to makeDamagePlot.
    virtual QWidget *view() const = 0;
    virtual QChart *chart() const = 0;
    virtual QLineSeries *series() const = 0;
    virtual QValueAxis *axisX() const = 0;
    virtual QValueAxis *axisY() const = 0;
    virtual void setLineColour(const QColor &colour) = 0;
    virtual void plot(const QList<QPointF> &outline) = 0;
    virtual void applyPalette(const QPalette &colours, const QColor &line) = 0;
};

// The compare window's chart: the staircases of several designs overlaid.
class ComparePlot {
public:
    struct Line {
        QString name;
        QPen pen;
        QList<QPointF> outline;
    };
    virtual ~ComparePlot() = default;
    virtual QWidget *view() const = 0;
    virtual QChart *chart() const = 0;
    // top: the largest damage of any line.
    virtual void show(const QList<Line> &lines, int top) = 0;
    virtual void render(QPainter &painter, const QRectF &target) const = 0;
};

struct LateParts {
    // Changes whenever this table does, so a library from another build is
    // refused rather than called through the wrong entries.
    static constexpr int Version = 1;
    int version = Version;
    std::unique_ptr<DamagePlot> (*makeDamagePlot)(QWidget *host);
    std::unique_ptr<ComparePlot> (*makeComparePlot)(QWidget *host);
    // The system's print dialog with a preview of one page; false when cancelled.
    bool (*printPage)(QWidget *parent, const QString &caption, const QString &documentName,
                      const QPageSize &initialPage,
                      const std::function<void(QPainter &, const QPageSize &)> &paint);
    LoadoutResult (*searchLoadouts)(const LoadoutProblem &problem);
};

// The parts, linked in or opened on the first call (which may block for the
// few milliseconds the libraries take to load). Throws std::runtime_error
// naming the library and the loader's reason when it cannot be opened.
// Safe to call from any thread.
const LateParts &lateParts();
