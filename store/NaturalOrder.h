#pragma once

#include <QStringView>

// The equipment list's order: text compares character by character as the
// engines' binary collation does, but a run of digits compares as the number
// it spells, so "Missile Rack 5" comes before "Missile Rack 10". Texts that
// differ only in leading zeros still get a fixed order, so a sort never
// depends on the order the rows arrived in.
bool naturalLess(QStringView left, QStringView right);
