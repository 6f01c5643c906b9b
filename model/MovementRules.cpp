#include "model/MovementRules.h"

#include "model/DesignRecord.h"

#include <limits>

int EngineRating(int walking, int tonnage)
{
    qint64 rating = qint64(walking) * tonnage;
    if (rating < MinEngineRating)
        rating = MinEngineRating;
    if (rating % 5 != 0)
        rating += 5 - rating % 5;
    // The largest multiple of 5 an int holds.
    constexpr qint64 top = std::numeric_limits<int>::max() - std::numeric_limits<int>::max() % 5;
    return int(rating > top ? top : rating);
}

int RunningSpeed(int walking)
{
    switch (walking) {
    case 1:
        return 2;
    case 5:
        return 8;
    case 9:
        return 14;
    default:
        break;
    }
    const qint64 w = walking;
    qint64 half = w / 2;
    // An odd speed leaves a half; it goes to the even neighbour.
    if (w % 2 != 0) {
        const qint64 down = w < 0 ? half - 1 : half;
        half = down % 2 == 0 ? down : down + 1;
    }
    const qint64 running = w + half;
    if (running > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (running < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(running);
}

int jumpingCapacity(int walking, int jumpJets)
{
    return jumpJets <= walking ? jumpJets : walking;
}

bool FitEngineToTonnage(DesignRecord &record)
{
    int walking = record.integer(Field::Walking);
    const int tonnage = record.integer(Field::MaxTonnage);
    bool lowered = false;
    if (EngineRating(walking, tonnage) > MaxEngineRating) {
        lowered = true;
        // Stepping down one point at a time ends at the largest speed whose
        // product stays within 400; jump there at once, since a stored speed
        // may be huge. A tonnage of 0 or less has no such speed below the stored
        // one (a lower speed only raises the product), so it stands still at 0.
        walking = tonnage > 0 ? MaxEngineRating / tonnage : 0;
    }
    record.setInteger(Field::Walking, walking);
    record.setInteger(Field::Engine, EngineRating(walking, tonnage));
    return lowered;
}
