#pragma once

#include <cstddef>
#include <cstdint>

// The fuzz targets as plain functions, so the normal build compiles them too:
// the libFuzzer programs call them from LLVMFuzzerTestOneInput, and the test
// suite replays every checked-in corpus file through them. A broken
// expectation ends the process through qFatal, which libFuzzer records as a
// crash and Qt Test reports with the corpus file's name.
int fuzzIniFile(const std::uint8_t *data, std::size_t size);
int fuzzDesign(const std::uint8_t *data, std::size_t size);
int fuzzDesignFile(const std::uint8_t *data, std::size_t size);
