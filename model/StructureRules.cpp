/*
 * Answers structure points and weight from one fixed table; StructureWeight goes through
 * LookupInternalStructure too and falls back to tonnage / 10 where there is no row.
 */
#include "model/StructureRules.h"

#include "model/RuleMath.h"

#include <array>

namespace {

struct StructureRow {
    int centerTorso;
    int sideTorso;
    int arm;
    int leg;
};

// Rows for 10, 15, ..., 100 tons.
constexpr std::array<StructureRow, 19> structureTable{{
    {4, 3, 1, 2},     {5, 4, 2, 3},     {6, 5, 3, 4},     {8, 6, 4, 6},     {10, 7, 5, 7},
    {11, 8, 6, 8},    {12, 10, 6, 10},  {14, 11, 7, 11},  {16, 12, 8, 12},  {18, 13, 9, 13},
    {20, 14, 10, 14}, {21, 15, 10, 15}, {22, 15, 11, 15}, {23, 16, 12, 16}, {25, 17, 13, 17},
    {27, 18, 14, 18}, {29, 19, 15, 19}, {30, 20, 16, 20}, {31, 21, 17, 21},
}};

float unsizedStructureTons(int tonnage)
{
    return tonnage > 0 ? toSingle(double(tonnage) / 10.0) : 0.0f;
}

} // namespace

std::optional<InternalStructure> LookupInternalStructure(int tonnage)
{
    if (tonnage < MinTableTonnage || tonnage > MaxTableTonnage || tonnage % 5 != 0)
        return std::nullopt;
    // The check above keeps the index within 0..18: 55 tons gives (55 - 10) / 5 = 9, the row {18,
    // 13, 9, 13}.
    const StructureRow &row = structureTable[std::size_t((tonnage - MinTableTonnage) / 5)];
    return InternalStructure{row.centerTorso, row.sideTorso, row.arm, row.leg,
                             toSingle(double(tonnage) / 10.0)};
}

float StructureWeight(int tonnage, bool endoSteel, bool turret)
{
    const auto row = LookupInternalStructure(tonnage);
    float tons = row ? row->tons : unsizedStructureTons(tonnage);
    // Each step is stored to single precision before the next: 50 tons weighs 5, with Endo Steel
    // 2.5, and with a turret as well 3.75.
    if (endoSteel)
        tons = toSingle(double(tons) * 0.5);
    if (turret)
        tons = toSingle(double(tons) * 1.5);
    return tons;
}
