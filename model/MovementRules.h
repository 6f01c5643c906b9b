#pragma once

class DesignRecord;

inline constexpr int MaxEngineRating = 400;
inline constexpr int MinEngineRating = 10;

// walking × tonnage, at least 10, raised to a multiple of 5.
int EngineRating(int walking, int tonnage);
// Walking plus half of it rounded half to even, except 1, 5 and 9 (2, 8, 14).
int RunningSpeed(int walking);
// The jump jets, but never more than the walking speed.
int jumpingCapacity(int walking, int jumpJets);

// Lowers Walking until the rating for MaxTonnage fits 400 and writes Walking and
// Engine (Engine also when nothing was lowered). Returns true when Walking was
// lowered. The caller recalculates afterwards.
bool FitEngineToTonnage(DesignRecord &record);
