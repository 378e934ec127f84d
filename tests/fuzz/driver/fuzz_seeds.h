// The optional hook through which a fuzz target offers the driver valid inputs of its format to
// start mutating from. A libFuzzer build ignores it.
#pragma once

#include <cstddef>
#include <cstdint>

struct FuzzSeed {
    const uint8_t* data;
    size_t size;
};

// Sets *seeds to the target's seeds and returns how many there are.
extern "C" size_t FuzzDriverSeeds(const FuzzSeed** seeds);
