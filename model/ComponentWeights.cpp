/*
 * Calculates the weights of the reactor, gyroscope, jump jets, MASC and heat sinks from ratings,
 * counts and tonnage. The reactor comes from a table and the others from short formulas, worked in
 * double or 64-bit integers and narrowed to float on return. None of the functions changes the
 * record.
 */
#include "model/ComponentWeights.h"

#include "model/DesignRecord.h"
#include "model/RuleMath.h"

namespace {

struct EngineRow {
    int first;
    int last;
    float tons;
};

// Both ends of a row are inclusive and the rows do not overlap. A rating between two rows, such as
// 27, matches none and gets ImpossibleEngineWeight.
constexpr EngineRow engineTable[] = {
    {0, 0, 0.0f},      {10, 25, 0.5f},    {30, 45, 1.0f},    {50, 60, 1.5f},    {65, 75, 2.0f},
    {80, 85, 2.5f},    {90, 100, 3.0f},   {105, 110, 3.5f},  {115, 125, 4.0f},  {130, 135, 4.5f},
    {140, 145, 5.0f},  {150, 155, 5.5f},  {160, 170, 6.0f},  {175, 180, 7.0f},  {185, 190, 7.5f},
    {195, 195, 8.0f},  {200, 205, 8.5f},  {210, 210, 9.0f},  {215, 215, 9.5f},  {220, 225, 10.0f},
    {230, 230, 10.5f}, {235, 235, 11.0f}, {240, 240, 11.5f}, {245, 245, 12.0f}, {250, 250, 12.5f},
    {255, 255, 13.0f}, {260, 260, 13.5f}, {265, 265, 14.0f}, {270, 270, 14.5f}, {275, 275, 15.5f},
    {280, 280, 16.0f}, {285, 285, 16.5f}, {290, 290, 17.5f}, {295, 295, 18.0f}, {300, 300, 19.0f},
    {305, 305, 19.5f}, {310, 310, 20.5f}, {315, 315, 21.5f}, {320, 320, 22.5f}, {325, 325, 23.5f},
    {330, 330, 24.5f}, {335, 335, 25.5f}, {340, 340, 27.0f}, {345, 345, 28.5f}, {350, 350, 29.5f},
    {355, 355, 31.5f}, {360, 360, 33.0f}, {365, 365, 34.5f}, {370, 370, 36.5f}, {375, 375, 38.5f},
    {380, 380, 41.0f}, {385, 385, 43.5f}, {390, 390, 46.0f}, {395, 395, 49.0f}, {400, 400, 52.5f},
};

} // namespace

float StandardEngineWeight(int rating)
{
    for (const EngineRow &row : engineTable)
        if (rating >= row.first && rating <= row.last)
            return row.tons;
    return ImpossibleEngineWeight;
}

float EngineWeight(int rating, bool xlEngine)
{
    const float tons = StandardEngineWeight(rating);
    return xlEngine ? toSingle(double(tons) * 0.5) : tons;
}

float GyroWeight(int rating)
{
    // Ceiling division that also holds for negative stored ratings.
    const qint64 r = rating;
    // Integer division cuts towards zero, which for negative values already is rounding up: 205
    // gives 304 / 100 = 3, and -150 gives -1.
    const qint64 whole = r >= 0 ? (r + 99) / 100 : -((-r) / 100);
    return float(whole);
}

float JumpJetWeightPerJet(double tonnage)
{
    if (tonnage > 85.0)
        return 2.0f;
    if (tonnage > 55.0)
        return 1.0f;
    return 0.5f;
}

float JumpJetWeight(int tonnage, int jets)
{
    // Four jets at 60 tons weigh 4 t; the tonnage picks the class and the count multiplies it.
    return toSingle(double(JumpJetWeightPerJet(tonnage)) * double(jets));
}

float MASCWeight(const DesignRecord &record)
{
    if (!record.logical(Field::MASC))
        return 0.0f;
    const double share = record.text(Field::Era) == u"IS" ? 0.05 : 0.04;
    // Not rounded to half or whole tons: 75 tons give 3.75 t in era "IS" and 3 t otherwise.
    return toSingle(double(record.integer(Field::MaxTonnage)) * share);
}

float heatSinkWeight(int heatSinks)
{
    return toSingle(double(heatSinks) - FreeHeatSinks);
}
