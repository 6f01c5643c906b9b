#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>

#include <initializer_list>

// A closed outline through the points, for the pictures the program draws
// itself (the walker's body, the title picture).
inline QPainterPath closedOutline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}
