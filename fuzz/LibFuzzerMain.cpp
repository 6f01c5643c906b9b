// One libFuzzer program per target; CMake names the entry function.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return ZENTROVAR_FUZZ_ENTRY(data, size);
}
