#pragma once

class DesignRecord;

inline constexpr float CockpitWeight = 3.0f;
// The weight shown for a rating the reactor table does not cover.
inline constexpr float ImpossibleEngineWeight = 99.9f;
// The reactor carries this many heat sinks for free.
inline constexpr int FreeHeatSinks = 10;

float StandardEngineWeight(int rating);
// An XL reactor weighs half, the 99.9 of an impossible rating included.
float EngineWeight(int rating, bool xlEngine);
// Rating / 100 rounded up to whole tons (100 gives 1, 105 gives 2).
float GyroWeight(int rating);
// 0.5 t up to 55 tons, 1.0 t up to 85 tons, 2.0 t above.
float JumpJetWeightPerJet(double tonnage);
float JumpJetWeight(int tonnage, int jets);
// 5 % of the tonnage for era "IS" (exact, case-sensitive), 4 % for any other
// era; nothing without MASC.
float MASCWeight(const DesignRecord &record);
// HS - 10; negative for a stored design with fewer than ten.
float heatSinkWeight(int heatSinks);
