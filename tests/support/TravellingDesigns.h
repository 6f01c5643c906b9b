#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QVariantMap>

// Designs that hold what a careless copy between databases would lose, for
// the tests of design files: see the .cpp.
QList<QVariantMap> travellingDesigns();

// Adds two columns the program never reads to Mechs, as the simulator adds
// its own. Records a test failure and returns false when the engine refuses.
[[nodiscard]] bool addSimulatorColumns(QSqlDatabase &db);
