#include "ui/late/LatePartsTable.h"

// The tests and benchmarks link the parts in; the program finds this and
// opens no library.
extern "C" const LateParts *zentrovar_linked_late_parts()
{
    return latePartsTable();
}
