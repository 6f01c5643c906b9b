#include "ui/late/LatePartsTable.h"

// The one name the program looks up in zentrovar-late.so.
extern "C" __attribute__((visibility("default"))) const LateParts *zentrovar_late_parts()
{
    return latePartsTable();
}
