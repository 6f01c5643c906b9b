#pragma once

#include "ui/late/LateParts.h"

// Inside the late parts only: what the table is filled from.
std::unique_ptr<DamagePlot> makeDamagePlotView(QWidget *host);
std::unique_ptr<ComparePlot> makeComparePlotView(QWidget *host);
bool printPageWithPreview(QWidget *parent, const QString &caption, const QString &documentName,
                          const QPageSize &initialPage,
                          const std::function<void(QPainter &, const QPageSize &)> &paint);
const LateParts *latePartsTable();
